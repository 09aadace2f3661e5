#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "boards/FirstWords.h"
#include "boards/ItemUpdateRequests.h"
#include "boards/TurnEnds.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalItem.h"
#include "persistence/ModelContext.h"
#include "persistence/RevisionHighlightController.h"
#include "persistence/StoreError.h"
#include "persistence/StorePredicate.h"

#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace pellor {

namespace {

const QString networkError = QStringLiteral("Network error: could not move item");
const QString stillMoving
    = QStringLiteral("Failed to move. The item's last move has not ended yet; try again in a moment.");

// A move the store refused before anything was sent: no network was
// involved, so the store's own words say why, and what to do.
BoardViewModel::MoveResult refusedMove(const std::exception_ptr& failure)
{
    return {QStringLiteral("Failed to move. ") + errorDescription(failure), true};
}

} // namespace

QCoro::Task<BoardViewModel::MoveResult> BoardViewModel::moveItem(QUuid itemId, Board source, Board target,
                                                                 ModelContext& context)
{
    const bool fromCloud = source.syncWithServer;
    const bool toCloud = target.syncWithServer;
    MoveTally tally;
    const quint64 removalsBefore = m_removalSerial;
    QString words;
    const quint64 toldBefore = m_lostChangesToldSerial;
    const auto finish = [&](MoveResult result) {
        if (result.isError && result.message == networkError)
            result.message = boardGone(source, target, words, removalsBefore).value_or(result.message);
        // The move's words take the place of the toast on screen: what a
        // sync told meanwhile (its own sync above all) is said again with
        // them, so that it is not gone before anyone read it.
        if (const QString told = lostChangesToldSince(toldBefore);
            !result.isError && !result.message.isEmpty() && !told.isEmpty()) {
            if (!result.message.endsWith(u'.'))
                result.message += u'.';
            result.message += told;
        }
        track(AnalyticsEvent::itemMoved, {{QStringLiteral("from_storage"), storageName(fromCloud)},
                                          {QStringLiteral("to_storage"), storageName(toCloud)},
                                          {QStringLiteral("result"), tally.succeeded ? QStringLiteral("success")
                                                                                    : QStringLiteral("failed")},
                                          {QStringLiteral("synced"), tally.succeeded && tally.synced}});
        return result;
    };

    if (source.id == target.id)
        co_return finish({QStringLiteral("Item is already in this board"), true});
    // A store opened only for reading takes no move: nothing is sent that
    // this computer could not follow.
    if (const QString refused = context.refusedWrites(); !refused.isEmpty())
        co_return finish({QStringLiteral("Failed to move. ") + refused, true});
    // A second drop of the card onto the same board while its move is on
    // its way is the same move: the first tells how it ends.
    if (m_movesUnderway.contains(itemId) && m_moveTargets.value(itemId) == target.id)
        co_return MoveResult{};
    // A move carries the item, or its copy, until it ends: a second one
    // would meet it halfway, and could leave the item on two boards.
    if (m_movesUnderway.contains(itemId))
        co_return finish({stillMoving, true});

    const quint64 session = m_signOutCount;
    const QPointer<BoardViewModel> self(this);
    // The ids this move carries, until it ends: from the drop, so a second
    // move of the item waits, and a sync meanwhile leaves the move's record
    // to it.
    QList<QUuid> carried{itemId};
    m_movesUnderway.insert(itemId);
    m_moveTargets.insert(itemId, target.id);
    const auto unmark = qScopeGuard([&] {
        if (self) {
            for (const QUuid& id : std::as_const(carried))
                m_movesUnderway.remove(id);
            m_moveTargets.remove(itemId);
            m_turnEnds->notify(); // a change of the item waits for the move
        }
    });
    // From the drop the move is work under way: a sign-out waits for it, its
    // waits and its own sync included.
    const OperationInFlight inFlight(this);
    try {
        if (const std::optional<LocalItem> dropped = LocalDataService::fetchLocalItem(itemId, context))
            words = firstWords(dropped->content);
    } catch (...) {
    }

    // Between cloud boards the move is written down at the drop, as it is
    // when nothing waits: should the app end while it waits its turn, the
    // source board's next sync makes it. A move that ends here without
    // being sent forgets it again.
    bool writtenAhead = false;
    if (fromCloud && toCloud) {
        try {
            if (!LocalDataService::fetchPendingMove(itemId, context)) {
                const qint64 targetCheckpoint = m_revisionHighlightController->checkpoint(target.id).value_or(0);
                LocalDataService::notePendingMove(PendingMove{itemId, source.id, target.id, std::nullopt,
                                                              targetCheckpoint},
                                                  context);
                writtenAhead = true;
            }
        } catch (...) {
            co_return finish(refusedMove(std::current_exception()));
        }
    }
    const auto forgetWrittenAhead = qScopeGuard([&] {
        if (writtenAhead && self && session == m_signOutCount)
            forgetCloudMove(itemId, target.id, std::nullopt, context);
    });
    const auto carry = [&](const QUuid& copyId) {
        carried.append(copyId);
        m_movesUnderway.insert(copyId);
    };
    // Off the cloud the move is written whole at the drop: the copy on the
    // local board, the cloud row marked deleted. It carries the row from
    // then on, so the syncs it waits for (and its own) neither upload the
    // mark nor settle the move; what they bring for the item goes under the
    // mark, and into the copy before the request leaves.
    std::optional<ItemWriteLog::Underway> underway;
    std::optional<OffTheCloud> offTheCloud;
    if (fromCloud && !toCloud) {
        underway.emplace(m_itemWrites, itemId);
        std::optional<LocalItem> dropped;
        try {
            dropped = LocalDataService::fetchLocalItem(itemId, context);
            if (dropped && dropped->boardId == source.id && !dropped->deletedAt)
                offTheCloud = writeDownMoveOffTheCloud(*dropped, source, target, context);
        } catch (...) {
            co_return finish(refusedMove(std::current_exception()));
        }
        if (!offTheCloud)
            co_return finish({QStringLiteral("Failed to move"), true});
        carry(offTheCloud->copy.id);
        // The window shows what the store holds: the item on its new board.
        removeListedItem(source.id, itemId, std::nullopt);
        placeListedItem(target.id, offTheCloud->copy, std::nullopt);
        noteAwaitingTurn(itemId, {ItemFields::Field::deletedAt}, true);
    }
    // A move off the cloud that ends before its request leaves: signed out,
    // the copy goes with the account's boards (the service still holds the
    // item there), unless it was changed here since; else both go back.
    bool offTheCloudSent = false;
    const auto unwriteOffTheCloud = qScopeGuard([&] {
        if (!offTheCloud || offTheCloudSent || !self)
            return;
        const QUuid copyId = offTheCloud->copy.id;
        try {
            const std::optional<LocalItem> copy = LocalDataService::fetchLocalItem(copyId, context);
            const bool asWritten = copy && *copy == LocalItem::fromItem(offTheCloud->copy);
            if (session != m_signOutCount) {
                if (asWritten)
                    dropMovedRow(copyId, target.id, context);
            } else if (asWritten && offTheCloud->before && offTheCloud->markLeft) {
                context.transaction([&] {
                    noteItemWritten(itemId);
                    noteItemWritten(copyId);
                    LocalDataService::deleteLocalItemsOfBoard(target.id, {copyId}, context);
                    if (!LocalDataService::takeBackChange(*offTheCloud->before,
                                                          LocalItem::fromItem(*offTheCloud->markLeft), context))
                        throw StoreError(QStringLiteral("The item changed meanwhile"));
                    LocalDataService::forgetPendingMove(itemId, context);
                });
            }
        } catch (...) {
            // Kept as written: the board's next sync carries the move.
        }
        loadItems(target.id, context);
        if (session == m_signOutCount)
            loadItems(source.id, context);
    });
    bool awaitingTurn = offTheCloud.has_value();
    const auto stopAwaiting = [&] {
        if (!std::exchange(awaitingTurn, false) || !self)
            return;
        stopAwaitingTurn(itemId, true);
    };
    const auto stopAwaitingAtTheEnd = qScopeGuard(stopAwaiting);

    // A sync of the cloud board it leaves on its way goes first: the move is
    // then made of what it left, as if it had ended before the drop, and
    // what the sync finds of the move is what the move did. Onto the cloud
    // the add that carries the item takes its turn itself, once the move is
    // stored.
    QList<QUuid> cloudBoards;
    if (fromCloud)
        cloudBoards.append(source.id);
    if (fromCloud && toCloud)
        cloudBoards.append(target.id);
    // The move holds its place in both boards' turns until it is under
    // way: a sync of either that starts meanwhile waits for it.
    TurnPlace place(this, cloudBoards);
    if (!co_await waitForSyncsOf(cloudBoards, place.place()) || !self)
        co_return MoveResult{networkError, true};
    if (session != m_signOutCount)
        co_return finish({networkError, true}); // the boards left with the account
    if (fromCloud) {
        // What moves is the item as the service has it: the copy this
        // computer holds may be behind it (another computer's edit, merge or
        // move), and neither the deletion that takes it off the cloud nor a
        // move that meets it on the other board can tell (revisions are
        // counted per board). The board syncs first.
        bool confirmed = false;
        if (const std::optional<Board> current = board(source.id))
            confirmed = co_await syncBoard(*current, context, false, nullptr, place.place());
        if (!self)
            co_return MoveResult{networkError, true};
        if (session != m_signOutCount)
            co_return finish({networkError, true}); // the boards left with the account
        // Sent from a copy the sync could not confirm, the move would write
        // its assignee and archive date over whatever another computer set
        // on the other board: it waits until the service answers again.
        if (toCloud && !confirmed) {
            // A sync whose answer the disk had no room for is no network error.
            if (const QString refused = m_syncsRefusedForRoom.value(source.id); !refused.isEmpty())
                co_return finish({QStringLiteral("Failed to move. ") + refused, true});
            // Nor is a board deleted on another computer meanwhile.
            if (board(source.id) && (co_await lookAtBoard(source.id)).boardMissing() && self) {
                co_return finish({QStringLiteral("\u201C%1\u201D could not move: \u201C%2\u201D is no longer on the "
                                                 "server.")
                                      .arg(words, source.name),
                                  true});
            }
            if (!self)
                co_return MoveResult{networkError, true};
            co_return finish({networkError, true});
        }
        // A sync that began before the move came and outlasted the source's
        // (the target's) goes first too; one that began after waits.
        if (!co_await waitForSyncsOf(cloudBoards, place.place()) || !self)
            co_return MoveResult{networkError, true};
        if (session != m_signOutCount)
            co_return finish({networkError, true});
    }

    // Under way from here on, its row marked as the move's: syncs may start.
    place.leave();
    // From here until it writes its outcome the move carries the row: a sync
    // meanwhile leaves it in place, and does not upload it.
    if (!underway)
        underway.emplace(m_itemWrites, itemId);

    // The stored item is the truth, not the copy on screen.
    const std::optional<LocalItem> stored = LocalDataService::fetchLocalItem(itemId, context);
    // The sync may have found it deleted, or moved on to another board.
    if (!stored || (fromCloud && stored->boardId != source.id))
        co_return finish({QStringLiteral("Failed to move"), true});

    words = firstWords(stored->content);
    writtenAhead = false; // the move writes its own record from here on
    MoveResult result;
    if (!fromCloud && !toCloud)
        result = moveBetweenLocalBoards(*stored, source, target, context, tally);
    else if (fromCloud && toCloud)
        result = co_await moveBetweenCloudBoards(*stored, source, target, context, *underway, tally);
    else if (fromCloud) {
        stopAwaiting();
        refreshMovedCopy(*offTheCloud, itemId, context);
        offTheCloudSent = true;
        result = co_await moveOffTheCloud(*offTheCloud, source, target, context, *underway, tally);
    }
    else
        result = co_await moveOntoTheCloud(*stored, source, target, context, carry, tally);
    if (!self)
        co_return result;
    if (result.isError && result.message == networkError)
        result.message = boardGone(source, target, words, removalsBefore).value_or(result.message);
    if (result.isError) {
        emit changeNotKept(result.message == networkError
                               ? QStringLiteral("Your move of \u201C%1\u201D to \u201C%2\u201D did not reach the "
                                                "server: it stays on \u201C%3\u201D.")
                                     .arg(words, target.name, source.name)
                               : result.message);
    }
    co_return finish(result);
}

// Why a move between boards failed when one of its boards left this
// computer while it was on its way (revoked, or deleted on another
// computer): that, and where the item is, rather than a network error.
std::optional<QString> BoardViewModel::boardGone(const Board& source, const Board& target, const QString& words,
                                                 quint64 removalsBefore) const
{
    const QString item = words.isEmpty() ? QStringLiteral("The item") : QStringLiteral("\u201C%1\u201D").arg(words);
    const auto gone = [&](const Board& board) -> std::optional<QString> {
        const std::optional<BoardRemoval> removal = removalSince(board.id, removalsBefore);
        if (!removal)
            return std::nullopt;
        return *removal == BoardRemoval::deleted ? QStringLiteral("\u201C%1\u201D was deleted").arg(board.name)
                                                 : QStringLiteral("access to \u201C%1\u201D was revoked").arg(board.name);
    };
    if (const std::optional<QString> why = gone(source)) {
        return QStringLiteral("%1 could not move: %2, and the item went with it.").arg(item, *why);
    }
    if (const std::optional<QString> why = gone(target)) {
        return QStringLiteral("%1 could not move to \u201C%2\u201D: %3. It stays on \u201C%4\u201D.")
            .arg(item, target.name, *why, source.name);
    }
    return std::nullopt;
}

BoardViewModel::MoveResult BoardViewModel::moveBetweenLocalBoards(const LocalItem& stored, const Board& source,
                                                                  const Board& target, ModelContext& context,
                                                                  MoveTally& tally)
{
    Item moved = stored.toItem();
    moved.boardId = target.id;
    moved.updatedAt = QDateTime::currentDateTimeUtc();
    try {
        noteItemWritten(moved.id);
        if (!LocalDataService::updateLocalItem(moved, context)) {
            // Deleted meanwhile: nothing was moved.
            removeListedItem(source.id, moved.id, std::nullopt);
            return {QStringLiteral("Failed to move"), true};
        }
    } catch (...) {
        return refusedMove(std::current_exception());
    }
    removeListedItem(source.id, moved.id, moved.revision);
    placeListedItem(target.id, moved, moved.revision);
    tally = {true, moved.didSync};
    return {QStringLiteral("Item moved successfully"), false};
}

// A move off the cloud, onto a local board, as it is written at the drop,
// in one write: a copy on the local board, the cloud row marked deleted,
// waiting for upload, and the move's record.
BoardViewModel::OffTheCloud BoardViewModel::writeDownMoveOffTheCloud(const LocalItem& stored, const Board& source,
                                                                     const Board& target, ModelContext& context)
{
    OffTheCloud written;
    written.itemId = stored.id;
    const Item original = stored.toItem();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    written.copy = original;
    written.copy.id = QUuid::createUuid();
    written.copy.boardId = target.id;
    written.copy.updatedAt = now;
    written.copy.didSync = false;
    Item deletion = original;
    deletion.deletedAt = now;
    deletion.updatedAt = now;
    deletion.didSync = false;
    written.before = LocalDataService::fetchPendingChange(stored.id, context);
    context.transaction([&] {
        noteItemWritten(stored.id);
        noteItemWritten(written.copy.id);
        context.insert(LocalItem::fromItem(written.copy));
        written.markLeft = writeDownChange(original, deletion, {ItemFields::Field::deletedAt}, context, written.note);
        LocalDataService::notePendingMove(PendingMove{stored.id, source.id, target.id, written.copy.id, std::nullopt},
                                          context);
    });
    return written;
}

// The copy a move off the cloud wrote at the drop takes what the board's
// syncs brought under the cloud row since (another member's edit), unless
// it was changed here meanwhile. Should the store refuse, the copy stays as
// it was written.
void BoardViewModel::refreshMovedCopy(OffTheCloud& written, const QUuid& itemId, ModelContext& context)
{
    try {
        const std::optional<LocalItem> row = LocalDataService::fetchLocalItem(itemId, context);
        const std::optional<LocalItem> copy = LocalDataService::fetchLocalItem(written.copy.id, context);
        if (!row || !copy || !(*copy == LocalItem::fromItem(written.copy)))
            return;
        LocalItem refreshed = *copy;
        for (const ItemFields::Field field : {ItemFields::Field::content, ItemFields::Field::status,
                                              ItemFields::Field::order, ItemFields::Field::assignee,
                                              ItemFields::Field::archivedAt})
            ItemFields::copy(field, *row, refreshed);
        if (refreshed == *copy)
            return;
        noteItemWritten(written.copy.id);
        context.update(refreshed);
        written.copy = refreshed.toItem();
    } catch (...) {
        return;
    }
    placeListedItem(written.copy.boardId, written.copy, std::nullopt);
}

// Off the cloud, onto a local board. Written down at the drop (see
// `writeDownMoveOffTheCloud`): a copy on the local board and the cloud row
// marked deleted, waiting for upload, so that whatever becomes of the
// request (the app ends, the answer is lost, the store refuses what
// follows), the cloud board's next sync removes the item there, and the
// copy keeps it here. A request the service surely refused takes both back.
QCoro::Task<BoardViewModel::MoveResult> BoardViewModel::moveOffTheCloud(
    OffTheCloud written, Board source, Board target, ModelContext& context, ItemWriteLog::Underway& underway,
    MoveTally& tally)
{
    const quint64 session = m_signOutCount;
    const QUuid itemId = written.itemId;
    const Item copy = written.copy;
    const std::optional<LocalDataService::PendingChange>& before = written.before;
    const std::optional<Item>& markLeft = written.markLeft;
    const std::optional<UnansweredWrite>& note = written.note;

    std::optional<ItemResponse> answer;
    std::exception_ptr failure;
    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    try {
        answer = co_await m_boardRepo.deleteItem(source.id, itemId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || store.expired())
        co_return MoveResult{networkError, true}; // the window closed meanwhile: the mark settles it
    const auto copyAsWritten = [&] {
        const std::optional<LocalItem> row = LocalDataService::fetchLocalItem(copy.id, context);
        return row && *row == LocalItem::fromItem(copy);
    };

    if (session != m_signOutCount) {
        // The cloud board's rows, the mark among them, left with the account.
        if (answer || (failure && outcomeUnknown(failure))) {
            // Only an item the service surely let go of gives its id to the
            // copy: one it may still hold could come back with the account.
            if (answer)
                finishMoveOffTheCloud(itemId, copy.id, source.id, target.id, *answer, context);
            tally = {true, false};
            if (answer)
                co_return MoveResult{QStringLiteral("Item moved successfully"), false};
            co_return MoveResult{QStringLiteral("Item moved. The cloud board didn't confirm its removal; "
                                                "if it still shows the item, delete it there."),
                                 false};
        }
        // Surely still on the cloud board, whose rows left with the account:
        // the copy goes with them, unless it was changed here since.
        if (copyAsWritten())
            dropMovedRow(copy.id, target.id, context);
        loadItems(target.id, context);
        co_return MoveResult{networkError, true};
    }

    if (answer) {
        // Gone from the cloud board: the copy takes the item's own id again.
        finishMoveOffTheCloud(itemId, copy.id, source.id, target.id, *answer, context);
        tally = {true, false};
        co_return MoveResult{QStringLiteral("Item moved successfully"), false};
    }
    if (co_await handleBoardAccessError(failure, source.id, context)) {
        // The cloud board is gone from this computer, the mark with it; the
        // item stays where it was moved to. The service still holds it there,
        // for whoever may see the board: the copy keeps an id of its own, so
        // the two are never taken for one should the board come back.
        tally = {true, false};
        co_return MoveResult{QStringLiteral("Item moved to \u201C%1\u201D. Access to \u201C%2\u201D was revoked, so "
                                            "it could not be taken off that board: the server keeps it there too.")
                                 .arg(target.name, source.name),
                             false};
    }
    if (outcomeUnknown(failure)) {
        // The service may have deleted its copy or not: the mark settles it
        // with the next sync, and the copy here stays either way.
        m_revisionHighlightController->noteOwnUnnumberedRevision(source.id);
        tally = {true, false};
        co_return MoveResult{QStringLiteral("Item moved. The cloud board didn't confirm its removal; "
                                            "the next sync removes it there."),
                             false};
    }

    // Surely still on the cloud board: so is the item again, unless the
    // copy was changed here meanwhile, or the store refuses.
    bool takenBack = false;
    if (before && markLeft && copyAsWritten()) {
        try {
            context.transaction([&] {
                noteItemWritten(itemId);
                noteItemWritten(copy.id);
                LocalDataService::deleteLocalItemsOfBoard(target.id, {copy.id}, context);
                if (!LocalDataService::takeBackChange(*before, LocalItem::fromItem(*markLeft), context))
                    throw StoreError(QStringLiteral("The item changed meanwhile"));
                LocalDataService::forgetPendingMove(itemId, context);
            });
            takenBack = true;
        } catch (...) {
        }
    }
    if (takenBack) {
        removeListedItem(target.id, copy.id, std::nullopt);
        if (underway.release())
            removeRowLeftBehind(itemId, source.id, context); // deleted there meanwhile
        loadItems(source.id, context);
        co_return MoveResult{networkError, true};
    }
    // The move stands: the mark goes up with the next sync.
    forgetNote(note, context);
    tally = {true, false};
    co_return MoveResult{QStringLiteral("Item moved. The cloud board removes it with its next sync."), false};
}

// The end of a move off the cloud whose item is gone from the cloud board:
// the mark goes, and the copy takes the item's own id and the answer's
// revision. Should the store refuse, both stay as they are, and the next
// sync of the cloud board settles the mark.
void BoardViewModel::finishMoveOffTheCloud(const QUuid& itemId, const QUuid& copyId, const QUuid& sourceId,
                                           const QUuid& targetId, const ItemResponse& answer,
                                           ModelContext& context)
{
    std::optional<LocalItem> finished;
    try {
        context.transaction([&] {
            noteItemWritten(itemId);
            noteItemWritten(copyId);
            LocalDataService::forgetPendingMove(itemId, context);
            LocalDataService::deleteLocalItemsOfBoard(sourceId, {itemId}, context);
            if (LocalDataService::fetchLocalItem(itemId, context))
                return; // the id lives on another board now: the copy keeps its own
            if (!LocalDataService::renameItem(copyId, itemId, context))
                return; // the copy was deleted here meanwhile
            finished = LocalDataService::fetchLocalItem(itemId, context);
            if (finished) {
                finished->revision = answer.revision;
                finished->updatedAt = answer.updatedAt;
                context.update(*finished);
            }
        });
    } catch (...) {
        finished.reset();
    }
    if (!finished)
        return;
    removeListedItem(targetId, copyId, std::nullopt);
    if (std::optional<Board> current = board(sourceId)) {
        current->items.removeIf([&](const Item& listed) { return listed.id == itemId; });
        upsertBoard(*current, answer.revision);
    }
    placeListedItem(targetId, finished->toItem(), finished->revision);
}

// Onto the cloud, from a local board: a copy under a new id goes through the
// add, which reports itself. The copy is stored and the source removed in one
// write before anything is sent, the copy keeping the source's row until the
// service has it: should the target board leave this computer first (its
// access revoked, signed out), the source comes back to its board.
QCoro::Task<BoardViewModel::MoveResult> BoardViewModel::moveOntoTheCloud(LocalItem stored, Board source,
                                                                       Board target, ModelContext& context,
                                                                       std::function<void(const QUuid&)> carry,
                                                                       MoveTally& tally)
{
    const QUuid itemId = stored.id;
    Item copy = stored.toItem();
    copy.id = QUuid::createUuid();
    copy.boardId = target.id;
    copy.updatedAt = QDateTime::currentDateTimeUtc();
    // New to the target board: a revision it carried from another board
    // means nothing there, and would make the service's own copy of it look
    // older than the one stored here.
    copy.revision = 0;
    copy.didSync = false;
    const UnansweredWrite add{ItemUpdateRequests::addedFields(), LocalItem::fromItem(copy), LocalItem::fromItem(copy)};
    try {
        context.transaction([&] {
            noteItemWritten(copy.id);
            noteItemWritten(itemId);
            LocalDataService::storeNewItem(LocalItem::fromItem(copy), add, stored, context);
            LocalDataService::deleteLocalItem(itemId, context);
        });
    } catch (...) {
        co_return refusedMove(std::current_exception());
    }
    carry(copy.id);
    removeListedItem(source.id, itemId, std::nullopt);

    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    const quint64 session = m_signOutCount;
    const quint64 removalsBefore = m_removalSerial;
    AddAnswer answered = AddAnswer::notSent;
    std::exception_ptr addFailure;
    const AddOutcome added = co_await placeNewItem(copy, target, context, true, &answered, &addFailure);
    if (!self || store.expired())
        co_return MoveResult{networkError, true};
    const bool signedOut = session != m_signOutCount;
    const std::optional<BoardRemoval> removal = removalSince(target.id, removalsBefore);
    if (!signedOut && !removal && added != AddOutcome::notKept) {
        // Listed by the add.
        tally = {true, stored.didSync};
        const std::optional<LocalItem> placed = LocalDataService::fetchLocalItem(copy.id, context);
        const bool confirmed = answered == AddAnswer::took && (!placed || placed->didSync);
        if (confirmed)
            co_return MoveResult{QStringLiteral("Item moved successfully"), false};
        // Back on its own board already (the copy gone from the cloud board
        // here), the card did not move: the words say only what did.
        const bool shownThere = placed && placed->boardId == target.id;
        co_return MoveResult{unconfirmedMoveOntoTheCloud(answered, addFailure, source, target, shownThere), false};
    }

    // The target board left this computer before the move ended (its access
    // revoked, deleted here, signed out): the item belongs on its own board
    // again, whatever the service did with the copy. The board's removal gave
    // it back; should the store have refused that, it comes back now, as the
    // copy holds it.
    std::exception_ptr refusal;
    try {
        context.transaction([&] {
            noteItemWritten(itemId);
            noteItemWritten(copy.id);
            if (LocalDataService::fetchLocalItem(itemId, context))
                return;
            const QList<LocalItem> copies = context.fetchItems(StorePredicate::itemById(copy.id));
            LocalItem back = copies.isEmpty() ? stored : copies.first();
            back.id = itemId;
            back.boardId = source.id;
            back.revision = stored.revision;
            back.didSync = stored.didSync;
            LocalDataService::deleteLocalItemsOfBoard(target.id, {copy.id}, context);
            context.insert(back);
        });
    } catch (...) {
        refusal = std::current_exception();
    }
    loadItems(source.id, context);

    QString why;
    if (signedOut)
        why = QStringLiteral("you signed out");
    else if (removal == BoardRemoval::deleted)
        why = QStringLiteral("\u201C%1\u201D was deleted").arg(target.name);
    else
        why = QStringLiteral("access to \u201C%1\u201D was revoked").arg(target.name);
    // A deleted board took the copy with it on the service.
    QString onService;
    if (removal != BoardRemoval::deleted || signedOut) {
        if (answered == AddAnswer::took)
            onService = QStringLiteral(" The server keeps a copy on \u201C%1\u201D.").arg(target.name);
        else if (answered == AddAnswer::unknown)
            onService = QStringLiteral(" The server may keep a copy on \u201C%1\u201D.").arg(target.name);
    }
    if (!refusal) {
        co_return MoveResult{QStringLiteral("The item stays on \u201C%1\u201D: %2 before the move ended.")
                                     .arg(source.name, why)
                                 + onService,
                             true};
    }
    why[0] = why[0].toUpper();
    co_return MoveResult{QStringLiteral("%1 before the move ended, and the item could not be put back on "
                                        "\u201C%2\u201D yet. %3")
                                 .arg(why, source.name, errorDescription(refusal))
                             + onService,
                         true};
}

// What a move onto the cloud says while this computer does not know the
// service has the copy: the card is on the cloud board here and waits for
// its next sync, and the source keeps its claim on it until then, so should
// that board leave this computer first (its access revoked, deleted, signed
// out), the item goes back to its own board.
QString BoardViewModel::unconfirmedMoveOntoTheCloud(AddAnswer answered, const std::exception_ptr& failure,
                                                    const Board& source, const Board& target, bool shownThere)
{
    const QString opening = shownThere ? QStringLiteral("Item moved. ") : QString();
    const QString because = failure ? QStringLiteral(" (%1)").arg(errorDescription(failure)) : QString();
    const QString back = QStringLiteral(" Should \u201C%1\u201D leave this computer first, the item comes back to "
                                        "\u201C%2\u201D")
                             .arg(target.name, source.name);
    switch (answered) {
    case AddAnswer::took:
        return opening
               + QStringLiteral("The server has it, but this computer could not note that yet%1: the next sync of "
                                "\u201C%2\u201D does.")
                   .arg(because, target.name)
            + back + QStringLiteral(", and the server keeps a copy on \u201C%1\u201D.").arg(target.name);
    case AddAnswer::unknown:
        return opening
               + QStringLiteral("The server didn't confirm it%1: the next sync of \u201C%2\u201D makes sure.")
                   .arg(because, target.name)
            + back + QStringLiteral(", and the server may keep a copy on \u201C%1\u201D.").arg(target.name);
    case AddAnswer::refused:
    case AddAnswer::notSent:
        break;
    }
    return opening
           + QStringLiteral("The server didn't take it yet%1: it goes up with the next sync of \u201C%2\u201D.")
               .arg(because, target.name)
        + back + u'.';
}

// A row a sync found gone from the service's board and left for a move that
// was carrying it, which then left it as it was: it goes as the sync would
// have taken it. Should the store fail, the row stays.
void BoardViewModel::removeRowLeftBehind(const QUuid& itemId, const QUuid& boardId, ModelContext& context)
{
    try {
        noteItemWritten(itemId);
        LocalDataService::deleteLocalItemsOfBoard(boardId, {itemId}, context);
    } catch (...) {
        return;
    }
    removeListedItem(boardId, itemId, std::nullopt);
}

// The row a cloud-to-local move wrote, dropped when the account it came
// from signed out before the move could end: its cloud board's rows went
// then, and the service still holds the item. Should the store refuse, the
// row stays on the local board.
void BoardViewModel::dropMovedRow(const QUuid& itemId, const QUuid& targetId, ModelContext& context)
{
    try {
        noteItemWritten(itemId);
        LocalDataService::deleteLocalItemsOfBoard(targetId, {itemId}, context);
    } catch (...) {
    }
}

} // namespace pellor

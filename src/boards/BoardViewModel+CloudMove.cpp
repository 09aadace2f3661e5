#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "boards/FirstWords.h"
#include "boards/ItemUpdateRequests.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalItem.h"
#include "persistence/ModelContext.h"
#include "persistence/RevisionHighlightController.h"
#include "persistence/StorePredicate.h"

#include "model/WireDate.h"

#include <QPointer>
#include <QScopeGuard>

namespace pellor {

namespace {

const QString networkError = QStringLiteral("Network error: could not move item");

} // namespace

// Between two cloud boards the service moves the item in one change; the row
// here follows its answer. The move is written down before it is sent, so
// that whatever cuts it off (the app ending, an answer lost or refused by
// the store), the source board's next sync asks the service again. Should
// the answer not come, the target board's sync tells where the item is: it
// is asked at once, so the move says what happened rather than what may have.
QCoro::Task<BoardViewModel::MoveResult> BoardViewModel::moveBetweenCloudBoards(LocalItem stored, Board source,
                                                                             Board target, ModelContext& context,
                                                                             ItemWriteLog::Underway& underway,
                                                                             MoveTally& tally)
{
    const quint64 session = m_signOutCount;
    const QUuid itemId = stored.id;
    const Item original = stored.toItem();
    std::optional<UnansweredWrite> note;
    try {
        note = writeDownCloudMove(stored, source.id, target.id, context);
    } catch (...) {
        co_return MoveResult{QStringLiteral("Failed to move. ") + errorDescription(std::current_exception()), true};
    }

    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    const SentCloudMove sent = co_await sendCloudMove(stored, target.id, false);
    if (!self || store.expired())
        co_return MoveResult{networkError, true}; // the window closed meanwhile: the next sync finishes the move
    if (session != m_signOutCount) {
        // The boards left with the account; what the service did is all there is to tell.
        if (sent.fate == SentCloudMove::Fate::made) {
            tally = {true, original.didSync};
            co_return MoveResult{QStringLiteral("Item moved successfully"), false};
        }
        if (sent.fate == SentCloudMove::Fate::unknown)
            co_return MoveResult{QStringLiteral("Signed out before the server confirmed the move."), true};
        co_return MoveResult{networkError, true};
    }
    // A move that leaves the row as it was lets a removal a sync held back
    // for it go ahead: the service had the item off the source board, and
    // the move took it nowhere the service does not know of.
    const auto leaveRow = [&] {
        if (underway.release())
            removeRowLeftBehind(itemId, source.id, context);
    };

    if (sent.fate == SentCloudMove::Fate::unknown) {
        // Leaving took a revision of the source board, and arriving one of
        // the target, if it was applied.
        m_revisionHighlightController->noteOwnUnnumberedRevision(source.id);
        m_revisionHighlightController->noteOwnUnnumberedRevision(target.id);
        co_return MoveResult{QStringLiteral("The server did not confirm the move. The next sync of \u201C%1\u201D "
                                            "finishes it.")
                                 .arg(source.name),
                             true};
    }
    if (sent.fate == SentCloudMove::Fate::notMade) {
        forgetCloudMove(itemId, note, context);
        leaveRow();
        if (sent.failure)
            co_await handleBoardAccessError(sent.failure, target.id, context);
        co_return MoveResult{networkError, true};
    }

    const StoredCloudMove kept = storeCloudMove(original, source.id, target.id, *sent.answer, context);
    if (kept.failure) {
        // The service has moved it; wherever it is now, that board's sync
        // brings it. So the user is told, with why this computer still shows
        // it where it was.
        leaveRow();
        tally = {true, original.didSync};
        co_return MoveResult{QStringLiteral("Item moved. It shows on its new board after the next sync")
                                 + (refusedForRoom(kept.failure)
                                        ? QStringLiteral(", once there is room: the disk is full; free some space on it")
                                        : QStringLiteral(". ") + errorDescription(kept.failure)),
                             false};
    }
    if (!kept.moved) {
        removeListedItem(source.id, itemId, std::nullopt);
        if (!board(target.id)) {
            tally = {true, original.didSync};
            co_return MoveResult{QStringLiteral("Item moved successfully"), false};
        }
        co_return MoveResult{QStringLiteral("Failed to move"), true};
    }
    tally = {true, kept.moved->didSync};
    co_return MoveResult{QStringLiteral("Item moved successfully"), false};
}

// Notes the move as a change whose answer has not come, and as a move the
// service has not confirmed, in one write: should the app end with the
// request out, the note tells the next sync that the item on the target
// board is this computer's own, and the move is asked for again. Throws
// what the store threw: nothing may be sent then.
std::optional<UnansweredWrite> BoardViewModel::writeDownCloudMove(const LocalItem& stored, const QUuid& sourceId,
                                                                 const QUuid& targetId, ModelContext& context)
{
    Item moved = stored.toItem();
    moved.boardId = targetId;
    moved.updatedAt = QDateTime::currentDateTimeUtc();
    const UpdateItemRequest request = ItemUpdateRequests::board(stored.toItem(), targetId);
    const UnansweredWrite note{ItemUpdateRequests::carriedFields(request), LocalItem::fromItem(moved), stored};
    return context.transaction([&]() -> std::optional<UnansweredWrite> {
        context.checkWritable();
        const bool noted = LocalDataService::noteUnansweredWrites({note}, context).contains(stored.id);
        LocalDataService::notePendingMove(PendingMove{stored.id, sourceId, targetId, std::nullopt}, context);
        return noted ? std::optional<UnansweredWrite>(note) : std::nullopt;
    });
}

// A move the service surely did not make: its note and its record go. Should
// the store keep them, the move is over all the same: the next sync of its
// board forgets it rather than asking the service again.
void BoardViewModel::forgetCloudMove(const QUuid& itemId, const std::optional<UnansweredWrite>& note,
                                     ModelContext& context)
{
    try {
        context.transaction([&] {
            if (note)
                LocalDataService::forgetUnansweredWrites({*note}, context);
            LocalDataService::forgetPendingMove(itemId, context);
        });
        m_movesGivenUp.remove(itemId);
    } catch (const std::exception&) {
        m_movesGivenUp.insert(itemId);
    }
}

// Sends the move and learns how it ended. An answer lost on the way, or, for
// a move asked for again, a refusal (the first request may have been made
// after all), is settled by what the target board holds now.
QCoro::Task<BoardViewModel::SentCloudMove> BoardViewModel::sendCloudMove(LocalItem stored, QUuid targetId,
                                                                       bool askedAgain)
{
    const QPointer<BoardViewModel> self(this);
    SentCloudMove sent;
    try {
        sent.answer = co_await m_boardRepo.updateItem(targetId, stored.id,
                                                      ItemUpdateRequests::board(stored.toItem(), targetId));
        sent.fate = SentCloudMove::Fate::made;
        co_return sent;
    } catch (...) {
        sent.failure = std::current_exception();
    }
    if (!self)
        co_return sent;
    const std::optional<ApiError> refusal = apiErrorIn(sent.failure);
    const bool accessDenied = refusal && refusal->code == QLatin1String("BOARD_ACCESS_DENIED");
    const bool unknown = outcomeUnknown(sent.failure);
    if (accessDenied || (!unknown && !askedAgain)) {
        sent.fate = SentCloudMove::Fate::notMade;
        co_return sent;
    }
    // The target board tells whether the item went there: what it holds is
    // the answer the move did not get.
    const std::optional<std::optional<RemoteItem>> sighted = co_await lookForItem(targetId, stored.id);
    if (!sighted) {
        sent.fate = SentCloudMove::Fate::unknown;
    } else if (!*sighted) {
        sent.fate = SentCloudMove::Fate::notMade;
    } else {
        sent.fate = SentCloudMove::Fate::made;
        sent.answer = ItemResponse{stored.id, (*sighted)->revision,
                                   WireDate::parse((*sighted)->updatedAt).value_or(QDateTime::currentDateTimeUtc())};
    }
    co_return sent;
}

// What the board holds of the item on the service, asked without storing
// anything or uploading: its copy, none when the board does not hold it, and
// nothing at all when the service could not be asked. A board's answer lists
// what changed since its checkpoint, where an item that has just arrived is.
QCoro::Task<std::optional<std::optional<RemoteItem>>> BoardViewModel::lookForItem(QUuid boardId, QUuid itemId)
{
    const qint64 checkpoint = m_revisionHighlightController->checkpoint(boardId).value_or(0);
    SyncResponse response;
    try {
        response = co_await m_boardRepo.syncBoard(boardId, {}, checkpoint);
    } catch (...) {
        co_return std::nullopt;
    }
    QList<RemoteItem> held = response.newItems;
    held.append(response.modifiedItems);
    for (const RemoteItem& copy : std::as_const(held)) {
        if (copy.id == itemId)
            co_return std::optional<RemoteItem>(copy);
    }
    co_return std::optional<RemoteItem>();
}

// The service's answer to a move between cloud boards, over the stored item
// as it is now (the move takes only the board), with the move's record, in
// one write; then shown. An item whose target board left this computer
// meanwhile leaves the source board and goes nowhere here.
BoardViewModel::StoredCloudMove BoardViewModel::storeCloudMove(const Item& original, const QUuid& sourceId,
                                                               const QUuid& targetId, const ItemResponse& answer,
                                                               ModelContext& context)
{
    const QUuid itemId = original.id;
    Item moved = original;
    moved.boardId = targetId;
    moved.revision = answer.revision;
    moved.updatedAt = answer.updatedAt;
    // The request did not carry the content: an edit made offline before it
    // stays unsynced for the next sync.
    const UpdateItemRequest request = ItemUpdateRequests::board(original, targetId);
    StoredCloudMove kept;
    try {
        context.transaction([&] {
            noteItemWritten(itemId);
            if (!LocalDataService::localBoardExists(targetId, context)) {
                LocalDataService::deleteLocalItemsOfBoard(sourceId, {itemId}, context);
            } else {
                const LocalDataService::ItemChangeAnswer change{targetId, moved.revision, moved.updatedAt,
                                                                ItemUpdateRequests::carriedFields(request)};
                kept.moved = LocalDataService::applyItemChange(original, moved, change, context);
                LocalDataService::forgetUnansweredWrites(itemId, context);
            }
            LocalDataService::forgetPendingMove(itemId, context);
        });
    } catch (...) {
        kept.failure = std::current_exception();
        kept.moved.reset();
        return kept;
    }
    if (!kept.moved)
        return kept;
    // The item's leaving took a revision of the source board too, one the
    // answer does not number; it is this computer's all the same. The
    // answer's revision is the target's.
    m_revisionHighlightController->noteOwnUnnumberedRevision(sourceId);
    removeListedItem(sourceId, itemId, std::nullopt);
    placeListedItem(targetId, *kept.moved, kept.moved->revision);
    return kept;
}

// The moves off the board between cloud boards whose answer was never
// stored: each is asked of the service again, as the row holds the item
// now. One the service made, then or now, is stored; one it refuses now
// goes, and the user hears of it; one it does not answer waits for the next
// sync. A move whose item has left the board, or was deleted here, since,
// is over.
QCoro::Task<QList<BoardViewModel::LostChange>> BoardViewModel::finishPendingMoves(QUuid boardId,
                                                                                  ModelContext& context)
{
    QList<PendingMove> moves;
    try {
        moves = LocalDataService::fetchPendingMoves(boardId, context);
    } catch (...) {
        co_return {}; // asked again by the next sync
    }
    const quint64 session = m_signOutCount;
    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    QList<LostChange> lost;
    for (const PendingMove& move : std::as_const(moves)) {
        if (move.copyId || m_movesUnderway.contains(move.itemId) || m_itemWrites->isUnderway(move.itemId))
            continue; // off the cloud (the sync's answer settles it), or its own request is out
        if (m_movesGivenUp.contains(move.itemId)) {
            forgetCloudMove(move.itemId, std::nullopt, context);
            continue;
        }
        std::optional<LocalItem> stored;
        bool targetHeld = false;
        try {
            context.readTransaction([&] {
                const QList<LocalItem> rows = context.fetchItems(StorePredicate::itemById(move.itemId));
                if (!rows.isEmpty())
                    stored = rows.first();
                targetHeld = LocalDataService::localBoardExists(move.targetBoardId, context);
            });
        } catch (...) {
            continue;
        }
        if (!stored || stored->boardId != boardId || stored->deletedAt || !targetHeld) {
            try {
                LocalDataService::forgetPendingMove(move.itemId, context);
            } catch (...) {
            }
            continue;
        }

        m_movesUnderway.insert(move.itemId);
        const auto unmark = qScopeGuard([&] {
            if (self)
                m_movesUnderway.remove(move.itemId);
        });
        // A sign-out waits for it as for any change on its way.
        const OperationInFlight inFlight(this);
        ItemWriteLog::Underway underway(m_itemWrites, move.itemId);
        std::optional<UnansweredWrite> note;
        try {
            note = writeDownCloudMove(*stored, boardId, move.targetBoardId, context);
        } catch (...) {
            continue;
        }
        const SentCloudMove sent = co_await sendCloudMove(*stored, move.targetBoardId, true);
        if (!self || store.expired() || session != m_signOutCount)
            co_return {};
        if (sent.fate == SentCloudMove::Fate::unknown) {
            m_revisionHighlightController->noteOwnUnnumberedRevision(boardId);
            m_revisionHighlightController->noteOwnUnnumberedRevision(move.targetBoardId);
            continue;
        }
        if (sent.fate == SentCloudMove::Fate::made) {
            storeCloudMove(stored->toItem(), boardId, move.targetBoardId, *sent.answer, context);
            continue;
        }
        forgetCloudMove(move.itemId, note, context);
        const QString stays = board(boardId).value_or(Board()).name;
        QString target;
        if (const std::optional<Board> held = board(move.targetBoardId))
            target = held->name;
        if (sent.failure && co_await handleBoardAccessError(sent.failure, move.targetBoardId, context)) {
            if (!self || session != m_signOutCount)
                co_return {};
        }
        if (underway.release())
            removeRowLeftBehind(move.itemId, boardId, context);
        lost.append({LostChange::Kind::moveRefused, firstWords(stored->content), target, stays, move.itemId});
    }
    co_return lost;
}

} // namespace pellor

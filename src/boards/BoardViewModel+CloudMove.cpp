#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "boards/FirstWords.h"
#include "boards/ItemFieldMerge.h"
#include "boards/ItemUpdateRequests.h"
#include "boards/TurnEnds.h"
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

// The record of a move that is over. Should the store refuse, the next sync
// finds the move over again and forgets it then.
void forgetSettledMove(const QUuid& itemId, ModelContext& context)
{
    try {
        LocalDataService::forgetPendingMove(itemId, context);
    } catch (...) {
    }
}

// The same, for a move that left the item where it was: the notes of its
// requests go with it, so nothing of the move waits any more.
void forgetMoveNotMade(const PendingMove& move, ModelContext& context)
{
    try {
        context.transaction([&] {
            LocalDataService::forgetMoveNotes(move.itemId, move.targetBoardId, context);
            LocalDataService::forgetPendingMove(move.itemId, context);
        });
    } catch (...) {
    }
}

// The assignee and the archive date: a move's request carries them whatever
// it moves, and they are all of the item's fields it carries.
const QList<ItemFields::Field> fieldsEveryMoveCarries{ItemFields::Field::assignee, ItemFields::Field::archivedAt};

} // namespace

// A move a sync found made, or made when it asked again: the card is where
// the user put it, which the user hears of, as the move itself could not say.
BoardViewModel::LostChange BoardViewModel::moveMade(const QString& words, const QString& targetName)
{
    return LostChange::settledMove(
        LostChange::Kind::moveMade, words,
        QStringLiteral("\u201C%1\u201D is on \u201C%2\u201D now, where you moved it."),
        QStringLiteral("\u201C%1\u201D is on \u201C%2\u201D now").arg(words, targetName), targetName);
}

// A move cut off that found the item moved on since, to a board of the
// user's: that later move stands.
BoardViewModel::LostChange BoardViewModel::movedElsewhere(const QString& words, const QString& boardName)
{
    return LostChange::settledMove(
        LostChange::Kind::moveSettled, words,
        QStringLiteral("\u201C%1\u201D is on \u201C%2\u201D now: it was moved there on another computer."),
        QStringLiteral("\u201C%1\u201D was moved to \u201C%2\u201D").arg(words, boardName), boardName);
}

// Between two cloud boards the service moves the item in one change; the row
// here follows its answer. The move is written down before it is sent, so
// that whatever cuts it off (the app ending, an answer lost or refused by
// the store), the source board's next sync settles it. Should the answer not
// come, the target board tells where the item is: it is asked at once, so
// the move says what happened rather than what may have.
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
        const qint64 targetCheckpoint = m_revisionHighlightController->checkpoint(target.id).value_or(0);
        note = writeDownCloudMove(stored, stored, PendingMove{itemId, source.id, target.id, std::nullopt, targetCheckpoint},
                                  context);
    } catch (...) {
        // Written down at the drop already, the move goes on without the
        // note, as a change whose note the store refused does: it only costs
        // a lost answer the knowledge that the copy on the target is this
        // computer's own.
        const std::exception_ptr refusal = std::current_exception();
        std::optional<PendingMove> kept;
        try {
            kept = LocalDataService::fetchPendingMove(itemId, context);
        } catch (...) {
        }
        if (!kept || kept->targetBoardId != target.id)
            co_return MoveResult{QStringLiteral("Failed to move. ") + errorDescription(refusal), true};
    }
    m_moveOutcomesTold.remove(itemId); // a new move: what became of it is told anew

    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    const SentCloudMove sent = co_await sendCloudMove(stored, target.id);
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
        forgetCloudMove(itemId, target.id, note, context);
        leaveRow();
        co_await removeBoardRefusingMove(sent.failure, source.id, target.id, context);
        // A target deleted on another computer meanwhile is named, not
        // taken for a network error.
        if (self && session == m_signOutCount && co_await boardMissing(sent.failure, target.id) && self) {
            co_return MoveResult{QStringLiteral("\u201C%1\u201D could not move to \u201C%2\u201D: it is no longer on "
                                                "the server. It stays on \u201C%3\u201D.")
                                     .arg(firstWords(stored.content), target.name, source.name),
                                 true};
        }
        co_return MoveResult{networkError, true};
    }

    // Made: by the answer, over the row as it is now; or, the answer lost,
    // as the target board holds it, which may hold more than the move.
    const StoredCloudMove kept = sent.answer ? storeCloudMove(original, source.id, target.id, *sent.answer, context)
                                             : storeFoundMove(itemId, source.id, *sent.found, context);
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
    if (kept.replaced)
        reportLostChanges({*kept.replaced});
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
// board is this computer's own, and the move is settled then. A field the
// request carries with another value than the one kept here (the service's,
// where a move asked again must not write over it) is no change of this
// computer's: only the fields it sends as kept here are noted. Throws what
// the store threw: nothing may be sent then.
std::optional<UnansweredWrite> BoardViewModel::writeDownCloudMove(const LocalItem& asSent, const LocalItem& stored,
                                                                 const PendingMove& move, ModelContext& context)
{
    LocalItem moved = asSent;
    moved.boardId = move.targetBoardId;
    moved.updatedAt = QDateTime::currentDateTimeUtc();
    const UpdateItemRequest request = ItemUpdateRequests::board(asSent.toItem(), move.targetBoardId);
    ItemFields noted = ItemUpdateRequests::carriedFields(request);
    for (const ItemFields::Field field : fieldsEveryMoveCarries) {
        if (!ItemFields::same(field, asSent, stored))
            noted = noted.without({field});
    }
    const UnansweredWrite note{noted, moved, stored};
    return context.transaction([&]() -> std::optional<UnansweredWrite> {
        context.checkWritable();
        const bool wasNoted = LocalDataService::noteUnansweredWrites({note}, context).contains(stored.id);
        LocalDataService::notePendingMove(move, context);
        return wasNoted ? std::optional<UnansweredWrite>(note) : std::nullopt;
    });
}

// A move the service surely did not make: its notes and its record go,
// those of earlier requests of the same move too. Should the store keep
// them, the move is over all the same: the next sync of its board forgets
// it rather than asking the service again.
void BoardViewModel::forgetCloudMove(const QUuid& itemId, const QUuid& targetId,
                                     const std::optional<UnansweredWrite>& note, ModelContext& context)
{
    try {
        context.transaction([&] {
            if (note)
                LocalDataService::forgetUnansweredWrites({*note}, context);
            LocalDataService::forgetMoveNotes(itemId, targetId, context);
            LocalDataService::forgetPendingMove(itemId, context);
        });
        m_movesGivenUp.remove(itemId);
    } catch (const std::exception&) {
        m_movesGivenUp.insert(itemId);
    }
}

// Sends the move and learns how it ended. An answer lost on the way is
// settled by what the target board holds now.
QCoro::Task<BoardViewModel::SentCloudMove> BoardViewModel::sendCloudMove(LocalItem asSent, QUuid targetId)
{
    const QPointer<BoardViewModel> self(this);
    SentCloudMove sent;
    try {
        sent.answer = co_await m_boardRepo.updateItem(targetId, asSent.id,
                                                      ItemUpdateRequests::board(asSent.toItem(), targetId));
        sent.fate = SentCloudMove::Fate::made;
        co_return sent;
    } catch (...) {
        sent.failure = std::current_exception();
    }
    if (!self)
        co_return sent;
    if (!outcomeUnknown(sent.failure)) {
        sent.fate = SentCloudMove::Fate::notMade;
        co_return sent;
    }
    // The target board tells whether the item went there: what it holds is
    // the answer the move did not get.
    const BoardLook there = co_await lookAtBoard(targetId);
    RemoteItem copy;
    switch (there.seen(asSent.id, &copy)) {
    case BoardLook::Seen::unasked:
        sent.fate = SentCloudMove::Fate::unknown;
        break;
    case BoardLook::Seen::held:
        sent.fate = SentCloudMove::Fate::made;
        sent.found = copy;
        break;
    case BoardLook::Seen::unchanged:
    case BoardLook::Seen::gone:
        sent.fate = SentCloudMove::Fate::notMade;
        break;
    }
    co_return sent;
}

BoardViewModel::BoardLook::Seen BoardViewModel::BoardLook::seen(const QUuid& itemId, RemoteItem* copy) const
{
    if (!changes)
        return Seen::unasked;
    for (const QList<RemoteItem>* list : {&changes->newItems, &changes->modifiedItems}) {
        for (const RemoteItem& held : *list) {
            if (held.id != itemId)
                continue;
            if (copy)
                *copy = held;
            return Seen::held;
        }
    }
    return changes->deletedItems.contains(itemId) ? Seen::gone : Seen::unchanged;
}

bool BoardViewModel::BoardLook::boardMissing() const
{
    const std::optional<ApiError> refusal = apiErrorIn(failure);
    return refusal && refusal->status == 404;
}

QCoro::Task<BoardViewModel::BoardLook> BoardViewModel::lookAtBoard(QUuid boardId)
{
    co_return co_await lookAtBoardSince(boardId, m_revisionHighlightController->checkpoint(boardId).value_or(0));
}

QCoro::Task<BoardViewModel::BoardLook> BoardViewModel::lookAtBoardSince(QUuid boardId, qint64 checkpoint)
{
    BoardLook look;
    try {
        look.changes = co_await m_boardRepo.syncBoard(boardId, {}, checkpoint);
    } catch (...) {
        look.failure = std::current_exception();
    }
    co_return look;
}

// Whether a request the service refused as not found met a board it no
// longer holds: the board is asked.
QCoro::Task<bool> BoardViewModel::boardMissing(std::exception_ptr failure, QUuid boardId)
{
    const std::optional<ApiError> refusal = apiErrorIn(failure);
    if (!refusal || refusal->status != 404)
        co_return false;
    co_return (co_await lookAtBoard(boardId)).boardMissing();
}

QCoro::Task<std::optional<QUuid>> BoardViewModel::removeBoardRefusingMove(std::exception_ptr failure, QUuid sourceId,
                                                                         QUuid targetId, ModelContext& context)
{
    if (!refusedAccess(failure))
        co_return std::nullopt;
    const QPointer<BoardViewModel> self(this);
    for (const QUuid& boardId : {sourceId, targetId}) {
        const BoardLook look = co_await lookAtBoard(boardId);
        if (!self)
            co_return std::nullopt;
        if (co_await handleBoardAccessError(look.failure, boardId, context))
            co_return boardId;
    }
    co_return std::nullopt;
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

BoardViewModel::StoredCloudMove BoardViewModel::storeFoundMove(const QUuid& itemId, const QUuid& sourceId,
                                                               const RemoteItem& copy, ModelContext& context)
{
    StoredCloudMove kept;
    try {
        context.transaction([&] {
            noteItemWritten(itemId);
            const std::optional<LocalDataService::PendingChange> change
                = LocalDataService::fetchPendingChange(itemId, context);
            LocalDataService::forgetPendingMove(itemId, context);
            if (!change || change->row.boardId != sourceId)
                return; // settled meanwhile, or gone
            if (!LocalDataService::localBoardExists(copy.boardId, context)) {
                LocalDataService::deleteLocalItemsOfBoard(sourceId, {itemId}, context);
                return;
            }
            const LocalItem serviceCopy = LocalItem::fromRemote(copy);
            if (change->row.didSync) {
                LocalDataService::storeServiceCopies({copy}, context);
            } else {
                // What was changed here since, and not sent, goes on from
                // the service's copy as a sync would take it on.
                const ItemFieldMerge::Outcome outcome = ItemFieldMerge::merge(
                    change->base, change->row, serviceCopy, change->writes, change->changedHere);
                if (outcome.deletionLost)
                    kept.replaced = LostChange(LostChange::Kind::cameBack, firstWords(change->row.content));
                else if (outcome.replacedLocalChange)
                    kept.replaced = LostChange(LostChange::Kind::replaced, firstWords(change->row.content));
                if (outcome.keepsLocalChange)
                    LocalDataService::rebaseLocalItem(outcome.merged, serviceCopy, context);
                else
                    LocalDataService::storeServiceCopies({copy}, context);
            }
            if (const std::optional<LocalItem> stored = LocalDataService::fetchLocalItem(itemId, context))
                kept.moved = stored->toItem();
        });
    } catch (...) {
        kept.failure = std::current_exception();
        kept.moved.reset();
        kept.replaced.reset();
        return kept;
    }
    removeListedItem(sourceId, itemId, std::nullopt);
    if (kept.moved)
        placeListedItem(kept.moved->boardId, *kept.moved, std::nullopt);
    return kept;
}

// The moves off the board between cloud boards whose outcome this computer
// never stored. Each is settled by where the service holds the item now, as
// this board's changes since its checkpoint tell, then the target's: still
// here, it is asked for again, of the item as the service holds it, unless
// it went to the target and came back since; on the target already, that
// copy is stored there; moved on or deleted by another member since, their
// change stands. What each came to is told; those that could not be settled
// keep their cards where they are until a later sync.
QCoro::Task<BoardViewModel::MovesSettled> BoardViewModel::finishPendingMoves(QUuid boardId, ModelContext& context,
                                                                             std::optional<QSet<QUuid>> only)
{
    MovesSettled settled;
    QList<PendingMove> moves;
    try {
        moves = LocalDataService::fetchPendingMoves(boardId, context);
    } catch (...) {
        co_return settled; // asked again by the next sync
    }
    moves.removeIf([&](const PendingMove& move) {
        // Off the cloud the sync's answer settles it.
        if (move.copyId || (only && !only->contains(move.itemId)))
            return true;
        // One whose own request is out waits for it to end (the sync leaves
        // its row to that request).
        if (m_movesUnderway.contains(move.itemId) || m_itemWrites->isUnderway(move.itemId)) {
            settled.carried.insert(move.itemId);
            return true;
        }
        if (m_movesGivenUp.contains(move.itemId)) {
            forgetCloudMove(move.itemId, move.targetBoardId, std::nullopt, context);
            return true;
        }
        return false;
    });
    if (moves.isEmpty())
        co_return settled;

    const quint64 session = m_signOutCount;
    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    // Each is carried until it ends: a move of the item by the user waits,
    // a sign-out waits for it as for any change on its way, and another
    // board's sync leaves its row to it.
    std::vector<std::unique_ptr<ItemWriteLog::Underway>> underway;
    for (const PendingMove& move : std::as_const(moves)) {
        m_movesUnderway.insert(move.itemId);
        underway.push_back(std::make_unique<ItemWriteLog::Underway>(m_itemWrites, move.itemId));
    }
    const auto unmark = qScopeGuard([&] {
        if (self) {
            for (const PendingMove& move : std::as_const(moves))
                m_movesUnderway.remove(move.itemId);
            m_turnEnds->notify();
        }
    });
    const OperationInFlight inFlight(this);

    const BoardLook here = co_await lookAtBoard(boardId);
    if (!self || store.expired() || session != m_signOutCount)
        co_return MovesSettled{};
    // The exchange that follows meets the same failure, a revoked board
    // included; the moves wait for the next sync.
    if (!here.changes) {
        for (const PendingMove& move : std::as_const(moves))
            settled.waiting.insert(move.itemId);
        co_return settled;
    }
    QHash<QUuid, BoardLook> looks{{boardId, here}};
    for (qsizetype index = 0; index < moves.size(); ++index) {
        const MoveSettling outcome = co_await finishPendingMove(moves.at(index), here, looks, context);
        if (!self || store.expired() || session != m_signOutCount)
            co_return MovesSettled{};
        const QUuid itemId = moves.at(index).itemId;
        if (outcome.waits)
            settled.waiting.insert(itemId);
        for (const LostChange& change : outcome.told) {
            // A pass whose write the store refused is followed by another
            // that finds the same, perhaps naming the item by other words
            // since: what it came to is told once.
            if (!change.outcome.isEmpty() && m_moveOutcomesTold.value(itemId) == change.outcome)
                continue;
            if (!change.outcome.isEmpty())
                m_moveOutcomesTold.insert(itemId, change.outcome);
            settled.told.append(change);
        }
        if (underway.at(index)->release())
            removeRowLeftBehind(itemId, boardId, context);
    }
    co_return settled;
}

// A move whose own request was out when a sync of its board began, and
// that ended while the sync waited, without its outcome: the sync's answer
// may list its item as gone, or hold a later change of it, and only where
// the item is now says what became of the move. The sync kept the row and
// its checkpoint for it; the move is settled now, as it would have been had
// the sync begun after it. A move still on its way keeps the row it
// carries: should it leave the row as it was, the removal the sync held
// back is its own to carry out.
QCoro::Task<QList<BoardViewModel::LostChange>> BoardViewModel::settleMovesCarriedThrough(QUuid boardId,
                                                                                       QSet<QUuid> carried,
                                                                                       QSet<QUuid> gone,
                                                                                       ModelContext& context)
{
    QSet<QUuid> ended;
    for (const QUuid& itemId : std::as_const(carried)) {
        if (!m_movesUnderway.contains(itemId) && !m_itemWrites->isUnderway(itemId))
            ended.insert(itemId);
        else if (gone.contains(itemId))
            m_itemWrites->holdsRemoval(itemId);
    }
    if (ended.isEmpty())
        co_return {};
    co_return (co_await finishPendingMoves(boardId, context, ended)).told;
}

QString BoardViewModel::boardNameOf(const QUuid& boardId, ModelContext& context) const
{
    if (const std::optional<Board> held = board(boardId))
        return held->name;
    try {
        for (const Board& stored : LocalDataService::fetchBoards(context)) {
            if (stored.id == boardId)
                return stored.name;
        }
    } catch (...) {
    }
    return {};
}

QCoro::Task<BoardViewModel::MoveSettling> BoardViewModel::finishPendingMove(PendingMove move, const BoardLook& here,
                                                                            QHash<QUuid, BoardLook>& looks,
                                                                            ModelContext& context)
{
    const MoveSettling waits{{}, true};
    std::optional<LocalDataService::PendingChange> change;
    bool targetHeld = false;
    try {
        context.readTransaction([&] {
            change = LocalDataService::fetchPendingChange(move.itemId, context);
            targetHeld = LocalDataService::localBoardExists(move.targetBoardId, context);
        });
    } catch (...) {
        co_return waits;
    }
    if (!change || change->row.deletedAt) {
        // Deleted here since: the sync's answer settles the row.
        forgetSettledMove(move.itemId, context);
        co_return MoveSettling{};
    }
    if (change->row.boardId != move.sourceBoardId) {
        const std::optional<Board> elsewhere = board(change->row.boardId);
        if (!elsewhere || !elsewhere->syncWithServer) {
            forgetSettledMove(move.itemId, context);
            co_return MoveSettling{};
        }
        co_return co_await settleMoveFoundElsewhere(move, change->row, here, looks, context);
    }
    const LocalItem& stored = change->row;
    RemoteItem copy;
    const BoardLook::Seen seenHere = here.seen(move.itemId, &copy);
    if (!targetHeld) {
        // The board it was to go to left this computer (revoked, or gone
        // from the service's list): the sync's answer settles the row.
        if (seenHere == BoardLook::Seen::unasked)
            co_return waits;
        forgetMoveNotMade(move, context);
        const QString words = firstWords(stored.content);
        const QString sourceName = boardNameOf(move.sourceBoardId, context);
        const auto told = [&](const QString& whole, const QString& brief) {
            return MoveSettling{{LostChange::settledMove(LostChange::Kind::moveSettled, words, whole,
                                                         brief.arg(words, sourceName), sourceName)},
                                false};
        };
        // Gone from it, the move may have been made: the item is on a board
        // this computer no longer holds, or was deleted there.
        if (seenHere == BoardLook::Seen::gone)
            co_return told(QStringLiteral("\u201C%1\u201D is no longer on \u201C%2\u201D, and the board you moved it to "
                                          "is no longer on this computer."),
                           QStringLiteral("\u201C%1\u201D left \u201C%2\u201D"));
        co_return told(QStringLiteral("\u201C%1\u201D stays on \u201C%2\u201D: the board you moved it to is no longer "
                                      "on this computer."),
                       QStringLiteral("\u201C%1\u201D stays on \u201C%2\u201D"));
    }
    switch (seenHere) {
    case BoardLook::Seen::unasked:
        co_return waits;
    case BoardLook::Seen::held: {
        // Changed on the board since: by someone else's edit, or by a move
        // back after the move was made. The target's changes since the move
        // was written down tell: the item left it since, it was there.
        const qint64 since = move.targetCheckpoint.value_or(
            m_revisionHighlightController->checkpoint(move.targetBoardId).value_or(0));
        const QPointer<BoardViewModel> self(this);
        const std::weak_ptr<const void> store = context.lifetime();
        const quint64 session = m_signOutCount;
        const BoardLook there = co_await lookAtBoardSince(move.targetBoardId, since);
        if (!self || store.expired() || session != m_signOutCount)
            co_return MoveSettling{};
        if (there.changes && there.changes->deletedItems.contains(move.itemId))
            co_return settleMovedBack(move, stored, copy, context);
        // A target that refuses or is gone refuses the move asked again too, which says so.
        if (!there.changes && !refusedAccess(there.failure) && !there.boardMissing())
            co_return waits;
        co_return co_await askMoveAgain(move, *change, LocalItem::fromRemote(copy), context);
    }
    case BoardLook::Seen::unchanged: {
        // As this computer last agreed on it with the service.
        const bool baseHere = change->base && change->base->boardId == move.sourceBoardId;
        co_return co_await askMoveAgain(move, *change, baseHere ? *change->base : stored, context);
    }
    case BoardLook::Seen::gone:
        break;
    }
    co_return co_await settleMoveOvertaken(move, stored, looks, context);
}

// Another board's sync found the item there first, and put its row there.
// What became of the move is told all the same, but of where the item is
// now: the board is asked whether it still holds it, as another member may
// have moved it on, back or deleted it since that sync.
QCoro::Task<BoardViewModel::MoveSettling> BoardViewModel::settleMoveFoundElsewhere(PendingMove move, LocalItem row,
                                                                                   BoardLook here,
                                                                                   QHash<QUuid, BoardLook>& looks,
                                                                                   ModelContext& context)
{
    const QUuid heldOn = row.boardId;
    if (!looks.contains(heldOn)) {
        const QPointer<BoardViewModel> self(this);
        const std::weak_ptr<const void> store = context.lifetime();
        const quint64 session = m_signOutCount;
        const BoardLook look = co_await lookAtBoard(heldOn);
        if (!self || store.expired() || session != m_signOutCount)
            co_return MoveSettling{};
        looks.insert(heldOn, look);
    }
    const BoardLook::Seen seen = looks.value(heldOn).seen(move.itemId);
    if (seen == BoardLook::Seen::unasked)
        co_return MoveSettling{{}, true}; // asked again by the next sync
    if (seen != BoardLook::Seen::gone) {
        forgetSettledMove(move.itemId, context);
        const QString words = firstWords(row.content);
        if (heldOn == move.targetBoardId)
            co_return MoveSettling{{moveMade(words, boardNameOf(heldOn, context))}, false};
        co_return MoveSettling{{movedElsewhere(words, boardNameOf(heldOn, context))}, false};
    }
    // Gone from there since: moved back, moved on or deleted by another member.
    RemoteItem copy;
    if (here.seen(move.itemId, &copy) == BoardLook::Seen::held)
        co_return settleMovedBack(move, row, copy, context);
    co_return co_await settleMoveOvertaken(move, row, looks, context);
}

// The move was made, and a later move brought the item back to its board
// (another member's, or several): that later move stands. The service's
// copy is stored in place of the row, with what was changed here and not
// sent merged as a sync merges it.
BoardViewModel::MoveSettling BoardViewModel::settleMovedBack(const PendingMove& move, const LocalItem& stored,
                                                             const RemoteItem& copy, ModelContext& context)
{
    const QString words = firstWords(stored.content);
    const QString sourceName = boardNameOf(move.sourceBoardId, context);
    // Refused, the move waits, and the next sync finds the same.
    const StoredCloudMove kept = storeFoundMove(move.itemId, stored.boardId, copy, context);
    MoveSettling settled;
    settled.waits = kept.failure != nullptr;
    settled.told.append(LostChange::settledMove(
        LostChange::Kind::moveSettled, words,
        QStringLiteral("\u201C%1\u201D is back on \u201C%2\u201D: it was moved there on another computer after "
                       "your move."),
        QStringLiteral("\u201C%1\u201D is back on \u201C%2\u201D").arg(words, sourceName), sourceName));
    if (kept.replaced)
        settled.told.append(*kept.replaced);
    return settled;
}

// The item is still on the board on the service, and never went to the
// target: the move is asked for again, of the item as the service holds it
// (its revision, assignee and archive date), so nothing another member set
// since is written over; an assignee or archive date the user set here and
// has not sent goes with it, as a sync would merge it.
QCoro::Task<BoardViewModel::MoveSettling> BoardViewModel::askMoveAgain(PendingMove move,
                                                                       LocalDataService::PendingChange change,
                                                                       LocalItem serviceCopy, ModelContext& context)
{
    const LocalItem& stored = change.row;
    const QUuid sourceId = move.sourceBoardId;
    const QUuid targetId = move.targetBoardId;
    const QString words = firstWords(stored.content);
    const QString targetName = boardNameOf(targetId, context);
    const QString sourceName = boardNameOf(sourceId, context);
    const MoveSettling waits{{}, true};

    LocalItem asSent = serviceCopy;
    if (!stored.didSync) {
        const ItemFieldMerge::Outcome merged
            = ItemFieldMerge::merge(change.base, stored, serviceCopy, change.writes, change.changedHere);
        for (const ItemFields::Field field : fieldsEveryMoveCarries)
            ItemFields::copy(field, merged.merged, asSent);
    }
    // Kept from when the move was first written down: the target's changes
    // since then still tell whether the item went there.
    if (!move.targetCheckpoint)
        move.targetCheckpoint = m_revisionHighlightController->checkpoint(targetId).value_or(0);
    std::optional<UnansweredWrite> note;
    try {
        note = writeDownCloudMove(asSent, stored, move, context);
    } catch (...) {
        co_return waits; // asked again by the next sync
    }
    const QPointer<BoardViewModel> self(this);
    const quint64 session = m_signOutCount;
    const SentCloudMove sent = co_await sendCloudMove(asSent, targetId);
    if (!self || session != m_signOutCount)
        co_return MoveSettling{};
    if (sent.fate == SentCloudMove::Fate::unknown) {
        m_revisionHighlightController->noteOwnUnnumberedRevision(sourceId);
        m_revisionHighlightController->noteOwnUnnumberedRevision(targetId);
        co_return waits;
    }
    if (sent.fate == SentCloudMove::Fate::made) {
        RemoteItem there;
        if (sent.found) {
            there = *sent.found;
        } else {
            // What the service holds now: the item as sent, moved.
            LocalItem moved = asSent;
            moved.boardId = targetId;
            moved.revision = sent.answer->revision;
            moved.updatedAt = sent.answer->updatedAt;
            there = moved.toRemoteItem();
            m_revisionHighlightController->noteOwnUnnumberedRevision(sourceId);
        }
        // Should the store refuse it, the move waits, its card where it is,
        // and the next sync finds the item on the target.
        const StoredCloudMove kept = storeFoundMove(stored.id, sourceId, there, context);
        MoveSettling made{{moveMade(words, targetName)}, kept.failure != nullptr};
        if (kept.replaced)
            made.told.append(*kept.replaced);
        co_return made;
    }
    forgetCloudMove(stored.id, targetId, note, context);
    const std::optional<QUuid> removed = co_await removeBoardRefusingMove(sent.failure, sourceId, targetId, context);
    if (!self || session != m_signOutCount)
        co_return MoveSettling{};
    const QString stays = QStringLiteral("\u201C%1\u201D stays on \u201C%2\u201D").arg(words, sourceName);
    const auto settledAs = [&](const QString& pattern) {
        return MoveSettling{
            {LostChange::settledMove(LostChange::Kind::moveSettled, words, pattern, stays, targetName, sourceName)},
            false};
    };
    if (removed == sourceId) {
        // The item left with the board; its removal said so.
        co_return MoveSettling{};
    }
    if (removed == targetId) {
        co_return settledAs(QStringLiteral("Access to \u201C%2\u201D was revoked, so \u201C%1\u201D could not move "
                                           "there. It stays on \u201C%3\u201D."));
    }
    const std::optional<ApiError> refusal = apiErrorIn(sent.failure);
    if (refusal && refusal->status == 404 && !(co_await lookAtBoard(targetId)).changes) {
        co_return settledAs(QStringLiteral("\u201C%2\u201D is no longer on the server, so \u201C%1\u201D could not "
                                           "move there. It stays on \u201C%3\u201D."));
    }
    co_return settledAs(QStringLiteral("Network error: could not move \u201C%1\u201D to \u201C%2\u201D. It stays on "
                                       "\u201C%3\u201D."));
}

// The item left the board on the service since its checkpoint: moved by
// this computer's request, or moved on or deleted by another member. The
// target board tells which; should it not hold the item, the user's other
// boards tell where it went, and that change stands.
QCoro::Task<BoardViewModel::MoveSettling> BoardViewModel::settleMoveOvertaken(PendingMove move, LocalItem stored,
                                                                              QHash<QUuid, BoardLook>& looks,
                                                                              ModelContext& context)
{
    const QUuid itemId = move.itemId;
    const QUuid sourceId = move.sourceBoardId;
    const QUuid targetId = move.targetBoardId;
    const QString words = firstWords(stored.content);
    const QString targetName = boardNameOf(targetId, context);
    const QString sourceName = boardNameOf(sourceId, context);
    const QPointer<BoardViewModel> self(this);
    const quint64 session = m_signOutCount;
    const MoveSettling waits{{}, true};
    // Each board is asked once a sync, whichever move asks.
    const auto look = [&](const QUuid& boardId) -> QCoro::Task<BoardLook> {
        if (!looks.contains(boardId))
            looks.insert(boardId, co_await lookAtBoard(boardId));
        co_return looks.value(boardId);
    };
    const auto gone = [&](const QString& pattern, const QString& brief, const auto&... boards) {
        return MoveSettling{{LostChange::settledMove(LostChange::Kind::moveSettled, words, pattern, brief, boards...)},
                            false};
    };
    // The board the row is on: the source, unless another board's sync put it elsewhere.
    const QUuid rowBoardId = stored.boardId;
    const auto foundThere = [&](const LostChange& told, const RemoteItem& copy) {
        // Refused, the move waits, its card where it is, for the next sync.
        const StoredCloudMove kept = storeFoundMove(itemId, rowBoardId, copy, context);
        MoveSettling found{{told}, kept.failure != nullptr};
        if (kept.replaced)
            found.told.append(*kept.replaced);
        return found;
    };

    BoardLook there = co_await look(targetId);
    if (!self || session != m_signOutCount)
        co_return MoveSettling{};
    RemoteItem copy;
    BoardLook::Seen seenThere = there.seen(itemId, &copy);
    if (seenThere == BoardLook::Seen::unchanged || seenThere == BoardLook::Seen::gone) {
        // Its checkpoint may have passed the item's arrival, counted as a
        // revision of this computer's own: the whole board says for sure.
        there = co_await lookAtBoardSince(targetId, 0);
        if (!self || session != m_signOutCount)
            co_return MoveSettling{};
        seenThere = there.seen(itemId, &copy);
        if (seenThere == BoardLook::Seen::unchanged)
            seenThere = BoardLook::Seen::gone; // not among the board's items
    }
    if (seenThere == BoardLook::Seen::held)
        co_return foundThere(moveMade(words, targetName), copy);
    if (seenThere == BoardLook::Seen::unasked) {
        if (co_await handleBoardAccessError(there.failure, targetId, context)) {
            forgetSettledMove(itemId, context);
            co_return gone(QStringLiteral("\u201C%1\u201D is no longer on \u201C%2\u201D, and access to \u201C%3\u201D, "
                                          "where you moved it, was revoked."),
                           QStringLiteral("\u201C%1\u201D left \u201C%2\u201D").arg(words, sourceName), sourceName,
                           targetName);
        }
        if (there.boardMissing()) {
            forgetSettledMove(itemId, context);
            co_return gone(QStringLiteral("\u201C%1\u201D is no longer on \u201C%2\u201D, and \u201C%3\u201D, where you "
                                          "moved it, is no longer on the server."),
                           QStringLiteral("\u201C%1\u201D left \u201C%2\u201D").arg(words, sourceName), sourceName,
                           targetName);
        }
        co_return waits; // asked again by the next sync
    }

    // Not on the target: another member moved it elsewhere, or deleted it.
    QList<Board> others;
    try {
        others = LocalDataService::fetchCloudBoards(context);
    } catch (...) {
        co_return waits;
    }
    bool everyBoardAnswered = true;
    for (const Board& other : std::as_const(others)) {
        if (other.id == sourceId || other.id == targetId)
            continue;
        const BoardLook elsewhere = co_await look(other.id);
        if (!self || session != m_signOutCount)
            co_return MoveSettling{};
        if (elsewhere.seen(itemId, &copy) != BoardLook::Seen::held) {
            everyBoardAnswered = everyBoardAnswered && elsewhere.changes.has_value();
            continue;
        }
        co_return foundThere(movedElsewhere(words, board(other.id).value_or(other).name), copy);
    }
    if (!everyBoardAnswered)
        co_return waits; // the next sync asks the boards again
    // On none of the user's boards: deleted, or moved where this user
    // cannot follow. The row goes with the move's record. Should the store
    // refuse, the sync's answer removes it: a change made here is then
    // sought on the other boards, and told of, by the sync.
    try {
        context.transaction([&] {
            noteItemWritten(itemId);
            LocalDataService::deleteLocalItemsOfBoard(rowBoardId, {itemId}, context);
            LocalDataService::forgetPendingMove(itemId, context);
        });
        removeListedItem(rowBoardId, itemId, std::nullopt);
    } catch (...) {
        if (!stored.didSync)
            co_return MoveSettling{};
    }
    if (!stored.didSync)
        co_return MoveSettling{{LostChange(LostChange::Kind::deletedThere, words)}, false};
    co_return gone(QStringLiteral("\u201C%1\u201D was deleted on another computer."),
                   QStringLiteral("\u201C%1\u201D was deleted on another computer").arg(words));
}

} // namespace pellor

#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "boards/ItemUpdateRequests.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalItem.h"
#include "persistence/ModelContext.h"
#include "persistence/RevisionHighlightController.h"

#include <QPointer>

#include <algorithm>

namespace pellor {

QCoro::Task<BoardViewModel::MoveResult> BoardViewModel::moveItem(QUuid itemId, Board source, Board target,
                                                                 ModelContext& context)
{
    const bool fromCloud = source.syncWithServer;
    const bool toCloud = target.syncWithServer;
    bool succeeded = false;
    bool synced = false;
    const auto finish = [&](const QString& message, bool isError) {
        track(AnalyticsEvent::itemMoved, {{QStringLiteral("from_storage"), storageName(fromCloud)},
                                          {QStringLiteral("to_storage"), storageName(toCloud)},
                                          {QStringLiteral("result"), succeeded ? QStringLiteral("success")
                                                                               : QStringLiteral("failed")},
                                          {QStringLiteral("synced"), synced}});
        return MoveResult{message, isError};
    };
    const QString networkError = QStringLiteral("Network error: could not move item");

    if (source.id == target.id)
        co_return finish(QStringLiteral("Item is already in this board"), true);
    // A store opened only for reading takes no move: nothing is sent that
    // this computer could not follow.
    if (const QString refused = context.refusedWrites(); !refused.isEmpty())
        co_return finish(QStringLiteral("Failed to move. ") + refused, true);

    const quint64 session = m_signOutCount;
    if (fromCloud) {
        // What moves is the item as the service has it: the copy this
        // computer holds may be behind it (another computer's edit, merge or
        // move), and neither the deletion that takes it off the cloud nor a
        // move that meets it on the other board can tell (revisions are
        // counted per board). The board syncs first.
        const bool syncRunning = m_syncingBoards.contains(source.id);
        bool confirmed = false;
        if (const std::optional<Board> current = board(source.id))
            confirmed = co_await syncBoard(*current, context, false);
        if (session != m_signOutCount)
            co_return finish(networkError, true); // the boards left with the account
        // Sent from a copy the sync could not confirm, the move would write
        // its assignee and archive date over whatever another computer set
        // on the other board: it waits until the service answers again.
        if (toCloud && !confirmed && !syncRunning) {
            // A sync whose answer the disk had no room for is no network error.
            if (const QString refused = m_syncsRefusedForRoom.value(source.id); !refused.isEmpty())
                co_return finish(QStringLiteral("Failed to move. ") + refused, true);
            co_return finish(networkError, true);
        }
    }

    // From here until it writes its outcome the move carries the row: a sync
    // storing its answer meanwhile leaves it in place, for the move to write
    // over whatever its request did.
    std::optional<ItemWriteLog::Underway> underway;
    underway.emplace(m_itemWrites, itemId);
    // The stored item is the truth, not the copy on screen.
    const std::optional<LocalItem> stored = LocalDataService::fetchLocalItem(itemId, context);
    // The sync may have found it deleted, or moved on to another board.
    if (!stored || (fromCloud && stored->boardId != source.id))
        co_return finish(QStringLiteral("Failed to move"), true);
    const Item original = stored->toItem();
    Item moved = original;
    moved.boardId = target.id;
    moved.updatedAt = QDateTime::currentDateTimeUtc();

    std::exception_ptr failure;
    // The board whose service call failed: only its access is in question.
    std::optional<QUuid> refusedBoard;
    // The row was gone when the move came to write it (the item was deleted
    // here meanwhile): nothing was moved on this computer.
    bool rowGone = false;
    // A move that leaves the row as it was lets a removal a sync held back
    // for it go ahead: the service had the item off the source board, and
    // the move took it nowhere the service does not know of.
    const auto leaveRow = [&] {
        if (underway->release())
            removeRowLeftBehind(itemId, source.id, context);
    };

    if (!fromCloud && !toCloud) {
        moved.updatedAt = QDateTime::currentDateTimeUtc();
        try {
            noteItemWritten(itemId);
            rowGone = !LocalDataService::updateLocalItem(moved, context);
        } catch (...) {
            failure = std::current_exception();
        }
    } else if (fromCloud && toCloud) {
        const UpdateItemRequest request = ItemUpdateRequests::board(original, target.id);
        // Asked for only while the store takes changes: a move the service
        // made and this computer could not keep would leave the item shown
        // on a board it has left.
        try {
            context.checkWritable();
        } catch (...) {
            co_return finish(QStringLiteral("Failed to move. ") + errorDescription(std::current_exception()), true);
        }
        try {
            const ItemResponse answer = co_await m_boardRepo.updateItem(target.id, itemId, request);
            moved.revision = answer.revision;
            moved.updatedAt = answer.updatedAt;
            // The request did not carry the content: an edit made offline
            // before it stays unsynced for the next sync.
            moved.didSync = original.didSync;
        } catch (...) {
            failure = std::current_exception();
            refusedBoard = target.id;
        }
        if (session != m_signOutCount)
            co_return finish(networkError, true); // the boards left with the account
        // The item stays where it is on a failure, but a move left
        // unanswered may have been applied: the sync must know the item on
        // the target board as this computer's own write, or a later change
        // made here would lose to it.
        if (!failure) {
            forgetUnacknowledgedWrite(itemId, context);
        } else if (outcomeUnknown(failure)) {
            noteUnacknowledgedWrite(request, moved, original, context);
            // Leaving took a revision of the source board too.
            m_revisionHighlightController->noteOwnUnnumberedRevision(source.id);
        }
        std::exception_ptr storeFailure;
        if (!failure) {
            try {
                // Over the stored item as it is now: the move takes only the board.
                const LocalDataService::ItemChangeAnswer answer{target.id, moved.revision, moved.updatedAt,
                                                               ItemUpdateRequests::carriedFields(request)};
                noteItemWritten(itemId);
                if (const std::optional<Item> stored
                    = LocalDataService::applyItemChange(original, moved, answer, context))
                    moved = *stored;
                else
                    rowGone = true;
            } catch (...) {
                storeFailure = std::current_exception();
            }
        }
        // Wherever the service holds the item now, that board's sync brings it.
        if (failure || storeFailure)
            leaveRow();
        if (storeFailure) {
            // The service has moved it: so the user is told, with why the
            // board here still shows it where it was.
            succeeded = true;
            co_return finish(QStringLiteral("Item moved. It shows on its new board after the next sync") +
                                 (refusedForRoom(storeFailure)
                                      ? QStringLiteral(", once there is room: the disk is full; free some space on it")
                                      : QStringLiteral(". ") + errorDescription(storeFailure)),
                             false);
        }
    } else if (fromCloud) {
        // The row moves to the local board before the service is asked to
        // let the item go. A store that refuses it has sent nothing, and the
        // item stays where it was; once the service has deleted its copy,
        // the one here is already where the cloud board's next sync leaves it.
        moved.didSync = false;
        try {
            noteItemWritten(itemId);
            rowGone = !LocalDataService::updateLocalItem(moved, context);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure && !rowGone) {
            try {
                const ItemResponse answer = co_await m_boardRepo.deleteItem(source.id, itemId);
                moved.revision = answer.revision;
                moved.updatedAt = answer.updatedAt;
                moved.didSync = false;
            } catch (...) {
                failure = std::current_exception();
                refusedBoard = source.id;
            }
            const bool signedOut = session != m_signOutCount;
            if (failure && outcomeUnknown(failure)) {
                // The service may have deleted its copy or not: the one on
                // this computer survives either way.
                succeeded = true;
                if (!signedOut && keepMovedCopy(*stored, moved, source.id, target.id, context))
                    co_return finish(QStringLiteral("Item moved. The cloud board didn't confirm its removal; "
                                                    "the next sync removes it there."),
                                     false);
                // Kept as moved, on the local board, with nothing to tell the
                // cloud board's next sync: its copy stays, if it has one.
                if (!signedOut)
                    listMovedRow(itemId, source.id, target.id, context);
                co_return finish(QStringLiteral("Item moved. The cloud board didn't confirm its removal; "
                                                "if it still shows the item, delete it there."),
                                 false);
            }
            if (failure && signedOut) {
                // Surely still on the cloud board, whose rows left with the
                // account: this one goes with them.
                dropMovedRow(itemId, target.id, context);
                co_return finish(networkError, true);
            }
            if (failure) {
                // Surely still on the cloud board: so is the row again.
                if (const std::exception_ptr refused = putRowBack(*stored, target.id, context)) {
                    listMovedRow(itemId, source.id, target.id, context);
                    co_return finish(QStringLiteral("Item moved here only; the cloud board kept it too. ")
                                         + errorDescription(refused),
                                     true);
                }
                leaveRow();
            } else {
                // The answer's revision and time. Should the store refuse
                // them, the row is on the local board all the same.
                try {
                    noteItemWritten(itemId);
                    rowGone = !LocalDataService::updateLocalItem(moved, context);
                } catch (...) {
                }
            }
        }
    } else {
        // Local to cloud: a copy under a new id goes through the add, which
        // reports itself. Both rows change here before anything is sent, in
        // one transaction: a store that refuses them has sent nothing, and
        // one that takes them keeps the item once, whatever the service
        // says (an unsynced copy goes up with the board's next sync).
        Item copy = moved;
        copy.id = QUuid::createUuid();
        // New to the target board: a revision it carried from another board
        // means nothing there, and would make the service's own copy of it
        // look older than the one stored here.
        copy.revision = 0;
        copy.didSync = false;
        try {
            noteItemWritten(copy.id);
            noteItemWritten(itemId);
            context.transaction([&] {
                context.insert(LocalItem::fromItem(copy));
                LocalDataService::deleteLocalItem(itemId, context);
            });
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            const QPointer<BoardViewModel> self(this);
            const std::weak_ptr<const void> store = context.lifetime();
            co_await placeNewItem(copy, target, context);
            if (!self || store.expired())
                co_return MoveResult{networkError, true};
            const std::optional<LocalItem> kept = LocalDataService::fetchLocalItem(copy.id, context);
            if (!kept) {
                // The add kept nothing (the target board was taken away, or
                // left with the account): the source comes back.
                try {
                    noteItemWritten(itemId);
                    context.insert(*stored);
                } catch (...) {
                    co_return finish(QStringLiteral("Failed to move. ") + errorDescription(std::current_exception()),
                                     true);
                }
                co_return finish(networkError, true);
            }
            // Listed by the add, unless the store refused its own write:
            // the copy this move stored is there all the same.
            const std::optional<Board> current = board(target.id);
            if (current && std::none_of(current->items.cbegin(), current->items.cend(),
                                        [&](const Item& listed) { return listed.id == copy.id; }))
                placeListedItem(target.id, kept->toItem(), std::nullopt);
        }
    }

    if (failure) {
        if (refusedBoard)
            co_await handleBoardAccessError(failure, *refusedBoard, context);
        // A full disk is no network error: it says so, and what to do.
        if (refusedForRoom(failure))
            co_return finish(QStringLiteral("Failed to move. ") + errorDescription(failure), true);
        co_return finish(networkError, true);
    }
    if (rowGone) {
        removeListedItem(source.id, itemId, std::nullopt);
        co_return finish(QStringLiteral("Failed to move"), true);
    }

    // Both boards as they are now; one no longer held is skipped.
    if (std::optional<Board> current = board(source.id)) {
        current->items.removeIf([&](const Item& listed) { return listed.id == itemId; });
        // A revision from the target board's service is not the source's.
        const bool revisionOfSource = !(fromCloud && toCloud);
        // The item's leaving took a revision of the source board too, one the
        // answer does not number; it is this computer's all the same.
        if (fromCloud && toCloud)
            m_revisionHighlightController->noteOwnUnnumberedRevision(source.id);
        upsertBoard(*current, revisionOfSource ? std::optional<qint64>(moved.revision) : std::nullopt);
    }
    if (!(!fromCloud && toCloud))
        placeListedItem(target.id, moved, moved.revision);

    succeeded = true;
    synced = (!fromCloud && toCloud) ? original.didSync : moved.didSync;
    co_return finish(QStringLiteral("Item moved successfully"), false);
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

// A cloud-to-local move whose deletion on the service went unanswered. The
// item is kept on the local board under a new id, and its cloud row goes
// back to the cloud board marked deleted, waiting for the board's next sync
// to upload the deletion: whether the service had applied it or not, the
// cloud copy then goes, and the local one never depends on the answer that
// was lost. All in one transaction: refused, the row stays on the local
// board as the move wrote it.
bool BoardViewModel::keepMovedCopy(const LocalItem& stored, const Item& moved, const QUuid& sourceId,
                                   const QUuid& targetId, ModelContext& context)
{
    const Item original = stored.toItem();
    Item copy = moved;
    copy.id = QUuid::createUuid();
    copy.updatedAt = QDateTime::currentDateTimeUtc();
    copy.didSync = false;
    Item deletion = original;
    deletion.deletedAt = copy.updatedAt;
    deletion.updatedAt = copy.updatedAt;
    deletion.didSync = false;
    noteItemWritten(original.id);
    noteItemWritten(copy.id);
    try {
        context.transaction([&] {
            context.insert(LocalItem::fromItem(copy));
            context.insert(stored);
            LocalDataService::applyItemChange(original, deletion, std::nullopt, context);
        });
    } catch (...) {
        return false;
    }

    removeListedItem(sourceId, original.id, std::nullopt);
    placeListedItem(targetId, copy, std::nullopt);
    return true;
}

// The row a cloud-to-local move wrote before its request, back on the cloud
// board as it was, since the service kept the item there. A row not on the
// local board any more was written since by someone else, who had the last
// word. The store's refusal, if it refused.
std::exception_ptr BoardViewModel::putRowBack(const LocalItem& stored, const QUuid& targetId, ModelContext& context)
{
    try {
        const std::optional<LocalItem> current = LocalDataService::fetchLocalItem(stored.id, context);
        if (current && current->boardId == targetId) {
            noteItemWritten(stored.id);
            context.insert(stored);
        }
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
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

// The window shows a row the move left on the local board where it is.
void BoardViewModel::listMovedRow(const QUuid& itemId, const QUuid& sourceId, const QUuid& targetId,
                                  ModelContext& context)
{
    removeListedItem(sourceId, itemId, std::nullopt);
    if (const std::optional<LocalItem> row = LocalDataService::fetchLocalItem(itemId, context))
        placeListedItem(targetId, row->toItem(), std::nullopt);
}

} // namespace pellor

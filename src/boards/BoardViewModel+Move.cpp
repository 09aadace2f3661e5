#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "boards/ItemUpdateRequests.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalItem.h"
#include "persistence/ModelContext.h"
#include "persistence/RevisionHighlightController.h"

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
        if (toCloud && !confirmed && !syncRunning)
            co_return finish(networkError, true);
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
                failure = std::current_exception();
            }
        }
        // Wherever the service holds the item now, that board's sync brings it.
        if (failure)
            leaveRow();
    } else if (fromCloud) {
        try {
            const ItemResponse answer = co_await m_boardRepo.deleteItem(source.id, itemId);
            moved.revision = answer.revision;
            moved.updatedAt = answer.updatedAt;
            moved.didSync = false;
        } catch (...) {
            failure = std::current_exception();
            refusedBoard = source.id;
        }
        if (session != m_signOutCount)
            co_return finish(networkError, true); // the boards left with the account
        if (failure && outcomeUnknown(failure)) {
            // The service may have deleted its copy or not: the one on this
            // computer must survive either way.
            if (!keepMovedCopy(original, moved, source.id, target.id, context))
                co_return finish(networkError, true);
            succeeded = true;
            co_return finish(QStringLiteral("Item moved. The cloud board didn't confirm its removal; "
                                            "the next sync removes it there."),
                             false);
        }
        // Surely not deleted by this move: the item stays on the cloud board,
        // unless it was gone from there already.
        if (failure)
            leaveRow();
        if (!failure) {
            try {
                noteItemWritten(itemId);
                rowGone = !LocalDataService::updateLocalItem(moved, context);
            } catch (...) {
                failure = std::current_exception();
            }
        }
    } else {
        // Local to cloud: a copy under a new id goes through the add, which
        // reports itself. The source goes only once the copy is kept somewhere.
        Item copy = moved;
        copy.id = QUuid::createUuid();
        // New to the target board: a revision it carried from another board
        // means nothing there, and would make the service's own copy of it
        // look older than the one stored here.
        copy.revision = 0;
        if (!co_await placeNewItem(copy, target, context))
            co_return finish(networkError, true);
        try {
            noteItemWritten(itemId);
            LocalDataService::deleteLocalItem(itemId, context);
        } catch (...) {
            failure = std::current_exception();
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
    if (!(!fromCloud && toCloud)) {
        if (std::optional<Board> current = board(target.id)) {
            const auto position = std::find_if(current->items.begin(), current->items.end(),
                                               [&](const Item& listed) { return listed.id == moved.id; });
            if (position != current->items.end())
                *position = moved;
            else
                current->items.append(moved);
            upsertBoard(*current, moved.revision);
        }
    }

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
// item is kept on the local board under a new id, and its cloud row waits,
// marked deleted, for the source board's next sync to upload the deletion:
// whether the service had applied it or not, the cloud copy then goes, and
// the local one never depends on the answer that was lost.
bool BoardViewModel::keepMovedCopy(const Item& original, const Item& moved, const QUuid& sourceId,
                                   const QUuid& targetId, ModelContext& context)
{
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
            LocalDataService::applyItemChange(original, deletion, std::nullopt, context);
        });
    } catch (...) {
        return false;
    }

    removeListedItem(sourceId, original.id, std::nullopt);
    if (std::optional<Board> current = board(targetId)) {
        current->items.append(copy);
        upsertBoard(*current);
    }
    return true;
}

} // namespace pellor

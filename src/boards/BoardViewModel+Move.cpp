#include "boards/BoardViewModel.h"

#include "boards/ItemUpdateRequests.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalItem.h"
#include "persistence/ModelContext.h"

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

    // The stored item is the truth, not the copy on screen.
    const std::optional<LocalItem> stored = LocalDataService::fetchLocalItem(itemId, context);
    if (!stored)
        co_return finish(QStringLiteral("Failed to move"), true);
    const Item original = stored->toItem();
    Item moved = original;
    moved.boardId = target.id;
    moved.updatedAt = QDateTime::currentDateTimeUtc();

    std::exception_ptr failure;
    // The board whose service call failed: only its access is in question.
    std::optional<QUuid> refusedBoard;

    if (!fromCloud && !toCloud) {
        moved.updatedAt = QDateTime::currentDateTimeUtc();
        try {
            LocalDataService::updateLocalItem(moved, context);
        } catch (...) {
            failure = std::current_exception();
        }
    } else if (fromCloud && toCloud) {
        try {
            const ItemResponse answer
                = co_await m_boardRepo.updateItem(target.id, itemId, ItemUpdateRequests::board(original, target.id));
            moved.revision = answer.revision;
            moved.updatedAt = answer.updatedAt;
            // The request did not carry the content: an edit made offline
            // before it stays unsynced for the next sync.
            moved.didSync = original.didSync;
        } catch (...) {
            failure = std::current_exception();
            refusedBoard = target.id;
        }
        if (!failure) {
            try {
                LocalDataService::updateLocalItem(moved, context);
            } catch (...) {
                failure = std::current_exception();
            }
        }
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
        if (!failure) {
            try {
                LocalDataService::updateLocalItem(moved, context);
            } catch (...) {
                failure = std::current_exception();
            }
        }
    } else {
        // Local to cloud: a copy under a new id goes through the add, which
        // reports itself. The source goes only once the copy is kept somewhere.
        Item copy = moved;
        copy.id = QUuid::createUuid();
        if (!co_await placeNewItem(copy, target, context))
            co_return finish(networkError, true);
        try {
            LocalDataService::deleteLocalItem(itemId, context);
        } catch (...) {
            failure = std::current_exception();
        }
    }

    if (failure) {
        if (refusedBoard)
            co_await handleBoardAccessError(failure, *refusedBoard, context);
        co_return finish(networkError, true);
    }

    // Both boards as they are now; one no longer held is skipped.
    if (std::optional<Board> current = board(source.id)) {
        current->items.removeIf([&](const Item& listed) { return listed.id == itemId; });
        // A revision from the target board's service is not the source's.
        const bool revisionOfSource = !(fromCloud && toCloud);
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

} // namespace pellor

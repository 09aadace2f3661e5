#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "boards/ItemUpdateRequests.h"
#include "persistence/LocalDataService.h"
#include "persistence/ModelContext.h"

#include <algorithm>

namespace pellor {

QCoro::Task<BoardViewModel::MoveResult> BoardViewModel::changeItemStatus(Item item, ItemStatus status,
                                                                         ModelContext& context)
{
    // The board the change is made on: the selection as the drop found it.
    const Board changedBoard = m_selectedBoard;
    const bool cloud = changedBoard.syncWithServer;
    bool succeeded = false;
    bool synced = false;
    MoveResult answer{QStringLiteral("Failed to move"), true};

    const auto found = std::find_if(changedBoard.items.cbegin(), changedBoard.items.cend(),
                                    [&](const Item& listed) { return listed.id == item.id; });
    if (found == changedBoard.items.cend()) {
        // Not on the selected board (the selection changed before the drop was handled).
    } else if (itemStatusText(found->status) == itemStatusText(status)) {
        answer = {QStringLiteral("Item is already in this status"), true};
    } else {
        const Item current = *found;
        Item changed = current;
        changed.status = status;
        changed.updatedAt = QDateTime::currentDateTimeUtc();

        std::exception_ptr failure;
        std::optional<LocalDataService::ItemChangeAnswer> answered;
        const quint64 session = m_signOutCount;
        const UpdateItemRequest request = ItemUpdateRequests::status(current, status);
        if (cloud) {
            try {
                const ItemResponse response = co_await m_boardRepo.updateItem(current.boardId, item.id, request);
                answered = LocalDataService::ItemChangeAnswer{current.boardId, response.revision, response.updatedAt,
                                                              ItemUpdateRequests::carriedFields(request)};
                changed.revision = response.revision;
                changed.updatedAt = response.updatedAt;
                // The request carried the status alone: an edit made offline
                // before it stays unsynced, so the next sync still uploads it.
                changed.didSync = current.didSync;
            } catch (...) {
                failure = std::current_exception();
            }
            if (session != m_signOutCount)
                co_return MoveResult{QStringLiteral("Network error: could not move item"), true};
            // Nothing changes here on a failure, but an unanswered change may
            // have been applied: the sync must know the new status as one
            // this computer asked for, while it still holds the old one.
            if (!failure)
                forgetUnacknowledgedWrite(item.id, context);
            else if (outcomeUnknown(failure))
                noteUnacknowledgedWrite(request, changed, current, context);
        }
        if (!failure) {
            try {
                noteItemWritten(changed.id);
                if (!cloud) {
                    LocalDataService::updateLocalItem(changed, context);
                } else if (const std::optional<Item> stored
                           = LocalDataService::applyItemChange(current, changed, answered, context)) {
                    // The stored item as it is now took the status, not a stale copy.
                    changed = *stored;
                }
            } catch (...) {
                failure = std::current_exception();
            }
        }

        if (failure) {
            if (co_await handleBoardAccessError(failure, changedBoard.id, context))
                answer = {QStringLiteral("Network error: could not move item"), true};
            else if (refusedForRoom(failure))
                answer = {QStringLiteral("Failed to move. ") + errorDescription(failure), true};
        } else {
            if (m_selectedBoard.id == changedBoard.id) {
                Board selected = m_selectedBoard;
                const auto position = std::find_if(selected.items.begin(), selected.items.end(),
                                                   [&](const Item& listed) { return listed.id == changed.id; });
                if (position != selected.items.end()) {
                    *position = changed;
                    setSelectedBoard(selected);
                }
                upsertBoard(m_selectedBoard, changed.revision);
            } else {
                // Selected away meanwhile: the revision belongs to the board
                // the change was made on, never to the one selected now.
                replaceListedItem(changedBoard.id, changed, changed.revision);
            }
            succeeded = true;
            synced = changed.didSync;
            answer = {QStringLiteral("Item moved successfully"), false};
        }
    }

    track(AnalyticsEvent::itemStatusChanged,
          {{QStringLiteral("storage"), storageName(cloud)},
           {QStringLiteral("result"), succeeded ? QStringLiteral("success") : QStringLiteral("failed")},
           {QStringLiteral("synced"), synced},
           {QStringLiteral("status"), itemStatusText(status)}});
    co_return answer;
}

} // namespace pellor

#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "boards/ItemUpdateRequests.h"
#include "persistence/LocalDataService.h"
#include "persistence/ModelContext.h"

namespace pellor {

QCoro::Task<> BoardViewModel::archiveItem(Item item, Board board, ModelContext& context)
{
    if (item.archivedAt)
        co_return;
    co_await setItemArchived(std::move(item), std::move(board), context, m_now(),
                             QStringLiteral("Item archived"));
}

QCoro::Task<> BoardViewModel::unarchiveItem(Item item, Board board, ModelContext& context)
{
    if (!item.archivedAt)
        co_return;
    co_await setItemArchived(std::move(item), std::move(board), context, std::nullopt,
                             QStringLiteral("Item unarchived"));
}

QCoro::Task<> BoardViewModel::setItemArchived(Item item, Board board, ModelContext& context,
                                              std::optional<QDateTime> archivedAt, QString successMessage)
{
    const bool cloud = board.syncWithServer;
    const quint64 session = m_signOutCount;
    Item changed = item;
    changed.archivedAt = archivedAt;
    changed.updatedAt = QDateTime::currentDateTimeUtc();
    bool allWell = true;
    bool storedHere = true;
    QString keptLocally;
    std::optional<LocalDataService::ItemChangeAnswer> answered;

    const UpdateItemRequest request = ItemUpdateRequests::archiveDate(item, archivedAt);
    // A sync that stores its answer meanwhile leaves the row for the change.
    const ItemWriteLog::Underway underway(m_itemWrites, item.id);
    if (cloud) {
        std::exception_ptr failure;
        try {
            const ItemResponse answer = co_await m_boardRepo.updateItem(board.id, item.id, request);
            answered = LocalDataService::ItemChangeAnswer{board.id, answer.revision, answer.updatedAt,
                                                          ItemUpdateRequests::carriedFields(request)};
            changed.updatedAt = answer.updatedAt;
            changed.revision = answer.revision;
            // The request carried the archive date alone: an edit made
            // offline before it stays unsynced for the next sync.
            changed.didSync = item.didSync;
        } catch (...) {
            failure = std::current_exception();
        }
        if (session != m_signOutCount)
            co_return; // signed out meanwhile: the item is gone with the account's data
        if (failure) {
            if (co_await handleBoardAccessError(failure, board.id, context))
                co_return;
            // Kept here below, so what was sent is what this computer holds.
            if (outcomeUnknown(failure))
                noteUnacknowledgedWrite(request, changed, changed, context);
            // Kept here, unsynced: the board's next sync uploads it.
            changed.updatedAt = QDateTime::currentDateTimeUtc();
            changed.didSync = false;
            // Told once the store has it: only then is it updated locally.
            keptLocally = QStringLiteral("Couldn't sync archive change. Updated locally. ") + errorDescription(failure);
            allWell = false;
        } else {
            forgetUnacknowledgedWrite(item.id, context);
        }
    }

    try {
        noteItemWritten(item.id);
        ItemFields overtaken;
        if (!cloud) {
            LocalDataService::updateLocalItem(changed, context);
        } else if (const std::optional<Item> stored
                   = LocalDataService::applyItemChange(item, changed, answered, context, &overtaken)) {
            // Written over the stored item as it is now, never over it with a stale copy.
            changed = *stored;
        }
        if (!keptLocally.isEmpty())
            showInfoToast(keptLocally, 2.5);
        if (!overtaken.isEmpty())
            reportOvertakenChange(item);
    } catch (...) {
        showErrorToast(QStringLiteral("Couldn't update item locally. ") + errorDescription(std::current_exception()),
                       4.0);
        allWell = false;
        storedHere = false;
    }

    // A change neither the store nor the service took is not shown: the
    // item would be back as it was at the next launch.
    if (storedHere || answered) {
        // Only a revision the service just gave for this board moves its checkpoint.
        const bool revisionFromService = !cloud || (answered && changed.boardId == board.id);
        replaceListedItem(board.id, changed,
                          revisionFromService ? std::optional<qint64>(changed.revision) : std::nullopt);
    }
    if (allWell)
        showSuccessToast(successMessage, 2.5);
    track(archivedAt ? AnalyticsEvent::itemArchived : AnalyticsEvent::itemUnarchived,
          {{QStringLiteral("storage"), storageName(cloud)},
           {QStringLiteral("synced"), changed.didSync},
           {QStringLiteral("state"), archivedAt ? QStringLiteral("archived") : QStringLiteral("unarchived")}});
}

} // namespace pellor

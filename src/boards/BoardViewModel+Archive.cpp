#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "boards/ItemUpdateRequests.h"
#include "persistence/LocalDataService.h"
#include "persistence/ModelContext.h"
#include "persistence/RevisionHighlightController.h"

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
    const auto report = [&] {
        track(archivedAt ? AnalyticsEvent::itemArchived : AnalyticsEvent::itemUnarchived,
              {{QStringLiteral("storage"), storageName(cloud)},
               {QStringLiteral("synced"), changed.didSync},
               {QStringLiteral("state"), archivedAt ? QStringLiteral("archived") : QStringLiteral("unarchived")}});
    };
    const auto refused = [&](std::exception_ptr failure) {
        // Not shown: the item would be back as it was at the next launch.
        showErrorToast(QStringLiteral("Couldn't update item locally. ") + errorDescription(failure), 4.0);
        report();
    };

    if (!cloud) {
        try {
            noteItemWritten(item.id);
            LocalDataService::updateLocalItem(changed, context);
        } catch (...) {
            refused(std::current_exception());
            co_return;
        }
        replaceListedItem(board.id, changed, changed.revision);
        showSuccessToast(successMessage, 2.5);
        report();
        co_return;
    }

    // Stored before it is sent, waiting for upload, over the stored item as
    // it is now: whatever becomes of the request, the next sync carries it.
    const UpdateItemRequest request = ItemUpdateRequests::archiveDate(item, archivedAt);
    ItemFields overtaken;
    std::optional<UnansweredWrite> sent;
    // A sync meanwhile leaves the row, and its upload, to the change.
    std::optional<ItemWriteLog::Underway> underway(std::in_place, m_itemWrites, item.id);
    try {
        changed = writeDownChange(item, changed, ItemUpdateRequests::carriedFields(request), context, sent, &overtaken)
                      .value_or(changed);
    } catch (...) {
        refused(std::current_exception());
        co_return;
    }

    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    Item asChanged = item;
    asChanged.archivedAt = archivedAt;
    ChangeBasis basis{item, asChanged, &context};
    const auto [answered, failure, gaveWay, toldAlready] = co_await sendChange(board.id, item.id, request, &basis);
    underway.reset();
    if (!self || store.expired())
        co_return; // the window closed meanwhile: the change waits for the next sync
    if (session != m_signOutCount)
        co_return; // signed out meanwhile: the item is gone with the account's data

    if (gaveWay) {
        showChangeThatGaveWay(board.id, item.id, *gaveWay, toldAlready, context);
        report();
        co_return;
    }

    if (answered) {
        // On another board once a move of it on its way ended there.
        const QUuid heldOn = answered->boardId;
        const std::optional<qint64> revision = storeAnswer(basis.base, basis.changed, *answered, heldOn, changed, context);
        replaceListedItem(heldOn, changed, revision);
        showSuccessToast(successMessage, 2.5);
        report();
        co_return;
    }

    if (co_await handleBoardAccessError(failure, board.id, context))
        co_return;
    settleFailedRequest(failure, board.id, sent, context);
    // Kept here, unsynced: the board's next sync uploads it. The toast that
    // tells of the failure is the one left on screen.
    showInfoToast(QStringLiteral("Couldn't sync archive change. Updated locally. ") + errorDescription(failure), 2.5);
    if (!overtaken.isEmpty())
        reportOvertakenChange(item);
    replaceListedItem(board.id, changed, std::nullopt);
    report();
}

} // namespace pellor

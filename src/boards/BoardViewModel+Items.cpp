#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "boards/ItemUpdateRequests.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalItem.h"
#include "persistence/ModelContext.h"

#include <algorithm>

namespace pellor {

namespace {

QVariantMap itemProperties(bool cloud, bool synced)
{
    return {{QStringLiteral("storage"), cloud ? QStringLiteral("cloud") : QStringLiteral("local")},
            {QStringLiteral("synced"), synced}};
}

} // namespace

// ---- The board list ---------------------------------------------------------------
// Operations write into the board as it is when their awaits are over, found
// again by id, so changes made to it meanwhile survive.

bool BoardViewModel::replaceListedItem(const QUuid& boardId, const Item& item, std::optional<qint64> revision)
{
    std::optional<Board> current = board(boardId);
    if (!current)
        return false;
    const auto found = std::find_if(current->items.begin(), current->items.end(),
                                    [&](const Item& listed) { return listed.id == item.id; });
    if (found == current->items.end())
        return false;
    *found = item;
    upsertBoard(*current, revision);
    return true;
}

void BoardViewModel::removeListedItem(const QUuid& boardId, const QUuid& itemId, std::optional<qint64> revision)
{
    std::optional<Board> current = board(boardId);
    if (!current)
        return;
    current->items.removeIf([&](const Item& listed) { return listed.id == itemId; });
    upsertBoard(*current, revision);
}

// ---- Adding -------------------------------------------------------------------------

QCoro::Task<> BoardViewModel::addItem(Item item, Board board, ModelContext& context)
{
    co_await placeNewItem(std::move(item), std::move(board), context);
}

QCoro::Task<bool> BoardViewModel::placeNewItem(Item item, Board board, ModelContext& context)
{
    const bool cloud = board.syncWithServer;
    Item added = item;
    bool serviceHasIt = false;
    QString message = QStringLiteral("Item added");
    ToastType toastType = ToastType::Success;

    if (cloud) {
        std::exception_ptr failure;
        try {
            const ItemResponse answer = co_await m_boardRepo.upsertItem(item);
            // The id stays the one made here; the service's echo of it is not read.
            added.revision = answer.revision;
            added.updatedAt = answer.updatedAt;
            added.didSync = true;
            serviceHasIt = true;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (co_await handleBoardAccessError(failure, board.id, context))
                co_return false;
            // Kept here, unsynced: the board's next sync uploads it.
            added.updatedAt = QDateTime::currentDateTimeUtc();
            added.didSync = false;
            message = QStringLiteral("Couldn't sync item to server. Added local only. ") + errorDescription(failure);
            toastType = ToastType::Info;
        }
    }

    try {
        context.insert(LocalItem::fromItem(added));
    } catch (...) {
        // Not kept on this computer: say so rather than list an item that
        // would vanish at the next launch. A cloud board's next sync brings
        // it back when the service took it.
        showErrorToast(QStringLiteral("Couldn't save item locally. ") + errorDescription(std::current_exception()),
                       4.0);
        co_return serviceHasIt;
    }

    if (std::optional<Board> current = this->board(board.id)) {
        current->items.append(added);
        upsertBoard(*current, added.revision);
    }
    showToast(message, toastType, 2.5);
    QVariantMap properties = itemProperties(cloud, added.didSync);
    properties.insert(QStringLiteral("status"), itemStatusText(added.status));
    track(AnalyticsEvent::itemAdded, properties);
    co_return true;
}

// ---- Editing --------------------------------------------------------------------------

QCoro::Task<> BoardViewModel::updateItem(Item item, Board board, ModelContext& context)
{
    const bool cloud = board.syncWithServer;
    Item edited = item;
    QString result;

    const auto showEdited = [&](std::optional<qint64> revision, bool withToast) {
        if (!replaceListedItem(board.id, edited, revision))
            return;
        if (withToast)
            showSuccessToast(QStringLiteral("Item updated"), 2.5);
        flashItem(edited.id);
    };
    const auto storeEdited = [&]() -> std::exception_ptr {
        try {
            LocalDataService::updateLocalItem(edited, context);
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    };

    std::exception_ptr serviceFailure;
    if (cloud) {
        try {
            const ItemResponse answer
                = co_await m_boardRepo.updateItem(board.id, item.id, ItemUpdateRequests::wholeItem(item));
            edited.revision = answer.revision;
            edited.updatedAt = answer.updatedAt;
            edited.didSync = true;
        } catch (...) {
            serviceFailure = std::current_exception();
        }
        if (serviceFailure && co_await handleBoardAccessError(serviceFailure, board.id, context))
            co_return;
    }

    if (!serviceFailure) {
        if (const std::exception_ptr storeFailure = storeEdited()) {
            showErrorToast(QStringLiteral("Couldn't update item locally. ") + errorDescription(storeFailure), 4.0);
            result = QStringLiteral("failed");
        } else {
            showEdited(edited.revision, true);
            result = QStringLiteral("success");
        }
    } else {
        // Kept here, unsynced: the board's next sync uploads the edit.
        edited.updatedAt = QDateTime::currentDateTimeUtc();
        edited.didSync = false;
        if (const std::exception_ptr storeFailure = storeEdited()) {
            showErrorToast(errorDescription(storeFailure), 4.0);
            result = QStringLiteral("failed");
        } else {
            showEdited(edited.revision, false);
            showInfoToast(QStringLiteral("Couldn't update the item. Updated locally. ") + errorDescription(serviceFailure),
                          2.5);
            result = QStringLiteral("local_only");
        }
    }

    QVariantMap properties = itemProperties(cloud, edited.didSync);
    properties.insert(QStringLiteral("status"), itemStatusText(edited.status));
    properties.insert(QStringLiteral("result"), result);
    track(AnalyticsEvent::itemUpdated, properties);
}

// ---- Deleting ---------------------------------------------------------------------------

QCoro::Task<> BoardViewModel::deleteItem(Item item, Board board, ModelContext& context)
{
    const bool cloud = board.syncWithServer;
    const auto report = [&](bool synced, const QString& result) {
        QVariantMap properties = itemProperties(cloud, synced);
        properties.insert(QStringLiteral("result"), result);
        track(AnalyticsEvent::itemDeleted, properties);
    };

    std::exception_ptr failure;
    bool serviceDeleted = false;
    std::optional<qint64> revision = item.revision;
    if (cloud) {
        try {
            const ItemResponse answer = co_await m_boardRepo.deleteItem(item.boardId, item.id);
            revision = answer.revision;
            serviceDeleted = true;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!failure) {
        try {
            LocalDataService::deleteLocalItem(item.id, context);
        } catch (...) {
            failure = std::current_exception();
        }
    }

    if (!failure) {
        removeListedItem(board.id, item.id, revision);
        showSuccessToast(QStringLiteral("Item deleted"), 2.5);
        report(cloud, QStringLiteral("success"));
        co_return;
    }

    if (!cloud) {
        // The item is still stored, so it stays listed: it would come back
        // at the next launch.
        showErrorToast(QStringLiteral("Couldn't delete item locally. ") + errorDescription(failure), 4.0);
        report(false, QStringLiteral("failed"));
        co_return;
    }

    if (co_await handleBoardAccessError(failure, board.id, context)) {
        report(false, QStringLiteral("failed"));
        co_return;
    }

    // Kept as a deleted, unsynced item: the board's next sync uploads the deletion.
    Item deleted = item;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    deleted.deletedAt = now;
    deleted.updatedAt = now;
    deleted.didSync = false;
    try {
        LocalDataService::updateLocalItem(deleted, context);
    } catch (...) {
        showErrorToast(QStringLiteral("Couldn't delete item locally. ") + errorDescription(std::current_exception()),
                       4.0);
        report(serviceDeleted, QStringLiteral("failed"));
        co_return;
    }
    removeListedItem(board.id, item.id, std::nullopt);
    showErrorToast(errorDescription(failure), 4.0);
    report(serviceDeleted, QStringLiteral("local_only"));
}

} // namespace pellor

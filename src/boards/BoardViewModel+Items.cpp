#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "boards/ItemUpdateRequests.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalItem.h"
#include "persistence/ModelContext.h"
#include "persistence/RevisionHighlightController.h"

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

void BoardViewModel::placeListedItem(const QUuid& boardId, const Item& item, std::optional<qint64> revision)
{
    std::optional<Board> current = board(boardId);
    if (!current)
        return;
    const auto listed = std::find_if(current->items.begin(), current->items.end(),
                                     [&](const Item& held) { return held.id == item.id; });
    if (listed != current->items.end())
        *listed = item;
    else
        current->items.append(item);
    upsertBoard(*current, revision);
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

QCoro::Task<bool> BoardViewModel::addItem(Item item, Board board, ModelContext& context)
{
    co_return co_await placeNewItem(std::move(item), std::move(board), context);
}

QCoro::Task<bool> BoardViewModel::placeNewItem(Item item, Board board, ModelContext& context)
{
    const bool cloud = board.syncWithServer;
    Item added = item;
    bool serviceHasIt = false;
    bool unanswered = false; // sent, and no answer came
    QString message = QStringLiteral("Item added");
    ToastType toastType = ToastType::Success;

    // The engine or the store may go away while the service's answer is on
    // its way (the window closing): the add then ends touching neither.
    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    const quint64 session = m_signOutCount;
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
        if (!self || store.expired())
            co_return false;
        // Signed out while the answer was on its way: the item belongs to the
        // account that left, and nothing of it is kept or shown.
        if (session != m_signOutCount)
            co_return false;
        if (failure) {
            if (co_await handleBoardAccessError(failure, board.id, context))
                co_return false;
            // Noted once the row is stored, which keeps the note.
            unanswered = outcomeUnknown(failure);
            // Kept here, unsynced: the board's next sync uploads it.
            added.updatedAt = QDateTime::currentDateTimeUtc();
            added.didSync = false;
            message = QStringLiteral("Couldn't sync item to server. Added local only. ") + errorDescription(failure);
            toastType = ToastType::Info;
        }
    }

    noteItemWritten(added.id);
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

    if (serviceHasIt) {
        forgetUnacknowledgedWrite(added.id, context);
    } else if (unanswered) {
        // Should the service have taken it, it holds what was sent: the
        // copy both sides agree on until one of them changes it.
        noteUnacknowledgedWrite(UnansweredWrite{ItemUpdateRequests::addedFields(), LocalItem::fromItem(item),
                                                LocalItem::fromItem(added)},
                                context);
        m_revisionHighlightController->noteOwnUnnumberedRevision(board.id);
        try {
            LocalDataService::setSyncBase(added.id, LocalItem::fromItem(item), context);
        } catch (const std::exception&) {
        }
    }

    // An item saved again after a refused add may be listed already,
    // brought by a sync from the service that took the first attempt. Only
    // a revision the service gave for this board may move its checkpoint;
    // the revision an unsynced copy carries never does.
    const bool revisionFromService = !cloud || serviceHasIt;
    placeListedItem(board.id, added, revisionFromService ? std::optional<qint64>(added.revision) : std::nullopt);
    showToast(message, toastType, 2.5);
    QVariantMap properties = itemProperties(cloud, added.didSync);
    properties.insert(QStringLiteral("status"), itemStatusText(added.status));
    track(AnalyticsEvent::itemAdded, properties);
    co_return true;
}

// ---- Editing --------------------------------------------------------------------------

QCoro::Task<bool> BoardViewModel::updateItem(Item item, Board board, ModelContext& context)
{
    const bool cloud = board.syncWithServer;
    const quint64 session = m_signOutCount;
    // What the edit was made on: the copy listed now, else the stored item.
    // Only the fields the user changed from it are written over the stored item.
    const Item base = listedOrStoredItem(board.id, item, context);
    Item edited = item;
    QString result;

    const auto showEdited = [&](std::optional<qint64> revision, bool withToast) {
        if (!replaceListedItem(board.id, edited, revision))
            return;
        if (withToast)
            showSuccessToast(QStringLiteral("Item updated"), 2.5);
        flashItem(edited.id);
    };
    ItemFields overtaken;
    const auto storeEdited = [&](const std::optional<LocalDataService::ItemChangeAnswer>& answer) -> std::exception_ptr {
        try {
            noteItemWritten(edited.id);
            if (!cloud) {
                LocalDataService::updateLocalItem(edited, context);
            } else if (const std::optional<Item> stored
                       = LocalDataService::applyItemChange(base, edited, answer, context, &overtaken)) {
                edited = *stored;
            }
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    };

    std::exception_ptr serviceFailure;
    std::optional<LocalDataService::ItemChangeAnswer> answered;
    const UpdateItemRequest request = ItemUpdateRequests::wholeItem(item);
    // A sync that stores its answer meanwhile leaves the row for the edit.
    const ItemWriteLog::Underway underway(m_itemWrites, item.id);
    if (cloud) {
        try {
            const ItemResponse answer = co_await m_boardRepo.updateItem(board.id, item.id, request);
            answered = LocalDataService::ItemChangeAnswer{item.boardId, answer.revision, answer.updatedAt,
                                                          ItemUpdateRequests::carriedFields(request)};
            edited.revision = answer.revision;
            edited.updatedAt = answer.updatedAt;
            edited.didSync = true;
        } catch (...) {
            serviceFailure = std::current_exception();
        }
        if (session != m_signOutCount)
            co_return true; // signed out meanwhile: the item is gone with the account's data
        if (serviceFailure && co_await handleBoardAccessError(serviceFailure, board.id, context))
            co_return true; // the board is gone from this computer: there is nothing to edit
        if (!serviceFailure)
            forgetUnacknowledgedWrite(item.id, context);
    }

    if (!serviceFailure) {
        if (const std::exception_ptr storeFailure = storeEdited(answered)) {
            showErrorToast(QStringLiteral("Couldn't update item locally. ") + errorDescription(storeFailure), 4.0);
            result = QStringLiteral("failed");
        } else {
            const bool onThisBoard = edited.boardId == board.id;
            showEdited(onThisBoard ? std::optional<qint64>(edited.revision) : std::nullopt, true);
            result = QStringLiteral("success");
        }
    } else {
        // Kept here, unsynced: the board's next sync uploads the edit.
        edited.updatedAt = QDateTime::currentDateTimeUtc();
        edited.didSync = false;
        const std::exception_ptr storeFailure = storeEdited(std::nullopt);
        // Noted once the edit is kept here, with what this computer holds then.
        if (outcomeUnknown(serviceFailure))
            noteUnacknowledgedWrite(request, item, storeFailure ? base : edited, context);
        if (storeFailure) {
            showErrorToast(errorDescription(storeFailure), 4.0);
            result = QStringLiteral("failed");
        } else {
            // The revision is the item's own, not one the service gave now.
            showEdited(std::nullopt, false);
            showInfoToast(QStringLiteral("Couldn't update the item. Updated locally. ") + errorDescription(serviceFailure),
                          2.5);
            if (!overtaken.isEmpty())
                reportOvertakenChange(item);
            result = QStringLiteral("local_only");
        }
    }

    QVariantMap properties = itemProperties(cloud, edited.didSync);
    properties.insert(QStringLiteral("status"), itemStatusText(edited.status));
    properties.insert(QStringLiteral("result"), result);
    track(AnalyticsEvent::itemUpdated, properties);
    // The service holds an edit this computer could not store: its next sync brings it.
    co_return result != QStringLiteral("failed") || (cloud && !serviceFailure);
}

Item BoardViewModel::listedOrStoredItem(const QUuid& boardId, const Item& item, ModelContext& context) const
{
    if (const std::optional<Board> held = board(boardId)) {
        for (const Item& listed : held->items) {
            if (listed.id == item.id)
                return listed;
        }
    }
    if (const std::optional<LocalItem> stored = LocalDataService::fetchLocalItem(item.id, context))
        return stored->toItem();
    return item;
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
    const quint64 session = m_signOutCount;
    // A sync of the board that stores its answer meanwhile leaves the row
    // for the deletion to go onto, should the service refuse it.
    const ItemWriteLog::Underway underway(m_itemWrites, item.id);
    if (cloud) {
        try {
            const ItemResponse answer = co_await m_boardRepo.deleteItem(item.boardId, item.id);
            // A revision of the board the request named, which only a stale
            // copy would make differ from this one.
            revision = item.boardId == board.id ? std::optional<qint64>(answer.revision) : std::nullopt;
            serviceDeleted = true;
        } catch (...) {
            failure = std::current_exception();
        }
        if (session != m_signOutCount)
            co_return; // signed out meanwhile: the item is gone with the account's data
        if (failure && outcomeUnknown(failure)) {
            LocalItem sent = LocalItem::fromItem(item);
            sent.deletedAt = QDateTime::currentDateTimeUtc();
            noteUnacknowledgedWrite(UnansweredWrite{{ItemFields::Field::deletedAt}, sent, sent}, context);
            m_revisionHighlightController->noteOwnUnnumberedRevision(item.boardId);
        }
        if (serviceDeleted)
            forgetUnacknowledgedWrite(item.id, context);
    }
    if (!failure) {
        try {
            noteItemWritten(item.id);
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
        // The deletion mark goes onto the stored item as it is now, wherever
        // it lives: a stale copy must not write its old board or revision back.
        noteItemWritten(item.id);
        LocalDataService::applyItemChange(item, deleted, std::nullopt, context);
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

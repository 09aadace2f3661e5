#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "boards/ItemUpdateRequests.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalItem.h"
#include "persistence/ModelContext.h"
#include "persistence/RevisionHighlightController.h"

#include <QPointer>
#include <QScopeGuard>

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
    co_return co_await placeNewItem(std::move(item), std::move(board), context) != AddOutcome::notKept;
}

QCoro::Task<BoardViewModel::AddOutcome> BoardViewModel::placeNewItem(Item item, Board board, ModelContext& context,
                                                                   bool storedAlready, AddAnswer* answered,
                                                                   std::exception_ptr* failed)
{
    AddAnswer notSent = AddAnswer::notSent;
    AddAnswer& fate = answered ? *answered : notSent;
    fate = AddAnswer::notSent;
    std::exception_ptr unreported;
    std::exception_ptr& why = failed ? *failed : unreported;
    why = nullptr;
    const bool cloud = board.syncWithServer;
    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    const quint64 session = m_signOutCount;
    const auto tell = [&](const Item& added, const QString& message, ToastType type,
                          std::optional<qint64> revision) {
        placeListedItem(board.id, added, revision);
        showToast(message, type, 2.5);
        QVariantMap properties = itemProperties(cloud, added.didSync);
        properties.insert(QStringLiteral("status"), itemStatusText(added.status));
        track(AnalyticsEvent::itemAdded, properties);
    };

    if (!cloud) {
        try {
            noteItemWritten(item.id);
            context.insert(LocalItem::fromItem(item));
        } catch (...) {
            // Not kept on this computer: said, rather than listing an item
            // that would vanish at the next launch.
            showErrorToast(QStringLiteral("Couldn't save item locally. ") + errorDescription(std::current_exception()),
                           4.0);
            co_return AddOutcome::notKept;
        }
        tell(item, QStringLiteral("Item added"), ToastType::Success, item.revision);
        co_return AddOutcome::keptHere;
    }

    // Stored before it is sent, waiting for upload: whatever becomes of the
    // request (the app ends, the answer is lost, the store refuses it), the
    // board's next sync carries the item. The service keys an add by the
    // item's id, so one that arrives twice makes one item.
    Item kept = item;
    if (!storedAlready)
        kept.updatedAt = QDateTime::currentDateTimeUtc();
    kept.didSync = false;
    const UnansweredWrite add{ItemUpdateRequests::addedFields(), LocalItem::fromItem(item), LocalItem::fromItem(kept)};
    // Marked before it is written: a sync meanwhile leaves the row, and its
    // upload, to the add's own request.
    const ItemWriteLog::Underway underway(m_itemWrites, item.id);
    if (!storedAlready) {
        try {
            noteItemWritten(item.id);
            LocalDataService::storeNewItem(LocalItem::fromItem(kept), add, std::nullopt, context);
        } catch (...) {
            showErrorToast(QStringLiteral("Couldn't save item locally. ") + errorDescription(std::current_exception()),
                           4.0);
            co_return AddOutcome::notKept;
        }
    }

    // A move that adds the item counts itself as one change on its way.
    std::optional<OperationInFlight> inFlight;
    if (!storedAlready)
        inFlight.emplace(this);
    std::optional<ItemResponse> answer;
    std::exception_ptr failure;
    try {
        // A sync of the board on its way goes first, as with every item request.
        if (!co_await waitForSyncsOf(QList<QUuid>(1, board.id)))
            co_return AddOutcome::keptHere; // the engine went: the item waits in the store for the next sync
        if (session != m_signOutCount)
            co_return AddOutcome::notKept; // the item left with the account's boards
        answer = co_await m_boardRepo.upsertItem(item);
    } catch (...) {
        failure = std::current_exception();
    }
    // The engine or the store may have gone while the answer was on its way
    // (the window closing): the item waits in the store for the next sync.
    if (!self || store.expired())
        co_return AddOutcome::keptHere;
    fate = answer ? AddAnswer::took : outcomeUnknown(failure) ? AddAnswer::unknown : AddAnswer::refused;
    why = failure;
    // Signed out meanwhile: the item left with the account's boards.
    if (session != m_signOutCount)
        co_return AddOutcome::notKept;

    if (answer) {
        // The id stays the one made here; the service's echo of it is not read.
        Item added = item;
        added.revision = answer->revision;
        added.updatedAt = answer->updatedAt;
        added.didSync = true;
        bool stored = false;
        try {
            noteItemWritten(item.id);
            stored = LocalDataService::markAdded(LocalItem::fromItem(added), context);
        } catch (...) {
            // The store keeps the item waiting for upload: the next sync
            // finds it on the service as sent.
            why = std::current_exception();
        }
        if (!stored && !LocalDataService::fetchLocalItem(item.id, context))
            co_return AddOutcome::added; // the board went meanwhile: nothing is listed again
        // Only a revision this computer stored may move the board's checkpoint.
        tell(stored ? added : kept, QStringLiteral("Item added"), ToastType::Success,
             stored ? std::optional<qint64>(added.revision) : std::nullopt);
        co_return AddOutcome::added;
    }

    if (co_await handleBoardAccessError(failure, board.id, context))
        co_return AddOutcome::notKept; // removed with its board
    settleFailedRequest(failure, board.id, add, context);
    const std::optional<LocalItem> stored = LocalDataService::fetchLocalItem(item.id, context);
    if (!stored)
        co_return AddOutcome::notKept; // the board went meanwhile
    // Kept here, unsynced: the board's next sync uploads it.
    tell(stored->toItem(), QStringLiteral("Couldn't sync item to server. Added local only. ") + errorDescription(failure),
         ToastType::Info, std::nullopt);
    co_return AddOutcome::keptHere;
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
    // Where the item is: on another board once a move of it on its way ended there.
    QUuid heldOn = board.id;

    const auto showEdited = [&](std::optional<qint64> revision, bool withToast) {
        if (!replaceListedItem(heldOn, edited, revision))
            return;
        if (withToast)
            showSuccessToast(QStringLiteral("Item updated"), 2.5);
        flashItem(edited.id);
    };
    const auto report = [&] {
        QVariantMap properties = itemProperties(cloud, edited.didSync);
        properties.insert(QStringLiteral("status"), itemStatusText(edited.status));
        properties.insert(QStringLiteral("result"), result);
        track(AnalyticsEvent::itemUpdated, properties);
    };
    const auto refused = [&](std::exception_ptr failure) {
        showErrorToast(QStringLiteral("Couldn't update item locally. ") + errorDescription(failure), 4.0);
        result = QStringLiteral("failed");
        report();
    };

    if (!cloud) {
        try {
            noteItemWritten(edited.id);
            LocalDataService::updateLocalItem(edited, context);
        } catch (...) {
            refused(std::current_exception());
            co_return false;
        }
        showEdited(edited.revision, true);
        result = QStringLiteral("success");
        report();
        co_return true;
    }

    // Stored before it is sent, waiting for upload, with the request noted
    // as unanswered until its answer comes: whatever becomes of the request,
    // the board's next sync carries the edit.
    const UpdateItemRequest request = ItemUpdateRequests::wholeItem(item);
    Item waiting = item;
    waiting.updatedAt = QDateTime::currentDateTimeUtc();
    ItemFields overtaken;
    std::optional<UnansweredWrite> sent;
    // A sync meanwhile leaves the row, and its upload, to the edit.
    std::optional<ItemWriteLog::Underway> underway(std::in_place, m_itemWrites, item.id);
    try {
        context.transaction([&] {
            edited = writeDownChange(base, waiting, ItemUpdateRequests::carriedFields(request), context, sent,
                                     &overtaken)
                         .value_or(edited);
            // Merges waiting on the item wait for this text now.
            if (item.content != base.content)
                LocalDataService::noteEditOfMergedText(item.id, edited.content, context);
        });
    } catch (...) {
        // Nothing is sent that this computer could not keep.
        refused(std::current_exception());
        co_return false;
    }

    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    ChangeBasis basis{base, item, &context};
    const auto [answered, serviceFailure, gaveWay, toldAlready] = co_await sendChange(board.id, item.id, request, &basis);
    underway.reset();
    if (!self || store.expired())
        co_return true; // the window closed meanwhile: the edit waits for the next sync
    if (session != m_signOutCount)
        co_return true; // signed out meanwhile: the item is gone with the account's data
    if (serviceFailure && co_await handleBoardAccessError(serviceFailure, board.id, context))
        co_return true; // the board is gone from this computer: there is nothing to edit

    if (gaveWay) {
        // Someone else's change of the same text or fields came first: the
        // card shows theirs, and the user hears so instead of a success.
        showChangeThatGaveWay(board.id, item.id, *gaveWay, toldAlready, context);
        result = QStringLiteral("failed");
        report();
        co_return true;
    }

    if (answered) {
        heldOn = answered->boardId;
        const std::optional<qint64> revision
            = storeAnswer(basis.base, basis.changed, *answered, heldOn, edited, context);
        showEdited(revision, true);
        result = QStringLiteral("success");
        report();
        co_return true;
    }

    settleFailedRequest(serviceFailure, board.id, sent, context);
    // Kept here, unsynced: the board's next sync uploads the edit. The
    // revision is the item's own, not one the service gave now.
    showEdited(std::nullopt, false);
    showInfoToast(QStringLiteral("Couldn't update the item. Updated locally. ") + errorDescription(serviceFailure),
                  2.5);
    if (!overtaken.isEmpty())
        reportOvertakenChange(item);
    result = QStringLiteral("local_only");
    report();
    co_return true;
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
    const auto refused = [&](std::exception_ptr failure) {
        // The item is still stored, so it stays listed: it would come back
        // at the next launch.
        showErrorToast(QStringLiteral("Couldn't delete item locally. ") + errorDescription(failure), 4.0);
        report(false, QStringLiteral("failed"));
    };

    if (!cloud) {
        try {
            noteItemWritten(item.id);
            LocalDataService::deleteLocalItem(item.id, context);
        } catch (...) {
            refused(std::current_exception());
            co_return;
        }
        removeListedItem(board.id, item.id, item.revision);
        showSuccessToast(QStringLiteral("Item deleted"), 2.5);
        report(false, QStringLiteral("success"));
        co_return;
    }

    // The deletion is stored before it is sent, as a deleted item waiting
    // for upload, on the stored item as it is now (a stale copy must not
    // write its old board or revision back): whatever becomes of the
    // request, the board's next sync carries it.
    Item deleted = item;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    deleted.deletedAt = now;
    deleted.updatedAt = now;
    deleted.didSync = false;
    std::optional<UnansweredWrite> sent;
    // A sync meanwhile leaves the row, and its upload, to the deletion.
    std::optional<ItemWriteLog::Underway> underway(std::in_place, m_itemWrites, item.id);
    try {
        context.transaction([&] {
            writeDownChange(item, deleted, {ItemFields::Field::deletedAt}, context, sent);
            // The user deletes the merged text with the item: what was merged
            // into it goes as well, whatever becomes of the merge.
            LocalDataService::releaseMergesInto(item.id, context);
        });
    } catch (...) {
        refused(std::current_exception());
        co_return;
    }

    std::exception_ptr failure;
    std::optional<qint64> revision;
    // Where the item is: on another board once a move of it on its way ended there.
    QUuid heldOn = item.boardId;
    const quint64 session = m_signOutCount;
    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    {
        const OperationInFlight inFlight(this);
        try {
            const ItemFields deletion{ItemFields::Field::deletedAt};
            const std::optional<bool> waited = co_await waitForTurnToSend(item.boardId, item.id, deletion);
            if (!waited)
                co_return; // the engine went (the deletion waits in the store for the next sync), or the account
            const auto ended = qScopeGuard([&] {
                if (self)
                    endItemRequest(item.id);
            });
            if (*waited) {
                // Another member changed the item while the deletion waited
                // for a sync, which brought it back: nothing is sent, and
                // the user hears the item is back.
                const std::optional<LocalItem> row = LocalDataService::fetchLocalItem(item.id, context);
                if (row && !row->deletedAt) {
                    if (const std::optional<ChangeThatGaveWay> gaveWay = takeChangeThatGaveWay(item.id)) {
                        underway.reset();
                        showChangeThatGaveWay(board.id, item.id, gaveWay->lost, gaveWay->toldAlready, context);
                        report(false, QStringLiteral("failed"));
                        co_return;
                    }
                }
                if (row) {
                    // Marked deleted, the row says nothing of its board: a move looks the same.
                    LocalItem moved = *row;
                    moved.deletedAt.reset();
                    heldOn = cloudBoardMovedTo(moved, heldOn).value_or(heldOn);
                }
            }
            const ItemResponse answer = co_await m_boardRepo.deleteItem(heldOn, item.id);
            // A revision of the board the request named, which only a stale
            // copy would make differ from this one.
            revision = heldOn == board.id ? std::optional<qint64>(answer.revision) : std::nullopt;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    underway.reset();
    if (!self || store.expired())
        co_return; // the window closed meanwhile: the deletion waits for the next sync
    if (session != m_signOutCount)
        co_return; // signed out meanwhile: the item is gone with the account's data

    if (!failure) {
        try {
            noteItemWritten(item.id);
            LocalDataService::deleteLocalItem(item.id, context);
        } catch (...) {
            // The deletion mark stays, and the next sync settles it with the
            // service, which has it already.
            revision.reset();
        }
        removeListedItem(board.id, item.id, revision);
        if (heldOn != board.id)
            removeListedItem(heldOn, item.id, std::nullopt);
        showSuccessToast(QStringLiteral("Item deleted"), 2.5);
        report(true, QStringLiteral("success"));
        co_return;
    }

    if (co_await handleBoardAccessError(failure, heldOn, context)) {
        report(false, QStringLiteral("failed"));
        co_return;
    }
    settleFailedRequest(failure, heldOn, sent, context);
    // Kept as a deleted, unsynced item: the board's next sync uploads the deletion.
    removeListedItem(board.id, item.id, std::nullopt);
    if (heldOn != board.id)
        removeListedItem(heldOn, item.id, std::nullopt);
    showErrorToast(errorDescription(failure), 4.0);
    report(false, QStringLiteral("local_only"));
}

} // namespace pellor

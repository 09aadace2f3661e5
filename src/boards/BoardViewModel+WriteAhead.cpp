#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "boards/ItemUpdateRequests.h"
#include "persistence/LocalDataService.h"
#include "persistence/ModelContext.h"
#include "persistence/RevisionHighlightController.h"

#include <stdexcept>
#include <utility>

namespace pellor {

// A change of a cloud board's item is written down before its request
// leaves: over the stored item as it is now, waiting for upload, and with the
// request noted as one whose answer has not come. Should the answer never be
// stored (the app ends, the store refuses it), the board's next sync carries
// the change, and knows the service's copy of it for this computer's own.
// Throws what the store threw: nothing may be sent then.
std::optional<Item> BoardViewModel::writeDownChange(const Item& base, Item changed, const ItemFields& carried,
                                                    ModelContext& context, std::optional<UnansweredWrite>& note,
                                                    ItemFields* overtaken)
{
    changed.didSync = false;
    return context.transaction([&]() -> std::optional<Item> {
        noteItemWritten(changed.id);
        const std::optional<Item> stored
            = LocalDataService::applyItemChange(base, changed, std::nullopt, context, overtaken);
        if (stored) {
            note = UnansweredWrite{carried, LocalItem::fromItem(changed), LocalItem::fromItem(*stored)};
            LocalDataService::noteUnansweredWrites({*note}, context);
        }
        return stored;
    });
}

// Sends a change of an item on the board and waits for the service, the
// operation counting as waiting for it meanwhile.
QCoro::Task<BoardViewModel::SentChange> BoardViewModel::sendChange(QUuid boardId, QUuid itemId,
                                                                   UpdateItemRequest request, ChangeBasis* basis)
{
    const OperationInFlight inFlight(this);
    SentChange sent;
    const ItemFields carried = ItemUpdateRequests::carriedFields(request);
    const ItemFields changedFields
        = basis ? ItemFields::differing(LocalItem::fromItem(basis->base), LocalItem::fromItem(basis->changed), carried)
                : carried;
    const QPointer<BoardViewModel> self(this);
    const std::optional<bool> waited = co_await waitForTurnToSend(boardId, itemId, changedFields);
    if (!waited) {
        // The engine went while the change waited (it waits in the store for
        // the next sync), or the user signed out: nothing is sent.
        sent.failure = std::make_exception_ptr(std::runtime_error("The change was not sent."));
        co_return sent;
    }
    if (*waited && basis && basis->context) {
        // A sync's answer, or another request of the item, may have gone
        // under the change meanwhile: the request is made of the item as
        // stored now, on its revision, and carries only the fields of this
        // change that the service does not hold yet. A field that gave way
        // to someone else's change is theirs: it is not sent.
        std::optional<LocalDataService::PendingChange> change;
        try {
            change = LocalDataService::fetchPendingChange(itemId, *basis->context);
        } catch (...) {
        }
        // A move of the item that ended meanwhile took it to another cloud
        // board: the change goes there.
        if (change)
            boardId = cloudBoardMovedTo(change->row, boardId).value_or(boardId);
        if (change && change->row.boardId == boardId) {
            const LocalItem& row = change->row;
            LocalItem base = row;
            const LocalItem before = LocalItem::fromItem(basis->base);
            for (const ItemFields::Field field : changedFields.list())
                ItemFields::copy(field, before, base);
            basis->base = base.toItem();
            basis->changed = row.toItem();
            ItemFields toSend = changedFields;
            if (row.didSync)
                toSend = {};
            else if (change->base)
                toSend = ItemFields::differing(*change->base, row, changedFields);
            if (toSend.isEmpty()) {
                // Nothing of it is left to send: the item holds it already,
                // or the change gave way and its words are the operation's.
                if (const std::optional<ChangeThatGaveWay> gaveWay = takeChangeThatGaveWay(itemId)) {
                    sent.gaveWay = gaveWay->lost;
                    sent.toldAlready = gaveWay->toldAlready;
                } else {
                    sent.answer = LocalDataService::ItemChangeAnswer{boardId, row.revision, row.updatedAt, {}};
                }
                endItemRequest(itemId);
                co_return sent;
            }
            request = ItemUpdateRequests::fields(basis->changed, toSend);
            // Changed again since it gave way: what it gave way to is told
            // now, and this change goes up.
            if (const auto gaveWay = m_changesGivenWay.find(itemId); gaveWay != m_changesGivenWay.end()) {
                if (!gaveWay->told)
                    reportLostChanges({gaveWay->lost});
                m_changesGivenWay.erase(gaveWay);
            }
        }
    }
    try {
        std::optional<LocalItem> madeOn;
        const ItemResponse answer
            = basis && basis->context
                  ? co_await sendItemUpdate(boardId, itemId, request, LocalItem::fromItem(basis->base), *basis->context,
                                            &madeOn)
                  : co_await m_boardRepo.updateItem(boardId, itemId, request);
        sent.answer = LocalDataService::ItemChangeAnswer{boardId, answer.revision, answer.updatedAt,
                                                         ItemUpdateRequests::carriedFields(request), madeOn};
    } catch (...) {
        sent.failure = std::current_exception();
    }
    // The next request of the item goes once the caller has stored this answer.
    if (self)
        endItemRequest(itemId);
    co_return sent;
}

std::optional<BoardViewModel::ChangeThatGaveWay> BoardViewModel::takeChangeThatGaveWay(const QUuid& itemId)
{
    const auto gaveWay = m_changesGivenWay.find(itemId);
    if (gaveWay == m_changesGivenWay.end())
        return std::nullopt;
    ChangeThatGaveWay taken{gaveWay->lost, std::exchange(gaveWay->told, true)};
    if (--gaveWay->operations <= 0)
        m_changesGivenWay.erase(gaveWay);
    return taken;
}

void BoardViewModel::showChangeThatGaveWay(const QUuid& boardId, const QUuid& itemId, const LostChange& lost,
                                           bool toldAlready, ModelContext& context)
{
    try {
        if (const std::optional<LocalItem> stored = LocalDataService::fetchLocalItem(itemId, context))
            replaceListedItem(boardId, stored->toItem(), std::nullopt);
    } catch (...) {
        // The sync that went under the change showed the stored item already.
    }
    if (!toldAlready)
        reportLostChanges({lost});
}

// The service's answer to a change written down before it was sent, over the
// stored item as it is now (into `stored`). Gives the revision the board may
// take from it: none when the store refused it, since only a revision this
// computer stored may move a board's checkpoint (the change then waits for
// upload, and the next sync settles it).
std::optional<qint64> BoardViewModel::storeAnswer(const Item& base, Item answered,
                                                  const LocalDataService::ItemChangeAnswer& answer,
                                                  const QUuid& boardId, Item& stored, ModelContext& context)
{
    answered.revision = answer.revision;
    answered.updatedAt = answer.updatedAt;
    answered.didSync = true;
    try {
        noteItemWritten(answered.id);
        std::optional<qint64> revision;
        if (const std::optional<Item> result = LocalDataService::applyItemChange(base, answered, answer, context)) {
            stored = *result;
            if (result->boardId == boardId && result->revision == answer.revision)
                revision = result->revision;
        }
        forgetUnacknowledgedWrite(answered.id, context);
        return revision;
    } catch (...) {
        return std::nullopt;
    }
}

// A request that failed without a revoked access. One that may have been
// applied took a revision of the board, this computer's own; one that surely
// was not leaves its change to go up with the next sync as a plain change
// made here.
void BoardViewModel::settleFailedRequest(const std::exception_ptr& failure, const QUuid& boardId,
                                         const std::optional<UnansweredWrite>& note, ModelContext& context)
{
    if (outcomeUnknown(failure))
        m_revisionHighlightController->noteOwnUnnumberedRevision(boardId);
    else
        forgetNote(note, context);
}

void BoardViewModel::forgetNote(const std::optional<UnansweredWrite>& note, ModelContext& context)
{
    if (!note)
        return;
    // A store that keeps it only costs the change a quicker settling.
    try {
        LocalDataService::forgetUnansweredWrites({*note}, context);
    } catch (const std::exception&) {
    }
}

} // namespace pellor

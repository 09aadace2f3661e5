#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "boards/ItemFieldMerge.h"
#include "persistence/LocalDataService.h"
#include "persistence/ModelContext.h"

#include <QPointer>

namespace pellor {

namespace {

// The service holds a later revision of the item than the request named.
bool revisionOvertaken(const std::exception_ptr& failure)
{
    const std::optional<ApiError> refusal = apiErrorIn(failure);
    return refusal && refusal->status == 409;
}

} // namespace

// A request or a sync's upload whose answer never came may have been
// applied: the service then holds the item at a revision this computer never
// learnt, and refuses the next change made on the revision held here. That
// change is made on what this computer sent, not on someone else's.
QCoro::Task<ItemResponse> BoardViewModel::sendItemUpdate(QUuid boardId, QUuid itemId, UpdateItemRequest request,
                                                         LocalItem base, ModelContext& context,
                                                         std::optional<LocalItem>* madeOn)
{
    std::exception_ptr refusal;
    try {
        co_return co_await m_boardRepo.updateItem(boardId, itemId, request);
    } catch (...) {
        refusal = std::current_exception();
    }
    if (!revisionOvertaken(refusal))
        std::rethrow_exception(refusal);

    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    const quint64 session = m_signOutCount;
    const BoardLook look = co_await lookAtBoard(boardId);
    if (!self || store.expired() || session != m_signOutCount)
        std::rethrow_exception(refusal);
    RemoteItem copy;
    if (look.seen(itemId, &copy) != BoardLook::Seen::held || copy.revision <= request.revision)
        std::rethrow_exception(refusal);
    QList<UnansweredWrite> writes;
    try {
        writes = LocalDataService::unansweredWrites(itemId, context);
    } catch (const std::exception&) {
    }
    const LocalItem serviceCopy = LocalItem::fromRemote(copy);
    if (writes.isEmpty() || !ItemFieldMerge::onlyOwnWritesSince(base, serviceCopy, writes))
        std::rethrow_exception(refusal); // someone else changed it: the user hears of it as before

    request.revision = copy.revision;
    const ItemResponse answer = co_await m_boardRepo.updateItem(boardId, itemId, request);
    if (madeOn)
        *madeOn = serviceCopy;
    co_return answer;
}

} // namespace pellor

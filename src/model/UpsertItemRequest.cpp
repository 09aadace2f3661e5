/*
 * Turns an item into a JSON body in two steps: fromItem converts the status and date to text,
 * toJson converts the identifiers and lays out the keys.
 */
#include "model/UpsertItemRequest.h"

#include "model/Item.h"
#include "model/UuidText.h"
#include "model/WireDate.h"

namespace pellor {

UpsertItemRequest UpsertItemRequest::fromItem(const Item& item)
{
    UpsertItemRequest request;
    request.content = item.content;
    request.status = itemStatusText(item.status);
    request.order = item.order;
    request.createdAt = WireDate::format(item.createdAt);
    request.boardId = item.boardId;
    request.assignee = item.assignee;
    return request;
}

QJsonObject UpsertItemRequest::toJson() const
{
    QJsonObject object{
        {QStringLiteral("content"), content},
        {QStringLiteral("status"), status},
        {QStringLiteral("order"), order},
        {QStringLiteral("createdAt"), createdAt},
        {QStringLiteral("boardId"), uuidText(boardId)},
    };
    // With no assignee the key is left out altogether, so the body never carries a null for it.
    if (assignee)
        object.insert(QStringLiteral("assignee"), uuidText(*assignee));
    return object;
}

} // namespace pellor

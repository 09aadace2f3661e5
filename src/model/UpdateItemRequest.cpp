/*
 * Builds the body of a partial item change, where a key that is left out means the field stays as
 * it is.
 */
#include "model/UpdateItemRequest.h"

#include "model/UuidText.h"

namespace pellor {

QJsonObject UpdateItemRequest::toJson() const
{
    QJsonObject object;
    if (content)
        object.insert(QStringLiteral("content"), *content);
    if (status)
        object.insert(QStringLiteral("status"), *status);
    if (order)
        object.insert(QStringLiteral("order"), *order);
    if (boardId)
        object.insert(QStringLiteral("boardId"), uuidText(*boardId));
    // Three outcomes: unchanged writes no key, a value writes its text, and cleared writes null. A
    // std::optional could not tell the first from the last.
    if (!assignee.isUnchanged())
        object.insert(QStringLiteral("assignee"), assignee.hasValue() ? QJsonValue(uuidText(assignee.value())) : QJsonValue(QJsonValue::Null));
    if (!archivedAt.isUnchanged())
        object.insert(QStringLiteral("archivedAt"), archivedAt.hasValue() ? QJsonValue(archivedAt.value()) : QJsonValue(QJsonValue::Null));
    // Written without a condition, so a request that changes nothing still gives an object with
    // this one key.
    object.insert(QStringLiteral("revision"), revision);
    return object;
}

} // namespace pellor

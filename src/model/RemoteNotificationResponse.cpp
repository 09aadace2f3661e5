/*
 * Reads one notification from JSON and writes it in the same shape. Dates are parsed on reading,
 * unlike those of RemoteBoard and RemoteItem, so toJson() formats them anew instead of repeating
 * the received text. The type stays raw text until NotificationFeedResponse::toFeed() maps it to a
 * NotificationType.
 */
#include "model/RemoteNotificationResponse.h"

#include "model/JsonReader.h"
#include "model/UuidText.h"
#include "model/WireDate.h"

namespace pellor {

RemoteNotificationResponse RemoteNotificationResponse::fromJson(const JsonObjectView& object)
{
    const JsonReader reader(object);
    RemoteNotificationResponse response;
    response.id = reader.uuid("id");
    response.type = reader.string("type");
    response.createdAt = reader.date("createdAt");
    response.readAt = reader.optionalDate("readAt");
    response.boardId = reader.optionalUuid("boardId");
    response.itemId = reader.optionalUuid("itemId");
    response.actorId = reader.optionalUuid("actorId");
    response.actorDisplayName = reader.optionalString("actorDisplayName");
    return response;
}

QJsonObject RemoteNotificationResponse::toJson() const
{
    // These three keys are written for every notification; one with no optional value set gives
    // just them.
    QJsonObject object{
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("type"), type},
        {QStringLiteral("createdAt"), WireDate::format(createdAt)},
    };
    if (boardId)
        object.insert(QStringLiteral("boardId"), uuidText(*boardId));
    if (itemId)
        object.insert(QStringLiteral("itemId"), uuidText(*itemId));
    if (actorId)
        object.insert(QStringLiteral("actorId"), uuidText(*actorId));
    if (actorDisplayName)
        object.insert(QStringLiteral("actorDisplayName"), *actorDisplayName);
    // A missing readAt stands for unread, so an unread notification is written without the key
    // rather than with a null.
    if (readAt)
        object.insert(QStringLiteral("readAt"), WireDate::format(*readAt));
    return object;
}

} // namespace pellor

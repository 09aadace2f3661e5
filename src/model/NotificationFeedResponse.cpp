/*
 * Carries the service's feed from JSON into records, and from there into the form the views show.
 * fromJson() and toJson() leave each entry to RemoteNotificationResponse, and toFeed() then copies
 * the records into NotificationItem values.
 */
#include "model/NotificationFeedResponse.h"

#include "model/JsonReader.h"

namespace pellor {

NotificationFeedResponse NotificationFeedResponse::fromJson(const JsonObjectView& object)
{
    const JsonReader reader(object);
    NotificationFeedResponse response;
    response.items = reader.list<RemoteNotificationResponse>("items");
    response.unreadCount7d = reader.int64("unreadCount7d");
    return response;
}

QJsonObject NotificationFeedResponse::toJson() const
{
    QJsonArray entries;
    for (const RemoteNotificationResponse& item : items)
        entries.append(item.toJson());
    return QJsonObject{
        {QStringLiteral("items"), entries},
        {QStringLiteral("unreadCount7d"), unreadCount7d},
    };
}

NotificationFeed NotificationFeedResponse::toFeed(qint64 unreadCount) const
{
    NotificationFeed feed;
    feed.items.reserve(items.size());
    for (const RemoteNotificationResponse& remote : items) {
        // Filled by position, so this order must match NotificationItem's fields: boardId, itemId
        // and actorId share one type, and swapping two of them would still compile.
        feed.items.append(NotificationItem{remote.id, NotificationType::fromText(remote.type), remote.boardId,
                                           remote.itemId, remote.actorId, remote.actorDisplayName,
                                           remote.createdAt, remote.readAt});
    }
    feed.unreadCount = unreadCount;
    return feed;
}

} // namespace pellor

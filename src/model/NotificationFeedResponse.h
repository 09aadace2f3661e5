#pragma once

#include "model/JsonObjectView.h"
#include "model/NotificationFeed.h"
#include "model/RemoteNotificationResponse.h"

#include <QJsonObject>
#include <QList>

namespace pellor {

// The service's notification feed: entries in its order, and its own count
// of unread notifications of the last seven days.
struct NotificationFeedResponse {
    QList<RemoteNotificationResponse> items;
    qint64 unreadCount7d = 0;

    static NotificationFeedResponse fromJson(const JsonObjectView& object);
    // Written with the record's own keys; lets tests and fakes play the service.
    QJsonObject toJson() const;

    // The feed the views show, one entry per answer entry in the same order.
    // The unread count is the one passed in (callers pass `unreadCount7d`),
    // not recounted from the entries.
    NotificationFeed toFeed(qint64 unreadCount) const;
};

} // namespace pellor

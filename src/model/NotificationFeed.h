#pragma once

#include "model/NotificationItem.h"

#include <QList>
#include <QMetaType>

namespace pellor {

// The notification feed as the views show it.
struct NotificationFeed {
    QList<NotificationItem> items;
    qint64 unreadCount = 0; // the number shown as unread, e.g. on the rail badge

    // No items and nothing unread.
    static const NotificationFeed& empty();
};

} // namespace pellor

Q_DECLARE_METATYPE(pellor::NotificationFeed)

#pragma once

#include "model/NotificationType.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellor {

// One notification as the feed shows it. Identified by `id`; no `readAt`
// means unread.
struct NotificationItem {
    QUuid id;
    NotificationType type;
    std::optional<QUuid> boardId;
    std::optional<QUuid> itemId;
    std::optional<QUuid> actorId;
    std::optional<QString> actorDisplayName;
    QDateTime createdAt;
    std::optional<QDateTime> readAt;
};

} // namespace pellor

Q_DECLARE_METATYPE(pellor::NotificationItem)

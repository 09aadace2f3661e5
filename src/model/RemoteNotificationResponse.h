#pragma once

#include "model/JsonObjectView.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellor {

// One notification as the service sends it.
struct RemoteNotificationResponse {
    QUuid id;
    QString type;
    std::optional<QUuid> boardId;
    std::optional<QUuid> itemId;
    std::optional<QUuid> actorId;
    std::optional<QString> actorDisplayName;
    QDateTime createdAt;
    std::optional<QDateTime> readAt;

    static RemoteNotificationResponse fromJson(const JsonObjectView& object);
    // Written with the record's own keys; lets tests and fakes play the service.
    QJsonObject toJson() const;
};

} // namespace pellor

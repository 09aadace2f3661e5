#pragma once

#include "model/JsonObjectView.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellor {

// The account signed in on this computer. Identified by `id`.
struct User {
    QUuid id;
    QString email;
    std::optional<QString> displayName;
    std::optional<QString> handle;
    std::optional<QString> avatarUrl;
    std::optional<QDateTime> lastLoginAt;
    QDateTime updatedAt;
    std::optional<QString> plan; // a key of the plans the service lists

    static User fromJson(const JsonObjectView& object);
    // Written with the record's own keys; lets tests and fakes play the service.
    QJsonObject toJson() const;
};

} // namespace pellor

Q_DECLARE_METATYPE(pellor::User)

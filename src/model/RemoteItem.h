#pragma once

#include "model/JsonObjectView.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellor {

// The service's form of an item, sent in a sync request and received in its
// answer. Dates are wire-date text; `status` keeps whatever text arrived.
struct RemoteItem {
    QUuid id;
    QString content;
    QString status;
    QUuid boardId;
    QString createdAt;
    QUuid createdBy;
    std::optional<QUuid> assignee;
    std::optional<QString> author;
    qint64 order = 0;
    QString updatedAt;
    std::optional<QString> deletedAt;
    std::optional<QString> archivedAt;
    qint64 revision = 0;

    static RemoteItem fromJson(const JsonObjectView& object);
    // Optional fields without a value are left out, never written as null.
    QJsonObject toJson() const;
};

} // namespace pellor

#pragma once

#include "model/FieldUpdate.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellor {

// The body of a partial change of an item. Every field starts unchanged and
// is then left out; only `assignee` and `archivedAt` can also be cleared,
// which writes an explicit null. `revision` is always written.
struct UpdateItemRequest {
    std::optional<QString> content;
    std::optional<QString> status; // wire value
    std::optional<qint64> order;
    std::optional<QUuid> boardId;
    FieldUpdate<QUuid> assignee;
    FieldUpdate<QString> archivedAt; // wire-date text
    qint64 revision = 0;

    QJsonObject toJson() const;
};

} // namespace pellor

#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellor {

struct Item;

// The body that creates an item. The item's own id travels in the path.
struct UpsertItemRequest {
    QString content;
    QString status; // wire value
    qint64 order = 0;
    QString createdAt; // wire-date text
    QUuid boardId;
    std::optional<QUuid> assignee;

    static UpsertItemRequest fromItem(const Item& item);
    QJsonObject toJson() const;
};

} // namespace pellor

#pragma once

#include "model/Item.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellor {

// Which of the selected board's items the tabs count and the column lists:
// the search text (trimmed, compared without case) and the assignee filter.
// Only an item's content is searched.
struct ItemFilter {
    QString query;
    std::optional<QUuid> assigneeUserId;
    bool onlyUnassigned = false;

    bool isSearchActive() const { return !query.trimmed().isEmpty(); }
    bool isAssigneeFilterActive() const { return onlyUnassigned || assigneeUserId.has_value(); }

    // The items that pass, in the board's own order.
    QList<Item> apply(const QList<Item>& items) const;
};

} // namespace pellor

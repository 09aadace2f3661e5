#pragma once

#include "model/Item.h"
#include "workspace/ViewMode.h"

#include <QList>
#include <QString>

namespace pellor {

// How many of the given items each status tab holds. Archived items count
// under their status like any other.
struct StatusCounts {
    int todo = 0;
    int inProgress = 0;
    int done = 0;

    static StatusCounts of(const QList<Item>& items);
    int count(ViewMode mode) const;
    // "Todo (3)", "In Progress (0)", "Done (12)".
    QString tabTitle(ViewMode mode) const;

    friend bool operator==(const StatusCounts&, const StatusCounts&) = default;
};

} // namespace pellor

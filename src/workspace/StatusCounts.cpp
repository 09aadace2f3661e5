/*
 * Tallies items by status in one pass and answers each tab's count and title from the result. The
 * items are not kept, so a changed list needs a new tally.
 */
#include "workspace/StatusCounts.h"

namespace pellor {

StatusCounts StatusCounts::of(const QList<Item>& items)
{
    StatusCounts counts;
    for (const Item& item : items) {
        switch (item.status) {
        case ItemStatus::todo:
            ++counts.todo;
            break;
        case ItemStatus::inProgress:
            ++counts.inProgress;
            break;
        case ItemStatus::done:
            ++counts.done;
            break;
        }
    }
    return counts;
}

int StatusCounts::count(ViewMode mode) const
{
    switch (mode) {
    case ViewMode::todo:
        return todo;
    case ViewMode::inProgress:
        return inProgress;
    case ViewMode::done:
        return done;
    }
    return 0;
}

QString StatusCounts::tabTitle(ViewMode mode) const
{
    // The title fills the first marker and the count the second: four items in progress give "In
    // Progress (4)".
    return QStringLiteral("%1 (%2)").arg(viewModeTitle(mode)).arg(count(mode));
}

} // namespace pellor

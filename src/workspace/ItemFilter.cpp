/*
 * Keeps the items that pass both the text search and the assignee filter, and returns the list as
 * it is when neither is set.
 */
#include "workspace/ItemFilter.h"

#include <QStringMatcher>

namespace pellor {

QList<Item> ItemFilter::apply(const QList<Item>& items) const
{
    const QString needle = query.trimmed();
    if (needle.isEmpty() && !isAssigneeFilterActive())
        return items;

    // One matcher per keystroke instead of one search set-up per item.
    const QStringMatcher matcher(needle, Qt::CaseInsensitive);
    QList<Item> passing;
    passing.reserve(items.size());
    for (const Item& item : items) {
        if (!needle.isEmpty() && matcher.indexIn(item.content) < 0)
            continue;
        // This flag wins over assigneeUserId. Without it an unassigned item still fails a set id,
        // since an empty optional differs from it.
        if (onlyUnassigned) {
            if (item.assignee)
                continue;
        } else if (assigneeUserId && item.assignee != assigneeUserId) {
            continue;
        }
        passing.append(item);
    }
    return passing;
}

} // namespace pellor

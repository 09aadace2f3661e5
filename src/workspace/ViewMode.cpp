/*
 * Translates the workspace's tabs to and from their text form and item statuses, and gives their
 * titles and colours. The functions keep no changing state; the list from allViewModes is built
 * once and shared by reference.
 */
#include "workspace/ViewMode.h"

#include "ui/StatusColors.h"

namespace pellor {

QString viewModeText(ViewMode mode)
{
    switch (mode) {
    case ViewMode::todo:
        return QStringLiteral("todo");
    case ViewMode::inProgress:
        return QStringLiteral("inProgress");
    case ViewMode::done:
        return QStringLiteral("done");
    }
    return {};
}

std::optional<ViewMode> viewModeFromText(QStringView text)
{
    for (ViewMode mode : allViewModes()) {
        if (text == viewModeText(mode))
            return mode;
    }
    return std::nullopt;
}

const QList<ViewMode>& allViewModes()
{
    // This order matches the enum's numbering, which StatusTabsView uses for positions and array
    // indexes; a change to one needs the other.
    static const QList<ViewMode> modes{ViewMode::todo, ViewMode::inProgress, ViewMode::done};
    return modes;
}

ItemStatus itemStatus(ViewMode mode)
{
    switch (mode) {
    case ViewMode::todo:
        return ItemStatus::todo;
    case ViewMode::inProgress:
        return ItemStatus::inProgress;
    case ViewMode::done:
        return ItemStatus::done;
    }
    return ItemStatus::todo;
}

ViewMode viewMode(ItemStatus status)
{
    switch (status) {
    case ItemStatus::todo:
        return ViewMode::todo;
    case ItemStatus::inProgress:
        return ViewMode::inProgress;
    case ItemStatus::done:
        return ViewMode::done;
    }
    return ViewMode::todo;
}

QString viewModeTitle(ViewMode mode)
{
    switch (mode) {
    case ViewMode::todo:
        return QStringLiteral("Todo");
    case ViewMode::inProgress:
        return QStringLiteral("In Progress");
    case ViewMode::done:
        return QStringLiteral("Done");
    }
    return {};
}

QColor viewModeTintColor(ViewMode mode)
{
    // Going through the status keeps a tab's colour the same as its status colour.
    return StatusColors::forStatus(itemStatus(mode));
}

} // namespace pellor

#include "workspace/ViewMode.h"

#include "ui/Palette.h"

namespace pellor {

namespace {

// The fraction of black mixed into a colour.
QColor darkened(const QColor& color, double level)
{
    if (!color.isValid())
        return color;
    return Palette::blended(color, level, QColor(0, 0, 0, color.alpha()));
}

} // namespace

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
    // The desktop's system orange and green in the dark look; blue is the palette's.
    switch (mode) {
    case ViewMode::todo:
        return darkened(Palette::systemBlue(), 0.18);
    case ViewMode::inProgress:
        return darkened(QColor(0xFF, 0x9F, 0x0A), 0.26);
    case ViewMode::done:
        return darkened(QColor(0x30, 0xD1, 0x58), 0.38);
    }
    return {};
}

} // namespace pellor

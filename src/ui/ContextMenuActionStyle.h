#pragma once

#include "persistence/AppAppearance.h"

#include <QColor>

namespace pellor {

// The look of the rows of context menus and action popovers (item cards,
// sidebar). Only colours and measures; ContextMenuActionButton paints them.
class ContextMenuActionStyle {
public:
    enum class Role {
        Normal,
        Destructive,
        Cancel,
    };

    static QColor foreground(Role role, bool enabled, AppAppearance scheme);
    // The row's fill while pressed: the role colour at 0.18, enabled or not.
    static QColor pressedBackground(Role role, AppAppearance scheme);

    static constexpr int fontPointSize = 13;
    static constexpr int verticalPadding = 4;
    static constexpr int horizontalPadding = 10;
    static constexpr qreal cornerRadius = 6;
    static constexpr double pressedOpacity = 0.18;
};

} // namespace pellor

#pragma once

#include "persistence/SidebarDivider.h"

#include <QColor>
#include <QString>

namespace pellor {

// How each divider colour is named in menus and drawn.
class SidebarDividerColors {
public:
    // Shown as is, in every language.
    static QString displayName(SidebarDividerColor color);
    static QColor displayColor(SidebarDividerColor color);
};

} // namespace pellor

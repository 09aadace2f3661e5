/*
 * Maps each divider colour to its menu name and to the QColor it is drawn with. The two switches
 * are independent, so a new enum value needs a case in both.
 */
#include "sidebar/SidebarDividerColors.h"

#include "ui/Palette.h"

namespace pellor {

QString SidebarDividerColors::displayName(SidebarDividerColor color)
{
    switch (color) {
    case SidebarDividerColor::subtleGray:
        return QStringLiteral("Subtle Gray");
    case SidebarDividerColor::accent:
        return QStringLiteral("Accent");
    case SidebarDividerColor::blue:
        return QStringLiteral("Blue");
    case SidebarDividerColor::green:
        return QStringLiteral("Green");
    case SidebarDividerColor::orange:
        return QStringLiteral("Orange");
    case SidebarDividerColor::pink:
        return QStringLiteral("Pink");
    case SidebarDividerColor::purple:
        return QStringLiteral("Purple");
    case SidebarDividerColor::teal:
        return QStringLiteral("Teal");
    case SidebarDividerColor::yellow:
        return QStringLiteral("Yellow");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; it gets
    // an empty name. Without a default case, compilers can warn about an enumerator left out.
    return {};
}

QColor SidebarDividerColors::displayColor(SidebarDividerColor color)
{
    switch (color) {
    case SidebarDividerColor::subtleGray:
        return Palette::withAlpha(Palette::systemGray(), 0.35);
    case SidebarDividerColor::accent:
        return Palette::accentColor();
    case SidebarDividerColor::blue:
        // Components run from 0 to 1, so this is about 61, 117, 245 on the 0 to 255 scale. Alpha
        // is left at its default of 1, so these fixed colours are opaque.
        return QColor::fromRgbF(0.24f, 0.46f, 0.96f);
    case SidebarDividerColor::green:
        return QColor::fromRgbF(0.2f, 0.63f, 0.38f);
    case SidebarDividerColor::orange:
        return QColor::fromRgbF(0.95f, 0.59f, 0.2f);
    case SidebarDividerColor::pink:
        return QColor::fromRgbF(0.91f, 0.3f, 0.55f);
    case SidebarDividerColor::purple:
        return QColor::fromRgbF(0.52f, 0.39f, 0.92f);
    case SidebarDividerColor::teal:
        return QColor::fromRgbF(0.09f, 0.68f, 0.66f);
    case SidebarDividerColor::yellow:
        return QColor::fromRgbF(0.99f, 0.82f, 0.27f);
    }
    // An invalid QColor, for the same out-of-range values.
    return {};
}

} // namespace pellor

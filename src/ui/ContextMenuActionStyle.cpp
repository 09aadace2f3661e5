/*
 * Picks a row's text colour and pressed fill from its role and the scheme, taking the base colours
 * from Palette and fading them through their alpha.
 */
#include "ui/ContextMenuActionStyle.h"

#include "ui/Palette.h"

namespace pellor {

QColor ContextMenuActionStyle::foreground(Role role, bool enabled, AppAppearance scheme)
{
    // Disabled goes before the role, so a disabled destructive row is not red.
    if (!enabled) {
        QColor color = Palette::secondaryLabel(scheme);
        color.setAlphaF(color.alphaF() * 0.5f);
        return color;
    }
    switch (role) {
    case Role::Destructive:
        return Palette::systemRed(scheme);
    case Role::Cancel:
        return Palette::secondaryLabel(scheme);
    case Role::Normal:
        break;
    }
    return Palette::primaryText(scheme);
}

QColor ContextMenuActionStyle::pressedBackground(Role role, AppAppearance scheme)
{
    QColor color;
    switch (role) {
    case Role::Destructive:
        color = Palette::systemRed(scheme);
        break;
    case Role::Cancel:
        color = Palette::secondaryLabel(scheme);
        break;
    case Role::Normal:
        color = Palette::accentColor(scheme);
        break;
    }
    // Scales the colour's own alpha instead of replacing it: 0.5 becomes 0.09.
    color.setAlphaF(color.alphaF() * float(pressedOpacity));
    return color;
}

} // namespace pellor

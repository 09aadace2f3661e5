/*
 * Steps in at two points of the wrapped style and hands every other request on to it. Focus frames
 * are dropped for item views, and one standard icon is swapped for a tinted chevron.
 */
#include "ui/ItemFocusStyle.h"

#include "ui/Icons.h"
#include "ui/Palette.h"

#include <QAbstractItemView>

namespace pellor {

ItemFocusStyle::ItemFocusStyle(QStyle* base)
    : QProxyStyle(base)
{
}

void ItemFocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    // Item views pass themselves (or their viewport) as the widget.
    if (element == PE_FrameFocusRect && widget
        && (qobject_cast<const QAbstractItemView*>(widget)
            || qobject_cast<const QAbstractItemView*>(widget->parentWidget())))
        return;
    // Other widgets keep their focus frame, and so does a call that passes no widget.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QIcon ItemFocusStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // The icon keeps the tint it is made with, so one already handed out does not follow a later
    // change of colours.
    if (icon == SP_ToolBarHorizontalExtensionButton)
        return Icons::icon(QStringLiteral("chevron-right"), Palette::mutedGrayText());
    return QProxyStyle::standardIcon(icon, option, widget);
}

} // namespace pellor

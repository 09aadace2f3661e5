#include "ui/ItemFocusStyle.h"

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
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace pellor

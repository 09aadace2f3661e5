/*
 * Paints an icon button whose opacity follows the pointer: the enter and leave handlers set one
 * hover flag and request a repaint, and the paint handler reads it.
 */
#include "feed/ReadMarkerButton.h"

#include "ui/Icons.h"
#include "ui/Palette.h"

#include <QPainter>

namespace pellor {

ReadMarkerButton::ReadMarkerButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Mark notification as read"));
    // The button shows no text, so assistive tools need a name from here.
    setAccessibleName(toolTip());
}

void ReadMarkerButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(m_hovering ? 0.75 : 1.0);
    // Centres the icon: (22 - 16) / 2 leaves 3 pixels on each side.
    const QRect target((width() - iconSide) / 2, (height() - iconSide) / 2, iconSide, iconSide);
    painter.drawPixmap(target, Icons::pixmap(QStringLiteral("envelope"), target.size(), Palette::accentColor(),
                                             devicePixelRatioF()));
}

void ReadMarkerButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    update();
}

void ReadMarkerButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    update();
}

} // namespace pellor

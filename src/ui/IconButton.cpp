/*
 * Draws a square icon button without QToolButton's own painting: a rounded fill when checked, then
 * the icon tinted by the button's state. The hover fill is not painted here but by an overlay
 * child installed in the constructor.
 */
#include "ui/IconButton.h"

#include "ui/BusyButton.h"
#include "ui/HoverHighlightModifier.h"
#include "ui/Icons.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace pellor {

IconButton::IconButton(const QString& iconName, const QString& toolTip, QWidget* parent, int iconSize)
    : QToolButton(parent)
    , m_iconName(iconName)
{
    setToolTip(toolTip);
    // The button shows no text, so the tool tip also serves as its name for screen readers.
    setAccessibleName(toolTip);
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    setIconSize(QSize(iconSize, iconSize));
    // Leaves 7 px on each side of the icon: an icon of 18 makes a button of 32.
    setFixedSize(iconSize + 14, iconSize + 14);
    HoverHighlightModifier::install(this, HoverHighlightStyle::background(Palette::hoverFill(), 8));
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isChecked()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        painter.fillPath(shape, Palette::subtleFill());
    }
    // Disabled or busy goes before checked, so a checked button that is busy still gets the muted
    // tint.
    const QColor tint = !BusyButton::looksEnabled(this) ? Palette::mutedGrayText()
                        : isChecked()                   ? Palette::primaryText()
                                                        : Palette::labelText();
    const QSize size = iconSize();
    const QPixmap pixmap = Icons::pixmap(m_iconName, size, tint, devicePixelRatioF());
    const QPoint origin((width() - size.width()) / 2, (height() - size.height()) / 2);
    painter.drawPixmap(QRect(origin, size), pixmap);
}

} // namespace pellor

/*
 * Sets up a menu command on top of QAbstractButton, which handles its clicks and text, and paints
 * it by hand from both ends inward: the icon advances the left edge, the chevron pulls in the
 * right edge, and the title gets what lies between.
 */
#include "sidebar/SidebarMenuRow.h"

#include "ui/HoverHighlightModifier.h"
#include "ui/Icons.h"
#include "ui/Palette.h"

#include <QPainter>

namespace pellor {

SidebarMenuRow::SidebarMenuRow(const QString& title, const QString& iconName, bool showsChevron, QWidget* parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
    , m_showsChevron(showsChevron)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    HoverHighlightModifier::install(this, HoverHighlightStyle::background(Palette::withAlpha(Palette::systemGray(), 0.3), 8));
}

QSize SidebarMenuRow::sizeHint() const
{
    return {180, 32};
}

void SidebarMenuRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    int x = 8;
    if (!m_iconName.isEmpty()) {
        const QSize size(16, 16);
        painter.drawPixmap(QRect(QPoint(x, (height() - size.height()) / 2), size),
                           Icons::pixmap(m_iconName, size, Palette::accentColor(), devicePixelRatioF()));
        x += size.width() + 8;
    }
    int right = width() - 8;
    if (m_showsChevron) {
        const QSize size(12, 12);
        const QRect chevron(QPoint(right - size.width(), (height() - size.height()) / 2), size);
        painter.drawPixmap(chevron, Icons::pixmap(QStringLiteral("chevron-right"), size,
                                                  Palette::withAlpha(Palette::secondaryLabel(), 0.5), devicePixelRatioF()));
        right = chevron.left() - 6;
    }
    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Palette::primaryText());
    // At a width of 180 with icon and chevron, the title runs from 8 + 16 + 8 = 32 to 180 - 8 - 12
    // - 6 = 154; with neither it runs from 8 to 172.
    painter.drawText(QRect(x, 0, right - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace pellor

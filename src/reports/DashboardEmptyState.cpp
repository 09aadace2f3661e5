/*
 * Paints the placeholder of a card by hand: a rounded fill over the whole widget, then a muted
 * icon with one line of text beneath it.
 */
#include "reports/DashboardEmptyState.h"

#include "reports/ReportFonts.h"
#include "ui/Icons.h"
#include "ui/Palette.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace pellor {

DashboardEmptyState::DashboardEmptyState(int minimumHeight, QWidget* parent)
    : QWidget(parent)
{
    setMinimumHeight(minimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void DashboardEmptyState::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, Palette::hoverFill());

    const QFont font = ReportFonts::subheadline();
    const int iconSize = 24;
    const int spacing = 8;
    const int textHeight = QFontMetrics(font).height();
    // Icon, gap and text line are centred as one block. At a height of 220 with a 14 pixel text
    // line, top is (220 - 24 - 8 - 14) / 2 = 87 and the text starts at 119.
    const int top = (height() - iconSize - spacing - textHeight) / 2;
    const QColor muted = Palette::secondaryLabel();
    painter.drawPixmap((width() - iconSize) / 2, top,
                       Icons::pixmap(QStringLiteral("chart"), QSize(iconSize, iconSize), muted, devicePixelRatioF()));
    painter.setFont(font);
    painter.setPen(muted);
    painter.drawText(QRect(0, top + iconSize + spacing, width(), textHeight), Qt::AlignCenter, text());
}

} // namespace pellor

#include "sidebar/SidebarDividerPalette.h"

#include "sidebar/SidebarDividerColors.h"
#include "ui/Palette.h"

#include <QMouseEvent>
#include <QPainter>

namespace pellor {

namespace {
constexpr int padding = 16;
constexpr int spacing = 12;
constexpr int titleHeight = 18;

QFont titleFont()
{
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}
} // namespace

SidebarDividerPalette::SidebarDividerPalette(SidebarDividerColor selected, QWidget* parent)
    : QWidget(parent)
    , m_selected(selected)
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

QSize SidebarDividerPalette::sizeHint() const
{
    const int count = int(allSidebarDividerColors().size());
    const int rows = (count + columns - 1) / columns;
    return {paletteWidth, padding + titleHeight + spacing + rows * swatchSize + (rows - 1) * spacing + padding};
}

QRect SidebarDividerPalette::swatchRect(int index) const
{
    const int cell = (paletteWidth - 2 * padding) / columns;
    const int column = index % columns;
    const int row = index / columns;
    const int x = padding + column * cell + (cell - swatchSize) / 2;
    const int y = padding + titleHeight + spacing + row * (swatchSize + spacing);
    return QRect(x, y, swatchSize, swatchSize);
}

void SidebarDividerPalette::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(titleFont());
    painter.setPen(Palette::primaryText());
    painter.drawText(QRect(padding, padding, width() - 2 * padding, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Divider Color"));
    const QList<SidebarDividerColor> colors = allSidebarDividerColors();
    for (int i = 0; i < colors.size(); ++i) {
        const QRectF swatch = swatchRect(i);
        const bool current = colors.at(i) == m_selected;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 20));
        painter.drawEllipse(swatch.translated(0, 1));
        painter.setBrush(SidebarDividerColors::displayColor(colors.at(i)));
        painter.drawEllipse(swatch);
        const qreal ring = current ? 2 : 1;
        painter.setPen(QPen(Palette::withAlpha(Palette::primaryText(), current ? 0.85 : 0.25), ring));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(swatch.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    }
}

void SidebarDividerPalette::mouseReleaseEvent(QMouseEvent* event)
{
    const QList<SidebarDividerColor> colors = allSidebarDividerColors();
    for (int i = 0; i < colors.size(); ++i) {
        if (swatchRect(i).contains(event->position().toPoint())) {
            emit colorSelected(colors.at(i));
            return;
        }
    }
}

} // namespace pellor

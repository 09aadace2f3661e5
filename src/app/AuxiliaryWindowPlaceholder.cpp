/*
 * Paints a separate top-level window, even when it has a parent, with its title and a wrapped text
 * centred around the middle.
 */
#include "app/AuxiliaryWindowPlaceholder.h"

#include "ui/Palette.h"

#include <QPainter>

namespace pellor {

AuxiliaryWindowPlaceholder::AuxiliaryWindowPlaceholder(const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_text(text)
{
    setWindowTitle(title);
}

void AuxiliaryWindowPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::windowBackground());
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    const QRect band = rect().adjusted(24, 0, -24, 0);
    painter.setPen(Palette::primaryText());
    painter.setFont(titleFont);
    painter.drawText(band.adjusted(0, 0, 0, -height() / 2 + 8), Qt::AlignHCenter | Qt::AlignBottom, windowTitle());
    painter.setPen(Palette::mutedGrayText());
    painter.setFont(font());
    painter.drawText(band.adjusted(0, height() / 2 + 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     m_text);
}

} // namespace pellor

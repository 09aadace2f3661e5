/*
 * Paints a thin progress bar from a usage figure. Fraction and tint are taken once at
 * construction, so a changed figure needs a new bar. Painting lays down a faint full-width track,
 * then the tinted fill on top of it.
 */
#include "account/UsageBar.h"

#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace pellor {

UsageBar::UsageBar(const UsageFigure& figure, QWidget* parent)
    : QWidget(parent)
    , m_fraction(figure.barFraction())
    , m_tint(figure.tint())
{
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QColor UsageBar::colorFor(UsageFigure::Tint tint)
{
    switch (tint) {
    case UsageFigure::Tint::Green:
        return QColor(48, 209, 88);
    case UsageFigure::Tint::Orange:
        return QColor(255, 159, 10);
    case UsageFigure::Tint::Red:
        return Palette::systemRed();
    }
    return Palette::systemRed();
}

QColor UsageBar::tintColor() const
{
    return colorFor(m_tint);
}

void UsageBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel is left free above and below: the fixed height of 6 gives a track of 4 with end
    // radius 2.
    const QRectF track = QRectF(rect()).adjusted(0, 1, 0, -1);
    const qreal radius = track.height() / 2;
    QPainterPath trackShape;
    trackShape.addRoundedRect(track, radius, radius);
    painter.fillPath(trackShape, Palette::withAlpha(Palette::secondaryLabel(), 0.2));
    if (m_fraction <= 0)
        return;
    QRectF filled = track;
    // Never narrower than the track is high, so a tiny share still shows as a round dot: 1 % of
    // 120 would be 1.2 wide and becomes 4.
    filled.setWidth(std::max(track.height(), track.width() * m_fraction));
    QPainterPath fillShape;
    fillShape.addRoundedRect(filled, radius, radius);
    painter.fillPath(fillShape, tintColor());
}

} // namespace pellor

/*
 * Draws a one-pixel line whose rectangle is worked out from the current width at each paint, so it
 * follows every resize.
 */
#include "ui/PaddedDivider.h"

#include <QPainter>

namespace pellor {

PaddedDivider::PaddedDivider(const QColor& color, int horizontalPadding, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_horizontalPadding(horizontalPadding)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QRect PaddedDivider::ruleRect() const
{
    // Never negative: a widget 20 wide with a padding of 16 gets a rule of width 0, not -12.
    const int width = std::max(0, this->width() - 2 * m_horizontalPadding);
    return {m_horizontalPadding, 0, width, 1};
}

QSize PaddedDivider::sizeHint() const
{
    return {2 * m_horizontalPadding, 1};
}

void PaddedDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(ruleRect(), m_color);
}

} // namespace pellor

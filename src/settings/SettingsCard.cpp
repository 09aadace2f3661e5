/*
 * Provides a rounded, outlined container whose layout direction, padding and spacing are fixed by
 * the constructor; callers add their widgets through contentLayout().
 */
#include "settings/SettingsCard.h"

#include "ui/Palette.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace pellor {

SettingsCard::SettingsCard(Qt::Orientation orientation, qreal cornerRadius, const QMargins& padding, int spacing,
                           QWidget* parent)
    : QWidget(parent)
    , m_layout(orientation == Qt::Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                                             : static_cast<QBoxLayout*>(new QVBoxLayout(this)))
    , m_radius(cornerRadius)
{
    m_layout->setContentsMargins(padding);
    m_layout->setSpacing(spacing);
    // Takes the width it can get but grows no taller than its content asks for.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

void SettingsCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel is taken off each side so that the 1-pixel pen, centred on the path, is not cut
    // off at the widget's edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    painter.fillPath(shape, Palette::subtleFill());
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.drawPath(shape);
}

} // namespace pellor

/*
 * Draws its source untouched at full presence, not at all at zero, and through ScaleFade as a
 * pixmap in between.
 */
#include "ui/ScaleFadeEffect.h"

#include "ui/ScaleFade.h"

#include <QPainter>

namespace pellor {

ScaleFadeEffect::ScaleFadeEffect(qreal fromScale, QObject* parent)
    : QGraphicsEffect(parent)
    , m_fromScale(fromScale)
{
}

void ScaleFadeEffect::setPresence(qreal presence)
{
    if (m_presence == presence)
        return;
    // Stored unclamped: draw treats values beyond 0 and 1 as the ends.
    m_presence = presence;
    update();
}

qreal ScaleFadeEffect::scale() const
{
    return ScaleFade::scale(m_presence, m_fromScale);
}

void ScaleFadeEffect::draw(QPainter* painter)
{
    if (m_presence <= 0.0)
        return;
    if (m_presence >= 1.0) {
        drawSource(painter);
        return;
    }
    // The widget is drawn once into a pixmap, children and all, and the
    // pixmap is what scales and fades.
    QPoint offset;
    const Qt::CoordinateSystem system = sourceIsPixmap() ? Qt::LogicalCoordinates : Qt::DeviceCoordinates;
    const QPixmap pixmap = sourcePixmap(system, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    // ScaleFade::apply leaves its opacity and transform on the painter, so they are undone here.
    painter->save();
    // This pixmap and its offset are already in device coordinates; the painter's own transform
    // would move them a second time.
    if (system == Qt::DeviceCoordinates)
        painter->setWorldTransform(QTransform());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    ScaleFade::apply(*painter, QRectF(offset, pixmap.deviceIndependentSize()), m_presence, m_fromScale);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

} // namespace pellor

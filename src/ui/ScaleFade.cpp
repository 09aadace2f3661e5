/*
 * Fades and scales a painter about the centre of a rectangle, and leaves both changes on the
 * painter for the caller to save and restore.
 */
#include "ui/ScaleFade.h"

#include <QPainter>
#include <QRectF>

#include <algorithm>

namespace pellor {

qreal ScaleFade::scale(qreal presence, qreal fromScale)
{
    // From 0.96, a presence of 0.5 gives 0.98.
    return fromScale + (1.0 - fromScale) * presence;
}

void ScaleFade::apply(QPainter& painter, const QRectF& bounds, qreal presence, qreal fromScale)
{
    if (presence == 1.0)
        return;
    const qreal factor = scale(presence, fromScale);
    painter.setOpacity(painter.opacity() * std::clamp(presence, 0.0, 1.0));
    painter.translate(bounds.center());
    painter.scale(factor, factor);
    painter.translate(-bounds.center());
}

} // namespace pellor

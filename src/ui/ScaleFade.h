#pragma once

#include <QtGlobal>

class QPainter;
class QRectF;

namespace pellor {

// How a painted thing comes and goes: at `presence` 0 it is gone, at 1 it
// stands at full size and strength; between, it is faded by its presence and
// scaled about its centre from `fromScale` up to 1.
class ScaleFade {
public:
    static void apply(QPainter& painter, const QRectF& bounds, qreal presence, qreal fromScale);
    static qreal scale(qreal presence, qreal fromScale);
};

} // namespace pellor

#pragma once

#include <QList>
#include <QPointF>

namespace pellor {

// Smooth lines through chart points, as polylines the charts can draw.
// Both pass through every point and keep the points' x order.
class CurveSampler {
public:
    // A monotone cubic through the points: between two points the curve
    // never leaves the range of their values, so counts never appear to dip
    // or overshoot. `steps` samples per gap.
    static QList<QPointF> monotone(const QList<QPointF>& points, int steps);
    // A centripetal Catmull-Rom spline (alpha 0.5) through the points.
    static QList<QPointF> catmullRom(const QList<QPointF>& points, int steps);

    // Samples per gap that keep a series of `pointCount` points near
    // `budget` samples in all; at least 1 (the points themselves).
    static int stepsFor(qsizetype pointCount, int budget = 600);
};

} // namespace pellor

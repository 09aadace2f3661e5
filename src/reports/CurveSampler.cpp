/*
 * Turns chart points into denser polylines by sampling a cubic in each gap between neighbours. One
 * sampler limits its slopes so that values stay between their neighbours, the other spaces its
 * parameter by the distance between points for a rounder line. Both expect points in x order and
 * return short input unchanged. Callers get a suitable sample count per gap from stepsFor first.
 */
#include "reports/CurveSampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pellor {

QList<QPointF> CurveSampler::monotone(const QList<QPointF>& points, int steps)
{
    const qsizetype count = points.size();
    if (count < 3 || steps <= 1)
        return points;

    // Fritsch-Carlson tangents: secant slopes, averaged where they agree in
    // sign, flattened at turning points and limited so no segment overshoots.
    std::vector<double> secants(count - 1), tangents(count);
    for (qsizetype i = 0; i + 1 < count; ++i) {
        const double dx = points[i + 1].x() - points[i].x();
        // Two points at the same x would divide by zero, so their slope counts as flat.
        secants[i] = dx != 0 ? (points[i + 1].y() - points[i].y()) / dx : 0;
    }
    tangents[0] = secants[0];
    tangents[count - 1] = secants[count - 2];
    // Slopes 2 and 4 give a tangent of 3; slopes 2 and -1 mark a peak and give 0, so the curve
    // levels out at that point.
    for (qsizetype i = 1; i + 1 < count; ++i)
        tangents[i] = secants[i - 1] * secants[i] <= 0 ? 0 : (secants[i - 1] + secants[i]) / 2;
    for (qsizetype i = 0; i + 1 < count; ++i) {
        // A flat gap needs zero tangents at both ends to stay flat, and skipping it keeps the
        // divisions below away from zero.
        if (secants[i] == 0) {
            tangents[i] = tangents[i + 1] = 0;
            continue;
        }
        const double a = tangents[i] / secants[i];
        const double b = tangents[i + 1] / secants[i];
        const double length = a * a + b * b;
        // Keeps the pair (a, b) within a circle of radius 3, the limit for a monotone segment. For
        // a = 4 and b = 3 the length is 25 and the scale 0.6, giving 2.4 and 1.8.
        if (length > 9) {
            const double scale = 3 / std::sqrt(length);
            tangents[i] = scale * a * secants[i];
            tangents[i + 1] = scale * b * secants[i];
        }
    }

    QList<QPointF> curve;
    curve.reserve((count - 1) * steps + 1);
    for (qsizetype i = 0; i + 1 < count; ++i) {
        const QPointF& p0 = points[i];
        const QPointF& p1 = points[i + 1];
        const double dx = p1.x() - p0.x();
        for (int step = 0; step < steps; ++step) {
            const double t = double(step) / steps;
            const double t2 = t * t, t3 = t2 * t;
            // Cubic Hermite weights. At t = 0 only h00 is 1 and the others are 0, so a gap starts
            // exactly on its left point; dx converts the tangents to the 0 to 1 range of t.
            const double h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
            const double y = h00 * p0.y() + h10 * dx * tangents[i] + h01 * p1.y() + h11 * dx * tangents[i + 1];
            curve.append({p0.x() + t * dx, y});
        }
    }
    // The steps stop short of a gap's right end, which the next gap supplies; the final point has
    // none after it and is added here. Four points at 10 steps give 31 samples.
    curve.append(points.last());
    return curve;
}

QList<QPointF> CurveSampler::catmullRom(const QList<QPointF>& points, int steps)
{
    const qsizetype count = points.size();
    if (count < 3 || steps <= 1)
        return points;

    const auto knotGap = [](const QPointF& a, const QPointF& b) {
        // The square root of the distance is what makes the spline centripetal. The lower bound
        // keeps the knots apart when points coincide, as their differences are divisors below.
        const double gap = std::pow(std::hypot(b.x() - a.x(), b.y() - a.y()), 0.5);
        return gap > 1e-9 ? gap : 1e-9;
    };
    QList<QPointF> curve;
    curve.reserve((count - 1) * steps + 1);
    for (qsizetype i = 0; i + 1 < count; ++i) {
        // The ends repeat their neighbours mirrored, so the curve reaches them.
        const QPointF p1 = points[i], p2 = points[i + 1];
        const QPointF p0 = i > 0 ? points[i - 1] : p1 + (p1 - p2);
        const QPointF p3 = i + 2 < count ? points[i + 2] : p2 + (p2 - p1);
        const double t0 = 0, t1 = t0 + knotGap(p0, p1), t2 = t1 + knotGap(p1, p2), t3 = t2 + knotGap(p2, p3);
        for (int step = 0; step < steps; ++step) {
            const double t = t1 + (t2 - t1) * step / steps;
            // Blends neighbouring points in three rounds, four points to three, to two, to one. At
            // t = t1 both a1 and a2 equal p1, and so does the result, so the curve passes through
            // the point.
            const QPointF a1 = p0 * ((t1 - t) / (t1 - t0)) + p1 * ((t - t0) / (t1 - t0));
            const QPointF a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
            const QPointF a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
            const QPointF b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
            const QPointF b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
            curve.append(b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1)));
        }
    }
    curve.append(points.last());
    return curve;
}

int CurveSampler::stepsFor(qsizetype pointCount, int budget)
{
    if (pointCount < 2)
        return 1;
    // 31 points and a budget of 600 give 20 steps per gap; 1000 points would give 0, which is
    // raised to 1.
    return std::max(1, int(budget / (pointCount - 1)));
}

} // namespace pellor

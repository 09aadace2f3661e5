#include "ui/SpringCurve.h"

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace pellor {

namespace {

constexpr double restTolerance = 0.001;
constexpr double longestSettle = 3.0;

} // namespace

SpringCurve::SpringCurve(double responseSeconds, double dampingFraction)
    : m_omega(2 * std::numbers::pi / std::max(responseSeconds, 0.001))
    , m_zeta(std::max(dampingFraction, 0.01))
{
    settle();
}

SpringCurve SpringCurve::fromPhysics(double mass, double stiffness, double damping)
{
    SpringCurve spring;
    spring.m_omega = std::sqrt(stiffness / mass);
    spring.m_zeta = std::max(damping / (2 * std::sqrt(stiffness * mass)), 0.01);
    spring.settle();
    return spring;
}

double SpringCurve::position(double t) const
{
    if (t <= 0)
        return 0;
    const double w = m_omega;
    const double z = m_zeta;
    if (std::abs(z - 1) < 1e-6)
        return 1 - std::exp(-w * t) * (1 + w * t);
    if (z < 1) {
        const double wd = w * std::sqrt(1 - z * z);
        return 1 - std::exp(-z * w * t) * (std::cos(wd * t) + z * w / wd * std::sin(wd * t));
    }
    // Overdamped: two decaying modes, no swing.
    const double root = std::sqrt(z * z - 1);
    const double r1 = -w * (z - root);
    const double r2 = -w * (z + root);
    return 1 - (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
}

void SpringCurve::settle()
{
    // The last moment it is still further than the tolerance from rest.
    double last = 0;
    for (double t = 0; t <= longestSettle; t += 0.001) {
        if (std::abs(1 - position(t)) >= restTolerance)
            last = t;
    }
    m_settle = std::max(last + 0.001, 0.016);
}

double SpringCurve::progress(double fraction) const
{
    // What is left of the distance at the settle time is spread over the
    // whole way, so the motion ends exactly at rest without a last jump.
    return position(fraction * m_settle) + fraction * (1 - position(m_settle));
}

namespace {

// Qt's easing curves take a plain function, so each spring in use gets a
// slot of its own with a function that reads it. The app uses a dozen.
constexpr int springSlots = 32;
std::array<std::optional<SpringCurve>, springSlots> springTable;

template <int Slot>
qreal slotProgress(qreal fraction)
{
    return springTable[Slot]->progressAt(fraction);
}

template <int... Slot>
constexpr std::array<QEasingCurve::EasingFunction, springSlots> slotFunctions(std::integer_sequence<int, Slot...>)
{
    return {&slotProgress<Slot>...};
}

constexpr auto functions = slotFunctions(std::make_integer_sequence<int, springSlots>());

} // namespace

double SpringCurve::progressAt(double fraction) const
{
    if (fraction <= 0)
        return 0;
    if (fraction >= 1)
        return 1;
    return progress(fraction);
}

QEasingCurve SpringCurve::easingCurve() const
{
    int slot = 0;
    while (slot < springSlots && springTable[slot]
           && (springTable[slot]->m_omega != m_omega || springTable[slot]->m_zeta != m_zeta))
        ++slot;
    if (slot == springSlots) {
        // More springs than slots: the closest standard curve.
        return QEasingCurve(m_zeta < 1 ? QEasingCurve::OutBack : QEasingCurve::OutCubic);
    }
    if (!springTable[slot])
        springTable[slot] = *this;
    QEasingCurve curve;
    curve.setCustomType(functions[slot]);
    return curve;
}

} // namespace pellor

#pragma once

#include <QEasingCurve>

namespace pellor {

// A damped spring let go at rest at 0 and pulled towards 1. Springs of the
// design are given by their response (the period of one undamped swing)
// and their damping fraction (1 stops without overshoot, less rings); a
// few by mass, stiffness and damping instead. Either way the curve is the
// exact motion of such a spring over the time it takes to settle.
class SpringCurve {
public:
    SpringCurve(double responseSeconds, double dampingFraction);
    static SpringCurve fromPhysics(double mass, double stiffness, double damping);

    // Where the spring stands `seconds` after it was let go.
    double position(double seconds) const;
    // How long until it stays within a thousandth of its rest.
    double settleSeconds() const { return m_settle; }
    // The motion over its settle time as an easing curve: 0 at the start,
    // exactly 1 at the end, past 1 where the spring overshoots.
    QEasingCurve easingCurve() const;
    // The same for a fraction of the settle time.
    double progressAt(double fraction) const;

    double angularFrequency() const { return m_omega; }
    double dampingFraction() const { return m_zeta; }

private:
    SpringCurve() = default;
    void settle();
    // The curve over its settle time, corrected to end exactly at 1.
    double progress(double fraction) const;

    double m_omega = 1;  // undamped angular frequency, radians a second
    double m_zeta = 1;   // damping fraction
    double m_settle = 0; // seconds
};

} // namespace pellor

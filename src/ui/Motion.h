#pragma once

#include <QEasingCurve>

namespace pellor {

// How a change moves on screen: for how long and along which curve. The
// design gives each transition either as an ease over a duration or as a
// spring; both end up here as a Qt duration and easing curve.
struct Motion {
    int durationMs = 0;
    QEasingCurve curve = QEasingCurve::InOutQuad;

    static Motion easeInOut(double seconds);
    static Motion easeOut(double seconds);
    // A spring by response and damping fraction; it lasts as long as the
    // spring takes to settle, and overshoots where the spring would.
    static Motion spring(double responseSeconds, double dampingFraction);
    // A spring by mass, stiffness and damping.
    static Motion interpolatingSpring(double mass, double stiffness, double damping);
    // The platform's standard animation of a state change.
    static Motion standard();
    // The shared hover highlight's fade.
    static Motion hoverHighlight() { return easeInOut(0.15); }
};

} // namespace pellor

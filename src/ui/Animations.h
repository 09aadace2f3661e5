#pragma once

#include <QEasingCurve>
#include <QVariant>

#include <functional>

class QObject;
class QPropertyAnimation;

namespace pellor {

// Every animation of the interface goes through here, so tests (and users
// who prefer less motion) can turn them off; then every change lands at once.
class Animations {
public:
    static bool enabled();
    static void setEnabled(bool enabled);

    // Animates `property` of `target` to `to`, replacing an animation of the
    // same property still running. `finished` runs when the value has
    // arrived, also when animations are off (then at once). Returns the
    // animation, or nullptr when the value was set directly.
    static QPropertyAnimation* animate(QObject* target, const QByteArray& property, const QVariant& to,
                                       int durationMs, QEasingCurve curve = QEasingCurve::InOutQuad,
                                       std::function<void()> finished = {});

    // The platform's standard animation of a state change.
    static constexpr int defaultDurationMs = 250;
};

} // namespace pellor

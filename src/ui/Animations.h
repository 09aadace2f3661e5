#pragma once

#include "ui/Motion.h"

#include <QEasingCurve>
#include <QVariant>

#include <functional>

class QObject;
class QPropertyAnimation;
class QVariantAnimation;
class QWidget;

namespace pellor {

// Every animation of the interface goes through here, so tests (and users
// who prefer less motion) can turn them off; then every change lands at once.
class Animations {
public:
    static bool enabled();
    static void setEnabled(bool enabled);

    // Animates `property` of `target` to `to`, replacing an animation of the
    // same property still running. `finished` runs when the value has
    // arrived, also when animations are off (then at once). A change made
    // while another is on its way starts from where that one stands. Returns the
    // animation, or nullptr when the value was set directly.
    static QPropertyAnimation* animate(QObject* target, const QByteArray& property, const QVariant& to,
                                       int durationMs, QEasingCurve curve = QEasingCurve::InOutQuad,
                                       std::function<void()> finished = {});
    static QPropertyAnimation* animate(QObject* target, const QByteArray& property, const QVariant& to,
                                       const Motion& motion, std::function<void()> finished = {});

    // Runs a number from `from` to `to` with `motion`, handing every step
    // to `step` and then `finished` (its last step is exactly `to`). The
    // animation belongs to `owner` and goes once it ends or is dropped.
    // Returns nullptr, after one step to `to`, when animations are off.
    static QVariantAnimation* run(QObject* owner, qreal from, qreal to, const Motion& motion,
                                  std::function<void(qreal)> step, std::function<void()> finished = {});
    // Stops an animation of `run` on its way; neither its steps nor its end run any more.
    static void drop(QVariantAnimation*& animation);

    // Shows or hides `widget` with a fade. It counts as visible from the
    // start of a fade in to the end of a fade out; a widget that carries a
    // graphics effect of its own just shows or hides.
    static void fadeVisible(QWidget* widget, bool visible, const Motion& motion);

    // The platform's standard animation of a state change.
    static constexpr int defaultDurationMs = 250;
};

} // namespace pellor

/*
 * Wraps Qt's animations so that a change either runs over time or lands at once, with the same
 * callbacks in both cases. animate() changes a property and keeps one animation per target and
 * property, run() feeds plain numbers to a callback, and fadeVisible() builds on animate() with a
 * temporary opacity effect. They all depend on one process-wide switch.
 */
#include "ui/Animations.h"

#include <QGraphicsOpacityEffect>
#include <QObject>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QWidget>

namespace pellor {

namespace {

// Looked at when a change starts; flipping it does not stop an animation already running.
bool animationsEnabled = true;
constexpr const char* fadeName = "pellorFade";

} // namespace

bool Animations::enabled()
{
    return animationsEnabled;
}

void Animations::setEnabled(bool enabled)
{
    animationsEnabled = enabled;
}

QPropertyAnimation* Animations::animate(QObject* target, const QByteArray& property, const QVariant& to,
                                        int durationMs, QEasingCurve curve, std::function<void()> finished)
{
    if (!target)
        return nullptr;

    // A newer change of the same property wins over one still on its way.
    const auto running = target->findChildren<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly);
    for (QPropertyAnimation* animation : running) {
        if (animation->propertyName() == property) {
            // Disconnected before it stops, so the replaced change never calls its finished
            // callback. Deletion is deferred because this call may come from one of that
            // animation's own signals.
            animation->disconnect();
            animation->stop();
            animation->deleteLater();
        }
    }

    if (!animationsEnabled || durationMs <= 0) {
        target->setProperty(property.constData(), to);
        if (finished)
            finished();
        return nullptr;
    }

    // Without a start value the animation begins at the property's current value, so it carries on
    // from where a replaced one stood. Being a child of the target lets the search above find it
    // and ends it with the target.
    auto* animation = new QPropertyAnimation(target, property, target);
    animation->setDuration(durationMs);
    animation->setEasingCurve(curve);
    animation->setEndValue(to);
    QObject::connect(animation, &QPropertyAnimation::finished, target,
                     [target, property, to, animation, finished = std::move(finished)] {
        animation->deleteLater();
        // Exactly the value asked for, whatever the last step's rounding.
        target->setProperty(property.constData(), to);
        if (finished)
            finished();
    });
    animation->start();
    return animation;
}

QVariantAnimation* Animations::run(QObject* owner, qreal from, qreal to, const Motion& motion,
                                   std::function<void(qreal)> step, std::function<void()> finished)
{
    // Here step and finished run before run() returns, so they can't count on the caller having
    // the result yet.
    if (!animationsEnabled || motion.durationMs <= 0) {
        step(to);
        if (finished)
            finished();
        return nullptr;
    }
    // Unlike animate(), this does not look for an earlier run; a caller that wants to replace one
    // drops it first.
    auto* animation = new QVariantAnimation(owner);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(motion.durationMs);
    animation->setEasingCurve(motion.curve);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [step](const QVariant& value) { step(value.toReal()); });
    QObject::connect(animation, &QVariantAnimation::finished, owner,
                     [animation, to, step, finished = std::move(finished)] {
        animation->deleteLater();
        step(to); // exactly the end, whatever the last step's rounding
        if (finished)
            finished();
    });
    animation->start();
    return animation;
}

void Animations::drop(QVariantAnimation*& animation)
{
    if (!animation)
        return;
    animation->disconnect();
    animation->stop();
    animation->deleteLater();
    animation = nullptr;
}

void Animations::fadeVisible(QWidget* widget, bool visible, const Motion& motion)
{
    if (!widget)
        return;
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    // The name tells a fade of ours, still on its way, from an effect that belongs to the widget.
    const bool ownFade = fade && fade->objectName() == QLatin1String(fadeName);
    if (!ownFade && visible == !widget->isHidden())
        return; // already there, nothing on its way
    // Installing a fade would delete the widget's own effect, so it gives up the motion instead.
    if (widget->graphicsEffect() && !ownFade) {
        widget->setVisible(visible);
        return;
    }
    if (!animationsEnabled || (!visible && widget->isHidden())) {
        // Removing the effect deletes it together with the animation that is its child, so no late
        // finish can change the visibility again.
        if (ownFade)
            widget->setGraphicsEffect(nullptr);
        widget->setVisible(visible);
        return;
    }
    if (!ownFade) {
        fade = new QGraphicsOpacityEffect(widget);
        fade->setObjectName(QLatin1String(fadeName));
        // Set just for a new fade. One that is turned round keeps its effect and opacity: a fade
        // out caught at 0.4 rises from 0.4 to 1.
        fade->setOpacity(widget->isHidden() ? 0.0 : 1.0);
        widget->setGraphicsEffect(fade);
    }
    if (visible)
        widget->show();
    QPointer<QWidget> guarded = widget;
    animate(fade, "opacity", visible ? 1.0 : 0.0, motion, [guarded, visible] {
        if (!guarded)
            return;
        // At rest it draws directly again.
        guarded->setGraphicsEffect(nullptr);
        guarded->setVisible(visible);
    });
}

QPropertyAnimation* Animations::animate(QObject* target, const QByteArray& property, const QVariant& to,
                                        const Motion& motion, std::function<void()> finished)
{
    return animate(target, property, to, motion.durationMs, motion.curve, std::move(finished));
}

} // namespace pellor

/*
 * Pairs a flag that flips at once with a level that follows it through Animations. The animation
 * writes the "level" property, so each new value passes through setLevel(), which emits changed().
 */
#include "ui/AnimatedLevel.h"

#include "ui/Animations.h"

#include <QPropertyAnimation>
#include <QWidget>

namespace pellor {

AnimatedLevel::AnimatedLevel(Motion motion, QObject* parent)
    : AnimatedLevel(motion, motion, parent)
{
}

AnimatedLevel::AnimatedLevel(Motion on, Motion off, QObject* parent)
    : QObject(parent)
    , m_onMotion(std::move(on))
    , m_offMotion(std::move(off))
{
}

AnimatedLevel* AnimatedLevel::repainting(QWidget* widget, Motion motion)
{
    auto* level = new AnimatedLevel(std::move(motion), widget);
    connect(level, &AnimatedLevel::changed, widget, qOverload<>(&QWidget::update));
    return level;
}

void AnimatedLevel::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    Animations::animate(this, "level", on ? 1.0 : 0.0, on ? m_onMotion : m_offMotion);
}

void AnimatedLevel::jumpTo(bool on)
{
    // No early return for an equal flag: the level may still be on its way, and duration 0 ends
    // that motion at the target.
    m_on = on;
    Animations::animate(this, "level", on ? 1.0 : 0.0, 0);
}

void AnimatedLevel::setLevel(qreal level)
{
    if (m_level == level)
        return;
    m_level = level;
    emit changed();
}

} // namespace pellor

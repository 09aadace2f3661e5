/*
 * Moves a scroll bar by running a progress from 0 to 1 and placing the bar that far between m_from
 * and the target's current value. start() sets the origin and step() does each move, the last one
 * included. Once the bar is gone, both return without doing anything.
 */
#include "ui/AimedScroll.h"

#include "ui/Animations.h"

#include <QScrollBar>
#include <QVariantAnimation>

namespace pellor {

AimedScroll::AimedScroll(QScrollBar* bar, QObject* parent)
    : QObject(parent)
    , m_bar(bar)
    , m_progress(new QVariantAnimation(this))
{
    m_progress->setStartValue(0.0);
    m_progress->setEndValue(1.0);
    connect(m_progress, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { step(value.toReal()); });
    // The end lands exactly on the target as it stands then.
    connect(m_progress, &QVariantAnimation::finished, this, [this] { step(1.0); });
}

void AimedScroll::start(std::function<int()> target, const Motion& motion)
{
    if (!m_bar)
        return;
    // stop() emits no finished(), so the replaced scroll does not leap to its end.
    m_progress->stop();
    m_target = std::move(target);
    if (!Animations::enabled() || motion.durationMs <= 0) {
        m_bar->setValue(m_target());
        return;
    }
    m_from = m_bar->value();
    m_lastSet = m_bar->value();
    m_progress->setDuration(motion.durationMs);
    m_progress->setEasingCurve(motion.curve);
    m_progress->start();
}

void AimedScroll::stop()
{
    m_progress->stop();
}

bool AimedScroll::isRunning() const
{
    return m_progress->state() == QAbstractAnimation::Running;
}

void AimedScroll::step(qreal progress)
{
    if (!m_bar || !m_target)
        return;
    // Moved by something else since the last step: carry on from there.
    if (m_bar->value() != m_lastSet)
        m_from += m_bar->value() - m_lastSet;
    // If m_from was 100, m_lastSet 150 and the bar now stands at 170, m_from has become 120; a
    // target of 300 at progress 0.5 then gives 210.
    const qreal to = m_target();
    const int value = qRound(m_from + (to - m_from) * progress);
    m_bar->setValue(std::clamp(value, m_bar->minimum(), m_bar->maximum()));
    // Read back after the clamp, or the part cut off would count as an outside move at the next
    // step.
    m_lastSet = m_bar->value();
}

} // namespace pellor

#include "ui/KeyedLevels.h"

#include "ui/Animations.h"

#include <QVariantAnimation>

namespace pellor {

KeyedLevels::KeyedLevels(Motion motion, QObject* parent)
    : KeyedLevels(motion, motion, parent)
{
}

KeyedLevels::KeyedLevels(Motion on, Motion off, QObject* parent)
    : QObject(parent)
    , m_onMotion(std::move(on))
    , m_offMotion(std::move(off))
{
}

qreal KeyedLevels::level(const QUuid& key) const
{
    const auto found = m_entries.constFind(key);
    return found == m_entries.cend() ? 0.0 : found->level;
}

bool KeyedLevels::isOn(const QUuid& key) const
{
    const auto found = m_entries.constFind(key);
    return found != m_entries.cend() && found->on;
}

bool KeyedLevels::isMoving() const
{
    for (const Entry& entry : m_entries) {
        if (entry.animation)
            return true;
    }
    return false;
}

void KeyedLevels::setOnly(const std::optional<QUuid>& key)
{
    const QList<QUuid> keys = m_entries.keys();
    for (const QUuid& each : keys) {
        if (each != key)
            setOn(each, false);
    }
    if (key)
        setOn(*key, true);
}

void KeyedLevels::setOn(const QUuid& key, bool on)
{
    if (!m_entries.contains(key) && !on)
        return;
    Entry& entry = m_entries[key];
    if (entry.on == on && (entry.animation || entry.level == (on ? 1.0 : 0.0)))
        return;
    entry.on = on;
    if (entry.animation) {
        // The new change sets off from where the last one stands.
        entry.animation->disconnect(this);
        entry.animation->stop();
        entry.animation->deleteLater();
        entry.animation = nullptr;
    }
    const Motion& motion = on ? m_onMotion : m_offMotion;
    const qreal target = on ? 1.0 : 0.0;
    if (!Animations::enabled() || motion.durationMs <= 0) {
        entry.level = target;
        emit changed(key);
        settle(key);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(entry.level);
    animation->setEndValue(target);
    animation->setDuration(motion.durationMs);
    animation->setEasingCurve(motion.curve);
    entry.animation = animation;
    connect(animation, &QVariantAnimation::valueChanged, this, [this, key](const QVariant& value) {
        const auto found = m_entries.find(key);
        if (found == m_entries.end())
            return;
        found->level = value.toReal();
        emit changed(key);
    });
    connect(animation, &QVariantAnimation::finished, this, [this, key, animation] {
        animation->deleteLater();
        const auto found = m_entries.find(key);
        if (found == m_entries.end() || found->animation != animation)
            return;
        found->animation = nullptr;
        // Exactly at rest, whatever the last step's rounding.
        found->level = found->on ? 1.0 : 0.0;
        emit changed(key);
        settle(key);
    });
    animation->start();
}

void KeyedLevels::jump(const QUuid& key, bool on)
{
    Entry& entry = m_entries[key];
    if (entry.animation) {
        entry.animation->disconnect(this);
        entry.animation->stop();
        entry.animation->deleteLater();
        entry.animation = nullptr;
    }
    entry.on = on;
    entry.level = on ? 1.0 : 0.0;
    emit changed(key);
    settle(key);
}

void KeyedLevels::settle(const QUuid& key)
{
    const auto found = m_entries.find(key);
    if (found != m_entries.end() && !found->on && !found->animation)
        m_entries.erase(found);
}

} // namespace pellor

/*
 * Keeps one entry per key, holding its target, its present level and the animation between them. A
 * change of target drops the running animation and starts another, whose steps write the level and
 * emit changed(). When a run ends, settle() erases the key if it came to rest off, so a key
 * without an entry reads as off at level 0. Because entries can vanish during a run, the callbacks
 * look their key up each time instead of holding a reference.
 */
#include "ui/KeyedLevels.h"

#include "ui/Animations.h"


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
    // Works on a copy of the keys, since setOn() can erase entries while the loop runs. An empty
    // `key` differs from each of them, so all go off.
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
    // Nothing to do when the key already rests at its target or is on its way there; restarting
    // would begin the motion's full duration again.
    if (entry.on == on && (entry.animation || entry.level == (on ? 1.0 : 0.0)))
        return;
    entry.on = on;
    // The new change sets off from where the last one stands.
    Animations::drop(entry.animation);
    // A key turned back on while fading out at 0.4 runs from 0.4 to 1, without a visible jump.
    const qreal from = entry.level;
    // With animations off the run ends at once and may forget the key, so
    // the entry is looked up again after it.
    QVariantAnimation* animation = Animations::run(
        this, from, on ? 1.0 : 0.0, on ? m_onMotion : m_offMotion,
        [this, key](qreal level) {
            const auto found = m_entries.find(key);
            if (found == m_entries.end())
                return;
            found->level = level;
            emit changed(key);
        },
        [this, key] {
            const auto found = m_entries.find(key);
            if (found == m_entries.end())
                return;
            // Cleared before settle(), which keeps any entry that still has an animation.
            found->animation = nullptr;
            settle(key);
        });
    // Indexing here without an animation could bring back an entry that the finished run has just
    // erased.
    if (animation)
        m_entries[key].animation = animation;
}

void KeyedLevels::jump(const QUuid& key, bool on)
{
    // Makes an entry even for an unknown key going off, so changed() is emitted in that case too;
    // settle() then removes it.
    Entry& entry = m_entries[key];
    Animations::drop(entry.animation);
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

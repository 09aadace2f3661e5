#include "ui/RowHeightTransitions.h"

#include "ui/Animations.h"

#include <QVariantAnimation>

#include <cmath>

namespace pellor {

RowHeightTransitions::RowHeightTransitions(Motion motion, QObject* parent)
    : QObject(parent)
    , m_motion(std::move(motion))
{
}

int RowHeightTransitions::height(const QUuid& key, int target)
{
    Row& row = m_rows[key];
    if (row.animation) {
        // A target that changes on the way (a wider window) is followed.
        row.to = target;
        row.shown = int(std::lround(row.from + (target - row.from) * row.progress));
    } else {
        row.shown = target;
    }
    return row.shown;
}

void RowHeightTransitions::moveTo(const QUuid& key, int target)
{
    const auto found = m_rows.find(key);
    if (found == m_rows.end() || found->shown < 0 || !Animations::enabled() || m_motion.durationMs <= 0)
        return;
    Row& row = *found;
    if (row.animation ? row.to == target : row.shown == target)
        return;
    if (row.animation) {
        row.animation->disconnect(this);
        row.animation->stop();
        row.animation->deleteLater();
    }
    row.from = row.shown;
    row.to = target;
    row.progress = 0;
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(m_motion.durationMs);
    animation->setEasingCurve(m_motion.curve);
    row.animation = animation;
    connect(animation, &QVariantAnimation::valueChanged, this, [this, key](const QVariant& value) {
        const auto at = m_rows.find(key);
        if (at == m_rows.end())
            return;
        at->progress = value.toReal();
        emit stepped(key);
    });
    connect(animation, &QVariantAnimation::finished, this, [this, key, animation] {
        animation->deleteLater();
        const auto at = m_rows.find(key);
        if (at == m_rows.end() || at->animation != animation)
            return;
        at->animation = nullptr;
        at->progress = 1;
        emit stepped(key);
    });
    animation->start();
}

bool RowHeightTransitions::isMoving(const QUuid& key) const
{
    const auto found = m_rows.constFind(key);
    return found != m_rows.cend() && found->animation;
}

bool RowHeightTransitions::isMoving() const
{
    for (const Row& row : m_rows) {
        if (row.animation)
            return true;
    }
    return false;
}

void RowHeightTransitions::clear()
{
    for (Row& row : m_rows) {
        if (row.animation) {
            row.animation->disconnect(this);
            row.animation->stop();
            row.animation->deleteLater();
        }
    }
    m_rows.clear();
}

} // namespace pellor

/*
 * Interpolates row heights by key for a list that asks for them as it lays out. height records
 * what each row shows, moveTo starts an animation from that record, and each animation step stores
 * the progress and emits stepped, after which height returns the next value.
 */
#include "ui/RowHeightTransitions.h"

#include "ui/Animations.h"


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
        // Going from 40 to 100 at progress 0.25 gives 55.
        row.shown = int(std::lround(row.from + (target - row.from) * row.progress));
    } else {
        row.shown = target;
    }
    return row.shown;
}

void RowHeightTransitions::moveTo(const QUuid& key, int target)
{
    const auto found = m_rows.find(key);
    // Returning without an animation is enough for a resting row, because height then answers with
    // its target directly.
    if (found == m_rows.end() || found->shown < 0 || !Animations::enabled() || m_motion.durationMs <= 0)
        return;
    Row& row = *found;
    // A moving row is compared by its destination and a resting one by the height it shows, so
    // repeated calls do not restart the motion.
    if (row.animation ? row.to == target : row.shown == target)
        return;
    Animations::drop(row.animation);
    row.from = row.shown;
    row.to = target;
    row.progress = 0;
    row.animation = Animations::run(
        this, 0.0, 1.0, m_motion,
        [this, key](qreal progress) {
            // The row is looked up by key on each step, since the hash may move its entries or
            // have been cleared since; a captured reference could dangle.
            const auto at = m_rows.find(key);
            if (at == m_rows.end())
                return;
            at->progress = progress;
            emit stepped(key);
        },
        [this, key] {
            const auto at = m_rows.find(key);
            if (at != m_rows.end())
                at->animation = nullptr;
        });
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
    for (Row& row : m_rows)
        Animations::drop(row.animation);
    m_rows.clear();
}

} // namespace pellor

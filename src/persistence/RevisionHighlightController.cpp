/*
 * Tracks how far each board is known to match the service. The checkpoint lives in LocalStore,
 * while this computer's own revisions beyond it are held in memory, so a new process starts
 * without them. A reported revision is noted, the checkpoint moves over own numbers that directly
 * follow it, and whatever distance remains is compared with the count of own revisions. Storing or
 * removing a checkpoint also trims that memory, which keeps the two in agreement.
 */
#include "persistence/RevisionHighlightController.h"

#include "persistence/LocalStore.h"

#include <limits>

namespace pellor {

RevisionHighlightController& RevisionHighlightController::shared()
{
    static RevisionHighlightController* const controller = new RevisionHighlightController(LocalStore::shared());
    return *controller;
}

RevisionHighlightController::RevisionHighlightController(LocalStore& localStore)
    : m_localStore(localStore)
{
}

// With checkpoint 5, a reported 7 is noted but 6 is unknown: the distance is 2, one revision is
// ours, and the result is a gap. Once 6 is reported too, the checkpoint moves to 7. Had one
// unnumbered revision been noted instead, 7 would be in step while the checkpoint stayed at 5.
RevisionCheckResult RevisionHighlightController::checkRevision(const QUuid& boardId, std::optional<qint64> revision)
{
    if (!revision)
        return RevisionCheckResult::noRevision;
    const qint64 reported = *revision;
    const std::optional<qint64> stored = checkpoint(boardId);
    if (!stored && reported <= 0)
        return RevisionCheckResult::inStep;
    noteOwnRevision(boardId, reported);
    advanceOverOwnRevisions(boardId);
    const qint64 current = checkpoint(boardId).value_or(0);
    if (reported <= current)
        return RevisionCheckResult::inStep;
    return hasOthersRevisions(boardId, current, reported) ? RevisionCheckResult::gap : RevisionCheckResult::inStep;
}

void RevisionHighlightController::noteOwnRevision(const QUuid& boardId, qint64 revision)
{
    // A number at or below the checkpoint is already counted there; an absent checkpoint counts as
    // 0.
    if (revision > checkpoint(boardId).value_or(0))
        m_ownRevisions[boardId].numbered.insert(revision);
}

void RevisionHighlightController::noteOwnUnnumberedRevision(const QUuid& boardId)
{
    ++m_ownRevisions[boardId].unnumbered;
}

qint64 RevisionHighlightController::ownRevisionCount(const QUuid& boardId, qint64 from, qint64 to) const
{
    const auto own = m_ownRevisions.constFind(boardId);
    if (own == m_ownRevisions.constEnd())
        return 0;
    // Unnumbered revisions have no position, so they count towards whatever range is asked about.
    qint64 count = own->unnumbered;
    for (const qint64 revision : own->numbered) {
        if (revision > from && revision <= to)
            ++count;
    }
    return count;
}

bool RevisionHighlightController::hasOthersRevisions(const QUuid& boardId, qint64 from, qint64 to) const
{
    if (to <= from)
        return false;
    qint64 distance = 0;
    if (__builtin_sub_overflow(to, from, &distance))
        return true; // too far apart to count: certainly not all of them ours
    return distance > ownRevisionCount(boardId, from, to);
}

void RevisionHighlightController::advanceOverOwnRevisions(const QUuid& boardId)
{
    const auto own = m_ownRevisions.find(boardId);
    if (own == m_ownRevisions.end())
        return;
    // Only numbered revisions move the checkpoint: it is also where the next
    // sync starts, and must never pass a revision of someone else's.
    const std::optional<qint64> stored = checkpoint(boardId);
    qint64 current = stored.value_or(0);
    // Removing a number both tests for it and consumes it; the limit check keeps `current + 1`
    // from overflowing.
    while (current < std::numeric_limits<qint64>::max() && own->numbered.remove(current + 1))
        ++current;
    own->numbered.removeIf([current](qint64 revision) { return revision <= current; });
    // Written only after a move, so an absent checkpoint stays absent instead of becoming 0.
    if (current != stored.value_or(0))
        m_localStore.set(std::optional<qint64>(current), LocalStoreKeys::checkpoint(boardId));
}

std::optional<qint64> RevisionHighlightController::checkpoint(const QUuid& boardId) const
{
    return m_localStore.value(LocalStoreKeys::checkpoint(boardId));
}

void RevisionHighlightController::storeCheckpoint(const QUuid& boardId, qint64 checkpoint)
{
    // Stored as given, even when it is lower than the present one.
    m_localStore.set(std::optional<qint64>(checkpoint), LocalStoreKeys::checkpoint(boardId));
    // A checkpoint from the service counts every revision up to it, this
    // computer's unnumbered ones included.
    const auto own = m_ownRevisions.find(boardId);
    if (own != m_ownRevisions.end()) {
        own->unnumbered = 0;
        own->numbered.removeIf([checkpoint](qint64 revision) { return revision <= checkpoint; });
    }
}

void RevisionHighlightController::removeCheckpoint(const QUuid& boardId)
{
    m_localStore.remove(LocalStoreKeys::checkpoint(boardId).name);
    // Own revisions go as well: left behind, they would be counted against a later checkpoint and
    // could hide someone else's changes.
    m_ownRevisions.remove(boardId);
}

void RevisionHighlightController::removeAllCheckpoints()
{
    m_localStore.removeAll(LocalStoreKeys::checkpointPrefix());
    m_ownRevisions.clear();
}

} // namespace pellor

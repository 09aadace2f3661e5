#include "persistence/RevisionHighlightController.h"

#include "persistence/LocalStore.h"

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

RevisionCheckResult RevisionHighlightController::checkRevision(const QUuid& boardId, std::optional<qint64> revision)
{
    if (!revision)
        return RevisionCheckResult::noRevision;
    const qint64 reported = *revision;
    const std::optional<qint64> stored = checkpoint(boardId);
    if (!stored && reported <= 0)
        return RevisionCheckResult::inStep;
    const qint64 current = stored.value_or(0);
    if (reported <= current)
        return RevisionCheckResult::inStep;
    qint64 distance = 0;
    if (__builtin_sub_overflow(reported, current, &distance))
        return RevisionCheckResult::gap; // too far apart to count: certainly not the next revision
    if (distance == 1) {
        storeCheckpoint(boardId, reported);
        return RevisionCheckResult::inStep;
    }
    return RevisionCheckResult::gap;
}

std::optional<qint64> RevisionHighlightController::checkpoint(const QUuid& boardId) const
{
    return m_localStore.value(LocalStoreKeys::checkpoint(boardId));
}

void RevisionHighlightController::storeCheckpoint(const QUuid& boardId, qint64 checkpoint)
{
    m_localStore.set(std::optional<qint64>(checkpoint), LocalStoreKeys::checkpoint(boardId));
}

void RevisionHighlightController::removeCheckpoint(const QUuid& boardId)
{
    m_localStore.remove(LocalStoreKeys::checkpoint(boardId).name);
}

void RevisionHighlightController::removeAllCheckpoints()
{
    m_localStore.removeAll(LocalStoreKeys::checkpointPrefix());
}

} // namespace pellor

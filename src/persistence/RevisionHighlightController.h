#pragma once

#include "persistence/RevisionCheckResult.h"

#include <QUuid>

#include <optional>

namespace pellor {

class LocalStore;

// Keeps each cloud board's checkpoint: the revision up to which its items are
// known to be in step with the service. The sync stores the service's
// checkpoint once it has applied and committed the sync's items; between
// syncs a reported revision one ahead moves the checkpoint, and one further
// ahead is a gap.
class RevisionHighlightController {
public:
    // The process-wide controller over LocalStore::shared().
    static RevisionHighlightController& shared();

    explicit RevisionHighlightController(LocalStore& localStore);

    RevisionCheckResult checkRevision(const QUuid& boardId, std::optional<qint64> revision);

    // Absent when no sync has stored one yet (a sync then sends 0).
    std::optional<qint64> checkpoint(const QUuid& boardId) const;
    void storeCheckpoint(const QUuid& boardId, qint64 checkpoint);
    void removeCheckpoint(const QUuid& boardId);
    // Every board's checkpoint, at the clean-up after sign-out.
    void removeAllCheckpoints();

    LocalStore& localStore() const { return m_localStore; }

private:
    LocalStore& m_localStore;
};

} // namespace pellor

#pragma once

#include "persistence/RevisionCheckResult.h"

#include <QHash>
#include <QSet>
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

    // A revision the service gave a change made on this computer. The
    // checkpoint moves over every revision of this computer's that directly
    // follows it; revisions in between that are not this computer's are a
    // gap. The revision checked is one of this computer's.
    RevisionCheckResult checkRevision(const QUuid& boardId, std::optional<qint64> revision);

    // Notes a revision of a change made here, for any board, shown or not.
    void noteOwnRevision(const QUuid& boardId, qint64 revision);
    // A change made here took one revision of the board, whose number the
    // service did not report (a move's removal from its source board).
    void noteOwnUnnumberedRevision(const QUuid& boardId);
    // Whether revisions after `from` up to `to` include any this computer
    // did not make.
    bool hasOthersRevisions(const QUuid& boardId, qint64 from, qint64 to) const;

    // Absent when no sync has stored one yet (a sync then sends 0).
    std::optional<qint64> checkpoint(const QUuid& boardId) const;
    void storeCheckpoint(const QUuid& boardId, qint64 checkpoint);
    void removeCheckpoint(const QUuid& boardId);
    // Every board's checkpoint, at the clean-up after sign-out.
    void removeAllCheckpoints();

    LocalStore& localStore() const { return m_localStore; }

private:
    // This computer's revisions not yet counted into a board's checkpoint.
    struct OwnRevisions {
        QSet<qint64> numbered;
        int unnumbered = 0;
    };
    void advanceOverOwnRevisions(const QUuid& boardId);
    qint64 ownRevisionCount(const QUuid& boardId, qint64 from, qint64 to) const;

    LocalStore& m_localStore;
    QHash<QUuid, OwnRevisions> m_ownRevisions;
};

} // namespace pellor

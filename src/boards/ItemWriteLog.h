#pragma once

#include <QHash>
#include <QMutex>
#include <QUuid>

#include <memory>

namespace pellor {

// Item rows written by the item operations, each with the serial of its
// last write, so a sync can tell a row changed while its answer was on the
// way. Operations note a row before writing it; a sync that stores its
// answer on another thread reads the log in each part of its writes while it
// holds the store's write lock, so a row noted after that read is written
// only after that part, and the sync's later parts leave it alone.
//
// It also knows the items an operation is changing while its request is out:
// the operation writes its outcome (or keeps its change here, should the
// request fail) over the row as it is then, so a sync storing its answer
// meanwhile must not remove that row from under it. A removal held back so
// is remembered: an operation that ends up leaving the row as it was lets it
// go ahead.
class ItemWriteLog {
public:
    // Marks an item as being changed until released (at the latest when it
    // is destroyed).
    class Underway {
    public:
        Underway(std::shared_ptr<ItemWriteLog> log, const QUuid& itemId);
        ~Underway();
        Underway(const Underway&) = delete;
        Underway& operator=(const Underway&) = delete;

        // Ends the mark. True when a sync held back removing the row
        // meanwhile and no other operation is changing it still: the
        // removal is then the caller's to carry out, unless it wrote the row.
        bool release();

    private:
        std::shared_ptr<ItemWriteLog> m_log;
        QUuid m_itemId;
        bool m_released = false;
    };

    void note(const QUuid& itemId);
    // The serial of the last write so far.
    quint64 serial() const;
    bool writtenSince(const QUuid& itemId, quint64 serial) const;
    bool isUnderway(const QUuid& itemId) const;
    // How many operations are changing the item now.
    int operationsUnderway(const QUuid& itemId) const;
    // For a sync about to remove the row: true when an operation is changing
    // it, which then learns that the removal was held back.
    bool holdsRemoval(const QUuid& itemId);

private:
    struct Changing {
        int operations = 0;
        bool removalHeld = false;
    };

    mutable QMutex m_mutex;
    QHash<QUuid, quint64> m_writes;
    QHash<QUuid, Changing> m_underway;
    quint64 m_serial = 0;
};

} // namespace pellor

#pragma once

#include <QHash>
#include <QMutex>
#include <QUuid>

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
// meanwhile must not remove that row from under it.
class ItemWriteLog {
public:
    // Marks an item as being changed for as long as it lives.
    class Underway {
    public:
        Underway(ItemWriteLog& log, const QUuid& itemId);
        ~Underway();
        Underway(const Underway&) = delete;
        Underway& operator=(const Underway&) = delete;

    private:
        ItemWriteLog& m_log;
        QUuid m_itemId;
    };

    void note(const QUuid& itemId);
    // The serial of the last write so far.
    quint64 serial() const;
    bool writtenSince(const QUuid& itemId, quint64 serial) const;
    bool isUnderway(const QUuid& itemId) const;

private:
    mutable QMutex m_mutex;
    QHash<QUuid, quint64> m_writes;
    QHash<QUuid, int> m_underway;
    quint64 m_serial = 0;
};

} // namespace pellor

#include "boards/ItemWriteLog.h"

#include <QMutexLocker>

namespace pellor {

void ItemWriteLog::note(const QUuid& itemId)
{
    const QMutexLocker lock(&m_mutex);
    m_writes.insert(itemId, ++m_serial);
}

quint64 ItemWriteLog::serial() const
{
    const QMutexLocker lock(&m_mutex);
    return m_serial;
}

bool ItemWriteLog::writtenSince(const QUuid& itemId, quint64 serial) const
{
    const QMutexLocker lock(&m_mutex);
    return m_writes.value(itemId, 0) > serial;
}

} // namespace pellor

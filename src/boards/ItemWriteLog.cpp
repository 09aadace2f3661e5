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

ItemWriteLog::Underway::Underway(ItemWriteLog& log, const QUuid& itemId)
    : m_log(log)
    , m_itemId(itemId)
{
    const QMutexLocker lock(&m_log.m_mutex);
    ++m_log.m_underway[m_itemId];
}

ItemWriteLog::Underway::~Underway()
{
    const QMutexLocker lock(&m_log.m_mutex);
    if (--m_log.m_underway[m_itemId] <= 0)
        m_log.m_underway.remove(m_itemId);
}

bool ItemWriteLog::isUnderway(const QUuid& itemId) const
{
    const QMutexLocker lock(&m_mutex);
    return m_underway.contains(itemId);
}

bool ItemWriteLog::writtenSince(const QUuid& itemId, quint64 serial) const
{
    const QMutexLocker lock(&m_mutex);
    return m_writes.value(itemId, 0) > serial;
}

} // namespace pellor

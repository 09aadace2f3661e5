/*
 * Keeps two tables under one mutex: the serial of the last write per item, and an entry per item
 * that running operations share. A reader takes serial() first and passes it to writtenSince()
 * later, so just the rows noted in between count. Underway raises the entry's count when built and
 * lowers it once; holdsRemoval() leaves a flag in that entry, which the last release hands back.
 */
#include "boards/ItemWriteLog.h"

#include <QMutexLocker>

#include <utility>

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

ItemWriteLog::Underway::Underway(std::shared_ptr<ItemWriteLog> log, const QUuid& itemId)
    : m_log(std::move(log))
    , m_itemId(itemId)
{
    const QMutexLocker lock(&m_log->m_mutex);
    ++m_log->m_underway[m_itemId].operations;
}

ItemWriteLog::Underway::~Underway()
{
    release();
}

bool ItemWriteLog::Underway::release()
{
    // The destructor calls this again after an explicit release; the exchange keeps one mark from
    // being counted down twice.
    if (std::exchange(m_released, true))
        return false;
    const QMutexLocker lock(&m_log->m_mutex);
    const auto changing = m_log->m_underway.find(m_itemId);
    if (changing == m_log->m_underway.end() || --changing->operations > 0)
        return false;
    // Copied out first, because erase() destroys the entry.
    const bool removalHeld = changing->removalHeld;
    m_log->m_underway.erase(changing);
    return removalHeld;
}

bool ItemWriteLog::isUnderway(const QUuid& itemId) const
{
    const QMutexLocker lock(&m_mutex);
    return m_underway.contains(itemId);
}

int ItemWriteLog::operationsUnderway(const QUuid& itemId) const
{
    const QMutexLocker lock(&m_mutex);
    return m_underway.value(itemId).operations;
}

bool ItemWriteLog::holdsRemoval(const QUuid& itemId)
{
    const QMutexLocker lock(&m_mutex);
    const auto changing = m_underway.find(itemId);
    if (changing == m_underway.end())
        return false;
    changing->removalHeld = true;
    return true;
}

bool ItemWriteLog::writtenSince(const QUuid& itemId, quint64 serial) const
{
    const QMutexLocker lock(&m_mutex);
    // An item never noted reads as 0, while real serials start at 1.
    return m_writes.value(itemId, 0) > serial;
}

} // namespace pellor

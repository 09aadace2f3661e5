/*
 * Serves a byte array front to back through one growing offset that nothing moves back, and
 * refuses every write.
 */
#include "api/SingleUseBody.h"

#include <algorithm>
#include <cstring>

namespace pellor {

SingleUseBody::SingleUseBody(QByteArray bytes, QObject* parent)
    : QIODevice(parent)
    , m_bytes(std::move(bytes))
{
    open(QIODevice::ReadOnly);
}

qint64 SingleUseBody::bytesAvailable() const
{
    return m_bytes.size() - m_read + QIODevice::bytesAvailable();
}

qint64 SingleUseBody::readData(char* data, qint64 maxSize)
{
    const qint64 count = std::min<qint64>(maxSize, m_bytes.size() - m_read);
    // Asking for zero bytes midway gives 0; once the bytes are used up the answer is -1, which
    // ends the stream.
    if (count <= 0)
        return m_read >= m_bytes.size() ? -1 : 0;
    std::memcpy(data, m_bytes.constData() + m_read, size_t(count));
    m_read += count;
    return count;
}

qint64 SingleUseBody::writeData(const char*, qint64)
{
    return -1;
}

} // namespace pellor

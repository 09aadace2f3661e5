/*
 * Formats a decoding failure as path and reason, and lets the path grow as the error moves
 * outwards through nested records.
 */
#include "model/JsonDecodingError.h"

namespace pellor {

namespace {

std::string describe(const QString& path, const QString& reason)
{
    // Without a path the message is the reason alone, with no stray colon.
    if (path.isEmpty())
        return reason.toStdString();
    return QStringLiteral("%1: %2").arg(path, reason).toStdString();
}

} // namespace

JsonDecodingError::JsonDecodingError(const QString& path, const QString& reason)
    : std::runtime_error(describe(path, reason))
    , m_path(path)
    , m_reason(reason)
{
}

// "[3]" nested in "newItems" gives "newItems[3]"; "id" nested in "user" gives "user.id".
JsonDecodingError JsonDecodingError::nestedIn(const QString& key) const
{
    if (m_path.isEmpty())
        return JsonDecodingError(key, m_reason);
    // An index ("[3]") attaches without a dot.
    const QString joined = m_path.startsWith(u'[') ? key + m_path : key + u'.' + m_path;
    return JsonDecodingError(joined, m_reason);
}

} // namespace pellor

/*
 * Keeps tokens in a hash keyed by account; each method holds the same mutex throughout, so calls
 * from several threads take turns.
 */
#include "persistence/InMemoryTokenStore.h"

#include <QMutexLocker>

namespace pellor {

std::optional<QString> InMemoryTokenStore::read(const QString& account)
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_tokens.constFind(account);
    if (found == m_tokens.constEnd())
        return std::nullopt;
    return *found;
}

void InMemoryTokenStore::save(const QString& token, const QString& account)
{
    QMutexLocker lock(&m_mutex);
    // A token already kept for the account is replaced.
    m_tokens.insert(account, token);
}

void InMemoryTokenStore::remove(const QString& account)
{
    QMutexLocker lock(&m_mutex);
    m_tokens.remove(account);
}

} // namespace pellor

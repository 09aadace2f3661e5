#pragma once

#include "persistence/TokenStore.h"

#include <QHash>
#include <QMutex>

namespace pellor {

// A token store that forgets everything with the process; for tests and for
// running without a Secret Service.
class InMemoryTokenStore : public TokenStore {
public:
    std::optional<QString> read(const QString& account) override;
    void save(const QString& token, const QString& account) override;
    void remove(const QString& account) override;

private:
    QMutex m_mutex; // the REST client may save from another thread
    QHash<QString, QString> m_tokens;
};

} // namespace pellor

#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace pellor {

// Where the two sign-in tokens are kept between launches. Nothing here ever
// fails loudly: a missing or unreadable item reads as absent, and a failed
// save or delete is silent (the next launch then reads what is there).
class TokenStore {
public:
    static QString accessTokenAccount() { return QStringLiteral("auth-access-token"); }
    static QString refreshTokenAccount() { return QStringLiteral("auth-refresh-token"); }

    virtual ~TokenStore() = default;

    virtual std::optional<QString> read(const QString& account) = 0;
    // What `read` answers, without holding up the caller's thread while the
    // store looks. A store that answers at once needs no more than this.
    virtual QCoro::Task<std::optional<QString>> readLater(const QString& account) { co_return read(account); }
    // Replaces whatever the account held; an empty token is stored as empty.
    virtual void save(const QString& token, const QString& account) = 0;
    virtual void remove(const QString& account) = 0;
};

} // namespace pellor

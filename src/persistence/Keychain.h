#pragma once

#include "persistence/TokenStore.h"

#include <chrono>

namespace pellor {

// The tokens in the user's keyring through the Secret Service (QtKeychain),
// as generic-password items of the service "net.pellor" keyed by account.
// Plain-text storage is never used: without a keyring the items read as
// absent and saves are dropped.
//
// Every job runs, in order, on one worker thread kept for the keyring.
// `read` waits for its answer, so callers get a plain result and their
// thread never spins a nested event loop; `readLater` lets the caller's
// thread go on, which is what start-up uses so a locked or hung keyring
// never holds up the window. `save` and `remove` are queued and return at
// once; reads queued after them see them, and they are finished (or given up
// after a few seconds) before the application ends. A keyring that does not
// answer within the timeout counts as a failure.
class Keychain : public TokenStore {
public:
    static QString serviceName() { return QStringLiteral("net.pellor"); }

    // `service` names the keyring items; tests pass their own so they never
    // touch a developer's real sign-in.
    explicit Keychain(std::chrono::milliseconds timeout = std::chrono::seconds(30),
                      const QString& service = serviceName());

    const QString& service() const { return m_service; }

    std::optional<QString> read(const QString& account) override;
    QCoro::Task<std::optional<QString>> readLater(const QString& account) override;
    void save(const QString& token, const QString& account) override;
    void remove(const QString& account) override;

private:
    std::chrono::milliseconds m_timeout;
    QString m_service;
};

} // namespace pellor

#pragma once

#include "persistence/TokenStore.h"

#include <chrono>

namespace pellor {

// The tokens in the user's keyring through the Secret Service (QtKeychain),
// as generic-password items of the service "net.pellor" keyed by account.
// Plain-text storage is never used: without a keyring the items read as
// absent and saves are dropped.
//
// Every job runs on one worker thread kept for the keyring while the caller
// waits for its answer, so callers get a plain synchronous result and their
// thread never spins a nested event loop. A keyring that does not answer
// within the timeout counts as a failure.
class Keychain : public TokenStore {
public:
    static QString serviceName() { return QStringLiteral("net.pellor"); }

    explicit Keychain(std::chrono::milliseconds timeout = std::chrono::seconds(30));

    std::optional<QString> read(const QString& account) override;
    void save(const QString& token, const QString& account) override;
    void remove(const QString& account) override;

private:
    std::chrono::milliseconds m_timeout;
};

} // namespace pellor

#pragma once

#include "api/CompletionLatch.h"
#include "persistence/InMemoryTokenStore.h"

#include <QObject>

namespace pellor::test {

// A keyring that holds each read until the test answers, as a locked one
// does until the user unlocks it.
class HeldKeychain : public InMemoryTokenStore {
public:
    // Whatever is still held when the keyring goes answers then; the readers
    // are gone by that time and only end.
    ~HeldKeychain() override { m_answered.open(); }

    QCoro::Task<std::optional<QString>> readLater(const QString& account) override
    {
        ++m_reads;
        co_await m_answered;
        co_return read(account);
    }

    int reads() const { return m_reads; }

    // Lets every read held so far, and every later one, through, from the
    // event loop as a keyring's answer comes.
    void answer()
    {
        QMetaObject::invokeMethod(&m_answerer, [this] { m_answered.open(); }, Qt::QueuedConnection);
    }

private:
    CompletionLatch m_answered;
    QObject m_answerer; // an answer still queued goes with the keyring
    int m_reads = 0;
};

} // namespace pellor::test

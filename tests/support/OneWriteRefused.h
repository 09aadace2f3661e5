#pragma once

#include <sqlite3.h>

namespace pellor::test {

// Refuses one write of a store connection, the `nth` from now (a commit:
// a transaction, or a change outside one), as a store that fails it does.
// Only that connection's writes count; RefusedWrites counts every one.
class OneWriteRefused {
public:
    OneWriteRefused(sqlite3* connection, int nth)
        : m_connection(connection)
        , m_countdown(nth)
    {
        sqlite3_commit_hook(m_connection, &OneWriteRefused::commit, this);
    }
    ~OneWriteRefused() { sqlite3_commit_hook(m_connection, nullptr, nullptr); }
    OneWriteRefused(const OneWriteRefused&) = delete;
    OneWriteRefused& operator=(const OneWriteRefused&) = delete;

    bool refused() const { return m_refused; }

private:
    static int commit(void* self)
    {
        auto* refusing = static_cast<OneWriteRefused*>(self);
        if (--refusing->m_countdown != 0)
            return 0;
        refusing->m_refused = true;
        return 1; // the commit becomes a rollback
    }

    sqlite3* m_connection;
    int m_countdown;
    bool m_refused = false;
};

} // namespace pellor::test

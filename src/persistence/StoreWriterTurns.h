#pragma once

#include <chrono>

struct sqlite3;

namespace pellor {

// Turns at a store's write lock between the connections of this process.
// SQLite lets one connection write at a time; one that finds the lock taken
// waits (up to the busy time-out) and, with SQLite's own waiting, sleeps
// longer and longer between tries, so a connection that writes in many short
// parts could take the lock again every time before it wakes. Here a waiting
// connection tries again every millisecond and says that it waits, and a long
// run of writes lets every writer waiting for the same file in between two of
// its parts.
class StoreWriterTurns {
public:
    // How long a connection waits for the lock before its change fails.
    static constexpr std::chrono::milliseconds busyTimeout{5000};

    // How long a fold of the log into the store waits for the lock, or for
    // readers to leave the log, before it settles for what it could fold.
    static constexpr std::chrono::milliseconds foldTimeout{100};

    // Makes the connection wait for the lock this way.
    static void install(sqlite3* connection);
    // The same, for a connection that only folds the log: it waits no
    // longer than foldTimeout, as it holds up the writers while it waits.
    static void installForFolding(sqlite3* connection);
    // Called on a connection's thread once it holds the lock, or gave up: it
    // no longer waits.
    static void stopWaiting();
    // Between two parts of a long run of writes on `connection`: returns once
    // no other connection waits for its file, or after `atMost`.
    static void letWaitingWritersIn(sqlite3* connection,
                                    std::chrono::milliseconds atMost = std::chrono::milliseconds(200));
};

} // namespace pellor

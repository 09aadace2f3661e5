#pragma once

#include <chrono>

struct sqlite3;

namespace pellor {

// Turns at a store's write lock between the connections of this process.
// SQLite lets one connection write at a time; one that finds the lock taken
// waits (up to the busy time-out) and, with SQLite's own waiting, sleeps
// longer and longer between tries, so a connection that writes in many short
// parts could take the lock again every time before it wakes. Here a waiting
// connection tries again soon (every 0.1 ms at first, as most commits are
// short, then every millisecond) and says that it waits, and a long run of
// writes lets every writer waiting for the same file in between two of its
// parts.
class StoreWriterTurns {
public:
    // How long a connection waits for the lock before its change fails.
    static constexpr std::chrono::milliseconds busyTimeout{5000};

    // How long a fold of the log into the store waits for the lock, or for
    // readers to leave the log, before it settles for what it could fold.
    static constexpr std::chrono::milliseconds foldTimeout{100};
    // How long such a fold waits on while another connection waits for it.
    static constexpr std::chrono::microseconds givingWayAfter{1000};

    // Makes the connection wait for the lock this way.
    static void install(sqlite3* connection);
    // For a fold that starts the log over: it holds the writers off while
    // it waits for readers, so it gives up as soon as another connection
    // waits for the lock, and after foldTimeout at the latest.
    static void installGivingWay(sqlite3* connection);
    // Called on a connection's thread once it holds the lock, or gave up: it
    // no longer waits.
    static void stopWaiting();
    // Whether a connection other than this thread's waits for the lock of
    // `connection`'s file.
    static bool othersWait(sqlite3* connection);
    // Between two parts of a long run of writes on `connection`: returns once
    // no other connection waits for its file, or after `atMost`.
    static void letWaitingWritersIn(sqlite3* connection,
                                    std::chrono::milliseconds atMost = std::chrono::milliseconds(200));
};

} // namespace pellor

#include "persistence/StoreWriterTurns.h"

#include <sqlite3.h>

#include <atomic>
#include <thread>

namespace pellor {

namespace {

std::atomic<int> waitingWriters{0};
thread_local bool waitingHere = false;

// SQLite calls it each time the lock is still taken; `tries` counts from 0.
int waitForTheLock(void*, int tries)
{
    using namespace std::chrono;
    static thread_local steady_clock::time_point since;
    if (tries == 0) {
        since = steady_clock::now();
        if (!waitingHere) {
            waitingHere = true;
            ++waitingWriters;
        }
    }
    if (steady_clock::now() - since >= StoreWriterTurns::busyTimeout) {
        StoreWriterTurns::stopWaiting();
        return 0; // the change fails with "database is locked"
    }
    std::this_thread::sleep_for(milliseconds(1));
    return 1;
}

} // namespace

void StoreWriterTurns::install(sqlite3* connection)
{
    sqlite3_busy_handler(connection, &waitForTheLock, nullptr);
}

void StoreWriterTurns::stopWaiting()
{
    if (waitingHere) {
        waitingHere = false;
        --waitingWriters;
    }
}

void StoreWriterTurns::letWaitingWritersIn(std::chrono::milliseconds atMost)
{
    const auto until = std::chrono::steady_clock::now() + atMost;
    while (waitingWriters.load() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace pellor

#include "persistence/StoreWriterTurns.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <sqlite3.h>

#include <atomic>
#include <thread>

namespace pellor {

namespace {

// How many connections wait for each store file; kept for the process's life.
std::atomic<int>& waitersOf(sqlite3* connection)
{
    static QMutex mutex;
    static QHash<QString, std::atomic<int>*> waiters;
    const char* file = sqlite3_db_filename(connection, "main");
    const QString path = QString::fromUtf8(file ? file : "");
    const QMutexLocker lock(&mutex);
    std::atomic<int>*& count = waiters[path];
    if (!count)
        count = new std::atomic<int>(0);
    return *count;
}

// What this thread waits for, if anything.
thread_local std::atomic<int>* waitingFor = nullptr;

// At each try of a busy handler (`tries` counts from 0): notes at the first
// that this thread waits for `waiters`' file, and tells how long it has.
std::chrono::steady_clock::duration waitedSoFar(void* waiters, int tries)
{
    using namespace std::chrono;
    static thread_local steady_clock::time_point since;
    if (tries == 0) {
        since = steady_clock::now();
        if (!waitingFor) {
            waitingFor = static_cast<std::atomic<int>*>(waiters);
            ++*waitingFor;
        }
    }
    return steady_clock::now() - since;
}

// SQLite calls it each time the lock is still taken.
template <long long patienceMilliseconds>
int waitForTheLock(void* waiters, int tries)
{
    using namespace std::chrono;
    const steady_clock::duration waited = waitedSoFar(waiters, tries);
    if (waited >= milliseconds(patienceMilliseconds)) {
        StoreWriterTurns::stopWaiting();
        return 0; // the change fails with "database is locked"
    }
    std::this_thread::sleep_for(waited < milliseconds(2) ? microseconds(100) : milliseconds(1));
    return 1;
}

// For a fold that starts the log over: while it waits, it holds the writers
// off, so another connection that waits goes first. Not at once, though: a
// reader that holds up the start leaves within moments, and a log that
// never starts over beside a writer that commits without a pause grows.
int giveWay(void* waiters, int tries)
{
    using namespace std::chrono;
    const steady_clock::duration waited = waitedSoFar(waiters, tries);
    auto* count = static_cast<std::atomic<int>*>(waiters);
    const bool othersWait = count->load() > (waitingFor == count ? 1 : 0);
    if ((othersWait && waited >= StoreWriterTurns::givingWayAfter) || waited >= StoreWriterTurns::foldTimeout) {
        StoreWriterTurns::stopWaiting();
        return 0;
    }
    std::this_thread::sleep_for(microseconds(100));
    return 1;
}

} // namespace

void StoreWriterTurns::install(sqlite3* connection)
{
    sqlite3_busy_handler(connection, &waitForTheLock<busyTimeout.count()>, &waitersOf(connection));
}

void StoreWriterTurns::installGivingWay(sqlite3* connection)
{
    sqlite3_busy_handler(connection, &giveWay, &waitersOf(connection));
}

void StoreWriterTurns::stopWaiting()
{
    if (waitingFor) {
        --*waitingFor;
        waitingFor = nullptr;
    }
}

bool StoreWriterTurns::othersWait(sqlite3* connection)
{
    const std::atomic<int>& waiters = waitersOf(connection);
    return waiters.load() > (waitingFor == &waiters ? 1 : 0);
}

void StoreWriterTurns::letWaitingWritersIn(sqlite3* connection, std::chrono::milliseconds atMost)
{
    const std::atomic<int>& waiters = waitersOf(connection);
    const auto until = std::chrono::steady_clock::now() + atMost;
    while (waiters.load() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace pellor

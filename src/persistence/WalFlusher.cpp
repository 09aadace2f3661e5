#include "persistence/WalFlusher.h"

#include "persistence/StoreWriterTurns.h"

#include <QFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace pellor {

WalFlusher::WalFlusher(QString storePath, FlushLog flushLog)
    : m_storePath(std::move(storePath))
    , m_flushLog(flushLog ? std::move(flushLog) : FlushLog(&WalFlusher::syncLogFile))
    , m_thread([this] { run(); })
{
}

WalFlusher::~WalFlusher()
{
    if (m_connection)
        sqlite3_wal_hook(m_connection, nullptr, nullptr);
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void WalFlusher::install(sqlite3* connection)
{
    // Taking the commit hook also takes the connection's own folding of the
    // log, which would sync on its thread.
    m_connection = connection;
    sqlite3_wal_hook(connection, &WalFlusher::committed, this);
}

void WalFlusher::setTroubleHandler(TroubleHandler handler)
{
    const std::lock_guard lock(m_mutex);
    m_troubleHandler = std::move(handler);
}

bool WalFlusher::inTrouble() const
{
    const std::lock_guard lock(m_mutex);
    return m_inTrouble;
}

void WalFlusher::waitUntilFlushed()
{
    std::unique_lock lock(m_mutex);
    const quint64 target = m_commits;
    m_changed.wait(lock, [&] { return m_flushed >= target; });
}

int WalFlusher::committed(void* flusher, sqlite3*, const char*, int pages)
{
    auto* self = static_cast<WalFlusher*>(flusher);
    {
        const std::lock_guard lock(self->m_mutex);
        ++self->m_commits;
        self->m_logPages = pages;
    }
    self->m_changed.notify_all();
    return SQLITE_OK;
}

void WalFlusher::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_flushed < m_commits || m_stopping; });
        if (m_flushed == m_commits)
            break; // stopping, and all is flushed
        const quint64 target = m_commits;
        const bool fold = m_logPages >= foldFromPages;
        lock.unlock();
        flushLog();
        if (fold)
            foldLog();
        lock.lock();
        m_flushed = target;
        m_changed.notify_all();
    }
    lock.unlock();
    if (m_folder)
        sqlite3_close(m_folder);
}

int WalFlusher::syncLogFile(const QByteArray& logPath)
{
    const int file = ::open(logPath.constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return errno == ENOENT ? 0 : errno;
    const int failure = ::fdatasync(file) == 0 ? 0 : errno;
    ::close(file);
    return failure;
}

void WalFlusher::flushLog()
{
    // Opened afresh each time: the log is the file at this path now.
    const int failure = m_flushLog(QFile::encodeName(m_storePath + QStringLiteral("-wal")));
    TroubleHandler handler;
    QString told;
    {
        const std::lock_guard lock(m_mutex);
        // Told when the trouble starts and when it ends, not at every flush.
        if ((failure != 0) == m_inTrouble)
            return;
        m_inTrouble = failure != 0;
        handler = m_troubleHandler;
    }
    if (failure != 0)
        told = QString::fromLocal8Bit(std::strerror(failure));
    if (handler)
        handler(told);
}

quint64 WalFlusher::commitsSoFar() const
{
    const std::lock_guard lock(m_mutex);
    return m_commits;
}

void WalFlusher::foldLog()
{
    if (!m_folder) {
        const QByteArray path = QFile::encodeName(m_storePath);
        if (sqlite3_open_v2(path.constData(), &m_folder, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK) {
            sqlite3_close(m_folder);
            m_folder = nullptr;
            return;
        }
        StoreWriterTurns::installGivingWay(m_folder);
        // A connection learns the store keeps a log from its first read.
        sqlite3_exec(m_folder, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    const quint64 commitsBefore = commitsSoFar();
    if (foldCatchingUp(m_folder) != Catching::caughtUp)
        return; // the writers keep ahead: a later commit folds again
    // Only while the window's connection is not committing: starting the
    // log over holds its next commit off, and the window must not wait.
    // The file is cut down here too, rather than in the window's next
    // commit, as a log that grew long takes a while to cut.
    if (commitsSoFar() == commitsBefore)
        startOver(m_folder, SQLITE_CHECKPOINT_TRUNCATE);
}

WalFlusher::Catching WalFlusher::foldCatchingUp(sqlite3* connection)
{
    // Passive: it holds up no reader or writer, and syncs what it folds.
    // The writers go on meanwhile; each round folds what they added during
    // the one before, until that is little.
    int previousLength = -1;
    for (int round = 0; round < maxFoldRounds; ++round) {
        int length = 0;
        int folded = 0;
        if (sqlite3_wal_checkpoint_v2(connection, "main", SQLITE_CHECKPOINT_PASSIVE, &length, &folded) != SQLITE_OK)
            return Catching::failed; // another fold runs
        if (length == folded && previousLength >= 0 && length - previousLength <= caughtUpPages)
            return Catching::caughtUp;
        previousLength = length;
    }
    return Catching::behind;
}

void WalFlusher::startOver(sqlite3* connection, int mode)
{
    // A log starts over only when a writer begins while all of it is folded
    // and nobody reads from it. This folds what is left while holding the
    // other writers off, then waits for readers to leave the log, so that
    // the next commit starts it over; it gives way at once to a writer that
    // waits meanwhile.
    sqlite3_wal_checkpoint_v2(connection, "main", mode, nullptr, nullptr);
    StoreWriterTurns::stopWaiting(); // had its turn, or gave up
}

void WalFlusher::foldAfterOwnCommits(sqlite3* connection)
{
    sqlite3_wal_hook(connection, &WalFlusher::foldIfLong, nullptr);
}

int WalFlusher::foldIfLong(void*, sqlite3* connection, const char*, int pages)
{
    if (pages < foldFromPages)
        return SQLITE_OK;
    // Between two of this connection's own commits: only the window's
    // connection adds to the log meanwhile, so a few rounds leave little
    // for the window to wait for, even while it commits without a pause.
    if (foldCatchingUp(connection) == Catching::failed)
        return SQLITE_OK;
    StoreWriterTurns::installGivingWay(connection);
    startOver(connection, SQLITE_CHECKPOINT_RESTART);
    StoreWriterTurns::install(connection);
    return SQLITE_OK;
}

} // namespace pellor

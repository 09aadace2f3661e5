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
        StoreWriterTurns::installForFolding(m_folder);
        // A connection learns the store keeps a log from its first read.
        sqlite3_exec(m_folder, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    foldAndStartOver(m_folder);
}

void WalFlusher::foldAndStartOver(sqlite3* connection)
{
    // A log starts over only when a writer begins while all of it is folded
    // and nobody reads from it. With two connections appending (the window's
    // and the store writer's), a fold that only copies never meets such a
    // moment and the log grows without end. So: first a passive fold, which
    // holds up nobody while it copies the bulk and syncs; then one that takes
    // its turn at the write lock, folds the few pages committed meanwhile and
    // waits for readers to leave the log, so that the next commit starts it
    // over (and cuts the file down to the size limit). Either gives up on
    // what it cannot have soon; a later commit folds again.
    sqlite3_wal_checkpoint_v2(connection, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    sqlite3_wal_checkpoint_v2(connection, "main", SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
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
    // The fold holds up the other writers while it waits: not for long.
    StoreWriterTurns::installForFolding(connection);
    foldAndStartOver(connection);
    StoreWriterTurns::install(connection);
    return SQLITE_OK;
}

} // namespace pellor

#include "persistence/WalFlusher.h"

#include <QFile>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace pellor {

WalFlusher::WalFlusher(QString storePath)
    : m_storePath(std::move(storePath))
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

void WalFlusher::flushLog()
{
    // Opened afresh each time: the log is the file at this path now.
    const QByteArray log = QFile::encodeName(m_storePath + QStringLiteral("-wal"));
    const int file = ::open(log.constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return; // folded into the store and gone meanwhile: nothing to flush
    ::fdatasync(file);
    ::close(file);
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
        // A connection learns the store keeps a log from its first read.
        sqlite3_exec(m_folder, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    // Passive: it waits for no reader or writer, and syncs what it folds. A
    // log it cannot fold wholly now is folded further after a later commit.
    sqlite3_wal_checkpoint_v2(m_folder, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

} // namespace pellor

#include "persistence/WalFlusher.h"

#include "persistence/FullDisk.h"
#include "persistence/StoreWriterTurns.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellor {

namespace {

qint64 fileSize(const QByteArray& path)
{
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 ? qint64(status.st_size) : 0;
}

// Where what the log holds ends in its file, in bytes, as its shared index
// tells while the write lock is held; -1 when that cannot be read. The index
// starts with its header twice over: how many frames the log holds (4 bytes
// from byte 16) and the page size (2 bytes from 14, 65536 kept as 1), each
// frame a page and 24 bytes after the log's 32-byte header.
qint64 logEnd(sqlite3* connection)
{
    sqlite3_file* store = nullptr;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &store) != SQLITE_OK || !store
        || !store->pMethods || store->pMethods->iVersion < 2)
        return -1;
    // The connection's own mapping of the index: opening the index's file
    // again would let go of every lock this process holds on it once closed.
    void volatile* index = nullptr;
    if (store->pMethods->xShmMap(store, 0, 32 * 1024, 0, &index) != SQLITE_OK || !index)
        return -1;
    constexpr int headerSize = 48;
    unsigned char header[2 * headerSize];
    const auto* bytes = static_cast<const volatile unsigned char*>(index);
    for (int at = 0; at < 2 * headerSize; ++at)
        header[at] = bytes[at];
    if (std::memcmp(header, header + headerSize, headerSize) != 0 || header[12] != 1)
        return -1;
    quint32 frames = 0;
    quint16 pageField = 0;
    std::memcpy(&frames, header + 16, sizeof frames);
    std::memcpy(&pageField, header + 14, sizeof pageField);
    const qint64 pageSize = (pageField & 0xfe00) + (qint64(pageField & 1) << 16);
    if (pageSize < 512)
        return -1;
    return 32 + qint64(frames) * (24 + pageSize);
}

} // namespace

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
        cutLogWhileIdle(target);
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
        told = FullDisk::describeSystemError(failure);
    if (handler)
        handler(told);
}

quint64 WalFlusher::commitsSoFar() const
{
    const std::lock_guard lock(m_mutex);
    return m_commits;
}

sqlite3* WalFlusher::folder()
{
    if (!m_folder) {
        const QByteArray path = QFile::encodeName(m_storePath);
        if (sqlite3_open_v2(path.constData(), &m_folder, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK) {
            sqlite3_close(m_folder);
            m_folder = nullptr;
            return nullptr;
        }
        StoreWriterTurns::installGivingWay(m_folder);
        // A connection learns the store keeps a log from its first read.
        sqlite3_exec(m_folder, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    return m_folder;
}

void WalFlusher::foldLog()
{
    sqlite3* connection = folder();
    if (!connection)
        return;
    const quint64 commitsBefore = commitsSoFar();
    if (foldCatchingUp(connection) != Catching::caughtUp)
        return; // the writers keep ahead: a later commit folds again
    // Only while the window's connection is not committing: what it added
    // meanwhile would be folded while the window waits.
    if (commitsSoFar() == commitsBefore)
        startOver(connection);
}

void WalFlusher::cutLogWhileIdle(quint64 commitsBefore)
{
    if (fileSize(QFile::encodeName(m_storePath + QStringLiteral("-wal"))) <= cutDownToBytes)
        return;
    sqlite3* connection = folder();
    if (!connection)
        return;
    // A step at a time, for as long as the window's connection commits
    // nothing new: its next commit is flushed first. Not between commits
    // that follow each other closely: each step would meet one.
    std::unique_lock lock(m_mutex);
    const auto windowCommits = [&] { return m_commits != commitsBefore || m_stopping; };
    if (m_changed.wait_for(lock, pauseBeforeCutting, windowCommits))
        return;
    while (!windowCommits()) {
        lock.unlock();
        const Cutting cutting = cutDownAStep(connection);
        lock.lock();
        if (cutting != Cutting::cutMore)
            return; // cut down, or again after a later commit
        // A breath between steps for a commit about to begin.
        m_changed.wait_for(lock, std::chrono::milliseconds(1), windowCommits);
    }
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

void WalFlusher::startOver(sqlite3* connection)
{
    // A log starts over only when a writer begins while all of it is folded
    // and nobody reads from it. This folds what is left while holding the
    // other writers off, then waits for readers to leave the log, so that
    // the next commit starts it over; it gives way to a writer that waits
    // meanwhile within a moment. The file is left as long as it is.
    sqlite3_wal_checkpoint_v2(connection, "main", SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
    StoreWriterTurns::stopWaiting(); // had its turn, or gave up
}

WalFlusher::Cutting WalFlusher::cutDownAStep(sqlite3* connection)
{
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log
        || !log->pMethods)
        return Cutting::done;
    sqlite3_int64 size = 0;
    if (log->pMethods->xFileSize(log, &size) != SQLITE_OK || size <= cutDownToBytes)
        return Cutting::done;
    // The file may be cut only where no writer appends meanwhile: the write
    // lock is held for the step, and given up to a writer that waits for it.
    if (StoreWriterTurns::othersWait(connection))
        return Cutting::notNow;
    // Read without the lock, where the log ends tells only whether a step
    // could cut anything: not before the log has started over.
    const qint64 endSeen = logEnd(connection);
    if (endSeen >= 0 && std::max(cutDownToBytes, endSeen) >= size)
        return Cutting::notNow;
    const int began = sqlite3_exec(connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    StoreWriterTurns::stopWaiting(); // has its turn, or gave up
    if (began != SQLITE_OK)
        return Cutting::notNow;
    // Before the log starts over, all the file may still be the log's.
    const qint64 end = logEnd(connection);
    Cutting cutting = Cutting::notNow;
    if (end >= 0) {
        const qint64 to = std::max({cutDownToBytes, end, qint64(size) - cutStepBytes});
        if (to < size && log->pMethods->xTruncate(log, to) == SQLITE_OK)
            cutting = to > std::max(cutDownToBytes, end) ? Cutting::cutMore : Cutting::done;
    }
    sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr);
    return cutting;
}

void WalFlusher::foldAfterOwnCommits(sqlite3* connection)
{
    sqlite3_wal_hook(connection, &WalFlusher::foldIfLong, nullptr);
}

int WalFlusher::foldIfLong(void*, sqlite3* connection, const char*, int pages)
{
    if (pages >= foldFromPages) {
        // Between two of this connection's own commits: only the window's
        // connection adds to the log meanwhile, so a few rounds leave little
        // for the window to wait for, even while it commits without a pause.
        // Where they do not, what is left is folded after a later commit.
        if (foldCatchingUp(connection) != Catching::caughtUp)
            return SQLITE_OK;
        StoreWriterTurns::installGivingWay(connection);
        startOver(connection);
    } else {
        StoreWriterTurns::installGivingWay(connection);
        cutDownAStep(connection);
    }
    StoreWriterTurns::install(connection);
    return SQLITE_OK;
}

} // namespace pellor

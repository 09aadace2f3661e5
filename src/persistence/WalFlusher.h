#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

namespace pellor {

// Takes the disk off the thread that commits. A connection in write-ahead
// mode that does not sync its own commits (synchronous = NORMAL) is never
// torn, but a commit only lasts through a power cut once the log is on disk:
// this flushes the log on a thread of its own right after each commit of the
// connection it is installed on, and folds the log into the store there once
// it grows long (the connection itself no longer does, as that syncs too).
class WalFlusher {
public:
    explicit WalFlusher(QString storePath);
    // Flushes what was committed, then stops.
    ~WalFlusher();
    WalFlusher(const WalFlusher&) = delete;
    WalFlusher& operator=(const WalFlusher&) = delete;

    // Flushes after every commit of `connection`, which must outlive this.
    void install(sqlite3* connection);

    // Returns once every commit made so far is flushed.
    void waitUntilFlushed();

    // Log length, in pages, from which the log is folded into the store.
    static constexpr int foldFromPages = 1000;

private:
    static int committed(void* flusher, sqlite3* connection, const char* database, int pages);
    void run();
    void flushLog();
    void foldLog();

    const QString m_storePath;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    quint64 m_commits = 0;     // commits made
    quint64 m_flushed = 0;     // commits flushed
    int m_logPages = 0;        // the log's length at the last commit
    bool m_stopping = false;
    sqlite3* m_connection = nullptr; // the connection whose commits are flushed
    sqlite3* m_folder = nullptr;     // the flusher's own connection, opened when first needed
    std::thread m_thread;
};

} // namespace pellor

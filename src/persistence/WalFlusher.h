#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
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
//
// Folding never holds the window's commits off: it folds while they go on,
// and lets the log start over only once it has caught up with them and they
// pause. While they never pause the log grows; it starts over at their first
// pause, or between two commits of the store writer (`foldAfterOwnCommits`).
// Starting over leaves the file as long as it grew: its unused end is cut
// off afterwards in short steps, each holding the writers off for a moment
// only, and only while no writer waits.
//
// A flush the disk refuses is told once (`setTroubleHandler`) and tried
// again after the next commit; the trouble is over once a flush succeeds.
class WalFlusher {
public:
    // Puts the log at `logPath` on the disk: 0, or the errno of the failure.
    // A log that is gone was folded into the store meanwhile: nothing to flush.
    using FlushLog = std::function<int(const QByteArray& logPath)>;
    // Called on the flusher's thread when flushes start failing (with the
    // failure's description) and when they succeed again (with none).
    using TroubleHandler = std::function<void(const QString& failure)>;

    // `flushLog` stands in for the disk in tests; the system's by default.
    explicit WalFlusher(QString storePath, FlushLog flushLog = {});
    // Flushes what was committed, then stops.
    ~WalFlusher();
    WalFlusher(const WalFlusher&) = delete;
    WalFlusher& operator=(const WalFlusher&) = delete;

    // Flushes after every commit of `connection`, which must outlive this.
    void install(sqlite3* connection);

    void setTroubleHandler(TroubleHandler handler);
    // Whether the last flush failed.
    bool inTrouble() const;

    // Returns once every commit made so far is flushed (or failed to be),
    // and the log's file is cut down as far as it could be meanwhile.
    void waitUntilFlushed();

    // Log length, in pages, from which the log is folded into the store.
    static constexpr int foldFromPages = 1000;
    // A fold has caught up with the writers once they added no more than
    // this many pages while it folded; it gives up after so many rounds.
    static constexpr int caughtUpPages = 64;
    static constexpr int maxFoldRounds = 4;
    // A log's file longer than this is cut down to it once the log starts
    // over, at most `cutStepBytes` at a time: cutting a long file takes a
    // while, and holds the writers off throughout.
    static constexpr qint64 cutDownToBytes = 4 * 1024 * 1024;
    static constexpr qint64 cutStepBytes = 2 * 1024 * 1024;
    // How long the window's connection has committed nothing before the
    // flusher starts cutting.
    static constexpr std::chrono::milliseconds pauseBeforeCutting{20};

    // Syncs the log's file: 0, or the errno of the failure.
    static int syncLogFile(const QByteArray& logPath);

    // For a connection that syncs its own commits, on a thread of its own
    // (the store writer's): folds the log after its commits, in place of
    // SQLite's own fold, which never starts over a log that another
    // connection keeps appending to. Between two of its commits it is this
    // connection's turn, so it starts the log over even while the window's
    // connection commits: those commits wait for the last few pages only.
    // It cuts the log's file down a step after each commit as well.
    static void foldAfterOwnCommits(sqlite3* connection);

private:
    static int committed(void* flusher, sqlite3* connection, const char* database, int pages);
    static int foldIfLong(void* unused, sqlite3* connection, const char* database, int pages);
    enum class Catching { caughtUp, behind, failed };
    // Folds the log into the store while the writers go on.
    static Catching foldCatchingUp(sqlite3* connection);
    // Folds what is left and lets the next commit start the log over. The
    // file keeps its length: cutting it would hold the writers off.
    static void startOver(sqlite3* connection);
    enum class Cutting { done, cutMore, notNow };
    // Cuts the log's file down by a step, never into what the log holds:
    // `notNow` when a writer waits or the log holds all of the file.
    static Cutting cutDownAStep(sqlite3* connection);
    quint64 commitsSoFar() const;
    void run();
    void flushLog();
    // The flusher's own connection, opened when first needed; null when it cannot be.
    sqlite3* folder();
    void foldLog();
    // Cuts the log's file down while the window's connection does not commit.
    void cutLogWhileIdle(quint64 commitsBefore);

    const QString m_storePath;
    const FlushLog m_flushLog;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    quint64 m_commits = 0;     // commits made
    quint64 m_flushed = 0;     // commits flushed
    int m_logPages = 0;        // the log's length at the last commit
    bool m_stopping = false;
    bool m_inTrouble = false;  // the last flush failed
    TroubleHandler m_troubleHandler;
    sqlite3* m_connection = nullptr; // the connection whose commits are flushed
    sqlite3* m_folder = nullptr;     // the flusher's own connection, opened when first needed
    std::thread m_thread;
};

} // namespace pellor

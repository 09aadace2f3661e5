// How long the window's thread waits for its commits while the store's log is
// folded. The window's connection adds items of 3 KB (back to back, or 20 ms
// apart), alone or while the store writer saves parts of 300 items of 2 KB
// back to back; each add is timed on the window's thread and a sampler reads
// the log's size every millisecond. Each iteration runs the stress twice on
// fresh stores: with the connections as they are, and as they were before the
// folds started the log over (the yardstick): the window's log flushed and
// folded passively on a thread of its own, the store writer's folded by
// SQLite. The goal: the window's longest commit within 1.5x the yardstick's.
//
// PELLOR_COMMIT_STRESS_SECONDS sets how long each stress runs (3 s unless set).
#include "persistence/ModelContainer.h"
#include "persistence/WalFlusher.h"

#include "MedianReporter.h"
#include "StoreStress.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

using namespace pellor;
using namespace std::chrono;

namespace {

sqlite3* handleOf(ModelContainer& container)
{
    return container.mainContext().handle();
}

// The window's flusher as it was before its folds started the log over: after
// each commit it syncs the log on a thread of its own and, once the log is a
// thousand pages long, folds it passively on a connection of its own.
class PassiveFlusher {
public:
    PassiveFlusher(const QString& storePath, sqlite3* window)
        : m_log(QFile::encodeName(storePath + QStringLiteral("-wal")))
        , m_window(window)
    {
        sqlite3_open_v2(QFile::encodeName(storePath).constData(), &m_folder, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(m_folder, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        sqlite3_wal_hook(window, &PassiveFlusher::committed, this);
        m_thread = std::thread([this] { run(); });
    }
    ~PassiveFlusher()
    {
        sqlite3_wal_hook(m_window, nullptr, nullptr);
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
        sqlite3_close(m_folder);
    }

private:
    static int committed(void* self, sqlite3*, const char*, int pages)
    {
        auto* flusher = static_cast<PassiveFlusher*>(self);
        {
            const std::lock_guard lock(flusher->m_mutex);
            ++flusher->m_commits;
            flusher->m_pages = pages;
        }
        flusher->m_changed.notify_all();
        return SQLITE_OK;
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return m_flushed < m_commits || m_stopping; });
            if (m_flushed == m_commits)
                return;
            const quint64 target = m_commits;
            const bool fold = m_pages >= WalFlusher::foldFromPages;
            lock.unlock();
            const int file = ::open(m_log.constData(), O_RDONLY | O_CLOEXEC);
            if (file >= 0) {
                ::fdatasync(file);
                ::close(file);
            }
            if (fold)
                sqlite3_wal_checkpoint_v2(m_folder, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
            m_flushed = target;
        }
    }

    const QByteArray m_log;
    sqlite3* m_window;
    sqlite3* m_folder = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    quint64 m_commits = 0;
    quint64 m_flushed = 0;
    int m_pages = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

// The store writer's connection as it was then: SQLite folds its log after
// its commits, and no size limit cuts the log down.
void foldedBySqlite(ModelContainer& container)
{
    sqlite3* connection = handleOf(container);
    sqlite3_wal_autocheckpoint(connection, WalFlusher::foldFromPages);
    sqlite3_exec(connection, "PRAGMA journal_size_limit = -1", nullptr, nullptr, nullptr);
}

struct Commits {
    double longestMs = 0;
    double p99Ms = 0;
    double medianMs = 0;
    int count = 0;
    int parts = 0;
    double largestLogMiB = 0;
};

Commits stress(bool yardstick, bool withWriter, milliseconds pause)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.store"));
    auto window = std::make_unique<ModelContainer>(path);
    std::unique_ptr<PassiveFlusher> passive;
    if (yardstick) {
        sqlite3_exec(handleOf(*window), "PRAGMA journal_size_limit = -1", nullptr, nullptr, nullptr);
        passive = std::make_unique<PassiveFlusher>(path, handleOf(*window));
    }
    const QUuid boardId = QUuid::createUuid();

    bench::LogSizeSampler sampler(path);
    std::unique_ptr<bench::StoreWriterStress> writer;
    if (withWriter)
        writer = std::make_unique<bench::StoreWriterStress>(
            path, boardId, yardstick ? &foldedBySqlite : std::function<void(ModelContainer&)>());

    std::vector<double> times;
    const QString text(3072, QLatin1Char('a'));
    const auto until = steady_clock::now() + duration<double>(bench::stressSeconds("PELLOR_COMMIT_STRESS_SECONDS"));
    qint64 number = 0;
    while (steady_clock::now() < until) {
        const auto start = steady_clock::now();
        window->mainContext().insert(bench::stressItem(boardId, ++number, text));
        times.push_back(duration<double, std::milli>(steady_clock::now() - start).count());
        if (pause.count() > 0)
            std::this_thread::sleep_for(pause);
    }
    Commits commits;
    commits.parts = writer ? writer->stop() : 0;
    passive.reset();
    if (WalFlusher* flusher = window->flusher())
        flusher->waitUntilFlushed();
    commits.largestLogMiB = sampler.stop();

    std::sort(times.begin(), times.end());
    commits.count = int(times.size());
    commits.longestMs = times.back();
    commits.p99Ms = times[std::min(times.size() - 1, size_t(times.size() * 0.99))];
    commits.medianMs = times[times.size() / 2];
    window.reset();
    return commits;
}

void WindowCommitsWhileFolding(benchmark::State& state)
{
    const bool withWriter = state.range(0) != 0;
    const milliseconds pause(state.range(1));
    for (auto _ : state) {
        const auto start = steady_clock::now();
        const Commits before = stress(true, withWriter, pause);
        const Commits now = stress(false, withWriter, pause);
        state.SetIterationTime(duration<double>(steady_clock::now() - start).count());
        state.counters["longest_ms"] = now.longestMs;
        state.counters["longest_before_ms"] = before.longestMs;
        state.counters["ratio"] = before.longestMs > 0 ? now.longestMs / before.longestMs : 0;
        state.counters["p99_ms"] = now.p99Ms;
        state.counters["p99_before_ms"] = before.p99Ms;
        state.counters["median_ms"] = now.medianMs;
        state.counters["median_before_ms"] = before.medianMs;
        state.counters["commits"] = now.count;
        state.counters["commits_before"] = before.count;
        state.counters["parts"] = now.parts;
        state.counters["parts_before"] = before.parts;
        state.counters["log_MiB"] = now.largestLogMiB;
        state.counters["log_before_MiB"] = before.largestLogMiB;
    }
}
BENCHMARK(WindowCommitsWhileFolding)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 20})
    ->ArgNames({"writer", "pause_ms"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

class CommitReporter : public bench::MedianReporter {
public:
    void Finalize() override
    {
        MedianReporter::Finalize();
        const struct {
            const char* name;
            const char* scenario;
        } scenarios[] = {
            {"WindowCommitsWhileFolding/writer:0/pause_ms:0/iterations:1/manual_time", "alone, back to back"},
            {"WindowCommitsWhileFolding/writer:1/pause_ms:0/iterations:1/manual_time", "beside the writer, back to back"},
            {"WindowCommitsWhileFolding/writer:1/pause_ms:20/iterations:1/manual_time", "beside the writer, 20 ms apart"},
        };
        for (const auto& scenario : scenarios) {
            const double ratio = medianCounter(scenario.name, "ratio");
            std::printf("Window's commits %s (medians): longest %.1f ms against %.1f ms before, ratio %.2f %s; "
                        "p99 %.2f ms (%.2f); median %.3f ms (%.3f); %.0f commits (%.0f), %.0f writer parts (%.0f); "
                        "largest log %.1f MiB (%.1f MiB before)\n",
                        scenario.scenario, medianCounter(scenario.name, "longest_ms"),
                        medianCounter(scenario.name, "longest_before_ms"), ratio,
                        ratio <= 1.5 ? "(within 1.5x)" : "(OVER 1.5x)", medianCounter(scenario.name, "p99_ms"),
                        medianCounter(scenario.name, "p99_before_ms"), medianCounter(scenario.name, "median_ms"),
                        medianCounter(scenario.name, "median_before_ms"), medianCounter(scenario.name, "commits"),
                        medianCounter(scenario.name, "commits_before"), medianCounter(scenario.name, "parts"),
                        medianCounter(scenario.name, "parts_before"), medianCounter(scenario.name, "log_MiB"),
                        medianCounter(scenario.name, "log_before_MiB"));
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CommitReporter reporter;
    return bench::runInterleaved(argc, argv, &reporter);
}

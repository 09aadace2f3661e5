// How long the window's thread waits for its commits while the store's log is
// folded and its file cut down. The window's connection adds items of 3 KB
// (back to back, or 20 ms apart), alone or while the store writer saves parts
// of 300 items of 2 KB back to back; each add is timed on the window's thread
// and a sampler reads the log's size every millisecond. A third stress has
// the window alone add back to back, pause, and add back to back again for a
// second: the first of those adds meets whatever the pause let the folds do.
// Each iteration runs the stress twice on fresh stores: with the connections
// as they are, and as they were before the folds started the log over (the
// yardstick): the window's log flushed and folded passively on a thread of
// its own, the store writer's folded by SQLite. The goal: the window's longest
// commit within 1.5x the yardstick's, or within 5 ms where both are a few.
// Beside each: the process's processor time over the stress's wall time.
//
// PELLOR_COMMIT_STRESS_SECONDS sets how long each stress runs (3 s unless
// set); PELLOR_COMMIT_PAUSE_MS the pause of the third (200 ms unless set).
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
#include <cstring>
#include <ctime>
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
    double firstAfterPauseMs = 0;   // after a pause only
    double longestAfterPauseMs = 0; // in the second after it
    double wallSeconds = 0;
    double cpuSeconds = 0; // the whole process's, every thread's
};

// The third stress's pause: PELLOR_COMMIT_PAUSE_MS, or 200 ms.
milliseconds pauseBetweenBursts()
{
    const int given = qEnvironmentVariableIntValue("PELLOR_COMMIT_PAUSE_MS");
    return milliseconds(given > 0 ? given : 200);
}

enum class Shape { backToBack, apart20ms, pauseBetween };

Commits stress(bool yardstick, bool withWriter, Shape shape)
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
    const auto wallStart = steady_clock::now();
    const std::clock_t cpuStart = std::clock();

    bench::LogSizeSampler sampler(path);
    std::unique_ptr<bench::StoreWriterStress> writer;
    if (withWriter)
        writer = std::make_unique<bench::StoreWriterStress>(
            path, boardId, yardstick ? &foldedBySqlite : std::function<void(ModelContainer&)>());

    std::vector<double> times;
    const QString text(3072, QLatin1Char('a'));
    qint64 number = 0;
    const auto add = [&] {
        const auto start = steady_clock::now();
        window->mainContext().insert(bench::stressItem(boardId, ++number, text));
        const double ms = duration<double, std::milli>(steady_clock::now() - start).count();
        times.push_back(ms);
        return ms;
    };
    const auto addUntil = [&](steady_clock::time_point until, milliseconds apart) {
        while (steady_clock::now() < until) {
            add();
            if (apart.count() > 0)
                std::this_thread::sleep_for(apart);
        }
    };
    Commits commits;
    const auto stressFor = duration_cast<steady_clock::duration>(
        duration<double>(bench::stressSeconds("PELLOR_COMMIT_STRESS_SECONDS")));
    addUntil(steady_clock::now() + stressFor, shape == Shape::apart20ms ? milliseconds(20) : milliseconds(0));
    if (shape == Shape::pauseBetween) {
        std::this_thread::sleep_for(pauseBetweenBursts());
        commits.firstAfterPauseMs = add();
        const size_t before = times.size();
        addUntil(steady_clock::now() + seconds(1), milliseconds(0));
        commits.longestAfterPauseMs = std::max(commits.firstAfterPauseMs,
                                               *std::max_element(times.begin() + before - 1, times.end()));
    }
    commits.parts = writer ? writer->stop() : 0;
    passive.reset();
    if (WalFlusher* flusher = window->flusher())
        flusher->waitUntilFlushed();
    commits.largestLogMiB = sampler.stop();
    commits.wallSeconds = duration<double>(steady_clock::now() - wallStart).count();
    commits.cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;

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
    const auto shape = Shape(state.range(1));
    for (auto _ : state) {
        const auto start = steady_clock::now();
        const Commits before = stress(true, withWriter, shape);
        const Commits now = stress(false, withWriter, shape);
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
        state.counters["first_after_pause_ms"] = now.firstAfterPauseMs;
        state.counters["first_after_pause_before_ms"] = before.firstAfterPauseMs;
        state.counters["longest_after_pause_ms"] = now.longestAfterPauseMs;
        state.counters["longest_after_pause_before_ms"] = before.longestAfterPauseMs;
        state.counters["cpu_s"] = now.cpuSeconds;
        state.counters["cpu_before_s"] = before.cpuSeconds;
        state.counters["wall_s"] = now.wallSeconds;
        state.counters["wall_before_s"] = before.wallSeconds;
    }
}
BENCHMARK(WindowCommitsWhileFolding)
    ->Args({0, int(Shape::backToBack)})
    ->Args({0, int(Shape::pauseBetween)})
    ->Args({1, int(Shape::backToBack)})
    ->Args({1, int(Shape::apart20ms)})
    ->ArgNames({"writer", "shape"})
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
            {"WindowCommitsWhileFolding/writer:0/shape:0/iterations:1/manual_time", "alone, back to back"},
            {"WindowCommitsWhileFolding/writer:0/shape:2/iterations:1/manual_time", "alone, around a pause"},
            {"WindowCommitsWhileFolding/writer:1/shape:0/iterations:1/manual_time", "beside the writer, back to back"},
            {"WindowCommitsWhileFolding/writer:1/shape:1/iterations:1/manual_time", "beside the writer, 20 ms apart"},
        };
        for (const auto& scenario : scenarios) {
            const std::string name = scenario.name;
            if (medianCounter(name, "commits") == 0)
                continue; // filtered out
            const double longest = medianCounter(name, "longest_ms");
            const double before = medianCounter(name, "longest_before_ms");
            const double ratio = medianCounter(name, "ratio");
            const bool within = ratio <= 1.5 || (before < 10 && longest - before <= 5);
            std::printf("Window's commits %s (medians): longest %.1f ms against %.1f ms before, ratio %.2f %s; "
                        "p99 %.2f ms (%.2f); median %.3f ms (%.3f); %.0f commits (%.0f), %.0f writer parts (%.0f); "
                        "largest log %.1f MiB (%.1f MiB before); processor %.1f s of %.1f s (%.1f of %.1f before)\n",
                        scenario.scenario, longest, before, ratio, within ? "(within)" : "(OVER)",
                        medianCounter(name, "p99_ms"), medianCounter(name, "p99_before_ms"),
                        medianCounter(name, "median_ms"), medianCounter(name, "median_before_ms"),
                        medianCounter(name, "commits"), medianCounter(name, "commits_before"),
                        medianCounter(name, "parts"), medianCounter(name, "parts_before"),
                        medianCounter(name, "log_MiB"), medianCounter(name, "log_before_MiB"),
                        medianCounter(name, "cpu_s"), medianCounter(name, "wall_s"),
                        medianCounter(name, "cpu_before_s"), medianCounter(name, "wall_before_s"));
            if (std::strstr(scenario.name, "shape:2"))
                std::printf("  after the pause: first commit %.1f ms (%.1f before), longest in the second after "
                            "%.1f ms (%.1f before)\n",
                            medianCounter(name, "first_after_pause_ms"), medianCounter(name, "first_after_pause_before_ms"),
                            medianCounter(name, "longest_after_pause_ms"),
                            medianCounter(name, "longest_after_pause_before_ms"));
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

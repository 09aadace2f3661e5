// How long the store's log grows under heavy writing from both connections.
// The window's connection adds items of 3 KB, with no pause or 20 ms apart,
// while the store writer saves parts of 300 items of 2 KB back to back; a
// sampler reads the log's size every millisecond. Each iteration runs the
// stress twice on fresh stores: once with the window's commits flushed
// elsewhere (as the app runs) and once with the window's connection syncing
// its own commits and folding its own log (the yardstick). The goal: the
// largest log within 1.5x the yardstick's. Beside each: the process's
// processor time over the stress's wall time.
//
// PELLOR_LOG_STRESS_SECONDS sets how long each stress runs (3 s unless set).
#include "persistence/ModelContainer.h"
#include "persistence/WalFlusher.h"

#include "MedianReporter.h"
#include "StoreStress.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include <sqlite3.h>

using namespace pellor;
using namespace std::chrono;

namespace {

// The yardstick: a connection that syncs its own commits and leaves the log
// to SQLite's own folding, with no size limit, as both connections did before
// the window's commits were flushed elsewhere.
void asBefore(ModelContainer& container)
{
    sqlite3* connection = container.mainContext().handle();
    sqlite3_wal_autocheckpoint(connection, WalFlusher::foldFromPages);
    sqlite3_exec(connection, "PRAGMA journal_size_limit = -1", nullptr, nullptr, nullptr);
}

struct LogSizes {
    double largestMiB = 0;
    double lastMiB = 0;
    double slowestAddMs = 0;
    int adds = 0;
    int parts = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0; // the whole process's, every thread's
};

// One stress on a fresh store; the window's connection commits as `commits` says.
LogSizes stress(ModelContainer::Commits commits, milliseconds pause)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.store"));
    const bool yardstick = commits == ModelContainer::Commits::syncedHere;
    auto window = std::make_unique<ModelContainer>(path, commits);
    if (yardstick)
        asBefore(*window);
    const QUuid boardId = QUuid::createUuid();
    const auto wallStart = steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    const auto until = steady_clock::now() + duration<double>(bench::stressSeconds("PELLOR_LOG_STRESS_SECONDS"));

    bench::LogSizeSampler sampler(path);
    bench::StoreWriterStress writer(path, boardId, yardstick ? &asBefore : std::function<void(ModelContainer&)>());
    LogSizes sizes;
    const QString text(3072, QLatin1Char('a'));
    while (steady_clock::now() < until) {
        const auto start = steady_clock::now();
        window->mainContext().insert(bench::stressItem(boardId, ++sizes.adds, text));
        sizes.slowestAddMs = std::max(sizes.slowestAddMs, duration<double, std::milli>(steady_clock::now() - start).count());
        if (pause.count() > 0)
            std::this_thread::sleep_for(pause);
    }
    sizes.parts = writer.stop();
    if (WalFlusher* flusher = window->flusher())
        flusher->waitUntilFlushed();
    sizes.largestMiB = sampler.stop();
    sizes.lastMiB = sampler.nowMiB();
    sizes.wallSeconds = duration<double>(steady_clock::now() - wallStart).count();
    sizes.cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    window.reset();
    return sizes;
}

void StoreLogUnderStress(benchmark::State& state)
{
    const milliseconds pause(state.range(0));
    for (auto _ : state) {
        const auto start = steady_clock::now();
        const LogSizes old = stress(ModelContainer::Commits::syncedHere, pause);
        const LogSizes now = stress(ModelContainer::Commits::flushedElsewhere, pause);
        state.SetIterationTime(duration<double>(steady_clock::now() - start).count());
        state.counters["largest_log_MiB"] = now.largestMiB;
        state.counters["largest_log_synced_here_MiB"] = old.largestMiB;
        state.counters["ratio"] = old.largestMiB > 0 ? now.largestMiB / old.largestMiB : 0;
        state.counters["log_at_end_MiB"] = now.lastMiB;
        state.counters["adds"] = now.adds;
        state.counters["slowest_add_ms"] = now.slowestAddMs;
        state.counters["slowest_add_synced_here_ms"] = old.slowestAddMs;
        state.counters["parts"] = now.parts;
        state.counters["adds_synced_here"] = old.adds;
        state.counters["parts_synced_here"] = old.parts;
        state.counters["cpu_s"] = now.cpuSeconds;
        state.counters["cpu_synced_here_s"] = old.cpuSeconds;
        state.counters["wall_s"] = now.wallSeconds;
        state.counters["wall_synced_here_s"] = old.wallSeconds;
    }
}
BENCHMARK(StoreLogUnderStress)->Arg(0)->Arg(20)->ArgName("pause_ms")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

class LogReporter : public bench::MedianReporter {
public:
    void Finalize() override
    {
        MedianReporter::Finalize();
        for (const char* pause : {"0", "20"}) {
            const std::string name = std::string("StoreLogUnderStress/pause_ms:") + pause + "/iterations:1/manual_time";
            const double ratio = medianCounter(name, "ratio");
            std::printf("Largest log with %s ms between adds (medians): %.1f MiB flushed elsewhere, %.1f MiB synced here, "
                        "ratio %.2f %s; %.1f MiB at the end; slowest add %.1f ms (%.1f ms synced here); "
                        "%.0f adds and %.0f parts of the writer (%.0f and %.0f synced here); "
                        "processor %.1f s of %.1f s (%.1f of %.1f synced here)\n",
                        pause, medianCounter(name, "largest_log_MiB"), medianCounter(name, "largest_log_synced_here_MiB"),
                        ratio, ratio <= 1.5 ? "(within 1.5x)" : "(OVER 1.5x)", medianCounter(name, "log_at_end_MiB"),
                        medianCounter(name, "slowest_add_ms"), medianCounter(name, "slowest_add_synced_here_ms"),
                        medianCounter(name, "adds"), medianCounter(name, "parts"), medianCounter(name, "adds_synced_here"),
                        medianCounter(name, "parts_synced_here"), medianCounter(name, "cpu_s"),
                        medianCounter(name, "wall_s"), medianCounter(name, "cpu_synced_here_s"),
                        medianCounter(name, "wall_synced_here_s"));
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    LogReporter reporter;
    return bench::runInterleaved(argc, argv, &reporter);
}

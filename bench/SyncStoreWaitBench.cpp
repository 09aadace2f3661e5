// What a user's item edit waits for while a large sync stores its answer. A
// board's first sync brings 10,000 items from the local fake service; as soon
// as the store's second connection starts on the answer, the main thread edits
// an item of a local board every 5 ms until the sync is over. Each
// edit is timed whole (what the user waits for, on a loaded machine
// included), and so is the main thread's processor time for it. The
// benchmark's time is the slowest edit of the iteration; the goal is 50 ms.
//
// The same while a sync notes 5,000 uploads made here (a long offline spell)
// before its request leaves: the main thread edits from the moment the sync
// starts until the request reaches the service.
#include "boards/EngineHarness.h"


#include "MedianReporter.h"
#include "BigBoardService.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>

#include <ctime>
#include <functional>
#include <memory>

using namespace pellor;
using namespace pellor::bench;
using namespace pellor::test;

namespace {

constexpr int syncItemCount = 10'000;

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The slowest of a user's item edits, in wall and processor time, and how many there were.
struct EditWaits {
    double first = -1;
    double slowest = 0;
    double slowestCpu = 0;
    int edits = 0;
};

// Edits the note over and over at a user's pace until `done`, each timed whole.
EditWaits editUntil(BoardViewModel& engine, Item& note, ModelContext& context, const std::function<bool()>& done)
{
    EditWaits waits;
    while (!done()) {
        note.content = QStringLiteral("note %1").arg(++waits.edits);
        QElapsedTimer wall;
        wall.start();
        const qint64 cpuStart = threadCpuNs();
        QCoro::waitFor(engine.updateItem(note, *engine.board(note.boardId), context));
        const double waited = double(wall.nsecsElapsed()) / 1e6;
        const double cpu = double(threadCpuNs() - cpuStart) / 1e6;
        if (waits.first < 0)
            waits.first = waited;
        if (waited > waits.slowest) {
            waits.slowest = waited;
            waits.slowestCpu = cpu;
        }
        // A user's pace, not a loop that would keep the store to itself.
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 5 && !done())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return waits;
}

void EditDuringSyncStore10k(benchmark::State& state)
{
    BigBoardService big(syncItemCount);
    std::vector<double> firstWaits;
    std::vector<double> slowestCpu;
    std::vector<double> editCounts;
    for (auto _ : state) {
        auto harness = std::make_unique<EngineHarness>(big.service.baseUrl(), QStringLiteral("token-a"));
        BoardViewModel& engine = harness->vm();
        ModelContext& context = harness->context();
        const Board notes = harness->storeBoard(QStringLiteral("Notes"), false);
        Item note = harness->storeItem(notes.id, QStringLiteral("note 0"));
        QCoro::waitFor(engine.refreshAllBoards(context, false));
        engine.loadBoards(context, true);

        QSemaphore storing;
        context.holdNextBackgroundWork([&storing] { storing.release(); });
        QCoro::Task<bool> sync = engine.syncBoard(*engine.board(big.boardId), context, false);
        while (!storing.tryAcquire())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);

        const EditWaits waits = editUntil(engine, note, context, [&] { return sync.isReady(); });
        if (!QCoro::waitFor(std::move(sync)) || engine.board(big.boardId)->items.size() != syncItemCount)
            state.SkipWithError("the sync did not bring every item");
        if (harness->storedItem(note.id)->content != note.content)
            state.SkipWithError("an edit was not kept");
        state.SetIterationTime(waits.slowest / 1000.0);
        firstWaits.push_back(waits.first);
        slowestCpu.push_back(waits.slowestCpu);
        editCounts.push_back(waits.edits);
    }
    state.counters["first_edit_ms"] = bench::median(firstWaits);
    state.counters["slowest_edit_cpu_ms"] = bench::median(slowestCpu);
    state.counters["edits"] = bench::median(editCounts);
}
BENCHMARK(EditDuringSyncStore10k)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

constexpr int offlineItemCount = 5000;

void EditDuringUploadNotes5k(benchmark::State& state)
{
    std::vector<double> slowestCpu;
    std::vector<double> editCounts;
    for (auto _ : state) {
        state.PauseTiming();
        BigBoardService board(0);
        auto harness = std::make_unique<EngineHarness>(board.service.baseUrl(), QStringLiteral("token-a"));
        BoardViewModel& engine = harness->vm();
        ModelContext& context = harness->context();
        const Board notes = harness->storeBoard(QStringLiteral("Notes"), false);
        Item note = harness->storeItem(notes.id, QStringLiteral("note 0"));
        QCoro::waitFor(engine.refreshAllBoards(context, false));
        context.transaction([&] {
            for (int index = 0; index < offlineItemCount; ++index)
                harness->storeItem(board.boardId, QStringLiteral("written offline %1").arg(index), false);
        });
        engine.loadBoards(context, true);
        bool requestOut = false;
        board.service.setSyncHook([&](const QUuid&) { requestOut = true; });
        state.ResumeTiming();

        QCoro::Task<bool> sync = engine.syncBoard(*engine.board(board.boardId), context, false);
        const EditWaits waits = editUntil(engine, note, context, [&] { return requestOut || sync.isReady(); });
        if (!QCoro::waitFor(std::move(sync)) || board.service.items(board.boardId).size() != offlineItemCount)
            state.SkipWithError("the sync did not upload every item");
        if (harness->storedItem(note.id)->content != note.content)
            state.SkipWithError("an edit was not kept");
        state.SetIterationTime(waits.slowest / 1000.0);
        slowestCpu.push_back(waits.slowestCpu);
        editCounts.push_back(waits.edits);
    }
    state.counters["slowest_edit_cpu_ms"] = bench::median(slowestCpu);
    state.counters["edits"] = bench::median(editCounts);
}
BENCHMARK(EditDuringUploadNotes5k)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

class WaitReporter : public bench::MedianReporter {
public:
    void Finalize() override
    {
        MedianReporter::Finalize();
        const std::string name = "EditDuringSyncStore10k/iterations:5/manual_time";
        const double slowest = medianTime(name);
        std::printf("Slowest item edit during the store step of a 10,000-item sync (median of the repetitions): "
                    "%.1f ms wall %s, %.1f ms of the main thread's processor time; first edit %.1f ms\n",
                    slowest, slowest <= 50.0 ? "(within the 50 ms target)" : "(OVER the 50 ms target)",
                    medianCounter(name, "slowest_edit_cpu_ms"), medianCounter(name, "first_edit_ms"));
        const std::string notes = "EditDuringUploadNotes5k/iterations:5/manual_time";
        const double slowestWhileNoting = medianTime(notes);
        std::printf("Slowest item edit while a sync notes 5,000 uploads made here (median of the repetitions): "
                    "%.1f ms wall %s, %.1f ms of the main thread's processor time; %.0f edits before the request left\n",
                    slowestWhileNoting, slowestWhileNoting <= 50.0 ? "(within the 50 ms target)" : "(OVER the 50 ms target)",
                    medianCounter(notes, "slowest_edit_cpu_ms"), medianCounter(notes, "edits"));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    WaitReporter reporter;
    return bench::runInterleaved(argc, argv, &reporter);
}

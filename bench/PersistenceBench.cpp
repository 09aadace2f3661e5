// Store throughput: applying a sync's items, loading every board's items, and
// beside them a plain SQLite bulk insert of the same rows, the storage limit
// that applying is measured against (ratio_to_plain_insert: the median of each
// iteration's time over a plain insert timed in that same iteration).
#include "persistence/LocalDataService.h"
#include "persistence/ModelContainer.h"
#include "persistence/StoreSchema.h"

#include "model/UuidText.h"

#include "PlainInsertBaseline.h"
#include "SampleRemoteItems.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

using namespace pellor;
using namespace pellor::bench;

namespace {

// Measures the store's write and read paths on generated items. The two apply benchmarks share one
// pattern: with the timer paused they time a plain insert and prepare a new store, then they time
// one applyRemoteItems call and add the pair to a PairedRatio. The load benchmark instead fills
// one store up front and only reads from it in its loop.
constexpr int itemCount = 10'000;

// Works on its own copy, so the caller keeps the unedited list. The ids stay as they were, which
// makes the result a set of edits to the same items rather than new ones.
QList<RemoteItem> changed(QList<RemoteItem> items)
{
    for (RemoteItem& item : items) {
        item.content += QStringLiteral(" (edited)");
        item.status = QStringLiteral("IN_PROGRESS");
        item.revision += 1;
        item.updatedAt = QStringLiteral("2025-04-01T10:00:00Z");
    }
    return items;
}

struct FreshStore {
    QTemporaryDir dir;
    // Declared after dir because it needs the folder's path, and so destroyed before it: the
    // container is gone when QTemporaryDir removes the folder.
    std::unique_ptr<ModelContainer> container = std::make_unique<ModelContainer>(dir.filePath(QStringLiteral("default.store")));
    ModelContext& context() { return container->mainContext(); }
};

// The same rows as values ready to bind, inserted with one prepared statement
// in one transaction: what SQLite itself costs, without our layer.
QList<QVariantList> plainRows(const QList<RemoteItem>& items)
{
    QList<QVariantList> rows;
    for (const RemoteItem& remote : items)
        rows.append(plainRow(LocalItem::fromRemote(remote), false));
    return rows;
}

void PlainSqliteInsert10k(benchmark::State& state)
{
    // The rows are built before runPlainInsert starts, so generating and converting them is not
    // part of the insert.
    runPlainInsert(state, plainRows(sampleRemoteItems(QUuid::createUuid(), itemCount, QStringLiteral("Item number %1"), 1)));
}

void ApplyRemoteItemsNew10k(benchmark::State& state)
{
    const QList<RemoteItem> items = sampleRemoteItems(QUuid::createUuid(), itemCount, QStringLiteral("Item number %1"), 1);
    const QList<QVariantList> rows = plainRows(items);
    PairedRatio ratio;
    for (auto _ : state) {
        state.PauseTiming();
        const double plain = timePlainInsert(rows); // the baseline, in this same iteration
        // Each iteration needs an empty store; in a reused one the second pass would meet the
        // items of the first and no longer measure new ones.
        auto store = std::make_unique<FreshStore>();
        state.ResumeTiming();
        // A clock of its own, since the ratio needs this single iteration's time while the
        // library's timer adds up all of them.
        const auto start = std::chrono::steady_clock::now();
        LocalDataService::applyRemoteItems(items, store->context());
        ratio.add(millisecondsSince(start), plain);
        state.PauseTiming();
        // Closing the store and deleting its folder happen while the timer is paused.
        store.reset();
        // The timer must run again before the loop goes round, because the next pass begins by
        // pausing it.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * itemCount);
    ratio.report(state, "ratio_to_plain_insert");
}

void ApplyRemoteItemsChanged10k(benchmark::State& state)
{
    const QList<RemoteItem> items = sampleRemoteItems(QUuid::createUuid(), itemCount, QStringLiteral("Item number %1"), 1);
    const QList<RemoteItem> edits = changed(items);
    // The baseline inserts the edited rows, so it writes the same content as the timed call.
    const QList<QVariantList> rows = plainRows(edits);
    PairedRatio ratio;
    for (auto _ : state) {
        state.PauseTiming();
        const double plain = timePlainInsert(rows);
        auto store = std::make_unique<FreshStore>();
        // Stores the originals untimed, so that the timed call below finds every item already
        // present with a revision one lower.
        LocalDataService::applyRemoteItems(items, store->context());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        LocalDataService::applyRemoteItems(edits, store->context());
        ratio.add(millisecondsSince(start), plain);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * itemCount);
    ratio.report(state, "ratio_to_plain_insert");
}

// Reading leaves the data as it is, so one store serves all iterations and filling it stays
// outside the loop.
void FetchLocalItems50BoardsOf1000(benchmark::State& state)
{
    FreshStore store;
    QList<QUuid> boards;
    for (int board = 0; board < 50; ++board) {
        Board made = Board::makeNew(QStringLiteral("Board %1").arg(board), board % 2 == 0);
        store.context().insert(LocalBoard::fromBoard(made));
        boards.append(made.id);
        LocalDataService::applyRemoteItems(sampleRemoteItems(made.id, 1'000, QStringLiteral("Board item %1 with some **markdown** text"), 1),
                                           store.context());
    }
    for (auto _ : state) {
        qsizetype loaded = 0;
        // The board list is fetched again on each pass, so its cost is part of the measured time.
        for (const Board& board : LocalDataService::fetchBoards(store.context()))
            loaded += LocalDataService::fetchLocalItems(board.id, 0, store.context()).size();
        // Keeps the compiler from dropping the loads as unused work.
        benchmark::DoNotOptimize(loaded);
    }
    state.SetItemsProcessed(state.iterations() * 50 * 1'000);
}

} // namespace

// Manual time means the library counts the durations the benchmark reports itself. The apply
// benchmarks below use wall-clock time, and paused stretches do not count towards their one-second
// minimum, so a run lasts longer than that.
BENCHMARK(PlainSqliteInsert10k)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(ApplyRemoteItemsNew10k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(ApplyRemoteItemsChanged10k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(FetchLocalItems50BoardsOf1000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Created before any benchmark body runs, as Qt's SQL driver plugins expect an application
    // object.
    QCoreApplication app(argc, argv);
    return runInterleaved(argc, argv);
}

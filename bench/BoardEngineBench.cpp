// The board engine at scale: loading 50 boards of 1,000 items from a store
// file, and syncing a board whose answer brings 10,000 items from the local
// fake service. Beside them, in the same run, a plain SQLite bulk insert of
// 10,000 rows (the storage cost the sync is measured against) and the sync's
// exchange alone (request, answer, decoding). SyncBoard10k times both
// baselines again in each of its own iterations and reports the medians of
// the paired ratios: ratio_to_plain_insert for the whole sync and store_ratio
// for its store work (the whole sync less that iteration's exchange); the
// target for store_ratio is 3 or less.
#include "boards/EngineHarness.h"
#include "support/StatefulFakeService.h"

#include "model/UuidText.h"
#include "persistence/StoreSchema.h"

#include "PlainInsertBaseline.h"
#include "BigBoardService.h"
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
using namespace pellor::test;

namespace {

constexpr int syncItemCount = 10'000;

// 10,000 rows bound into one prepared statement in one transaction: what
// SQLite itself costs for the rows a large sync stores, without our layers.
QList<QVariantList> plainRows()
{
    const QUuid boardId = QUuid::createUuid();
    const QUuid author = QUuid::createUuid();
    QList<QVariantList> rows;
    for (int index = 0; index < syncItemCount; ++index) {
        const LocalItem item = LocalItem::fromRemote(sampleRemoteItem(boardId, index, author));
        rows.append(plainRow(item, true));
    }
    return rows;
}

void PlainSqliteInsert10k(benchmark::State& state)
{
    runPlainInsert(state, plainRows());
}

// The board list as the main window loads it: 50 boards of 1,000 items each,
// read from a store file.
void LoadBoards50x1000(benchmark::State& state)
{
    EngineHarness harness;
    const QUuid author = QUuid::createUuid();
    harness.context().transaction([&] {
        for (int board = 0; board < 50; ++board) {
            const Board made = harness.storeBoard(QStringLiteral("Board %1").arg(board), board % 2 == 0);
            QList<RemoteItem> items;
            for (int index = 0; index < 1'000; ++index)
                items.append(sampleRemoteItem(made.id, index, author));
            LocalDataService::applyRemoteItems(items, harness.context());
        }
    });
    for (auto _ : state) {
        const bool loaded = harness.vm().loadBoards(harness.context(), true);
        benchmark::DoNotOptimize(loaded);
    }
    qsizetype items = 0;
    for (const Board& board : harness.vm().boards())
        items += board.items.size();
    if (items != 50'000)
        state.SkipWithError("not every item was loaded");
    state.SetItemsProcessed(state.iterations() * 50'000);
}

// The first sync's exchange alone: the request, the 10,000-item answer and its decoding.
void SyncExchange10k(benchmark::State& state)
{
    BigBoardService big(syncItemCount);
    EngineHarness harness(big.service.baseUrl(), QStringLiteral("token-a"));
    const BoardRepository repository(*harness.network);
    for (auto _ : state) {
        const SyncResponse answer = QCoro::waitFor(repository.syncBoard(big.boardId, {}, 0));
        if (answer.newItems.size() != syncItemCount)
            state.SkipWithError("the answer does not hold every item");
    }
    state.SetItemsProcessed(state.iterations() * syncItemCount);
}

// A first sync of a board that holds 10,000 items on the service: request,
// decoding, storing and marking every item, reloading the board.
void SyncBoard10k(benchmark::State& state)
{
    BigBoardService big(syncItemCount);
    StatefulFakeService& service = big.service;
    const QUuid boardId = big.boardId;

    const QList<QVariantList> rows = plainRows();
    PairedRatio wholeRatio;
    PairedRatio storeRatio;
    for (auto _ : state) {
        state.PauseTiming();
        // The baselines, timed in this same iteration: a plain insert of as
        // many rows, and the sync's exchange alone (request, answer, decoding).
        const double plain = timePlainInsert(rows);
        auto harness = std::make_unique<EngineHarness>(service.baseUrl(), QStringLiteral("token-a"));
        const auto exchangeStart = std::chrono::steady_clock::now();
        const SyncResponse answer = QCoro::waitFor(BoardRepository(*harness->network).syncBoard(boardId, {}, 0));
        const double exchange = millisecondsSince(exchangeStart);
        if (answer.newItems.size() != syncItemCount)
            state.SkipWithError("the answer does not hold every item");
        QCoro::waitFor(harness->vm().refreshAllBoards(harness->context(), false));
        const Board board = *harness->vm().board(boardId);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool synced = QCoro::waitFor(harness->vm().syncBoard(board, harness->context(), false));
        const double whole = millisecondsSince(start);
        wholeRatio.add(whole, plain);
        storeRatio.add(whole - exchange, plain);
        state.PauseTiming();
        if (!synced || harness->vm().board(boardId)->items.size() != syncItemCount)
            state.SkipWithError("the sync did not bring every item");
        harness.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * syncItemCount);
    wholeRatio.report(state, "ratio_to_plain_insert");
    storeRatio.report(state, "store_ratio");
}

} // namespace

BENCHMARK(PlainSqliteInsert10k)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(LoadBoards50x1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SyncExchange10k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(SyncBoard10k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runInterleaved(argc, argv);
}

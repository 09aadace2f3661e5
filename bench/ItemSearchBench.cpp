// The search for an item gone from its board, at scale: Alice holds 50 cloud
// boards of 1,000 items each, changes an item offline, and another member
// deletes it. One benchmark times her next sync of that board, with the
// search of her other 49 boards it makes; the other times the sync after
// that while one board keeps failing. Each reports the sync requests made
// (requests) and those that asked for a whole board (whole_boards). The
// local fake service answers in the same process at once: the times are the
// client's work and the fake's, with no network latency.
#include "boards/EngineHarness.h"
#include "support/StatefulFakeService.h"

#include "model/UuidText.h"

#include "MedianReporter.h"
#include "SampleRemoteItems.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonObject>

#include <algorithm>
#include <memory>

using namespace pellor;
using namespace pellor::bench;
using namespace pellor::test;

namespace {

constexpr int boardCount = 50;
constexpr int itemsPerBoard = 1'000;

class SearchWorld {
public:
    SearchWorld()
    {
        const QUuid alice = service.addUser(QStringLiteral("alice@example.com"), QStringLiteral("token-a"));
        const QUuid author = QUuid::createUuid();
        for (int board = 0; board < boardCount; ++board) {
            const QUuid boardId = service.addBoard(QStringLiteral("Board %1").arg(board), alice);
            boards.append(boardId);
            for (int index = 0; index < itemsPerBoard; ++index)
                service.putItem(boardId, sampleRemoteItem(boardId, index, author));
        }
        harness = std::make_unique<EngineHarness>(service.baseUrl(), QStringLiteral("token-a"));
        QCoro::waitFor(harness->vm().refreshAllBoards(harness->context(), false));
        for (const QUuid& boardId : std::as_const(boards))
            sync(boardId);
    }

    // Made by the first benchmark that needs it; gone before the application is.
    static std::unique_ptr<SearchWorld>& held()
    {
        static std::unique_ptr<SearchWorld> world;
        return world;
    }
    static SearchWorld& shared()
    {
        if (!held())
            held() = std::make_unique<SearchWorld>();
        return *held();
    }

    bool sync(const QUuid& boardId)
    {
        const std::optional<Board> held = harness->vm().board(boardId);
        return held && QCoro::waitFor(harness->vm().syncBoard(*held, harness->context(), false));
    }

    // An item of the first board that Alice changes offline and another
    // member then deletes.
    QUuid itemGoneFromItsBoard()
    {
        const QUuid home = boards.first();
        Item item = Item::makeNew(QStringLiteral("water the ferns"), ItemStatus::todo, 0, home, std::nullopt, nullptr);
        QCoro::waitFor(harness->vm().addItem(item, *harness->vm().board(home), harness->context()));
        item = harness->storedItem(item.id)->toItem();
        item.content = QStringLiteral("water the ferns today");
        service.setOffline(QStringLiteral("token-a"), true);
        QCoro::waitFor(harness->vm().updateItem(item, *harness->vm().board(home), harness->context()));
        service.setOffline(QStringLiteral("token-a"), false);
        service.deleteItem(home, item.id);
        return item.id;
    }

    void failNextSync(const QUuid& boardId)
    {
        service.failNext("POST", QStringLiteral("/api/boards/%1/sync").arg(uuidText(boardId)),
                         ScriptedResponse::json(500, QJsonObject{{QStringLiteral("code"), QStringLiteral("SERVER_ERROR")},
                                                                 {QStringLiteral("message"), QStringLiteral("Busy")}}));
    }

    // The sync requests since the last call, and how many asked for a whole board.
    std::pair<int, int> syncRequests()
    {
        int requests = 0;
        int whole = 0;
        for (const RecordedRequest& request : service.http().requests()) {
            if (request.method != "POST" || !request.path.endsWith(QStringLiteral("/sync")))
                continue;
            ++requests;
            whole += request.json().object().value(QStringLiteral("checkpoint")).toInteger() == 0 ? 1 : 0;
        }
        service.http().clearRequests();
        return {requests, whole};
    }

    StatefulFakeService service;
    QList<QUuid> boards;
    std::unique_ptr<EngineHarness> harness;
};

// The sync requests of the timed syncs, per sync.
struct Tally {
    int requests = 0;
    int whole = 0;
    int syncs = 0;

    void report(benchmark::State& state) const
    {
        state.counters["requests"] = double(requests) / std::max(syncs, 1);
        state.counters["whole_boards"] = double(whole) / std::max(syncs, 1);
    }
};

// Times one sync of the first board (the timer is paused on entry and on return).
bool timedSync(benchmark::State& state, SearchWorld& world, Tally& tally)
{
    world.syncRequests();
    state.ResumeTiming();
    const bool synced = world.sync(world.boards.first());
    state.PauseTiming();
    const auto [requests, whole] = world.syncRequests();
    tally.requests += requests;
    tally.whole += whole;
    ++tally.syncs;
    return synced;
}

// The first sync of the board after the item left it.
void FirstSyncAfterItemLeft50x1000(benchmark::State& state)
{
    SearchWorld& world = SearchWorld::shared();
    Tally tally;
    for (auto _ : state) {
        state.PauseTiming();
        const QUuid itemId = world.itemGoneFromItsBoard();
        const bool synced = timedSync(state, world, tally);
        if (!synced || world.harness->storedItem(itemId).has_value())
            state.SkipWithError("the change was not settled");
        state.ResumeTiming();
    }
    tally.report(state);
}

// The sync after that, while one of the other boards keeps failing.
void LaterSyncWhileABoardFails50x1000(benchmark::State& state)
{
    SearchWorld& world = SearchWorld::shared();
    const QUuid failing = world.boards.at(12);
    Tally tally;
    for (auto _ : state) {
        state.PauseTiming();
        const QUuid itemId = world.itemGoneFromItsBoard();
        world.failNextSync(failing);
        world.sync(world.boards.first());
        world.failNextSync(failing);
        const bool synced = timedSync(state, world, tally);
        // Settled once the failing board answers.
        world.sync(world.boards.first());
        if (!synced || world.harness->storedItem(itemId).has_value())
            state.SkipWithError("the change was not settled");
        state.ResumeTiming();
    }
    tally.report(state);
}

} // namespace

BENCHMARK(FirstSyncAfterItemLeft50x1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(5);
BENCHMARK(LaterSyncWhileABoardFails50x1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int result = runInterleaved(argc, argv);
    SearchWorld::held().reset();
    return result;
}

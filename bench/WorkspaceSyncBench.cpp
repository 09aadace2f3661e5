// Ctrl+R on a cloud board of 2,000 items that brings 2,000 changes made on
// another computer: 1,800 items edited (a quarter of them moved to another
// status), 100 deleted and 100 added. It measures the longest time the main
// thread goes without turning its event loop, from the command until the
// rows are painted and every row's height is measured, once with the board
// on screen (the workspace view as the window shows it: header, status tabs,
// item column and composer, at the size of a large window's detail column)
// and once with nothing shown, in the same run. The benchmark's time is the
// longest stall of each sync; the summary at the end prints the medians
// beside the 50 ms target, in wall time and in the main thread's processor
// time.
//
// Then a board of 5,000 items changed here and never uploaded (a long
// offline spell, an import), synced once with nothing shown: its first
// upload, answered; a retry of an upload whose answer was lost, the items
// noted already; and an upload the service refuses, whose notes go again.
// Each gives the longest stall until the request reached the service (the
// note step) and over the whole sync, and how long the request took to leave.

#include "OfflineEngine.h"

#include "support/FakeService.h"

#include "model/RemoteItem.h"
#include "model/SyncResponse.h"
#include "model/UuidText.h"
#include "model/WireDate.h"
#include "persistence/AppNotifications.h"
#include "persistence/LocalBoard.h"
#include "persistence/LocalDataService.h"
#include "ui/Animations.h"
#include "ui/RowMeasurer.h"
#include "workspace/ItemListModel.h"
#include "workspace/ItemListView.h"
#include "workspace/MainContentView.h"
#include "workspace/WorkspaceViewModel.h"

#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QThread>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

using namespace pellor;

namespace {

constexpr int boardSize = 2000;
constexpr int deletedPerSync = 100;
constexpr int addedPerSync = 100;
const QString accessToken = QStringLiteral("token-a");
const QStringList wireStatuses{QStringLiteral("TODO"), QStringLiteral("IN_PROGRESS"), QStringLiteral("DONE")};

RemoteItem makeItem(const QUuid& boardId, int serial)
{
    RemoteItem item;
    item.id = QUuid::createUuid();
    item.content = QStringLiteral("Item %1: pick up the **groceries** and call the plumber").arg(serial);
    item.status = wireStatuses.at(serial % 3);
    item.boardId = boardId;
    item.createdAt = QStringLiteral("2025-03-01T10:00:00Z");
    item.createdBy = QUuid::fromString(QStringLiteral("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"));
    item.author = QStringLiteral("ann@example.com");
    item.order = serial;
    item.updatedAt = WireDate::format(QDateTime::fromSecsSinceEpoch(1'740'000'000 + serial, Qt::UTC));
    item.revision = serial + 1;
    return item;
}

// The other computer's changes, one round per sync. Lives on the service's
// thread once the service answers.
class OtherComputer {
public:
    OtherComputer(const QUuid& boardId, QList<RemoteItem> items)
        : m_boardId(boardId)
        , m_items(std::move(items))
        , m_serial(int(m_items.size()))
    {
    }

    QByteArray nextAnswer()
    {
        ++m_round;
        SyncResponse answer;
        answer.boardName = QStringLiteral("Big board");
        for (int index = 0; index < deletedPerSync; ++index)
            answer.deletedItems.append(m_items.takeFirst().id);
        for (qsizetype index = 0; index < m_items.size(); ++index) {
            RemoteItem& item = m_items[index];
            item.content = QStringLiteral("Round %1: item %2, pick up the **groceries** and call the plumber")
                               .arg(m_round)
                               .arg(index);
            if (index % 4 == 0)
                item.status = wireStatuses.at((wireStatuses.indexOf(item.status) + 1) % 3);
            item.updatedAt = WireDate::format(QDateTime::fromSecsSinceEpoch(1'750'000'000 + m_round * 10'000 + int(index), Qt::UTC));
            item.revision = ++m_revision + 10 * boardSize;
            answer.modifiedItems.append(item);
        }
        for (int index = 0; index < addedPerSync; ++index) {
            RemoteItem item = makeItem(m_boardId, ++m_serial);
            item.revision = ++m_revision + 10 * boardSize;
            m_items.append(item);
            answer.newItems.append(item);
        }
        answer.latestCheckpoint = m_revision + 10 * boardSize;
        return QJsonDocument(answer.toJson()).toJson(QJsonDocument::Compact);
    }

private:
    QUuid m_boardId;
    QList<RemoteItem> m_items;
    int m_serial = 0;
    int m_round = 0;
    qint64 m_revision = 0;
};

// The fake service on a thread of its own, so that building its answers is
// not counted against the client's main thread.
class ServiceThread {
public:
    ServiceThread(const QUuid& boardId, const QList<RemoteItem>& items)
        : ServiceThread(boardId, [other = std::make_shared<OtherComputer>(boardId, items)](const test::RecordedRequest&) {
            return test::ScriptedResponse::text(200, other->nextAnswer(), "application/json");
        })
    {
    }

    // Answers the board's sync requests with `answer`, on the service's thread.
    ServiceThread(const QUuid& boardId, test::FakeService::Handler answer)
    {
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_anchor,
            [&] {
                m_service = std::make_unique<test::FakeService>();
                m_service->handle("POST", QStringLiteral("/api/boards/%1/sync").arg(uuidText(boardId)), std::move(answer));
            },
            Qt::BlockingQueuedConnection);
    }

    ~ServiceThread()
    {
        QMetaObject::invokeMethod(&m_anchor, [&] { m_service.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QString baseUrl() const { return m_service->baseUrl(); }

private:
    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<test::FakeService> m_service;
};

// The longest gap between two turns of the main thread's event loop, seen
// through a timer that asks to run every millisecond.
class StallMeter {
public:
    StallMeter()
    {
        m_ticks.setTimerType(Qt::PreciseTimer);
        m_ticks.setInterval(1);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { tick(); });
        m_last = nowNs();
        m_lastCpu = threadCpuNs(); // the first gap counts too: work started right after comes before the first turn
        m_ticks.start();
    }

    double longestMs()
    {
        tick();
        return double(m_longest) / 1e6;
    }
    // The most processor time the main thread spent between two turns: the
    // stall less the time a busy machine kept the thread waiting.
    double longestBusyMs()
    {
        tick();
        return double(m_longestBusy) / 1e6;
    }
    // The longest gap that began before `moment`, a reading of nowNs().
    double longestBeforeMs(qint64 moment) const
    {
        qint64 longest = 0;
        for (const auto& [start, length] : m_gaps) {
            if (start < moment)
                longest = std::max(longest, length);
        }
        return double(longest) / 1e6;
    }
    // The steady clock, which the service's thread reads too.
    static qint64 nowNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

private:
    static qint64 threadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

    void tick()
    {
        const qint64 now = nowNs();
        const qint64 cpu = threadCpuNs();
        m_longest = std::max(m_longest, now - m_last);
        if (now - m_last > 2'000'000)
            m_gaps.emplace_back(m_last, now - m_last);
        m_longestBusy = std::max(m_longestBusy, cpu - m_lastCpu);
        m_last = now;
        m_lastCpu = cpu;
    }

    QTimer m_ticks;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longestBusy = 0;
    std::vector<std::pair<qint64, qint64>> m_gaps; // start, length; those over 2 ms
};

void spin(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

QCoro::Task<> syncOnce(BoardViewModel& engine, QUuid boardId, ModelContext& context, bool& synced, QEventLoop& loop)
{
    const std::optional<Board> board = engine.board(boardId);
    synced = board && co_await engine.syncBoard(*board, context, true);
    loop.quit();
}

// A cloud board in the store with the given items, which wait for upload as
// items the store has from the service do until a sync marks them; the
// engine holds it.
void storeCloudBoard(bench::OfflineEngine& world, const QUuid& boardId, const QString& name,
                     const QList<RemoteItem>& items)
{
    ModelContext& context = world.container.mainContext();
    Board board;
    board.id = boardId;
    board.name = name;
    board.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    board.updatedAt = board.createdAt;
    board.syncWithServer = true;
    board.createdBy = QStringLiteral("n/a");
    context.transaction([&] {
        context.insert(LocalBoard::fromBoard(board));
        LocalDataService::applyRemoteItems(items, context);
    });
    world.engine->loadBoards(context, true);
}

// Ctrl+R as the window delivers it, answered by the workspace; returns when
// its refresh is over.
void refreshShownBoard(AppNotifications& notifications, WorkspaceViewModel& workspace)
{
    QEventLoop loop;
    const QMetaObject::Connection done = QObject::connect(&workspace, &WorkspaceViewModel::refreshingChanged, &loop, [&] {
        if (!workspace.isRefreshing())
            loop.quit();
    });
    notifications.post(AppNotification::requestBoardRefresh);
    if (workspace.isRefreshing())
        loop.exec();
    QObject::disconnect(done);
}

// Turns the event loop until the list has measured every row (or a second
// has passed), and a little longer for the paint that follows.
void settle(ItemListView* list)
{
    QElapsedTimer clock;
    clock.start();
    while (list && !list->rowHeights().isSettled() && clock.elapsed() < 1000)
        spin(5);
    spin(60);
}

// The size of the detail column of a window filling a 1600 × 1000 screen.
constexpr QSize detailColumn(1280, 940);

// Arg 1: the board is on screen (the workspace view as the window shows it); 0: nothing is shown.
void syncTwoThousandChanges(benchmark::State& state)
{
    const bool shown = state.range(0) != 0;
    Animations::setEnabled(false);

    const QUuid boardId = QUuid::createUuid();
    QList<RemoteItem> items;
    for (int serial = 0; serial < boardSize; ++serial)
        items.append(makeItem(boardId, serial));
    ServiceThread service(boardId, items);

    bench::OfflineEngine world(service.baseUrl(), accessToken);
    ModelContext& context = world.container.mainContext();
    storeCloudBoard(world, boardId, QStringLiteral("Big board"), items);
    world.engine->setSelectedBoard(*world.engine->board(boardId));

    AppNotifications notifications;
    std::unique_ptr<WorkspaceViewModel> workspace;
    std::unique_ptr<MainContentView> view;
    if (shown) {
        workspace = std::make_unique<WorkspaceViewModel>(*world.engine, context, world.settings);
        view = std::make_unique<MainContentView>(*workspace, &notifications, MainContentView::Actions{});
        view->resize(detailColumn);
        view->show();
    }
    ItemListView* list = view ? view->itemList() : nullptr;
    // The first paint, every page revealed and every row measured, as after
    // a while on the board.
    spin(300);
    if (workspace) {
        QElapsedTimer clock;
        clock.start();
        while (workspace->column().visibleItemCount() < workspace->column().activeItems().size() && clock.elapsed() < 20'000)
            spin(50);
    }
    settle(list);

    double longest = 0;
    double longestBusy = 0;
    for (auto _ : state) {
        bool synced = false;
        StallMeter meter;
        if (shown) {
            refreshShownBoard(notifications, *workspace);
            synced = world.engine->refreshState(boardId) == BoardViewModel::BoardRefreshState::success;
        } else {
            QEventLoop loop;
            syncOnce(*world.engine, boardId, context, synced, loop);
            loop.exec();
        }
        settle(list);
        const double stall = meter.longestMs();
        state.SetIterationTime(stall / 1000.0);
        longest = std::max(longest, stall);
        longestBusy = std::max(longestBusy, meter.longestBusyMs());
        if (!synced || world.engine->board(boardId)->items.size() != boardSize)
            state.SkipWithError("the sync did not apply every change");
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["longest_busy_ms"] = longestBusy;
    if (list)
        state.counters["rows"] = list->listModel().rowCount();
}
BENCHMARK(syncTwoThousandChanges)->ArgName("shown")->Arg(1)->Arg(0)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

constexpr int changedHereCount = 5000;

enum UploadShape { answered = 0, retried = 1, refused = 2 };

// The service's answer to an upload of that shape.
test::ScriptedResponse uploadAnswer(int shape)
{
    if (shape == retried)
        return test::ScriptedResponse::dropped();
    if (shape == refused)
        return test::ScriptedResponse::json(409, QJsonObject{{QStringLiteral("code"), QStringLiteral("SYNC_REFUSED")},
                                                             {QStringLiteral("message"), QStringLiteral("Not now.")}});
    SyncResponse answer;
    answer.boardName = QStringLiteral("Imported");
    answer.latestCheckpoint = 1;
    return test::ScriptedResponse::text(200, QJsonDocument(answer.toJson()).toJson(QJsonDocument::Compact),
                                        "application/json");
}

// Arg: 0 the upload is answered; 1 a retry of an upload whose answer was
// lost, its items noted already (its answer is lost again); 2 the service
// refuses the upload.
void syncFiveThousandChangesMadeHere(benchmark::State& state)
{
    const int shape = int(state.range(0));
    Animations::setEnabled(false);
    const QUuid boardId = QUuid::createUuid();
    std::atomic<qint64> arrived = 0;
    std::atomic<int> requests = 0;
    ServiceThread service(boardId, [&arrived, &requests, shape](const test::RecordedRequest&) {
        arrived = StallMeter::nowNs();
        ++requests;
        return uploadAnswer(shape);
    });

    bench::OfflineEngine world(service.baseUrl(), accessToken);
    ModelContext& context = world.container.mainContext();
    QList<RemoteItem> items;
    for (int serial = 0; serial < changedHereCount; ++serial) {
        RemoteItem item = makeItem(boardId, serial);
        item.revision = 0; // made here, never uploaded
        items.append(item);
    }
    storeCloudBoard(world, boardId, QStringLiteral("Imported"), items);

    const auto sync = [&] {
        bool synced = false;
        QEventLoop loop;
        syncOnce(*world.engine, boardId, context, synced, loop);
        loop.exec();
        return synced;
    };
    std::vector<double> toLeave;
    std::vector<double> noteStalls;
    std::vector<double> stalls;
    std::vector<double> busy;
    for (auto _ : state) {
        state.PauseTiming();
        // Every item waits for upload again, with no note of an earlier one.
        context.run(QStringLiteral("UPDATE LocalItem SET didSync = 0, unansweredWrites = NULL"));
        if (shape == retried)
            sync(); // the first upload, whose answer is lost
        spin(50);
        const int before = requests;
        state.ResumeTiming();

        StallMeter meter;
        const qint64 began = StallMeter::nowNs();
        const bool synced = sync();
        spin(20);
        const double stall = meter.longestMs();
        state.SetIterationTime(stall / 1000.0);
        stalls.push_back(stall);
        busy.push_back(meter.longestBusyMs());
        noteStalls.push_back(meter.longestBeforeMs(arrived));
        toLeave.push_back(double(arrived - began) / 1e6);
        if (requests != before + 1 || synced != (shape == answered))
            state.SkipWithError("the sync did not go as set up");
    }
    state.counters["note_step_stall_ms"] = bench::median(noteStalls);
    state.counters["longest_stall_ms"] = bench::median(stalls);
    state.counters["longest_busy_ms"] = bench::median(busy);
    state.counters["request_leaves_ms"] = bench::median(toLeave);
}
BENCHMARK(syncFiveThousandChangesMadeHere)
    ->ArgName("shape")
    ->Arg(answered)
    ->Arg(retried)
    ->Arg(refused)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

class StallReporter : public bench::MedianReporter {
public:
    void Finalize() override
    {
        MedianReporter::Finalize();
        const double shown = medianCounter("syncTwoThousandChanges/shown:1/iterations:6/manual_time", "longest_stall_ms");
        const double hidden = medianCounter("syncTwoThousandChanges/shown:0/iterations:6/manual_time", "longest_stall_ms");
        const double shownBusy = medianCounter("syncTwoThousandChanges/shown:1/iterations:6/manual_time", "longest_busy_ms");
        const double hiddenBusy = medianCounter("syncTwoThousandChanges/shown:0/iterations:6/manual_time", "longest_busy_ms");
        std::printf("Longest main-thread stall of a 2,000-change sync (median of the repetitions' worst): "
                    "board shown %.1f ms %s; nothing shown %.1f ms\n",
                    shown, shown <= 50.0 ? "(within the 50 ms target)" : "(OVER the 50 ms target)", hidden);
        std::printf("The same in the main thread's processor time between two turns: board shown %.1f ms; "
                    "nothing shown %.1f ms\n",
                    shownBusy, hiddenBusy);
        const char* shapes[] = {"first upload, answered", "retry, answer lost again", "refused, notes taken back"};
        for (int shape = answered; shape <= refused; ++shape) {
            const std::string name
                = "syncFiveThousandChangesMadeHere/shape:" + std::to_string(shape) + "/iterations:3/manual_time";
            std::printf("5,000 changes made here, %s: longest stall until the request reached the service %.1f ms "
                        "(the request left after %.0f ms); over the whole sync %.1f ms, %.1f ms of it processor time\n",
                        shapes[shape], medianCounter(name, "note_step_stall_ms"), medianCounter(name, "request_leaves_ms"),
                        medianCounter(name, "longest_stall_ms"), medianCounter(name, "longest_busy_ms"));
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    StallReporter reporter;
    return bench::runInterleaved(argc, argv, &reporter);
}

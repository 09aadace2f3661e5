// Frames of the workspace's motion on a 1,000-card board: a card opening and
// closing, a card growing into its inline editor and back, the scroll to a
// highlighted item far down the column, an item added from the composer of a
// column scrolled far down, the composer's spring opening and
// closing, the archived section of the Done tab opening and closing, and the
// search pill growing out of its button and back. The animations run on a clock that
// moves only when told, one 16 ms frame at a time, so each frame's work on
// the main thread (the animation step, layout and painting the window) is
// timed alone. A frame is smooth at 60 Hz when its work stays under 16 ms;
// the verdict reads the worst frame of each transition.

#include "MedianReporter.h"
#include "OfflineEngine.h"
#include "SampleItems.h"
#include "support/SteppedAnimationClock.h"

#include "boards/BoardViewModel.h"
#include "cards/ItemCardDelegate.h"
#include "cards/ItemCardViewModel.h"
#include "ui/Animations.h"
#include "ui/RowMeasurer.h"
#include "workspace/FloatingNewItemComposer.h"
#include "workspace/ItemColumnViewModel.h"
#include "workspace/ItemListModel.h"
#include "workspace/ItemListView.h"
#include "workspace/MainContentView.h"
#include "workspace/WorkspaceViewModel.h"

#include <benchmark/benchmark.h>

#include <QAbstractAnimation>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>

using namespace pellor;

namespace {

constexpr double frameBudgetMs = 16.0;

// The animation clock: it moves one frame when the benchmark says so.
test::SteppedAnimationClock* driver = nullptr;

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

double wallMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The worst frame seen, in wall and processor time.
struct WorstFrame {
    double wall = 0;
    double cpu = 0;
    int frames = 0;

    void take(const WorstFrame& other)
    {
        wall = std::max(wall, other.wall);
        cpu = std::max(cpu, other.cpu);
        frames += other.frames;
    }
};

// What one frame does after the clock moved: events, layout, painting.
void finishFrame()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Runs `change` as the first frame, then frame after frame until every
// animation has come to rest (and `done` holds, when given), timing each frame.
WorstFrame framesOf(const std::function<void()>& change, const std::function<bool()>& done = {})
{
    WorstFrame worst;
    for (int frame = 0; frame < 240; ++frame) {
        if (frame > 0 && !driver->isRunning() && (!done || done()))
            break;
        const double wall0 = wallMs();
        const double cpu0 = threadCpuMs();
        if (frame == 0)
            change();
        else
            driver->advanceFrame();
        finishFrame();
        worst.wall = std::max(worst.wall, wallMs() - wall0);
        worst.cpu = std::max(worst.cpu, threadCpuMs() - cpu0);
        ++worst.frames;
    }
    return worst;
}

// The whole workspace of a 1,000-card board in a shown window, every page
// of the column revealed and every row measured, animations on.
struct Workspace : bench::OfflineEngine {
    std::unique_ptr<WorkspaceViewModel> workspace;
    std::unique_ptr<MainContentView> view;

    // `shape` changes the sample board before it is shown.
    explicit Workspace(const std::function<void(Board&)>& shape = {})
    {
        Animations::setEnabled(true);
        Board board = bench::sampleBoard(QStringLiteral("Motion"), 1000);
        if (shape)
            shape(board);
        engine->upsertBoard(board);
        engine->setSelectedBoard(board);
        WorkspaceViewModel::Timing timing;
        timing.pageDelayMs = 0;
        workspace = std::make_unique<WorkspaceViewModel>(*engine, container.mainContext(), settings, timing);
        view = std::make_unique<MainContentView>(*workspace, nullptr, MainContentView::Actions{});
        view->resize(1100, 900);
        view->show();
        ItemColumnViewModel& column = workspace->column();
        while (column.visibleItemCount() < int(column.activeItems().size())) {
            column.rowShown(column.visibleItemCount() - 1, int(column.activeItems().size()));
            QCoreApplication::processEvents();
        }
        // The rows out of sight are measured a few at a time between turns
        // after they come in; a board open for a moment has them all.
        QElapsedTimer measuring;
        measuring.start();
        while (!list().rowHeights().isSettled() && measuring.elapsed() < 20'000)
            QCoreApplication::processEvents();
        settle();
    }

    ItemListView& list() const { return *view->itemList(); }

    void settle()
    {
        for (int frame = 0; frame < 600 && driver->isRunning(); ++frame)
            driver->advanceFrame();
        finishFrame();
    }

    // A card in sight whose text is long enough to open.
    std::optional<Item> tallCardInSight() const
    {
        const ItemListModel& model = list().listModel();
        for (int row = 0; row < model.rowCount(); ++row) {
            const ItemListModel::Row& shown = model.row(row);
            if (shown.kind != ItemListModel::RowKind::item)
                continue;
            if (!list().viewport()->rect().intersects(list().visualRect(model.index(row))))
                continue;
            if (workspace->cards().state(shown.item.id).contentHeight > 93)
                return shown.item;
        }
        return std::nullopt;
    }
};

void report(benchmark::State& state, const WorstFrame& worst, const Workspace& space)
{
    state.counters["worstFrameMs"] = worst.wall;
    state.counters["worstFrameCpuMs"] = worst.cpu;
    state.counters["frames"] = worst.frames;
    state.counters["rows"] = space.list().listModel().rowCount();
}

// A long card opens, then closes, each over 0.2 s; the rows below slide.
void cardExpansion(benchmark::State& state)
{
    Workspace space;
    const std::optional<Item> card = space.tallCardInSight();
    if (!card) {
        state.SkipWithError("no card long enough to open");
        return;
    }
    WorstFrame worst;
    for (auto _ : state) {
        for (int toggle = 0; toggle < 2; ++toggle)
            worst.take(framesOf([&] { space.workspace->cards().click(*card); }));
    }
    report(state, worst, space);
}
BENCHMARK(cardExpansion)->Iterations(3)->Unit(benchmark::kMillisecond);

// An item 700 rows down is highlighted: its shadow fades in while the
// column scrolls to it on its spring.
void highlightScroll(benchmark::State& state)
{
    Workspace space;
    const ItemListModel& model = space.list().listModel();
    QList<QUuid> farItems;
    for (int row = 650; row < model.rowCount() && farItems.size() < 4; row += 60) {
        if (model.row(row).kind == ItemListModel::RowKind::item)
            farItems.append(model.row(row).item.id);
    }
    WorstFrame worst;
    int next = 0;
    for (auto _ : state) {
        space.list().verticalScrollBar()->setValue(0);
        space.settle();
        const QUuid target = farItems.at(next++ % farItems.size());
        worst.take(framesOf([&] { space.workspace->highlightItem(target); }));
    }
    report(state, worst, space);
}
BENCHMARK(highlightScroll)->Iterations(3)->Unit(benchmark::kMillisecond);

// Far down the column, an item is added from the composer: the composer
// folds away on its spring, the store saves the item off the window's
// thread, and the column scrolls up to the new card on its own spring while
// its highlight fades in.
void addAndScroll(benchmark::State& state)
{
    Workspace space;
    QScrollBar* bar = space.list().verticalScrollBar();
    // The composer's editor is built when it first opens; that is no part of an add.
    framesOf([&] { space.workspace->beginNewItem(); });
    framesOf([&] { space.workspace->cancelNewItem(); });
    WorstFrame worst;
    int added = 0;
    for (auto _ : state) {
        bar->setValue(bar->maximum() / 2);
        framesOf([&] { space.workspace->beginNewItem(); });
        const QString text = QStringLiteral("Added while far down, number %1").arg(++added);
        const auto landed = [&] {
            const std::optional<QUuid> highlighted = space.workspace->highlightedItemId();
            return highlighted && space.list().listModel().rowOfItem(*highlighted) >= 0
                && space.list().listModel().row(space.list().listModel().rowOfItem(*highlighted)).item.content == text;
        };
        worst.take(framesOf([&] { space.workspace->submitNewItem(text); }, landed));
        if (!landed() || bar->value() != bar->minimum())
            state.SkipWithError("the added item was not scrolled to");
    }
    report(state, worst, space);
}
BENCHMARK(addAndScroll)->Iterations(3)->Unit(benchmark::kMillisecond);

// The composer opens on its spring and closes again, over the full column.
void composerSpring(benchmark::State& state)
{
    Workspace space;
    // Its editor is built when the composer first opens; that first opening is timed on its own.
    const WorstFrame first = framesOf([&] { space.workspace->beginNewItem(); });
    framesOf([&] { space.workspace->cancelNewItem(); });
    WorstFrame worst;
    for (auto _ : state) {
        worst.take(framesOf([&] { space.workspace->beginNewItem(); }));
        worst.take(framesOf([&] { space.workspace->cancelNewItem(); }));
    }
    report(state, worst, space);
    state.counters["firstOpenWorstFrameMs"] = first.wall;
}
BENCHMARK(composerSpring)->Iterations(3)->Unit(benchmark::kMillisecond);

// A card in sight grows into its inline editor, then closes back, each over 0.2 s.
void cardEditing(benchmark::State& state)
{
    Workspace space;
    const ItemListModel& model = space.list().listModel();
    std::optional<Item> card;
    for (int row = 0; row < model.rowCount() && !card; ++row) {
        if (model.row(row).kind == ItemListModel::RowKind::item)
            card = model.row(row).item;
    }
    // The first editor ever built loads what every editor shares; that is timed apart.
    const WorstFrame first = framesOf([&] { space.workspace->cards().startEditing(*card, card->content); });
    framesOf([&] { space.workspace->cards().cancelEditing(*card); });
    WorstFrame worst;
    for (auto _ : state) {
        worst.take(framesOf([&] { space.workspace->cards().startEditing(*card, card->content); }));
        worst.take(framesOf([&] { space.workspace->cards().cancelEditing(*card); }));
    }
    report(state, worst, space);
    state.counters["firstOpenWorstFrameMs"] = first.wall;
}
BENCHMARK(cardEditing)->Iterations(3)->Unit(benchmark::kMillisecond);

// The Done tab of the board with a third of its items done, half of those
// archived: the archived section opens, its rows coming in, and closes.
void archivedSection(benchmark::State& state)
{
    Workspace space([](Board& board) {
        const QDateTime archivedAt = QDateTime::currentDateTimeUtc();
        for (int index = 0; index < board.items.size(); index += 3) {
            board.items[index].status = ItemStatus::done;
            if (index % 2 == 0)
                board.items[index].archivedAt = archivedAt;
        }
    });
    space.workspace->setCurrentView(ViewMode::done);
    space.settle();
    ItemColumnViewModel& column = space.workspace->column();
    // The first opening lays out the archived cards' texts, never shown before; that is timed apart.
    const WorstFrame first = framesOf([&] { column.toggleArchivedSection(); });
    framesOf([&] { column.toggleArchivedSection(); });
    WorstFrame worst;
    for (auto _ : state) {
        worst.take(framesOf([&] { column.toggleArchivedSection(); }));
        worst.take(framesOf([&] { column.toggleArchivedSection(); }));
    }
    report(state, worst, space);
    state.counters["archivedRows"] = double(column.archivedItems().size());
    state.counters["firstOpenWorstFrameMs"] = first.wall;
}
BENCHMARK(archivedSection)->Iterations(3)->Unit(benchmark::kMillisecond);

// The search pill grows out of its button on its spring and closes again.
void searchPill(benchmark::State& state)
{
    Workspace space;
    WorstFrame worst;
    for (auto _ : state) {
        worst.take(framesOf([&] { space.workspace->openSearch(); }));
        worst.take(framesOf([&] { space.workspace->closeSearch(); }));
    }
    report(state, worst, space);
}
BENCHMARK(searchPill)->Iterations(3)->Unit(benchmark::kMillisecond);

// The table, then each transition's median worst frame against 16 ms.
class FrameReporter : public bench::MedianReporter {
public:
    void Finalize() override
    {
        MedianReporter::Finalize();
        for (const std::string& name : names()) {
            const double wall = medianCounter(name, "worstFrameMs");
            const double cpu = medianCounter(name, "worstFrameCpuMs");
            std::printf("%-16s worst frame %6.2f ms (processor %6.2f ms) over %3.0f frames: %s\n", name.c_str(), wall,
                        cpu, medianCounter(name, "frames"),
                        wall <= frameBudgetMs ? "within 16 ms" : "OVER 16 ms");
        }
        for (const std::string& name : names()) {
            const double first = medianCounter(name, "firstOpenWorstFrameMs");
            if (first > 0)
                std::printf("%s: first opening (what it shows built or laid out) worst frame %6.2f ms\n", name.c_str(),
                            first);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test::SteppedAnimationClock stepped;
    driver = &stepped;
    FrameReporter reporter;
    return bench::runInterleaved(argc, argv, &reporter);
}

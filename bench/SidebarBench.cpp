// The sidebar at scale: 200 local boards arranged with 20 dividers. After
// one reorder the list repairs and saves the group's layout and the rows
// follow with row moves; a full refresh reads the layout back against the
// engine's boards. Target: under 5 ms for the reorder and its rebuild.
#include "boards/EngineHarness.h"

#include "sidebar/SidebarBoardsViewModel.h"
#include "sidebar/SidebarModel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

using namespace pellor;
using namespace pellor::test;

namespace {

constexpr int boardCount = 200;
constexpr int dividerEvery = 10; // 20 dividers among 200 boards

struct SidebarScale {
    EngineHarness harness;
    std::unique_ptr<SidebarBoardsViewModel> list;
    std::unique_ptr<SidebarModel> model;
    QList<QUuid> ids;

    SidebarScale()
    {
        QList<SidebarEntryStorage> layout;
        for (int i = 0; i < boardCount; ++i) {
            const Board board = harness.storeBoard(QStringLiteral("Board %1").arg(i), false);
            ids.append(board.id);
            layout.append(SidebarEntryStorage::board(board.id));
            if (i % dividerEvery == 0)
                layout.append(SidebarEntryStorage::divider({QUuid::createUuid(), SidebarDividerColor::teal}));
        }
        harness.settings->set(layout, LocalStoreKeys::sidebarLayout(SidebarSection::local));
        harness.vm().loadBoards(harness.context(), false);
        list = std::make_unique<SidebarBoardsViewModel>(SidebarBoardsViewModel::Dependencies{
            &harness.vm(), harness.settings.get(), &harness.context(), &harness.toasts});
        list->refreshEntries();
        model = std::make_unique<SidebarModel>(harness.vm(), *list);
    }
};

void ReorderAndRebuild200(benchmark::State& state)
{
    SidebarScale scale;
    bool down = true;
    for (auto _ : state) {
        // The first board to the last gap and back again, alternately.
        const QUuid dragged = down ? scale.list->entries(SidebarSection::local).constFirst().id()
                                   : scale.list->entries(SidebarSection::local).constLast().id();
        scale.list->handleBoardDrop(SidebarSection::local, down ? boardCount - 1 : 0, {BoardTransfer{dragged}});
        benchmark::DoNotOptimize(scale.model->rowCount());
        down = !down;
    }
}

void RefreshEntries200(benchmark::State& state)
{
    SidebarScale scale;
    for (auto _ : state) {
        scale.list->refreshEntries();
        benchmark::DoNotOptimize(scale.model->rowCount());
    }
}

} // namespace

BENCHMARK(ReorderAndRebuild200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RefreshEntries200)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

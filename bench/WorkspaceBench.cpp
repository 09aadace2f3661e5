// The board workspace at the sizes users reach: switching to a board of
// 1,000 items until its first rows are laid out and painted, and one
// keystroke of the search over 5,000 items.

#include "OfflineEngine.h"
#include "WidgetBenchmarkMain.h"

#include "boards/BoardViewModel.h"
#include "ui/Animations.h"
#include "workspace/ItemFilter.h"
#include "workspace/ItemListModel.h"
#include "workspace/ItemListView.h"
#include "workspace/StatusCounts.h"
#include "workspace/WorkspaceViewModel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>

using namespace pellor;

namespace {

const QStringList words{"milk", "review", "deploy", "call", "write", "design", "fix", "plan", "sync", "release"};

Board makeBoard(const QString& name, int itemCount)
{
    Board board = Board::makeNew(name, false);
    for (int index = 0; index < itemCount; ++index) {
        Item item = Item::makeNew(QStringLiteral("%1 the **%2** for %3 and check [notes](https://example.com/%4)")
                                      .arg(words.at(index % words.size()), words.at((index * 7) % words.size()))
                                      .arg(index)
                                      .arg(index),
                                  static_cast<ItemStatus>(index % 3), index + 1, board.id, std::nullopt, nullptr);
        item.updatedAt = item.updatedAt.addSecs(-index);
        board.items.append(item);
    }
    return board;
}

// An offline engine and a workspace over it.
struct Workspace : bench::OfflineEngine {
    std::unique_ptr<WorkspaceViewModel> workspace =
        std::make_unique<WorkspaceViewModel>(*engine, container.mainContext(), settings);
};

void paintViewport(ItemListView& list, QImage& image)
{
    list.doItemsLayout();
    QPainter painter(&image);
    list.viewport()->render(&painter);
}

// From the selection of a 1,000-item board to its first 25 rows laid out and painted.
void switchToLargeBoard(benchmark::State& state)
{
    Animations::setEnabled(false);
    Workspace world;
    const Board boards[2] = {makeBoard(QStringLiteral("A"), 1000), makeBoard(QStringLiteral("B"), 1000)};
    world.engine->upsertBoard(boards[0]);
    world.engine->upsertBoard(boards[1]);
    world.engine->setSelectedBoard(boards[0]);
    ItemListView list(*world.workspace);
    list.resize(900, 800);
    QImage image(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    paintViewport(list, image);
    int next = 1;
    for (auto _ : state) {
        world.engine->setSelectedBoard(boards[next]);
        paintViewport(list, image);
        next = 1 - next;
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["rows"] = list.listModel().rowCount();
}
BENCHMARK(switchToLargeBoard)->Unit(benchmark::kMillisecond);

// The filter alone over 5,000 items, with the tab counts it feeds.
void filterFiveThousand(benchmark::State& state)
{
    const Board board = makeBoard(QStringLiteral("Big"), 5000);
    int keystroke = 0;
    for (auto _ : state) {
        const QString query = words.at(keystroke++ % words.size()).left(3);
        const QList<Item> passing = ItemFilter{query, std::nullopt, false}.apply(board.items);
        benchmark::DoNotOptimize(StatusCounts::of(passing));
    }
}
BENCHMARK(filterFiveThousand)->Unit(benchmark::kMicrosecond);

// One keystroke through the workspace: filter, counts, column order and paging state.
void keystrokeOverFiveThousand(benchmark::State& state)
{
    Workspace world;
    const Board board = makeBoard(QStringLiteral("Big"), 5000);
    world.engine->upsertBoard(board);
    world.engine->setSelectedBoard(board);
    int keystroke = 0;
    for (auto _ : state) {
        const QString word = words.at(keystroke % words.size());
        world.engine->setSearchQuery(word.left(2 + keystroke % 2));
        ++keystroke;
        benchmark::DoNotOptimize(StatusCounts::of(world.workspace->filteredItems()));
    }
}
BENCHMARK(keystrokeOverFiveThousand)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return pellor::bench::runWidgetBenchmarks(argc, argv);
}

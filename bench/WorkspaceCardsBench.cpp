// The item cards of a 1,000-item board: painting the visible cards after one
// scroll step (one frame at 120 Hz is 8 ms), and how much a card costs to
// create: painted rows, no widget per card, texts laid out only for rows the
// column has revealed.

#include "OfflineEngine.h"
#include "SampleItems.h"
#include "WidgetBenchmarkMain.h"

#include "boards/BoardViewModel.h"
#include "cards/ItemCardDelegate.h"
#include "ui/Animations.h"
#include "workspace/ItemListModel.h"
#include "workspace/ItemListView.h"
#include "workspace/WorkspaceViewModel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <memory>

using namespace pellor;

namespace {

// An offline engine and a workspace showing one board of cards.
struct Column : bench::OfflineEngine {
    std::unique_ptr<WorkspaceViewModel> workspace;
    std::unique_ptr<ItemListView> list;

    explicit Column(int itemCount)
    {
        Animations::setEnabled(false);
        const Board board = bench::sampleBoard(QStringLiteral("Cards"), itemCount);
        engine->upsertBoard(board);
        engine->setSelectedBoard(board);
        WorkspaceViewModel::Timing timing;
        timing.pageDelayMs = 0;
        workspace = std::make_unique<WorkspaceViewModel>(*engine, container.mainContext(), settings, timing);
        list = std::make_unique<ItemListView>(*workspace);
        list->resize(900, 800);
        list->doItemsLayout();
    }

    void paint(QImage& image)
    {
        QPainter painter(&image);
        list->viewport()->render(&painter);
    }
};

// One scroll step, then the visible cards painted.
void paintAfterScrollStep(benchmark::State& state)
{
    Column column(1000);
    // Reveal every page first, as a user scrolling down the board would.
    for (int page = 0; page < 1000 / ItemColumnViewModel::pageSize + 1; ++page) {
        column.workspace->column().rowShown(column.workspace->column().visibleItemCount() - 1,
                                            int(column.workspace->column().activeItems().size()));
        QCoreApplication::processEvents();
    }
    column.list->doItemsLayout();
    QImage image(column.list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = column.list->verticalScrollBar();
    column.paint(image);
    int direction = 1;
    for (auto _ : state) {
        int next = bar->value() + direction * 120;
        if (next >= bar->maximum() || next <= bar->minimum())
            direction = -direction;
        bar->setValue(std::clamp(next, bar->minimum(), bar->maximum()));
        column.paint(image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["rows"] = column.list->listModel().rowCount();
}
BENCHMARK(paintAfterScrollStep)->Unit(benchmark::kMillisecond);

// Showing a 1,000-item board: what gets made for its cards.
void createCardsOfLargeBoard(benchmark::State& state)
{
    int widgets = 0;
    int texts = 0;
    int rows = 0;
    for (auto _ : state) {
        Column column(1000);
        QImage image(column.list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        column.paint(image);
        widgets = int(column.list->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size());
        texts = column.list->cardDelegate().textCache().size();
        rows = column.list->listModel().rowCount();
        benchmark::DoNotOptimize(image.bits());
    }
    // No widget per card; texts only for the rows revealed so far (one page).
    state.counters["cardWidgets"] = widgets;
    state.counters["textsLaidOut"] = texts;
    state.counters["rows"] = rows;
}
BENCHMARK(createCardsOfLargeBoard)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return pellor::bench::runWidgetBenchmarks(argc, argv);
}

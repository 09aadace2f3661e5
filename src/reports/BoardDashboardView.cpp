/*
 * Shows the dashboard's four series as titled sections in a scrolling grid of two columns. The
 * constructor builds the sections once; after that only their contents change, each time the model
 * says its metrics have changed. A section's place in the array ties its title to its series, so
 * the constructor and showMetrics must keep the same order. The model is held by reference and
 * must outlive the view.
 */
#include "reports/BoardDashboardView.h"

#include "reports/BoardDashboardViewModel.h"
#include "reports/DashboardChartView.h"
#include "reports/DashboardCharts.h"
#include "reports/DashboardSection.h"
#include "reports/ReportWidgets.h"
#include "ui/Palette.h"

#include <QCursor>
#include <QGridLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pellor {

BoardDashboardView::BoardDashboardView(BoardDashboardViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    const int chartHeight = DashboardSection::defaultChartHeight;
    m_sections[0] = new DashboardSection(QStringLiteral("Progress trend"), QStringLiteral("Are we actually finishing things?"),
                                         QStringLiteral("Daily cumulative totals by status for this board (Todo, In Progress, Done)."),
                                         chartHeight);
    m_sections[1] = new DashboardSection(QStringLiteral("Status breakdown"), QStringLiteral("How much is in motion vs completed?"),
                                         QStringLiteral("Current share of Todo, In Progress, and Done items on this board."),
                                         chartHeight);
    m_sections[2] = new DashboardSection(QStringLiteral("Cycle time trend"), QStringLiteral("Are tasks taking longer to finish lately?"),
                                         QStringLiteral("Average days from creation to completion for items finished in each calendar week."),
                                         chartHeight);
    m_sections[3] = new DashboardSection(QStringLiteral("Board activity over time"),
                                         QStringLiteral("Are we adding tasks faster than finishing them?"),
                                         QStringLiteral("Items created per calendar week (including weeks with zero activity)."),
                                         chartHeight);

    // The grid paints no background of its own; the view fills the one behind it in paintEvent.
    auto* grid = new QWidget;
    grid->setAutoFillBackground(false);
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(24, 24, 24, 24);
    gridLayout->setHorizontalSpacing(24);
    gridLayout->setVerticalSpacing(24);
    // Fills row by row: sections 0 and 1 go in the top row, 2 and 3 in the one below. Adding them
    // to the layout also makes them children of the grid.
    for (int index = 0; index < 4; ++index)
        gridLayout->addWidget(m_sections[index], index / 2, index % 2, Qt::AlignTop);
    gridLayout->setColumnStretch(0, 1);
    gridLayout->setColumnStretch(1, 1);
    // Row 2 holds nothing: it takes the spare height in a tall window, so that the two rows of
    // sections stay together at the top.
    gridLayout->setRowStretch(2, 1);

    QScrollArea* scroll = ReportWidgets::verticalScrollArea(grid);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // The signal tells only of later changes, so the metrics the model already holds are shown by
    // the direct call after it. That call needs all four sections to exist.
    connect(&m_model, &BoardDashboardViewModel::metricsChanged, this, &BoardDashboardView::showMetrics);
    showMetrics();
}

void BoardDashboardView::showMetrics()
{
    // Charts are built anew from the current metrics each time, and only for series with points:
    // an empty one passes the empty flag and no chart.
    const BoardDashboardMetrics& metrics = m_model.metrics();
    m_sections[0]->setContent(metrics.statusTrend.isEmpty(),
                              metrics.statusTrend.isEmpty() ? nullptr : DashboardCharts::progressTrend(metrics.statusTrend));
    m_sections[1]->setContent(metrics.statusBreakdown.isEmpty(), metrics.statusBreakdown.isEmpty()
                                                                     ? nullptr
                                                                     : DashboardCharts::statusBreakdown(metrics.statusBreakdown));
    m_sections[2]->setContent(metrics.cycleTimeTrend.isEmpty(), metrics.cycleTimeTrend.isEmpty()
                                                                    ? nullptr
                                                                    : DashboardCharts::cycleTimeTrend(metrics.cycleTimeTrend));
    // Metrics worked out from a board list at least eight weeks here, even with no items, so this
    // series is empty only in metrics that were never worked out.
    m_sections[3]->setContent(metrics.activityTrend.isEmpty(), metrics.activityTrend.isEmpty()
                                                                   ? nullptr
                                                                   : DashboardCharts::activityTrend(metrics.activityTrend));
    // A chart rebuilt under the pointer keeps showing its values.
    for (DashboardSection* section : m_sections) {
        // The cast gives null for a section without a chart, which is then skipped. Being over the
        // section is not enough, as its title is part of it too: the pointer's screen position is
        // translated into the chart's coordinates and must fall inside the chart.
        if (auto* chart = qobject_cast<DashboardChartView*>(section->content()))
            chart->setHovering(section->underMouse() && chart->rect().contains(chart->mapFromGlobal(QCursor::pos())));
    }
}

void BoardDashboardView::paintEvent(QPaintEvent*)
{
    // The temporary painter ends with this statement, so painting is finished before the handler
    // returns.
    QPainter(this).fillRect(rect(), Palette::windowBackground());
}

} // namespace pellor

#pragma once

#include "reports/BoardDashboardMetrics.h"

namespace pellor {

class DashboardChartView;

// Fills a dashboard chart with one series of the metrics: the lines, the
// ring, the line over an area and the bars, with their axes, legends,
// hover points and value labels.
class DashboardCharts {
public:
    static DashboardChartView* progressTrend(const QList<BoardDashboardMetrics::StatusTrendPoint>& points);
    static DashboardChartView* statusBreakdown(const QList<BoardDashboardMetrics::StatusSlice>& slices);
    static DashboardChartView* cycleTimeTrend(const QList<BoardDashboardMetrics::CycleTimePoint>& points);
    static DashboardChartView* activityTrend(const QList<BoardDashboardMetrics::ActivityPoint>& points);

    // "Todo", "In progress", "Done": the dashboard's names of the statuses.
    static QString statusLabel(ItemStatus status);
};

} // namespace pellor

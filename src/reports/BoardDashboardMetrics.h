#pragma once

#include "model/Item.h"
#include "model/ItemStatus.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace pellor {

struct Board;
class DashboardCalendar;

// The four series behind the board dashboard, worked out in one go from a
// board's items (soft-deleted ones left out, archived ones counted), a
// calendar and the calendar's current time. A plain value: it never changes
// once built and cannot fail.
struct BoardDashboardMetrics {
    // How many items stood in each status on one day (the day's start).
    struct StatusTrendPoint {
        QDateTime date;
        int done = 0;
        int inProgress = 0;
        int todo = 0;
        friend bool operator==(const StatusTrendPoint&, const StatusTrendPoint&) = default;
    };

    // The items in one status now, out of all items considered.
    struct StatusSlice {
        ItemStatus status = ItemStatus::todo;
        int count = 0;
        int totalCount = 0;
        QString id() const { return itemStatusText(status); }
        friend bool operator==(const StatusSlice&, const StatusSlice&) = default;
    };

    // The average days from creation to completion of the items finished in one week.
    struct CycleTimePoint {
        QDateTime weekStart;
        double averageDays = 0;
        friend bool operator==(const CycleTimePoint&, const CycleTimePoint&) = default;
    };

    // The items created in one week.
    struct ActivityPoint {
        QDateTime weekStart;
        int count = 0;
        friend bool operator==(const ActivityPoint&, const ActivityPoint&) = default;
    };

    QList<StatusTrendPoint> statusTrend;   // one point per day, first item's day to today
    QList<StatusSlice> statusBreakdown;    // Todo, In Progress, Done; empty statuses left out
    QList<CycleTimePoint> cycleTimeTrend;  // weeks with finished items only, oldest first
    QList<ActivityPoint> activityTrend;    // at least the current week and the 7 before it, no gaps

    BoardDashboardMetrics() = default;
    BoardDashboardMetrics(const Board& board, const DashboardCalendar& calendar);

    // The series of these items as the calendar sees them at `now`.
    static BoardDashboardMetrics make(const QList<Item>& items, const DashboardCalendar& calendar,
                                      const QDateTime& now);

    // Weeks shown before the current one even when nothing was created in them.
    static constexpr int minimumPastWeeks = 7;
};

} // namespace pellor

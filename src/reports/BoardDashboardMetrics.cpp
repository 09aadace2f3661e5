/*
 * Works out the four dashboard series in two stages. Items are first reduced to a status, two
 * calendar days and a duration, so that time zone and deletion questions are settled once; each
 * series is then built separately from that shared list. Per-day and per-week counts are gathered
 * in flat arrays indexed by distance from the earliest date, then read off in date order. Nothing
 * is kept between calls: the result depends only on the items, the calendar and the given time.
 */
#include "reports/BoardDashboardMetrics.h"

#include "model/Board.h"
#include "reports/DashboardCalendar.h"


#include <algorithm>
#include <vector>

namespace pellor {

namespace {

// What the series need of one item, read once: its days in the calendar.
struct DatedItem {
    ItemStatus status;
    QDate createdDay;
    QDate updatedDay;
    double cycleDays; // creation to last update, never below 0
};

constexpr double secondsPerDay = 86400.0;

// Dropping deleted items here keeps them out of every series, and out of the total that the status
// shares are measured against.
std::vector<DatedItem> datedItems(const QList<Item>& items, const DashboardCalendar& calendar)
{
    std::vector<DatedItem> dated;
    dated.reserve(items.size());
    for (const Item& item : items) {
        if (item.deletedAt)
            continue;
        // An item updated 36 hours after its creation gives 129600 seconds, so 1.5 days. An update
        // stamped before the creation gives a negative span, which counts as 0 and so cannot pull
        // a week's average down below zero.
        const double seconds = item.createdAt.msecsTo(item.updatedAt) / 1000.0;
        dated.push_back({item.status, calendar.day(item.createdAt), calendar.day(item.updatedAt),
                         std::max(0.0, seconds / secondsPerDay)});
    }
    return dated;
}

// Each item counts from its creation day on; its last update day stands for
// the day it reached its status, before which it counts one status back.
// Rather than visiting every item on every day, each item marks the days on
// which its counts start and switch, and one running sum over the days reads
// them off.
QList<BoardDashboardMetrics::StatusTrendPoint> makeStatusTrend(const std::vector<DatedItem>& items,
                                                              const DashboardCalendar& calendar, const QDate& today)
{
    if (items.empty())
        return {};
    // The list is known not to be empty here, which front() needs.
    QDate first = items.front().createdDay;
    for (const DatedItem& item : items)
        first = std::min(first, item.createdDay);
    // Every item was created after today, so there is no day to show, and the day count below
    // would not be positive.
    if (today < first)
        return {};

    // Both ends count: from the 1st to the 3rd is 2 days apart but gives 3 points.
    const qint64 dayCount = first.daysTo(today) + 1;
    std::vector<int> todoStarts(dayCount + 1, 0), inProgressStarts(dayCount + 1, 0), doneStarts(dayCount + 1, 0);
    for (const DatedItem& item : items) {
        const qint64 created = first.daysTo(item.createdDay);
        if (created >= dayCount)
            continue; // created after today
        // An update day before the creation day would switch the item before it starts, or index
        // before the array, so the switch happens on the creation day at the earliest.
        const qint64 reached = std::max(created, first.daysTo(item.updatedDay));
        switch (item.status) {
        case ItemStatus::todo:
            ++todoStarts[created];
            break;
        case ItemStatus::inProgress:
            ++todoStarts[created];
            if (reached < dayCount) {
                --todoStarts[reached];
                ++inProgressStarts[reached];
            }
            break;
        case ItemStatus::done:
            ++inProgressStarts[created];
            if (reached < dayCount) {
                --inProgressStarts[reached];
                ++doneStarts[reached];
            }
            break;
        }
    }

    QList<BoardDashboardMetrics::StatusTrendPoint> trend;
    trend.reserve(dayCount);
    int todo = 0, inProgress = 0, done = 0;
    for (qint64 index = 0; index < dayCount; ++index) {
        todo += todoStarts[index];
        inProgress += inProgressStarts[index];
        done += doneStarts[index];
        trend.append({calendar.startOfDay(first.addDays(index)), done, inProgress, todo});
    }
    return trend;
}

QList<BoardDashboardMetrics::StatusSlice> makeStatusBreakdown(const std::vector<DatedItem>& items)
{
    if (items.empty())
        return {};
    // Indexed by the numeric value of the status, so those values must stay within 0 to 2; a
    // further status needs a larger array.
    int counts[3] = {0, 0, 0};
    for (const DatedItem& item : items)
        ++counts[int(item.status)];
    QList<BoardDashboardMetrics::StatusSlice> slices;
    for (ItemStatus status : allItemStatuses()) {
        if (counts[int(status)] > 0)
            slices.append({status, counts[int(status)], int(items.size())});
    }
    return slices;
}

// Tallies values by week in one flat array from the earliest week to the
// latest: no hashing or sorting per item.
template <typename Slot>
class WeekTally {
public:
    WeekTally(const QDate& firstWeek, const QDate& lastWeek)
        : m_first(firstWeek)
        , m_slots(firstWeek.isValid() ? firstWeek.daysTo(lastWeek) / 7 + 1 : 0)
    {
    }
    // Both dates must be week starts, and the week must lie between the two the tally was built
    // with, as nothing checks the index. A week 14 days after the first lands in slot 2.
    Slot& at(const QDate& week) { return m_slots[m_first.daysTo(week) / 7]; }
    QDate week(qsizetype index) const { return m_first.addDays(7 * index); }
    qsizetype size() const { return qsizetype(m_slots.size()); }
    const Slot& operator[](qsizetype index) const { return m_slots[index]; }

private:
    QDate m_first;
    std::vector<Slot> m_slots;
};

QList<BoardDashboardMetrics::CycleTimePoint> makeCycleTimeTrend(const std::vector<DatedItem>& items,
                                                               const DashboardCalendar& calendar)
{
    // Invalid until the first finished item is met, which also tells apart a board with nothing
    // finished.
    QDate first, last;
    for (const DatedItem& item : items) {
        if (item.status != ItemStatus::done)
            continue;
        first = first.isValid() ? std::min(first, item.updatedDay) : item.updatedDay;
        last = last.isValid() ? std::max(last, item.updatedDay) : item.updatedDay;
    }
    if (!first.isValid())
        return {};

    struct Sum {
        double days = 0;
        int count = 0;
    };
    WeekTally<Sum> weeks(calendar.weekStart(first), calendar.weekStart(last));
    for (const DatedItem& item : items) {
        if (item.status != ItemStatus::done)
            continue;
        Sum& sum = weeks.at(calendar.weekStart(item.updatedDay));
        sum.days += item.cycleDays;
        ++sum.count;
    }
    QList<BoardDashboardMetrics::CycleTimePoint> trend;
    // Two items that took 2 and 4 days give 6 / 2 = 3 for their week. Weeks without finished items
    // are skipped, which also avoids dividing by zero.
    for (qsizetype index = 0; index < weeks.size(); ++index) {
        if (weeks[index].count > 0)
            trend.append({calendar.startOfDay(weeks.week(index)), weeks[index].days / weeks[index].count});
    }
    return trend;
}

QList<BoardDashboardMetrics::ActivityPoint> makeActivityTrend(const std::vector<DatedItem>& items,
                                                             const DashboardCalendar& calendar, const QDate& today)
{
    const QDate current = calendar.weekStart(today);
    // 7 weeks back is 49 days, so the tally has at least 49 / 7 + 1 = 8 slots. An older item moves
    // the start further back, and a board without items still gets 8 points of zero.
    const QDate back = current.addDays(-7 * BoardDashboardMetrics::minimumPastWeeks);
    QDate firstWeek = current;
    for (const DatedItem& item : items)
        firstWeek = std::min(firstWeek, calendar.weekStart(item.createdDay));
    const QDate start = std::min(back, firstWeek);

    // Weeks after the current one are never listed, so their items count nowhere.
    WeekTally<int> counts(start, current);
    for (const DatedItem& item : items) {
        const QDate week = calendar.weekStart(item.createdDay);
        // The check also keeps the index in range, since the tally ends at the current week.
        if (week <= current)
            ++counts.at(week);
    }
    QList<BoardDashboardMetrics::ActivityPoint> trend;
    trend.reserve(counts.size());
    for (qsizetype index = 0; index < counts.size(); ++index)
        trend.append({calendar.startOfDay(counts.week(index)), counts[index]});
    return trend;
}

} // namespace

BoardDashboardMetrics::BoardDashboardMetrics(const Board& board, const DashboardCalendar& calendar)
    : BoardDashboardMetrics(make(board.items, calendar, calendar.now()))
{
}

BoardDashboardMetrics BoardDashboardMetrics::make(const QList<Item>& items, const DashboardCalendar& calendar,
                                                  const QDateTime& now)
{
    const std::vector<DatedItem> dated = datedItems(items, calendar);
    // Taken once, so the daily and weekly series end on the same day even if midnight passes
    // meanwhile.
    const QDate today = calendar.day(now);
    BoardDashboardMetrics metrics;
    metrics.statusTrend = makeStatusTrend(dated, calendar, today);
    metrics.statusBreakdown = makeStatusBreakdown(dated);
    metrics.cycleTimeTrend = makeCycleTimeTrend(dated, calendar);
    metrics.activityTrend = makeActivityTrend(dated, calendar, today);
    return metrics;
}

} // namespace pellor

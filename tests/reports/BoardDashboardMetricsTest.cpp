/*
 * Checks the four series that BoardDashboardMetrics derives from a list of items: status counts
 * per day, status shares, average cycle time per week and items created per week. The tests build
 * items at offsets from one fixed instant, pass them with a calendar whose clock is frozen, and
 * compare the results with hand-worked values. Day and week boundaries come from the calendar, so
 * its zone and first weekday decide where an item lands. The status trend is also compared with a
 * slow reference calculation, which is itself held to the hand-written rows before random data
 * relies on it.
 */
#include "model/Board.h"
#include "reports/BoardDashboardMetrics.h"
#include "reports/DashboardCalendar.h"

#include <QRandomGenerator>
#include <QTest>

using namespace pellor;

namespace {

using Metrics = BoardDashboardMetrics;

// Thursday afternoon, 12 March 2026, in UTC.
const QDateTime fixedNow(QDate(2026, 3, 12), QTime(15, 0), QTimeZone::utc());

DashboardCalendar calendarAt(const QDateTime& now, Qt::DayOfWeek firstDay = Qt::Monday,
                             const QTimeZone& zone = QTimeZone::utc())
{
    // The lambda copies the instant, so the calendar's clock stays valid after the referenced
    // argument is gone and gives the same time on each call.
    return DashboardCalendar(zone, firstDay, [now] { return now; });
}

Item item(ItemStatus status, const QDateTime& createdAt, const QDateTime& updatedAt)
{
    Item item;
    item.id = QUuid::createUuid();
    item.status = status;
    item.createdAt = createdAt;
    item.updatedAt = updatedAt;
    return item;
}

// An item made `createdDaysAgo` and last changed `updatedDaysAgo` before fixedNow.
Item itemDaysAgo(ItemStatus status, int createdDaysAgo, int updatedDaysAgo)
{
    // Negative arguments give future times: -2 means two days after fixedNow. Both times keep
    // fixedNow's 15:00 UTC time of day.
    return item(status, fixedNow.addDays(-createdDaysAgo), fixedNow.addDays(-updatedDaysAgo));
}

struct Counts {
    int done, inProgress, todo;
    friend bool operator==(const Counts&, const Counts&) = default;
};

// Drops the dates so that expected trends can be written as bare numbers. Tests that care about
// the dates have to check them separately.
QList<Counts> countsOf(const Metrics& metrics)
{
    QList<Counts> counts;
    for (const auto& point : metrics.statusTrend)
        counts.append({point.done, point.inProgress, point.todo});
    return counts;
}

// The day-by-day reading of the rules, every item visited on every day.
QList<Counts> slowStatusTrend(const QList<Item>& items, const DashboardCalendar& calendar)
{
    // Deleted items go before the first day is sought, so they can't lengthen the trend either.
    // Archived items stay in.
    QList<Item> kept;
    for (const Item& item : items)
        if (!item.deletedAt)
            kept.append(item);
    if (kept.isEmpty())
        return {};
    // Today comes from the calendar's own clock, while Metrics::make is handed its instant as an
    // argument. Both must be the same instant for the two trends to be comparable.
    const QDate today = calendar.day(calendar.now());
    QDate first = calendar.day(kept.first().createdAt);
    for (const Item& item : kept)
        first = std::min(first, calendar.day(item.createdAt));
    QList<Counts> trend;
    // Runs from the earliest creation day through today inclusive, so an item made 2 days ago
    // gives 3 entries. When the earliest creation day lies after today, the loop doesn't run and
    // the trend is empty.
    for (QDate day = first; day <= today; day = day.addDays(1)) {
        Counts counts{0, 0, 0};
        for (const Item& item : kept) {
            if (calendar.day(item.createdAt) > day)
                continue;
            const bool reached = calendar.day(item.updatedAt) <= day;
            if (item.status == ItemStatus::todo)
                ++counts.todo;
            else if (item.status == ItemStatus::inProgress)
                ++(reached ? counts.inProgress : counts.todo);
            else
                ++(reached ? counts.done : counts.inProgress);
        }
        trend.append(counts);
    }
    return trend;
}

} // namespace

// QTest keeps data columns as QVariant values, so the list types used in addColumn and QFETCH are
// declared as metatypes, at global scope as the macro requires.
Q_DECLARE_METATYPE(QList<Item>)
Q_DECLARE_METATYPE(QList<Counts>)

class BoardDashboardMetricsTest : public QObject {
    Q_OBJECT
private slots:
    void emptyBoardShowsEightEmptyWeeks()
    {
        const Metrics metrics = Metrics::make({}, calendarAt(fixedNow), fixedNow);
        QVERIFY(metrics.statusTrend.isEmpty());
        QVERIFY(metrics.statusBreakdown.isEmpty());
        QVERIFY(metrics.cycleTimeTrend.isEmpty());
        // Eight weeks are shown even without items, the current one last. Counting seven weeks
        // back from Monday 9 March gives 19 January.
        QCOMPARE(metrics.activityTrend.size(), 8);
        for (const auto& point : metrics.activityTrend)
            QCOMPARE(point.count, 0);
        QCOMPARE(metrics.activityTrend.last().weekStart, QDateTime(QDate(2026, 3, 9), QTime(0, 0), QTimeZone::utc()));
        QCOMPARE(metrics.activityTrend.first().weekStart, QDateTime(QDate(2026, 1, 19), QTime(0, 0), QTimeZone::utc()));
    }

    // This constructor takes no instant, so "today" can only come from the calendar's clock. An
    // item made and finished that day must give a trend of one day, dated 12 March.
    void boardReadsItsItemsAndTheCalendarClock()
    {
        Board board = Board::makeNew(QStringLiteral("Groceries"), false);
        board.items = {itemDaysAgo(ItemStatus::done, 0, 0)};
        const Metrics metrics(board, calendarAt(fixedNow));
        QCOMPARE(countsOf(metrics), (QList<Counts>{{1, 0, 0}}));
        QCOMPARE(metrics.statusTrend.first().date, QDateTime(QDate(2026, 3, 12), QTime(0, 0), QTimeZone::utc()));
        QCOMPARE(metrics.statusBreakdown, (QList<Metrics::StatusSlice>{{ItemStatus::done, 1, 1}}));
        QCOMPARE(metrics.cycleTimeTrend.size(), 1);
        QCOMPARE(metrics.cycleTimeTrend.first().weekStart, QDateTime(QDate(2026, 3, 9), QTime(0, 0), QTimeZone::utc()));
    }

    // QTest runs this slot first and then statusTrend once for each row. Rows list days from the
    // oldest to today: the item made 5 days ago and finished 2 days ago gives three in-progress
    // days, then three done days.
    void statusTrend_data()
    {
        QTest::addColumn<QList<Item>>("items");
        QTest::addColumn<QList<Counts>>("trend");
        QTest::newRow("todo counts from its creation day")
            << QList<Item>{itemDaysAgo(ItemStatus::todo, 2, 0)} << QList<Counts>{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        QTest::newRow("in progress counts as todo until its update day")
            << QList<Item>{itemDaysAgo(ItemStatus::inProgress, 3, 1)}
            << QList<Counts>{{0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};
        QTest::newRow("done counts as in progress until its update day")
            << QList<Item>{itemDaysAgo(ItemStatus::done, 5, 2)}
            << QList<Counts>{{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
        QTest::newRow("update before creation counts as reached")
            << QList<Item>{itemDaysAgo(ItemStatus::done, 1, 4)} << QList<Counts>{{1, 0, 0}, {1, 0, 0}};
        QTest::newRow("later items join on their day")
            << QList<Item>{itemDaysAgo(ItemStatus::todo, 1, 1), itemDaysAgo(ItemStatus::done, 0, 0)}
            << QList<Counts>{{0, 0, 1}, {1, 0, 1}};
        // The deleted item is the older one, so if it were merely left uncounted but still set the
        // start, the trend would have four days instead of two.
        Item deleted = itemDaysAgo(ItemStatus::todo, 3, 3);
        deleted.deletedAt = fixedNow;
        Item archived = itemDaysAgo(ItemStatus::done, 1, 1);
        archived.archivedAt = fixedNow;
        QTest::newRow("deleted counts nowhere, archived everywhere")
            << QList<Item>{deleted, archived} << QList<Counts>{{1, 0, 0}, {1, 0, 0}};
        QTest::newRow("only future items give no days")
            << QList<Item>{itemDaysAgo(ItemStatus::todo, -2, -2)} << QList<Counts>{};
        QTest::newRow("a future item is left out of today")
            << QList<Item>{itemDaysAgo(ItemStatus::todo, 1, 1), itemDaysAgo(ItemStatus::done, -3, -3)}
            << QList<Counts>{{0, 0, 1}, {0, 0, 1}};
    }
    void statusTrend()
    {
        QFETCH(QList<Item>, items);
        QFETCH(QList<Counts>, trend);
        const auto calendar = calendarAt(fixedNow);
        const Metrics metrics = Metrics::make(items, calendar, fixedNow);
        QCOMPARE(countsOf(metrics), trend);
        // Ties the slow calculation to the hand-written rows, so that the random test can use it
        // as its yardstick.
        QCOMPARE(trend, slowStatusTrend(items, calendar));
        if (!trend.isEmpty())
            QCOMPARE(metrics.statusTrend.last().date, QDateTime(QDate(2026, 3, 12), QTime(0, 0), QTimeZone::utc()));
    }

    // The running sums must give exactly what visiting every item on every day gives.
    void statusTrendMatchesTheDayByDayReading()
    {
        // The fixed seed yields the same 400 items on each run, so a failure can be repeated.
        QRandomGenerator random(20260312);
        QList<Item> items;
        for (int index = 0; index < 400; ++index) {
            // The upper bound is exclusive, so creation ranges from 10 days ahead to 199 days
            // back. The update falls between 3 days before the creation and 59 days after it,
            // which brings in both reversed and future updates.
            const int created = random.bounded(-10, 200);
            const int updated = created - random.bounded(-3, 60);
            // The cast assumes that the three statuses are numbered 0 to 2.
            Item made = itemDaysAgo(ItemStatus(random.bounded(3)), created, updated);
            // Shifts the creation by up to about 11 hours. From 15:00 UTC that can reach 02:06 UTC
            // the next day, still the same day in New York, or 03:53 UTC, already the previous
            // evening there. Using UTC days instead of the calendar's would therefore give
            // different counts.
            made.createdAt = made.createdAt.addSecs(random.bounded(-40000, 40000));
            if (random.bounded(10) == 0)
                made.deletedAt = fixedNow;
            items.append(made);
        }
        // The roughly 200 days before fixedNow include both a autumn and a spring clock change in
        // New York.
        const auto calendar = calendarAt(fixedNow, Qt::Sunday, QTimeZone("America/New_York"));
        QCOMPARE(countsOf(Metrics::make(items, calendar, fixedNow)), slowStatusTrend(items, calendar));
    }

    void statusBreakdown_data()
    {
        QTest::addColumn<QList<Item>>("items");
        QTest::addColumn<QList<Metrics::StatusSlice>>("slices");
        QTest::newRow("empty statuses left out")
            << QList<Item>{itemDaysAgo(ItemStatus::done, 1, 0), itemDaysAgo(ItemStatus::inProgress, 1, 0),
                           itemDaysAgo(ItemStatus::done, 2, 0)}
            << QList<Metrics::StatusSlice>{{ItemStatus::inProgress, 1, 3}, {ItemStatus::done, 2, 3}};
        QTest::newRow("only done") << QList<Item>{itemDaysAgo(ItemStatus::done, 1, 0), itemDaysAgo(ItemStatus::done, 3, 2)}
                                   << QList<Metrics::StatusSlice>{{ItemStatus::done, 2, 2}};
        QTest::newRow("fixed order")
            << QList<Item>{itemDaysAgo(ItemStatus::done, 1, 0), itemDaysAgo(ItemStatus::todo, 1, 0),
                           itemDaysAgo(ItemStatus::inProgress, 1, 0)}
            << QList<Metrics::StatusSlice>{{ItemStatus::todo, 1, 3}, {ItemStatus::inProgress, 1, 3},
                                           {ItemStatus::done, 1, 3}};
        // Unlike the status trend, the breakdown has no date limit, so an item dated nine days
        // ahead is counted.
        QTest::newRow("future items count now") << QList<Item>{itemDaysAgo(ItemStatus::todo, -9, -9)}
                                                << QList<Metrics::StatusSlice>{{ItemStatus::todo, 1, 1}};
    }
    void statusBreakdown()
    {
        QFETCH(QList<Item>, items);
        QFETCH(QList<Metrics::StatusSlice>, slices);
        QCOMPARE(Metrics::make(items, calendarAt(fixedNow), fixedNow).statusBreakdown, slices);
    }

    void cycleTimeAveragesEachWeek()
    {
        // The week is chosen by the update, not the creation: the first item was made on Sunday 1
        // March but belongs to the week of 2 March. That week averages (1 + 4) / 2 = 2.5 days. The
        // unfinished item was updated in the same week and would raise the average if it were
        // counted.
        const QDateTime monday(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());
        const QList<Item> items{
            item(ItemStatus::done, monday.addDays(-1), monday),               // 1 day, week of Mar 2
            item(ItemStatus::done, monday.addDays(1), monday.addDays(5)),     // 4 days, week of Mar 2
            item(ItemStatus::done, monday.addDays(-10), monday.addDays(-7)),  // 3 days, week of Feb 23
            item(ItemStatus::done, monday.addDays(9), monday.addDays(8)),     // negative: 0, week of Mar 9
            item(ItemStatus::inProgress, monday.addDays(-30), monday),        // not finished
        };
        const Metrics metrics = Metrics::make(items, calendarAt(fixedNow), fixedNow);
        const auto week = [](int month, int day) { return QDateTime(QDate(2026, month, day), QTime(0, 0), QTimeZone::utc()); };
        QCOMPARE(metrics.cycleTimeTrend, (QList<Metrics::CycleTimePoint>{{week(2, 23), 3.0}, {week(3, 2), 2.5}, {week(3, 9), 0.0}}));
    }

    void cycleTimeIsEmptyWithoutDoneItems()
    {
        const Metrics metrics = Metrics::make({itemDaysAgo(ItemStatus::todo, 1, 1)}, calendarAt(fixedNow), fixedNow);
        QVERIFY(metrics.cycleTimeTrend.isEmpty());
        QVERIFY(!metrics.statusTrend.isEmpty());
    }

    void activityReachesBackToTheFirstCreation()
    {
        // 140 days before 12 March is Thursday 23 October 2025, whose week starts on Monday the
        // 20th. Twenty weeks back plus the current one make 21, so eight is a minimum, not a
        // limit. The oldest item was updated today yet adds nothing to the last week, because
        // creations are what is counted.
        const QList<Item> items{itemDaysAgo(ItemStatus::todo, 20 * 7, 0), itemDaysAgo(ItemStatus::done, 0, 0),
                                itemDaysAgo(ItemStatus::done, 1, 0), itemDaysAgo(ItemStatus::todo, -7, -7)};
        const Metrics metrics = Metrics::make(items, calendarAt(fixedNow), fixedNow);
        QCOMPARE(metrics.activityTrend.size(), 21);
        QCOMPARE(metrics.activityTrend.first().count, 1);
        QCOMPARE(metrics.activityTrend.first().weekStart, QDateTime(QDate(2025, 10, 20), QTime(0, 0), QTimeZone::utc()));
        QCOMPARE(metrics.activityTrend.last().count, 2); // the future item counts nowhere
        int total = 0;
        for (int index = 0; index < metrics.activityTrend.size(); ++index) {
            total += metrics.activityTrend.at(index).count;
            // Weeks without items must still appear with a zero count, so neighbouring starts are
            // exactly seven days apart.
            if (index > 0)
                QCOMPARE(metrics.activityTrend.at(index - 1).weekStart.daysTo(metrics.activityTrend.at(index).weekStart), 7);
        }
        QCOMPARE(total, 3);
    }

    void onlyFutureItemsStillShowEightWeeks()
    {
        // A creation on 22 March neither adds a later week nor counts in the current one.
        const Metrics metrics = Metrics::make({itemDaysAgo(ItemStatus::todo, -10, -10)}, calendarAt(fixedNow), fixedNow);
        QVERIFY(metrics.statusTrend.isEmpty());
        QCOMPARE(metrics.activityTrend.size(), 8);
        for (const auto& point : metrics.activityTrend)
            QCOMPARE(point.count, 0);
    }

    // The start is the latest configured first weekday on or before the day, so the step back is 0
    // to 6 days. Sunday 15 March goes back six days with Monday weeks and none with Sunday weeks.
    void weekStart_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("firstDay");
        QTest::addColumn<QDate>("start");
        QTest::newRow("Sunday, Monday weeks") << QDate(2026, 3, 15) << int(Qt::Monday) << QDate(2026, 3, 9);
        QTest::newRow("Sunday, Sunday weeks") << QDate(2026, 3, 15) << int(Qt::Sunday) << QDate(2026, 3, 15);
        QTest::newRow("Monday, Monday weeks") << QDate(2026, 3, 9) << int(Qt::Monday) << QDate(2026, 3, 9);
        QTest::newRow("Monday, Sunday weeks") << QDate(2026, 3, 9) << int(Qt::Sunday) << QDate(2026, 3, 8);
        QTest::newRow("Saturday, Saturday weeks") << QDate(2026, 3, 14) << int(Qt::Saturday) << QDate(2026, 3, 14);
        QTest::newRow("across the year") << QDate(2026, 1, 1) << int(Qt::Monday) << QDate(2025, 12, 29);
    }
    void weekStart()
    {
        QFETCH(QDate, day);
        QFETCH(int, firstDay);
        QFETCH(QDate, start);
        QCOMPARE(calendarAt(fixedNow, Qt::DayOfWeek(firstDay)).weekStart(day), start);
    }

    void weekStartDecidesWhichWeekCounts()
    {
        // A Sunday item: with Sunday weeks it opens the current week; with Monday weeks it closes the last.
        const QList<Item> items{item(ItemStatus::todo, QDateTime(QDate(2026, 3, 8), QTime(12, 0), QTimeZone::utc()), fixedNow)};
        const Metrics sunday = Metrics::make(items, calendarAt(fixedNow, Qt::Sunday), fixedNow);
        const Metrics monday = Metrics::make(items, calendarAt(fixedNow, Qt::Monday), fixedNow);
        QCOMPARE(sunday.activityTrend.last().weekStart.date(), QDate(2026, 3, 8));
        QCOMPARE(sunday.activityTrend.last().count, 1);
        QCOMPARE(monday.activityTrend.last().weekStart.date(), QDate(2026, 3, 9));
        QCOMPARE(monday.activityTrend.last().count, 0);
        // With Monday weeks the item falls in the week of 2 March, the last but one.
        QCOMPARE(monday.activityTrend.at(monday.activityTrend.size() - 2).count, 1);
    }

    void daylightSavingWeeksStartAtLocalMidnight_data()
    {
        // Berlin changes its clocks on Sunday 29 March and Sunday 25 October 2026. Each date is
        // the Wednesday of the second week after the change, so the week holding the change is
        // third from the end.
        QTest::addColumn<QDate>("today");
        QTest::newRow("spring forward") << QDate(2026, 4, 8);
        QTest::newRow("fall back") << QDate(2026, 11, 4);
    }
    void daylightSavingWeeksStartAtLocalMidnight()
    {
        QFETCH(QDate, today);
        const QTimeZone berlin("Europe/Berlin");
        const QDateTime now(today, QTime(12, 0), berlin);
        const auto calendar = calendarAt(now, Qt::Monday, berlin);
        // Just after local midnight on the Monday after the change, and just before it.
        const QDate monday = calendar.weekStart(today).addDays(-7);
        // The two items are an hour apart but belong to different weeks. In spring, 00:30 on
        // Monday in Berlin is 22:30 UTC on Sunday, so grouping by UTC would put the Monday item a
        // week too early.
        const QList<Item> items{item(ItemStatus::done, QDateTime(monday, QTime(0, 30), berlin), QDateTime(monday, QTime(0, 40), berlin)),
                                item(ItemStatus::todo, QDateTime(monday.addDays(-1), QTime(23, 30), berlin), now)};
        const Metrics metrics = Metrics::make(items, calendar, now);
        for (const auto& point : metrics.activityTrend) {
            // Stepping back a fixed 168 hours from Monday 30 March would land at 23:00 on Sunday
            // 22 March, failing both this check and the weekday check.
            QCOMPARE(point.weekStart.toTimeZone(berlin).time(), QTime(0, 0));
            QCOMPARE(point.weekStart.toTimeZone(berlin).date().dayOfWeek(), int(Qt::Monday));
        }
        for (const auto& point : metrics.statusTrend)
            QCOMPARE(point.date.toTimeZone(berlin).time(), QTime(0, 0));
        const qsizetype last = metrics.activityTrend.size() - 1;
        QCOMPARE(metrics.activityTrend.at(last - 1).count, 1); // the Monday item
        QCOMPARE(metrics.activityTrend.at(last - 2).count, 1); // the Sunday item, a week earlier
        // Only the Monday item is done, so it alone yields a cycle time point, in the week of its
        // update.
        QCOMPARE(metrics.cycleTimeTrend.size(), 1);
        QCOMPARE(metrics.cycleTimeTrend.first().weekStart, calendar.startOfDay(monday));
        // The week that holds the change is an hour shorter or longer than seven days.
        const qint64 hours = metrics.activityTrend.at(last - 2).weekStart.secsTo(metrics.activityTrend.at(last - 1).weekStart) / 3600;
        // Seven days are 168 hours; the spring row loses one and the autumn row gains one.
        QCOMPARE(hours, today.month() == 4 ? 167 : 169);
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display. The moc output is
// included below because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(BoardDashboardMetricsTest)
#include "BoardDashboardMetricsTest.moc"

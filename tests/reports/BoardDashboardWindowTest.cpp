/*
 * Checks the insights window of a single board: its title, when its figures are recounted, which
 * of its four cards are empty, and where the charts put their value labels. A test selects a board
 * on an EngineHarness, then builds the window or its view model on harness.vm() with a calendar
 * stopped at one moment. A section's content() is a DashboardChartView only while the section has
 * something to show. Hovering brings up the candidate labels, currentLabels(), and placedLabels()
 * holds those that found room. The harness is created before the window and has to outlive it.
 */
#include "boards/EngineHarness.h"

#include "reports/BoardDashboardView.h"
#include "reports/BoardDashboardViewModel.h"
#include "reports/BoardDashboardWindow.h"
#include "reports/DashboardCalendar.h"
#include "reports/DashboardChartView.h"
#include "reports/DashboardSection.h"
#include "reports/ReportFonts.h"
#include "ui/WindowManager.h"

#include <QDir>
#include <QLegend>
#include <QLegendMarker>
#include <QLocale>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

// 12 March 2026 is a Thursday. The weekday matters: in a week starting on Monday, an item created
// three days ago falls on Monday the 9th and still belongs to the current week, while one created
// four days ago belongs to the week before.
const QDateTime fixedNow(QDate(2026, 3, 12), QTime(15, 0), QTimeZone::utc());

// The clock is passed in as a function, so "now" stays at fixedNow and the expected day and week
// counts hold whenever the tests run. UTC and Monday are given outright to keep the machine's time
// zone and locale out of the results.
DashboardCalendar fixedCalendar()
{
    return DashboardCalendar(QTimeZone::utc(), Qt::Monday, [] { return fixedNow; });
}

// Ages are whole days back from fixedNow, so a smaller number is more recent. Only createdAt and
// updatedAt place the item in time; a finished item gets no separate completion date here, and its
// updatedDaysAgo is the one later moment it carries.
Item itemOn(const Board& board, ItemStatus status, int createdDaysAgo, int updatedDaysAgo)
{
    Item item = EngineHarness::makeItem(board.id, QStringLiteral("x"));
    item.status = status;
    item.createdAt = fixedNow.addDays(-createdDaysAgo);
    item.updatedAt = fixedNow.addDays(-updatedDaysAgo);
    return item;
}

// A board with a few months of history, for the charts to have something to show.
Board busyBoard()
{
    Board board = EngineHarness::makeBoard(QStringLiteral("Groceries"), false);
    for (int day = 0; day < 90; day += 3) {
        board.items.append(itemOn(board, ItemStatus::done, day + 4, day + (day % 7)));
        if (day % 2 == 0)
            board.items.append(itemOn(board, ItemStatus::inProgress, day + 2, day));
        if (day % 9 == 0)
            board.items.append(itemOn(board, ItemStatus::todo, day, day));
    }
    return board;
}

// Joins text and caption with a space, as in "2 items 67%", so that a whole set of labels can be
// compared at once. A label without a caption gives its text alone, with no trailing space.
QStringList labelTexts(DashboardChartView* chart)
{
    QStringList texts;
    for (const ChartValueLabel& label : chart->currentLabels())
        texts.append(label.caption.isEmpty() ? label.text : label.text + u' ' + label.caption);
    return texts;
}

// Shows the window and rests the pointer on its progress chart.
DashboardChartView* pointAtTrend(BoardDashboardWindow& window)
{
    // The window has to be on screen before the pointer moves, or the chart would get no pointer
    // events. A null return means that the window never appeared or that the card holds its empty
    // state instead of a chart.
    window.resize(1100, 720);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return nullptr;
    auto* trend = qobject_cast<DashboardChartView*>(window.view()->progressTrend()->content());
    if (!trend)
        return nullptr;
    // The move is aimed at the viewport, the child widget of a graphics view that receives its
    // mouse events. The hover arrives through the event loop, hence the wait that follows.
    QTest::mouseMove(trend->viewport(), trend->viewport()->rect().center());
    // Callers check the hover themselves.
    (void)QTest::qWaitFor([trend] { return trend->isHovering(); });
    return trend;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// first to fill the table of its namesake. The tests build their own harness and board, so none
// depends on what an earlier one selected.
class BoardDashboardWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. A fixed default locale keeps numbers and dates formatted through
    // QLocale the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void titleFollowsTheSelectedBoard()
    {
        EngineHarness harness;
        Board board = EngineHarness::makeBoard(QStringLiteral("Groceries"), false);
        // The first board is selected before the window exists and the second after, so both the
        // title set at construction and its later update are covered. The edited copy keeps its
        // id, which makes the second selection a rename and not another board.
        harness.vm().setSelectedBoard(board);
        BoardDashboardWindow window(harness.vm(), fixedCalendar());
        QCOMPARE(window.windowTitle(), QStringLiteral("Groceries Insights"));
        QCOMPARE(WindowManager::windowIdentifier(&window), QStringLiteral("board-dashboard"));
        board.name = QStringLiteral("Errands");
        harness.vm().setSelectedBoard(board);
        QCOMPARE(window.windowTitle(), QStringLiteral("Errands Insights"));
        QCOMPARE(window.minimumSize(), QSize(1100, 720));
    }

    void metricsAreWorkedOutOncePerChangeOfTheBoard()
    {
        EngineHarness harness;
        Board board = busyBoard();
        harness.vm().setSelectedBoard(board);
        // Building the model already counts once, so the counts below start from 1.
        BoardDashboardViewModel model(harness.vm(), fixedCalendar());
        QCOMPARE(model.computeCount(), 1);

        board.name = QStringLiteral("Renamed"); // same items: nothing to count again
        harness.vm().setSelectedBoard(board);
        QCOMPARE(model.computeCount(), 1);
        QCOMPARE(model.title(), QStringLiteral("Renamed Insights"));

        // Read before the new item is added, as the board already has items in the latest period.
        // The item created at fixedNow must raise that last entry by exactly one and bring the
        // total from 55 to 56.
        const int createdThisWeek = model.metrics().activityTrend.last().count;
        board.items.append(itemOn(board, ItemStatus::todo, 0, 0));
        harness.vm().setSelectedBoard(board);
        QCOMPARE(model.computeCount(), 2);
        QCOMPARE(model.metrics().statusBreakdown.first().totalCount, board.items.size());
        QCOMPARE(model.metrics().activityTrend.last().count, createdThisWeek + 1);
    }

    void emptyCardsShowTheEmptyState_data()
    {
        QTest::addColumn<int>("statuses"); // 0: no items, 1: none done, 2: all kinds
        QTest::addColumn<QList<bool>>("empty");
        // The four flags follow the order of the sections list in the test: progress, status
        // breakdown, cycle time, activity. Activity is never expected empty, even on a board
        // without items, and cycle time needs at least one finished item.
        QTest::newRow("no items") << 0 << QList<bool>{true, true, true, false};
        QTest::newRow("none done") << 1 << QList<bool>{false, false, true, false};
        QTest::newRow("all kinds") << 2 << QList<bool>{false, false, false, false};
    }
    void emptyCardsShowTheEmptyState()
    {
        QFETCH(int, statuses);
        QFETCH(QList<bool>, empty);
        EngineHarness harness;
        Board board = EngineHarness::makeBoard(QStringLiteral("Board"), false);
        // The steps build on each other: 1 gives two open items, and 2 keeps those and adds a
        // finished one.
        if (statuses >= 1)
            board.items = {itemOn(board, ItemStatus::todo, 3, 1), itemOn(board, ItemStatus::inProgress, 2, 1)};
        if (statuses >= 2)
            board.items.append(itemOn(board, ItemStatus::done, 5, 1));
        harness.vm().setSelectedBoard(board);
        BoardDashboardWindow window(harness.vm(), fixedCalendar());
        BoardDashboardView* view = window.view();
        const QList<DashboardSection*> sections{view->progressTrend(), view->statusBreakdown(), view->cycleTimeTrend(),
                                                view->activityTrend()};
        for (int index = 0; index < 4; ++index) {
            QCOMPARE(sections.at(index)->isEmpty(), empty.at(index));
            // The cast gives null for anything that is not a chart, so this ties isEmpty() to what
            // the card really holds: a chart when it has data, some other widget when it is empty.
            QCOMPARE(qobject_cast<DashboardChartView*>(sections.at(index)->content()) == nullptr, empty.at(index));
        }
    }

    void valueLabelsShowOnlyWhileHovered()
    {
        EngineHarness harness;
        Board board = EngineHarness::makeBoard(QStringLiteral("Board"), false);
        board.items = {itemOn(board, ItemStatus::inProgress, 2, 1), itemOn(board, ItemStatus::done, 2, 1),
                       itemOn(board, ItemStatus::done, 3, 0)};
        harness.vm().setSelectedBoard(board);
        BoardDashboardWindow window(harness.vm(), fixedCalendar());
        window.resize(1100, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto* breakdown = qobject_cast<DashboardChartView*>(window.view()->statusBreakdown()->content());
        QVERIFY(breakdown);
        QVERIFY(breakdown->currentLabels().isEmpty());
        breakdown->setHovering(true);
        QCOMPARE(labelTexts(breakdown), (QStringList{"1 items 33%", "2 items 67%"}));
        breakdown->setHovering(false);
        QVERIFY(breakdown->currentLabels().isEmpty());

        auto* trend = qobject_cast<DashboardChartView*>(window.view()->progressTrend()->content());
        trend->setHovering(true);
        // The oldest item was created three days ago, so the chart runs from the 9th to the 12th
        // of March, four days with both ends counted.
        QCOMPARE(trend->currentLabels().size(), 3 * 4); // three statuses on four days
        int legendEntries = 0;
        for (QLegendMarker* marker : trend->chart()->legend()->markers())
            legendEntries += marker->isVisible() ? 1 : 0;
        QCOMPARE(legendEntries, 3); // the hover points stay out of the legend
        auto* activity = qobject_cast<DashboardChartView*>(window.view()->activityTrend()->content());
        activity->setHovering(true);
        QCOMPARE(activity->currentLabels().size(), 8);
        // All three items were created two or three days ago, on the 10th or the 9th, and so fall
        // in the last bar's week.
        QCOMPARE(activity->currentLabels().last().text, QStringLiteral("3"));
        for (const ChartValueLabel& label : activity->currentLabels())
            QVERIFY(activity->sceneRect().contains(label.at));
    }

    // Two thin sectors side by side (one Todo, one In Progress among many
    // done): every sector's figures show, apart from each other, captions
    // and all, and inside the chart.
    void everySectorOfTheBreakdownShowsItsFigures()
    {
        EngineHarness harness;
        Board board = EngineHarness::makeBoard(QStringLiteral("Shipping"), false);
        board.items = {itemOn(board, ItemStatus::todo, 3, 1), itemOn(board, ItemStatus::inProgress, 2, 1)};
        // With 98 done items the board holds exactly 100, so a single item is 1% and makes the
        // thinnest sector whose figure is still a whole percent.
        for (int index = 0; index < 98; ++index)
            board.items.append(itemOn(board, ItemStatus::done, 5, 1));
        harness.vm().setSelectedBoard(board);
        BoardDashboardWindow window(harness.vm(), fixedCalendar());
        window.resize(1100, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* breakdown = qobject_cast<DashboardChartView*>(window.view()->statusBreakdown()->content());
        QVERIFY(breakdown);
        breakdown->setHovering(true);

        const QList<PlacedValueLabel> placed = breakdown->placedLabels();
        QStringList shown;
        for (const PlacedValueLabel& label : placed)
            shown.append(label.label.text + u' ' + label.label.caption);
        // Sorting frees the comparison from the order in which the labels were placed, which is
        // not what this test is about.
        shown.sort();
        QCOMPARE(shown, (QStringList{"1 items 1%", "1 items 1%", "98 items 98%"}));
        const QFont font = ReportFonts::caption2();
        // Compares each pair once by starting b after a. The extent is measured with the caption
        // font and takes in the caption as well as the pill; comparing pills alone would miss a
        // caption running into its neighbour.
        for (qsizetype a = 0; a < placed.size(); ++a) {
            const QRectF covered = DashboardChartView::labelExtent(placed.at(a), font);
            QVERIFY(breakdown->sceneRect().contains(covered));
            for (qsizetype b = a + 1; b < placed.size(); ++b)
                QVERIFY(!covered.intersects(DashboardChartView::labelExtent(placed.at(b), font)));
        }
        breakdown->setHovering(false);
    }

    // Pointing at the progress chart of a busy board shows the latest day's three
    // figures, always, and as many earlier ones as fit without two labels meeting.
    void progressLabelsShowTodayAndNeverOverlap()
    {
        EngineHarness harness;
        harness.vm().setSelectedBoard(busyBoard());
        BoardDashboardWindow window(harness.vm(), fixedCalendar());
        DashboardChartView* trend = pointAtTrend(window);
        QVERIFY(trend && trend->isHovering());

        const QList<PlacedValueLabel> placed = trend->placedLabels();
        // Counted twice on purpose: first among the candidates, to show that the latest day really
        // offers three pinned labels, then among the placed ones, to show that none of them was
        // dropped for lack of room.
        int today = 0;
        for (const ChartValueLabel& label : trend->currentLabels())
            today += label.pinned ? 1 : 0;
        QCOMPARE(today, 3);
        int shownToday = 0;
        for (qsizetype a = 0; a < placed.size(); ++a) {
            shownToday += placed.at(a).label.pinned ? 1 : 0;
            for (qsizetype b = a + 1; b < placed.size(); ++b)
                QVERIFY2(!placed.at(a).pill.intersects(placed.at(b).pill),
                         qPrintable(placed.at(a).label.text + u'/' + placed.at(b).label.text));
        }
        QCOMPARE(shownToday, 3);
        QVERIFY(placed.size() > 3 * 3); // earlier days show too where there is room
        QVERIFY(placed.size() < trend->currentLabels().size()); // but not all of 90 days

        // Three figures of one day at the same height are stacked, not piled up.
        ChartValueLabel same{QPointF(200, 100), QStringLiteral("12"), Qt::green, {}, 0, false, true};
        // Calls the placement directly, without a window. The three labels share one anchor with
        // free space around it, so only their separation is tested and not the edges of the chart.
        const QList<PlacedValueLabel> stacked =
            DashboardChartView::place({same, same, same}, QFont(), QRectF(0, 0, 400, 300));
        QCOMPARE(stacked.size(), 3);
        QVERIFY(!stacked.at(0).pill.intersects(stacked.at(1).pill));
        QVERIFY(!stacked.at(1).pill.intersects(stacked.at(2).pill));

        // Takes the pointer off the chart, so that the hover does not linger into the next test.
        QTest::mouseMove(&window, QPoint(2, 2));
    }

    // Done as the highest line runs along the chart's top: today's three
    // figures still show, all inside the chart and apart.
    void todaysLabelsStayInsideWhenDoneIsHighest()
    {
        EngineHarness harness;
        Board board = EngineHarness::makeBoard(QStringLiteral("Shipping"), false);
        for (int index = 0; index < 138; ++index)
            board.items.append(itemOn(board, ItemStatus::done, 12 - index % 12, index % 12));
        for (int index = 0; index < 4; ++index)
            board.items.append(itemOn(board, ItemStatus::inProgress, 6, 2));
        board.items.append(itemOn(board, ItemStatus::todo, 3, 3));
        harness.vm().setSelectedBoard(board);
        BoardDashboardWindow window(harness.vm(), fixedCalendar());
        DashboardChartView* trend = pointAtTrend(window);
        QVERIFY(trend && trend->isHovering());

        QList<PlacedValueLabel> today;
        for (const PlacedValueLabel& placed : trend->placedLabels()) {
            if (placed.label.pinned)
                today.append(placed);
        }
        QCOMPARE(today.size(), 3);
        QStringList texts;
        for (const PlacedValueLabel& placed : today) {
            texts.append(placed.label.text);
            QVERIFY2(trend->sceneRect().contains(placed.pill),
                     qPrintable(placed.label.text + QStringLiteral(" outside the chart")));
        }
        // The highest figure is the one most likely to be pushed out at the top, so it is asked
        // for by name.
        QVERIFY(texts.contains(QStringLiteral("138")));
        if (const QString folder = qEnvironmentVariable("PELLOR_SCREENSHOT_DIR"); !folder.isEmpty())
            trend->grab().save(QDir(folder).filePath(QStringLiteral("reports-progress-done-highest.png")));
        for (qsizetype a = 0; a < today.size(); ++a) {
            for (qsizetype b = a + 1; b < today.size(); ++b)
                QVERIFY(!today.at(a).pill.intersects(today.at(b).pill));
        }

        // The same three at the very top and at the very right edge of a small chart.
        ChartValueLabel top{QPointF(398, 2), QStringLiteral("138"), Qt::green, {}, -18, false, true};
        ChartValueLabel middle{QPointF(398, 2), QStringLiteral("4"), Qt::yellow, {}, 0, false, true};
        ChartValueLabel bottom{QPointF(398, 2), QStringLiteral("1"), Qt::blue, {}, 18, false, true};
        // The shared anchor lies 2 units from the top and from the right edge of this 400 by 300
        // area. Labels left there would stick out, so placement has to move them inwards and still
        // keep them apart.
        const QRectF bounds(0, 0, 400, 300);
        const QList<PlacedValueLabel> placed = DashboardChartView::place({top, middle, bottom}, QFont(), bounds);
        QCOMPARE(placed.size(), 3);
        for (const PlacedValueLabel& label : placed)
            QVERIFY(bounds.contains(label.pill));
        QVERIFY(!placed.at(0).pill.intersects(placed.at(1).pill));
        QVERIFY(!placed.at(1).pill.intersects(placed.at(2).pill));
        QTest::mouseMove(&window, QPoint(2, 2));
    }

    // Under a real display, PELLOR_SCREENSHOT_DIR saves the window with a busy board, hovered.
    void screenshot()
    {
        const QString folder = qEnvironmentVariable("PELLOR_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("set PELLOR_SCREENSHOT_DIR to save a picture of the window");
        EngineHarness harness;
        harness.vm().setSelectedBoard(busyBoard());
        // Created on the heap and deleted at the end of the test, while the harness whose view
        // model it uses still exists.
        auto* window = new BoardDashboardWindow(harness.vm(), fixedCalendar());
        window->resize(1100, 760);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (auto* breakdown = qobject_cast<DashboardChartView*>(window->view()->statusBreakdown()->content()))
            breakdown->setHovering(true);
        if (auto* cycle = qobject_cast<DashboardChartView*>(window->view()->cycleTimeTrend()->content()))
            cycle->setHovering(true);
        // Runs the event loop for a moment, so that the hover labels are painted before the
        // picture is taken.
        QTest::qWait(300);
        window->grab().save(QDir(folder).filePath(QStringLiteral("reports-dashboard.png")));
        delete window;
    }
};

// Provides main() with a QApplication, which widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(BoardDashboardWindowTest)
#include "BoardDashboardWindowTest.moc"

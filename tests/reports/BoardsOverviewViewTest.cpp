/*
 * Checks the overview widget as a whole: the empty state, cells that follow the engine, totals
 * that stay readable at any tested width, and a grid that scrolls by wheel and by keys. Boards go
 * into the harness before the view is built, and later calls to upsertBoard() update the cells of
 * the open view. Layout, activation and focus settle through the event loop, so tests that measure
 * or type wait for the window first and use the QTRY macros where a size may still change.
 */
#include "boards/EngineHarness.h"

#include "reports/BoardOverviewCard.h"
#include "reports/BoardOverviewCell.h"
#include "reports/BoardsOverviewSummary.h"
#include "reports/BoardsOverviewView.h"
#include "reports/BoardsOverviewViewModel.h"
#include "ui/Animations.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace pellor;
using namespace pellor::test;

class BoardsOverviewViewTest : public QObject {
    Q_OBJECT

private:
    // Reads the boards from the cells, in the order of cells(), so it tests what the grid shows
    // and not what the model would list.
    static QStringList shownNames(const BoardsOverviewView& view)
    {
        QStringList names;
        for (const BoardOverviewCell* cell : view.cells())
            names.append(cell->board().name);
        return names;
    }

    static void addSixBoards(EngineHarness& harness)
    {
        // Local boards only, so that showing the view starts no request for members. Six are
        // enough to overflow the small size used below in both directions.
        for (int index = 0; index < 6; ++index)
            harness.vm().upsertBoard(EngineHarness::makeBoard(QStringLiteral("Board %1").arg(index + 1), false));
    }
    // Shown in the room the main window gives the overview at its least size.
    static bool showInTheLeastRoom(BoardsOverviewView& view)
    {
        // The size is checked again after showing, because Qt enlarges a window whose minimum size
        // is larger than the size asked for. The scrolling tests would then run with more room
        // than they mean to.
        view.resize(619, 420);
        view.show();
        return QTest::qWaitForWindowExposed(&view) && view.size() == QSize(619, 420);
    }

private slots:
    // With animations off, checks made right after a change need not wait for a transition to end.
    void initTestCase() { Animations::setEnabled(false); }

    void noActiveBoardsShowTheEmptyState()
    {
        EngineHarness harness;
        Board archived = EngineHarness::makeBoard(QStringLiteral("Old"), false);
        // An inactive board is used instead of none at all, so this also shows that such a board
        // does not keep the empty state away.
        archived.isActive = false;
        harness.vm().upsertBoard(archived);
        BoardsOverviewView view(harness.vm(), *harness.settings, harness.context());
        view.resize(1100, 700);
        view.show();
        QVERIFY(view.showsEmptyState());
        QVERIFY(view.cells().isEmpty());
        QVERIFY(!view.model().isFetchingUsers()); // the fetch had nothing to do
    }

    void cardsFollowTheBoards()
    {
        EngineHarness harness;
        Board a = EngineHarness::makeBoard(QStringLiteral("A"), false);
        Board b = EngineHarness::makeBoard(QStringLiteral("B"), false);
        Board c = EngineHarness::makeBoard(QStringLiteral("C"), true);
        c.users = {BoardUser{}}; // nothing to fetch
        Item done = EngineHarness::makeItem(a.id, QStringLiteral("x"));
        done.status = ItemStatus::done;
        a.items = {done, EngineHarness::makeItem(a.id, QStringLiteral("y"))};
        for (const Board& board : {c, a, b})
            harness.vm().upsertBoard(board);
        harness.settings->set(QList<SidebarEntryStorage>{SidebarEntryStorage::board(b.id), SidebarEntryStorage::board(a.id)},
                              LocalStoreKeys::sidebarLayout(SidebarSection::local));

        BoardsOverviewView view(harness.vm(), *harness.settings, harness.context());
        view.resize(1100, 700);
        view.show();
        QVERIFY(!view.showsEmptyState());
        // B and A come in their saved order. C is a cloud board and follows the local ones
        // although it was added first.
        QCOMPARE(shownNames(view), (QStringList{"B", "A", "C"}));
        QCOMPARE(view.summary()->figure(QStringLiteral("Boards")), QStringLiteral("3"));
        QCOMPARE(view.summary()->figure(QStringLiteral("Items")), QStringLiteral("2"));
        QCOMPARE(view.summary()->figure(QStringLiteral("Done")), QStringLiteral("1"));
        QCOMPARE(view.summary()->figure(QStringLiteral("Todo")), QStringLiteral("1"));
        // Kept as a pointer for the comparison below. The cell sits at index 1 now and moves to
        // index 0 once B is archived, and it must still be the same object with new contents.
        BoardOverviewCell* cellA = view.cells().at(1);
        QCOMPARE(cellA->card()->percentText(), QStringLiteral("50%"));

        // A rename, an archived board and a new item show while the overview is open; cells are kept.
        a.name = QStringLiteral("A2");
        a.items.append(EngineHarness::makeItem(a.id, QStringLiteral("z")));
        harness.vm().upsertBoard(a);
        b.isActive = false;
        harness.vm().upsertBoard(b);
        // The view is neither rebuilt nor told to refresh: the changes arrive through the engine.
        // A2 is the same board under its old id, now with a third item.
        QCOMPARE(shownNames(view), (QStringList{"A2", "C"}));
        QCOMPARE(view.cells().first(), cellA);
        QCOMPARE(cellA->card()->itemCountText(), QStringLiteral("3 items"));
        QCOMPARE(view.summary()->figure(QStringLiteral("Boards")), QStringLiteral("2"));

        if (const QString folder = qEnvironmentVariable("PELLOR_SCREENSHOT_DIR"); !folder.isEmpty()) {
            QTest::qWait(50); // let the grid lay the moved cells out
            view.grab().save(QDir(folder).filePath(QStringLiteral("reports-overview-offscreen.png")));
        }
    }

    // Every figure of the totals reads whole: beside its number where the
    // row has room, under it where it has not.
    void totalsReadWholeAtEveryWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("a wide window") << 1100 << false;
        QTest::newRow("the least window") << 619 << true;
    }
    void totalsReadWholeAtEveryWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, stacked);
        EngineHarness harness;
        const ItemStatus statuses[3] = {ItemStatus::todo, ItemStatus::inProgress, ItemStatus::done};
        for (int index = 0; index < 6; ++index) {
            Board board = EngineHarness::makeBoard(QStringLiteral("Board %1").arg(index + 1), false);
            // Six boards of 200 items make 1200, a total wide enough to press on the narrow
            // layout. The remainder of three spreads the statuses evenly, 67, 67 and 66 items per
            // board.
            for (int count = 0; count < 200; ++count) {
                Item item = EngineHarness::makeItem(board.id, QStringLiteral("x"));
                item.status = statuses[count % 3];
                board.items.append(item);
            }
            harness.vm().upsertBoard(board);
        }
        BoardsOverviewView view(harness.vm(), *harness.settings, harness.context());
        view.resize(width, 420);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        BoardsOverviewSummary* summary = view.summary();
        QCOMPARE(summary->figure(QStringLiteral("Items")), QStringLiteral("1200"));
        // The choice between beside and under is made when the row is laid out, which may come
        // after the window is exposed, so the check is repeated until it holds or times out.
        QTRY_COMPARE(summary->stacksFigures(), stacked);
        const auto labels = summary->findChildren<QLabel*>();
        // Fixing the number keeps the loop below from passing because it found too few labels to
        // check.
        QCOMPARE(labels.size(), 10);
        for (const QLabel* label : labels) {
            // A label narrower than its size hint would cut its text off. The next check maps the
            // label into the summary, so one that has its full width but reaches past the edge is
            // caught too.
            QTRY_VERIFY(label->width() >= label->sizeHint().width());
            QVERIFY(summary->rect().contains(QRect(label->mapTo(summary, QPoint(0, 0)), label->size())));
        }
    }

    // Home and End take the grid to its first and its last row, as in any
    // scrolling list, and leave it where it was sideways.
    void homeAndEndGoToTheFirstAndLastRow()
    {
        EngineHarness harness;
        addSixBoards(harness);
        BoardsOverviewView view(harness.vm(), *harness.settings, harness.context());
        QVERIFY(showInTheLeastRoom(view));
        view.activateWindow();
        // QApplication::focusWidget() gives a widget only while one of the application's windows
        // is active, so the focus cannot be checked before this.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.takeFocus();
        QScrollArea* grid = view.gridScroll();
        QCOMPARE(QApplication::focusWidget(), grid);
        QScrollBar* down = grid->verticalScrollBar();
        QScrollBar* across = grid->horizontalScrollBar();
        QTRY_VERIFY(down->isVisible() && across->isVisible());
        QVERIFY(down->maximum() > 0);

        QWidget* viewport = grid->viewport();
        // Looks at the height only, as the grid is scrolled sideways in this test and a cell may
        // be cut at the side. QRect::bottom() is the last row of pixels inside the rectangle,
        // hence the strict comparison: in a viewport 300 high, a bottom of 299 is still in sight.
        const auto rowInSight = [&](int cellIndex) {
            const BoardOverviewCell* cell = view.cells().at(cellIndex);
            const QRect shown(cell->mapTo(viewport, QPoint(0, 0)), cell->size());
            return shown.top() >= 0 && shown.bottom() < viewport->height();
        };
        // Moves the grid sideways first. Without a position other than 0, the later checks that
        // End and Home leave it alone would prove nothing. Keys go to the window, which hands them
        // to the focused widget as real typing would.
        QTest::keyClick(view.windowHandle(), Qt::Key_Right);
        const int sideways = across->value();
        QVERIFY(sideways > 0);
        QVERIFY(!rowInSight(5));

        QTest::keyClick(view.windowHandle(), Qt::Key_End);
        QCOMPARE(down->value(), down->maximum());
        QVERIFY(rowInSight(5));
        QCOMPARE(across->value(), sideways);

        QTest::keyClick(view.windowHandle(), Qt::Key_Home);
        QCOMPARE(down->value(), 0);
        QVERIFY(rowInSight(0));
        QCOMPARE(across->value(), sideways);
        QCOMPARE(QApplication::focusWidget(), grid);
    }

    // Given less room than it needs, the overview asks for no more: it keeps
    // its layout, and its grid scrolls both ways. Both scroll bars lie in the
    // part in view, and the last column and the last row come in by the
    // wheel and by keys alike.
    void smallAreaScrollsTheOverview_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("by the wheel") << false;
        QTest::newRow("by keys") << true;
    }
    void smallAreaScrollsTheOverview()
    {
        QFETCH(bool, byKeys);
        EngineHarness harness;
        addSixBoards(harness);
        BoardsOverviewView view(harness.vm(), *harness.settings, harness.context());
        QVERIFY(showInTheLeastRoom(view));

        QScrollArea* grid = view.gridScroll();
        // Being visible is not enough, since a child widget can count as visible while it lies
        // outside its parent. The rectangle is therefore mapped into the view and has to fit there
        // whole.
        const auto inView = [&](const QWidget* widget) {
            return widget->isVisible()
                && view.rect().contains(QRect(widget->mapTo(&view, QPoint(0, 0)), widget->size()));
        };
        // Once the grid is laid out.
        QTRY_VERIFY(inView(grid->verticalScrollBar()));
        QTRY_VERIFY(inView(grid->horizontalScrollBar()));
        QVERIFY(inView(view.summary()));

        QWidget* viewport = grid->viewport();
        const auto shownWhole = [&](const BoardOverviewCell* cell) {
            return viewport->rect().contains(QRect(cell->mapTo(viewport, QPoint(0, 0)), cell->size()));
        };
        const BoardOverviewCell* third = view.cells().at(2);
        const BoardOverviewCell* last = view.cells().at(5);
        // The columns keep their least width instead of being squeezed into the small window,
        // which is why the third cell starts out cut off.
        QVERIFY(third->width() >= BoardsOverviewView::minimumColumnWidth);
        QVERIFY(!shownWhole(third));
        QVERIFY(!shownWhole(last));

        // One step in the chosen way, key or wheel, so both rows of the table share the loops
        // below. An angle of 120 is one notch of a common mouse wheel, and negative values move
        // towards the right and the bottom. The wheel event is sent straight to the viewport and
        // needs no focus, but the keys do.
        const auto scroll = [&](Qt::Key key, QPoint wheelAngle) {
            if (byKeys) {
                QTest::keyClick(QApplication::focusWidget(), key, Qt::NoModifier, 10);
                return;
            }
            const QPoint at = viewport->rect().center();
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), wheelAngle, Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        };
        if (byKeys) {
            // The focus the window hands the overview goes to the grid.
            view.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&view));
            view.takeFocus();
            QCOMPARE(QApplication::focusWidget(), grid);
        }
        // The limit of 40 steps ends the loop when scrolling has no effect, and the check after it
        // then fails instead of the test hanging.
        for (int step = 0; step < 40 && !shownWhole(third); ++step)
            scroll(Qt::Key_Right, QPoint(-120, 0));
        QVERIFY(shownWhole(third));
        // Scrolls down only. The last cell comes in whole because the first loop has already
        // brought the grid far enough to the right.
        for (int step = 0; step < 40 && !shownWhole(last); ++step)
            scroll(Qt::Key_Down, QPoint(0, -120));
        QVERIFY(shownWhole(last));
        QVERIFY(inView(grid->verticalScrollBar()));
    }
};

// Needs the full QApplication of QTEST_MAIN, as the tests show real widgets and depend on focus
// and window activation.
QTEST_MAIN(BoardsOverviewViewTest)
#include "BoardsOverviewViewTest.moc"

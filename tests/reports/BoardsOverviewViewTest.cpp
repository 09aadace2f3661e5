#include "boards/EngineHarness.h"

#include "reports/BoardOverviewCard.h"
#include "reports/BoardOverviewCell.h"
#include "reports/BoardsOverviewSummary.h"
#include "reports/BoardsOverviewView.h"
#include "reports/BoardsOverviewViewModel.h"
#include "ui/Animations.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWheelEvent>

using namespace pellor;
using namespace pellor::test;

class BoardsOverviewViewTest : public QObject {
    Q_OBJECT

private:
    static QStringList shownNames(const BoardsOverviewView& view)
    {
        QStringList names;
        for (const BoardOverviewCell* cell : view.cells())
            names.append(cell->board().name);
        return names;
    }

private slots:
    void initTestCase() { Animations::setEnabled(false); }

    void noActiveBoardsShowTheEmptyState()
    {
        EngineHarness harness;
        Board archived = EngineHarness::makeBoard(QStringLiteral("Old"), false);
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
        QCOMPARE(shownNames(view), (QStringList{"B", "A", "C"}));
        QCOMPARE(view.summary()->figure(QStringLiteral("Boards")), QStringLiteral("3"));
        QCOMPARE(view.summary()->figure(QStringLiteral("Items")), QStringLiteral("2"));
        QCOMPARE(view.summary()->figure(QStringLiteral("Done")), QStringLiteral("1"));
        QCOMPARE(view.summary()->figure(QStringLiteral("Todo")), QStringLiteral("1"));
        BoardOverviewCell* cellA = view.cells().at(1);
        QCOMPARE(cellA->card()->percentText(), QStringLiteral("50%"));

        // A rename, an archived board and a new item show while the overview is open; cells are kept.
        a.name = QStringLiteral("A2");
        a.items.append(EngineHarness::makeItem(a.id, QStringLiteral("z")));
        harness.vm().upsertBoard(a);
        b.isActive = false;
        harness.vm().upsertBoard(b);
        QCOMPARE(shownNames(view), (QStringList{"A2", "C"}));
        QCOMPARE(view.cells().first(), cellA);
        QCOMPARE(cellA->card()->itemCountText(), QStringLiteral("3 items"));
        QCOMPARE(view.summary()->figure(QStringLiteral("Boards")), QStringLiteral("2"));

        if (const QString folder = qEnvironmentVariable("PELLOR_SCREENSHOT_DIR"); !folder.isEmpty()) {
            QTest::qWait(50); // let the grid lay the moved cells out
            view.grab().save(QDir(folder).filePath(QStringLiteral("reports-overview-offscreen.png")));
        }
    }

    // Given less room than it needs, the overview asks for no more: it keeps
    // its layout and scrolls, a sideways wheel bringing the last column in.
    void smallAreaScrollsTheOverview()
    {
        EngineHarness harness;
        for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            harness.vm().upsertBoard(EngineHarness::makeBoard(name, false));
        BoardsOverviewView view(harness.vm(), *harness.settings, harness.context());
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.size(), QSize(600, 300));

        BoardOverviewCell* last = view.cells().at(2);
        QVERIFY(last->width() >= BoardsOverviewView::minimumColumnWidth);
        QWidget* viewport = view.summary()->parentWidget()->parentWidget();
        const auto shownWhole = [&] {
            return viewport->rect().contains(QRect(last->mapTo(viewport, QPoint(0, 0)), QSize(last->width(), 1)));
        };
        QVERIFY(!shownWhole());
        // Over the totals, where no other scrolling takes the wheel.
        const QPoint at = view.summary()->mapTo(viewport, view.summary()->rect().center());
        for (int step = 0; step < 20 && !shownWhole(); ++step) {
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(-120, 0), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        }
        QVERIFY(shownWhole());
    }
};

QTEST_MAIN(BoardsOverviewViewTest)
#include "BoardsOverviewViewTest.moc"

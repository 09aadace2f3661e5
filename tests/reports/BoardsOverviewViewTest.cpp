#include "boards/EngineHarness.h"

#include "reports/BoardOverviewCard.h"
#include "reports/BoardOverviewCell.h"
#include "reports/BoardsOverviewSummary.h"
#include "reports/BoardsOverviewView.h"
#include "reports/BoardsOverviewViewModel.h"
#include "ui/Animations.h"

#include <QDir>
#include <QTest>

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
};

QTEST_MAIN(BoardsOverviewViewTest)
#include "BoardsOverviewViewTest.moc"

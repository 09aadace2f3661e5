/*
 * Checks the rail's state by replaying short lists of user actions on it, and its requests to the
 * outside by spying on its signals. The table-driven selection test sends each row's actions
 * through act() and compares only the state at the end, while the signal tests call the rail
 * directly. Each test that needs a rail builds a new one, so no state passes between tests or
 * rows.
 */
#include "sidebar/RailViewModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace pellor;

// Lets RailSelection be a test data column. The macro has to stand outside any namespace and
// before the type is first used that way.
Q_DECLARE_METATYPE(pellor::RailSelection)

// The rail's highlight, popovers and badge, without a window.
class RailViewModelTest : public QObject {
    Q_OBJECT

private:
    enum class Action { boards, archived, reports, notifications, changelog, feedback, account, popoverClosesItself };

    // Turns one table entry into one call on the rail. The switch has no default, so a compiler
    // that checks enum switches can warn when a new action isn't handled.
    static void act(RailViewModel& rail, Action action)
    {
        switch (action) {
        case Action::boards:
            rail.selectStandard(RailSelection::activeBoards, SidebarMode::active);
            break;
        case Action::archived:
            rail.selectStandard(RailSelection::archivedBoards, SidebarMode::archived);
            break;
        case Action::reports:
            rail.showBoardsOverview();
            break;
        case Action::notifications:
            rail.toggleNotifications();
            break;
        case Action::changelog:
            rail.toggleChangelog();
            break;
        case Action::feedback:
            rail.openFeedback();
            break;
        case Action::account:
            rail.openAccountWindow();
            break;
        case Action::popoverClosesItself:
            // Stands for the popover going away without a second press of its button: the rail is
            // told the new state instead of being toggled.
            rail.setNotificationPopoverPresented(false);
            break;
        }
    }

private slots:
    // QSignalSpy can record an argument only if its type is registered, and the mode signal
    // carries a SidebarMode.
    void initTestCase() { qRegisterMetaType<SidebarMode>(); }

    void selection_data()
    {
        // Actions travel as plain ints, which the meta-type system already knows, and selection()
        // casts them back. The values in each row must follow the order of these columns.
        QTest::addColumn<QList<int>>("actions");
        QTest::addColumn<RailSelection>("selection");
        QTest::addColumn<RailSelection>("lastStandard");
        QTest::addColumn<bool>("notificationsOpen");
        const auto a = [](std::initializer_list<Action> list) {
            QList<int> out;
            for (Action action : list)
                out.append(int(action));
            return out;
        };
        using S = RailSelection;
        // With no actions the loop does nothing, so this row pins the state of a newly built rail.
        QTest::newRow("start") << a({}) << S::activeBoards << S::activeBoards << false;
        QTest::newRow("archived") << a({Action::archived}) << S::archivedBoards << S::archivedBoards << false;
        // The overview becomes the selection but not the last standard one, which stays at
        // archivedBoards.
        QTest::newRow("reports from archived") << a({Action::archived, Action::reports}) << S::boardsOverview
                                               << S::archivedBoards << false;
        // Unlike notifications, the overview doesn't toggle: asking for it again keeps it
        // selected.
        QTest::newRow("reports twice") << a({Action::archived, Action::reports, Action::reports}) << S::boardsOverview
                                       << S::archivedBoards << false;
        // While the popover is open it takes over the selection, and the entry underneath is kept
        // as the last standard one.
        QTest::newRow("notifications open") << a({Action::archived, Action::notifications}) << S::notifications
                                            << S::archivedBoards << true;
        QTest::newRow("notifications twice") << a({Action::archived, Action::notifications, Action::notifications})
                                             << S::archivedBoards << S::archivedBoards << false;
        QTest::newRow("popover closes by itself") << a({Action::notifications, Action::popoverClosesItself})
                                                  << S::activeBoards << S::activeBoards << false;
        // Here the overview does end up as the last standard selection, unlike in the rows with
        // reports alone. Opening and closing notifications over it must lead back to the overview,
        // not to activeBoards.
        QTest::newRow("notifications over reports")
            << a({Action::reports, Action::notifications, Action::notifications}) << S::boardsOverview
            << S::boardsOverview << false;
        QTest::newRow("changelog closes notifications") << a({Action::archived, Action::notifications, Action::changelog})
                                                        << S::archivedBoards << S::archivedBoards << false;
        QTest::newRow("feedback and account leave it") << a({Action::archived, Action::feedback, Action::account})
                                                       << S::archivedBoards << S::archivedBoards << false;
        // Picking a standard entry closes the popover and wins over the remembered one: the result
        // is activeBoards, not archivedBoards.
        QTest::newRow("boards while notifications open") << a({Action::archived, Action::notifications, Action::boards})
                                                         << S::activeBoards << S::activeBoards << false;
    }
    void selection()
    {
        QFETCH(QList<int>, actions);
        QFETCH(RailSelection, selection);
        QFETCH(RailSelection, lastStandard);
        QFETCH(bool, notificationsOpen);
        RailViewModel rail;
        for (int action : actions)
            act(rail, Action(action));
        QCOMPARE(rail.selection(), selection);
        QCOMPARE(rail.lastStandardSelection(), lastStandard);
        QCOMPARE(rail.isNotificationPopoverPresented(), notificationsOpen);
    }

    void standardEntriesSetTheModeAndCloseTheOverview()
    {
        RailViewModel rail;
        QSignalSpy modes(&rail, &RailViewModel::sidebarModeRequested);
        QSignalSpy overview(&rail, &RailViewModel::boardsOverviewPresentedRequested);
        rail.showBoardsOverview();
        // takeLast removes the emission it reads and needs at least one to be there, so the check
        // after selectStandard can't read this one again.
        QCOMPARE(overview.takeLast().at(0).toBool(), true);
        QCOMPARE(modes.count(), 0); // the overview leaves the mode alone
        rail.selectStandard(RailSelection::archivedBoards, SidebarMode::archived);
        QCOMPARE(modes.takeLast().at(0).value<SidebarMode>(), SidebarMode::archived);
        QCOMPARE(overview.takeLast().at(0).toBool(), false);
    }

    void notificationsLoadTheFeedOnce()
    {
        RailViewModel rail;
        QSignalSpy loads(&rail, &RailViewModel::feedLoadRequested);
        rail.toggleNotifications();
        QCOMPARE(loads.count(), 1);
        rail.toggleNotifications();
        // The second toggle closed the popover, and now a load counts as running. The third toggle
        // must open it without another request, so the count stays at 1.
        rail.setFeedLoading(true);
        rail.toggleNotifications(); // opens without a second load
        QVERIFY(rail.isNotificationPopoverPresented());
        QCOMPARE(loads.count(), 1);
    }

    void changelogToggles()
    {
        RailViewModel rail;
        rail.toggleChangelog();
        QVERIFY(rail.isChangelogPopoverPresented());
        rail.toggleChangelog();
        QVERIFY(!rail.isChangelogPopoverPresented());
    }

    void badgeText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // Zero and negative counts give an empty text. 99 is the last count shown exactly, and
        // from 100 on the text stays "99+".
        QTest::newRow("none") << 0 << "";
        QTest::newRow("negative") << -3 << "";
        QTest::newRow("one") << 1 << "1";
        QTest::newRow("ninety-nine") << 99 << "99";
        QTest::newRow("hundred") << 100 << "99+";
        QTest::newRow("many") << 12345 << "99+";
    }
    void badgeText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(RailViewModel::badgeText(count), text);
    }
};

// Runs with a QCoreApplication and no display, which is enough while the tests create no widgets.
QTEST_GUILESS_MAIN(RailViewModelTest)
#include "RailViewModelTest.moc"

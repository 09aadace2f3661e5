/*
 * Checks the menu that lists board users as rows to pick from: its height, the order and marks of
 * its rows, its callbacks, its subtitles and its optional header. Two helpers supply numbered
 * users and a basic configuration; a test adjusts that configuration, builds a menu from it and
 * reads the rows back. With the unassigned option on, that row comes first and user n sits at row
 * n + 1. Animations are off before the first test, so sizes and visibility are read in their final
 * state.
 */
#include "cards/AssigneePickerHeader.h"
#include "cards/AssigneeRow.h"
#include "cards/AssigneeSelectionMenu.h"
#include "cards/MemberLabels.h"
#include "ui/Animations.h"
#include "ui/Popover.h"

#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

using namespace pellor;

namespace {

// Ids are random on each call, so a test that compares ids has to keep the list it built and take
// them from there. Names count from 0: members(3) ends with "Member 2".
QList<BoardUser> members(int count)
{
    QList<BoardUser> users;
    for (int index = 0; index < count; ++index) {
        BoardUser user;
        user.userId = QUuid::createUuid();
        user.email = QStringLiteral("member%1@example.com").arg(index);
        user.displayName = QStringLiteral("Member %1").arg(index);
        users.append(user);
    }
    return users;
}

// Leaves selection and callbacks unset; a test that checks marks or clicks rows has to add them
// before it constructs the menu.
AssigneeSelectionMenu::Config config(const QList<BoardUser>& users, bool unassigned)
{
    AssigneeSelectionMenu::Config config;
    config.users = users;
    config.showsUnassignedOption = unassigned;
    config.displayName = [](const BoardUser& user) { return MemberLabels::displayLabel(user); };
    config.emptyMessage = QStringLiteral("No board users yet");
    return config;
}

} // namespace

class AssigneeSelectionMenuTest : public QObject {
    Q_OBJECT

private slots:
    // These views are checked at rest; motion has tests of its own.
    void initTestCase() { pellor::Animations::setEnabled(false); }

    void listHeight_data()
    {
        QTest::addColumn<int>("members");
        QTest::addColumn<bool>("unassigned");
        QTest::addColumn<int>("height"); // 0: the empty message instead
        // From one row to six the height grows by 282 - 52 = 230, which is 46 for each of the five
        // added rows. Eight rows would need 374 at that rate but stay at 282, and the rest is
        // reached by scrolling.
        QTest::newRow("only unassigned") << 0 << true << 52;
        QTest::newRow("one member") << 1 << false << 52;
        QTest::newRow("six rows") << 5 << true << 282;
        QTest::newRow("eight rows scroll") << 7 << true << 282;
        QTest::newRow("nothing to list") << 0 << false << 0;
    }

    void listHeight()
    {
        QFETCH(int, members);
        QFETCH(bool, unassigned);
        QFETCH(int, height);
        // QFETCH declares a local int named members that hides the helper function, so the helper
        // has to be called with the leading "::".
        AssigneeSelectionMenu menu(config(::members(members), unassigned), nullptr, false);
        // A height of 0 stands for the empty message, so the list height is not compared in that
        // case, while the row count still has to be 0.
        QCOMPARE(menu.showsEmptyMessage(), height == 0);
        if (height > 0)
            QCOMPARE(menu.listArea()->maximumHeight(), height);
        QCOMPARE(int(menu.rows().size()), members + (unassigned ? 1 : 0));
    }

    void rowsKeepTheGivenOrderAndMarks()
    {
        const QList<BoardUser> users = members(3);
        AssigneeSelectionMenu::Config settings = config(users, true);
        // The unassigned row and one user are selected together, which shows that the two marks
        // are independent: rows 0 and 2 are marked, row 1 is not.
        settings.selectedUserId = users.at(1).userId;
        settings.isUnassignedSelected = true;
        settings.currentUserId = users.at(2).userId;
        settings.showsCurrentUserTag = true;
        QList<QUuid> picked;
        int unassignedClicks = 0;
        // Both callbacks capture locals by reference, so picked and unassignedClicks are declared
        // before the menu and outlive it.
        settings.onSelect = [&](const QUuid& id) { picked.append(id); };
        settings.onSelectUnassigned = [&] { ++unassignedClicks; };
        AssigneeSelectionMenu menu(settings, nullptr, false);
        const QList<AssigneeRow*> rows = menu.rows();
        QCOMPARE(rows.at(0)->title(), QStringLiteral("Unassigned"));
        QCOMPARE(rows.at(1)->title(), QStringLiteral("Member 0"));
        QCOMPARE(rows.at(3)->title(), QStringLiteral("Member 2"));
        QCOMPARE(rows.at(3)->subtitle(), QStringLiteral("You"));
        QVERIFY(rows.at(1)->subtitle().isEmpty());
        QVERIFY(rows.at(0)->isSelectedRow());
        QVERIFY(rows.at(2)->isSelectedRow());
        QVERIFY(!rows.at(1)->isSelectedRow());
        // The chosen member again still reports the pick.
        rows.at(2)->click();
        rows.at(0)->click();
        // Exactly one id here also means that the click on the unassigned row did not reach
        // onSelect.
        QCOMPARE(picked, QList<QUuid>{users.at(1).userId});
        QCOMPARE(unassignedClicks, 1);
    }

    // Shown in a popover as the assignee filter shows it, with and without a
    // scroll bar, the "Unassigned" line reads whole; squeezed, it ends in "…".
    void unassignedSubtitleIsNeverCut_data()
    {
        QTest::addColumn<int>("members");
        // Two members make three rows, which fit; eight make nine, more than the 282 limit shows
        // at once, so a scroll bar takes part of the width.
        QTest::newRow("two members") << 2;
        QTest::newRow("scrolling list") << 8;
    }
    void unassignedSubtitleIsNeverCut()
    {
        QFETCH(int, members);
        AssigneeSelectionMenu::Config settings = config(::members(members), true);
        settings.isUnassignedSelected = true;
        QWidget anchor;
        anchor.resize(40, 20);
        anchor.show();
        Popover popover(&anchor);
        popover.setContentWidget(new AssigneeSelectionMenu(settings, nullptr, false));
        popover.showAnchored(&anchor, Popover::Edge::Below);
        // The subtitle depends on the width the row really gets, so the test waits for the popover
        // to be exposed and the row to be visible before it reads the text.
        QVERIFY(QTest::qWaitForWindowExposed(&popover));
        AssigneeRow* unassigned = qobject_cast<AssigneeSelectionMenu*>(popover.contentWidget())->rows().at(0);
        QTRY_VERIFY(unassigned->isVisible());
        QCOMPARE(unassigned->shownSubtitle(), QStringLiteral("Items without an assignee"));

        // The text is read straight after the resize, before the event loop can run another layout
        // pass that might widen the row again.
        unassigned->resize(150, unassigned->height());
        QVERIFY(unassigned->shownSubtitle().endsWith(QChar(0x2026)));
    }

    // The last constructor argument decides, not the presence of a header: the first menu is given
    // one as well, yet reports none. Both headers raise the same counter, so a total of 1 comes
    // from the single click on the shown one.
    void headerShowsOnlyWhenAsked()
    {
        int removals = 0;
        AssigneeSelectionMenu hidden(config(members(1), false),
                                     AssigneePickerHeader::removeAssignee(true, [&] { ++removals; }), false);
        QVERIFY(!hidden.header());
        auto* header = AssigneePickerHeader::removeAssignee(true, [&] { ++removals; });
        AssigneeSelectionMenu shown(config(members(1), false), header, true);
        QCOMPARE(shown.header(), header);
        header->button()->click();
        QCOMPARE(removals, 1);
    }
};

QTEST_MAIN(AssigneeSelectionMenuTest)
#include "AssigneeSelectionMenuTest.moc"

/*
 * Runs the sidebar's widgets and row model on a test engine and checks the rows shown, where drops
 * go, the menus, hover, animation and the rail badge. SidebarWorld holds the boards, the arranged
 * list and the sidebar state; a test puts a bare SidebarModel or a whole SidebarView over it.
 * Changes made to the list are read back from the model's rows, while pointer tests go through the
 * list's viewport at positions taken from visualRect. State that settles later is awaited with the
 * QTRY macros. Animations stay off except in the one test about them.
 */
#include "SidebarFixtures.h"
#include "boards/EngineHarness.h"

#include "persistence/AppNotifications.h"
#include "sidebar/SidebarBoardsViewModel.h"
#include "sidebar/SidebarDropTarget.h"
#include "sidebar/SidebarHeaderSection.h"
#include "sidebar/SidebarListView.h"
#include "sidebar/SidebarMainHeader.h"
#include "sidebar/SidebarMenuRow.h"
#include "sidebar/SidebarModel.h"
#include "sidebar/SidebarView.h"
#include "sidebar/SidebarViewModel.h"
#include "sidebar/RailButton.h"
#include "sidebar/RailViewModel.h"
#include "sidebar/SidebarDividerPalette.h"
#include "sidebar/SidebarRowDelegate.h"
#include "sidebar/SidebarRowLooks.h"
#include "ui/Animations.h"
#include "ui/PopupHoverSync.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

// Lets a test table carry the enum as a column. The macro has to stand outside the namespaces.
Q_DECLARE_METATYPE(pellor::SidebarDrop::Kind)

namespace {

// A sidebar over a fresh engine: local boards A, B, C and cloud boards X, Y
// (shown while "signed in"), and one archived local board Z.
struct SidebarWorld {
    EngineHarness harness;
    AppNotifications notifications;
    bool signedIn = true;
    SidebarBoardsViewModel list{{&harness.vm(), harness.settings.get(), &harness.context(), &harness.toasts}};
    // The sign-in is asked through a callback that holds this object's address, so a test changes
    // the answer by setting signedIn, and a world must not be copied or moved. The harness and the
    // notifications are declared before the objects that point to them.
    SidebarViewModel model{{&harness.vm(), [this] { return signedIn; }, [] {}, &harness.context(), &harness.toasts,
                            &notifications}};

    SidebarWorld()
    {
        for (const char* letter : {"A", "B", "C"})
            store(letter, false);
        for (const char* letter : {"X", "Y"})
            store(letter, true);
        store(QStringLiteral("Z"), false, false);
        // All boards are inserted before this one load. The list is not refreshed here: a test
        // that builds a SidebarModel by itself calls refreshEntries first.
        harness.vm().loadBoards(harness.context(), true);
    }
    // A divider above the first board on this computer.
    void addDividerAtTopOfLocal()
    {
        // insertDivider works on the rows the list already has, so the refresh comes first. The
        // last argument puts the divider below row 0: A, B, C becomes A, |, B, C.
        list.refreshEntries();
        list.insertDivider(SidebarSection::local, 0, true);
    }
    void store(const QString& letter, bool cloud, bool active = true)
    {
        Board board = EngineHarness::makeBoard(letter, cloud, letterId(letter));
        board.isActive = active;
        harness.context().insert(LocalBoard::fromBoard(board));
    }
};

// Puts the sidebar on screen at its usual width; false when it never shows.
bool showSidebar(SidebarView& view)
{
    view.resize(260, 600);
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

QString rowsText(const SidebarModel& model)
{
    // Unlike textOf, this shows the line between the groups as "--" and leaves out divider
    // colours, so a colour has to be checked on the row itself.
    QStringList parts;
    for (const SidebarRow& row : model.rows()) {
        switch (row.kind) {
        case SidebarRow::Kind::board:
            parts.append(row.board.name);
            break;
        case SidebarRow::Kind::divider:
            parts.append(QStringLiteral("|"));
            break;
        case SidebarRow::Kind::groupSeparator:
            parts.append(QStringLiteral("--"));
            break;
        }
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

// The sidebar's rows, drops, menus and header, offscreen.
class SidebarViewTest : public QObject {
    Q_OBJECT

private slots:
    // With animations off, rows take their final size and place without a transition, so the tests
    // can work with settled positions.
    void initTestCase() { Animations::setEnabled(false); }

    void rowsFollowModeAndArrangement()
    {
        SidebarWorld world;
        world.list.refreshEntries();
        SidebarModel model(world.harness.vm(), world.list);
        // Watches the model's signals during the whole test and fails it when they do not fit the
        // rows.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(rowsText(model), QStringLiteral("A, B, C, --, X, Y"));

        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        world.list.insertDivider(SidebarSection::local, 0, true);
        world.list.handleBoardDrop(SidebarSection::local, 0, {BoardTransfer{letterId("C")}});
        QCOMPARE(rowsText(model), QStringLiteral("C, A, |, B, --, X, Y"));
        model.setMode(SidebarMode::archived);
        QCOMPARE(rowsText(model), QStringLiteral("Z"));
        model.setMode(SidebarMode::active);
        QCOMPARE(rowsText(model), QStringLiteral("C, A, |, B, --, X, Y"));
        // The insert, the move and both mode switches have to be told row by row. On a reset a
        // view would forget its selection and could not follow a row to its new place.
        QCOMPARE(resets.count(), 0);
    }

    void dropDecision_data()
    {
        QTest::addColumn<QString>("payload"); // "board:<letter>" or "item:<letter>"
        QTest::addColumn<QString>("over");    // the row's letter
        QTest::addColumn<bool>("upperHalf");
        QTest::addColumn<SidebarDrop::Kind>("kind");
        QTest::addColumn<int>("boardIndex");
        using K = SidebarDrop::Kind;
        QTest::newRow("board on upper half") << "board:A" << "C" << true << K::insertAbove << 2;
        // The lower half of a row means the gap above the following board: below A is above B,
        // index 1. C has no following board in its group, so its lower half offers nothing.
        QTest::newRow("board on lower half goes above the next") << "board:C" << "A" << false << K::insertAbove << 1;
        QTest::newRow("no gap below the last board") << "board:A" << "C" << false << K::none << 0;
        QTest::newRow("board of the other group") << "board:X" << "B" << true << K::none << 0;
        // An item goes onto the row itself, not between rows, so the two cases use different
        // halves and both groups accept it.
        QTest::newRow("item onto a local row") << "item:A" << "B" << true << K::moveItemOnto << 0;
        QTest::newRow("item onto a cloud row") << "item:A" << "Y" << false << K::moveItemOnto << 0;
        QTest::newRow("nothing we know") << "text" << "B" << true << K::none << 0;
    }
    void dropDecision()
    {
        QFETCH(QString, payload);
        QFETCH(QString, over);
        QFETCH(bool, upperHalf);
        QFETCH(SidebarDrop::Kind, kind);
        QFETCH(int, boardIndex);
        SidebarWorld world;
        world.list.refreshEntries();
        SidebarModel model(world.harness.vm(), world.list);

        QMimeData mime;
        if (payload.startsWith(QStringLiteral("board:")))
            BoardTransfer{letterId(payload.mid(6))}.writeTo(mime);
        else if (payload.startsWith(QStringLiteral("item:")))
            ItemTransfer{QUuid::createUuid(), letterId(payload.mid(5))}.writeTo(mime);
        else
            mime.setText(payload);

        SidebarDropTarget::Place place;
        for (int i = 0; i < model.rows().size(); ++i) {
            const SidebarRow& row = model.rows().at(i);
            if (row.kind == SidebarRow::Kind::board && row.board.name == over) {
                place.row = row;
                // Past the last row this is null. Only a board of the same group directly below
                // counts as next; the group line after C leaves nextBoardIndex unset.
                const SidebarRow* next = model.row(i + 1);
                if (next && next->kind == SidebarRow::Kind::board && next->section == row.section)
                    place.nextBoardIndex = next->boardIndex;
            }
        }
        place.upperHalf = upperHalf;
        const SidebarDrop drop = SidebarDropTarget::dropAt(mime, place, world.list);
        QCOMPARE(drop.kind, kind);
        if (kind == SidebarDrop::Kind::insertAbove)
            QCOMPARE(drop.boardIndex, boardIndex);
        if (kind == SidebarDrop::Kind::moveItemOnto)
            QCOMPARE(drop.boardId, letterId(over));
    }

    void contextMenusOfferWhatFits()
    {
        SidebarWorld world;
        SidebarView view(world.model, world.list, world.harness.vm());
        view.resize(260, 600);
        SidebarListView* list = view.listView();
        auto menuTexts = [&](int row) {
            // The caller owns the menu. It may be null, which gives an empty list of texts.
            std::unique_ptr<QMenu> menu(list->makeContextMenu(view.rows()->index(row)));
            QStringList texts;
            if (menu) {
                for (QAction* action : menu->actions()) {
                    if (!action->isSeparator())
                        texts.append(action->text());
                }
            }
            return texts;
        };
        // Three boards without dividers: the first can take one only below and the last only
        // above, as a divider at either end of the group is not allowed.
        QCOMPARE(menuTexts(0), QStringList{"Add Divider Below"});
        QCOMPARE(menuTexts(1), (QStringList{"Add Divider Above", "Add Divider Below"}));
        QCOMPARE(menuTexts(2), QStringList{"Add Divider Above"});
        // The temporary owner lives until the end of the statement, so the menu is still there
        // while its action runs.
        std::unique_ptr<QMenu>(list->makeContextMenu(view.rows()->index(0)))->actions().constFirst()->trigger();
        QCOMPARE(rowsText(*view.rows()), QStringLiteral("A, |, B, C, --, X, Y"));
        const QStringList dividerMenu = menuTexts(1);
        QCOMPARE(dividerMenu.size(), 10);
        QCOMPARE(dividerMenu.first(), QStringLiteral("Subtle Gray"));
        QCOMPARE(dividerMenu.last(), QStringLiteral("Delete Divider"));
        // Picking a colour keeps the divider and its place.
        std::unique_ptr<QMenu> colours(list->makeContextMenu(view.rows()->index(1)));
        // The index counts every action of the menu, separators included, whereas menuTexts skips
        // them; a change in the order of the menu moves it.
        colours->actions().at(7)->trigger(); // teal
        QCOMPARE(view.rows()->row(1)->divider.color, SidebarDividerColor::teal);
    }

    void headerMenuFollowsTheSignIn()
    {
        SidebarWorld world;
        SidebarView view(world.model, world.list, world.harness.vm());
        QVERIFY(showSidebar(view));
        SidebarMainHeader* header = view.header()->mainHeader();
        QCOMPARE(header->title(), QStringLiteral("Boards"));
        // Opens the menu, reads it and closes it again, so the next call starts from a closed
        // menu. A menu that does not open gives no titles.
        auto rowTitles = [&] {
            QStringList titles;
            header->toggleMenu();
            if (header->menuPopover()) {
                for (auto* row : header->menuPopover()->findChildren<SidebarMenuRow*>())
                    titles.append(row->text());
                header->toggleMenu();
            }
            return titles;
        };
        QCOMPARE(rowTitles(), (QStringList{"New Board", "Join Board"}));
        world.signedIn = false;
        // The flag is plain data that sends no signal, so the model has to be told before the
        // header can follow.
        world.model.signedInStateChanged();
        QCOMPARE(rowTitles(), QStringList{"New Board"});
        QVERIFY(view.signInButton()->isVisible());

        QSignalSpy newBoard(&view, &SidebarView::newBoardRequested);
        header->toggleMenu();
        header->menuPopover()->findChild<SidebarMenuRow*>()->click();
        QCOMPARE(newBoard.count(), 1);
        QVERIFY(!header->isMenuPresented());

        world.model.setSidebarMode(SidebarMode::archived);
        QCOMPARE(header->title(), QStringLiteral("Archived"));
        // Archived mode offers no header menu, so the same toggle opens nothing.
        header->toggleMenu();
        QVERIFY(!header->isMenuPresented());
    }

    // A right click anywhere on a row, its top pixels included, opens that row's menu.
    void rightClickOpensThatRowsMenu_data()
    {
        QTest::addColumn<int>("row"); // in "A, |, B, C, --, X, Y"
        QTest::addColumn<bool>("atTop");
        QTest::newRow("divider line, middle") << 1 << false;
        QTest::newRow("divider line, top") << 1 << true;
        QTest::newRow("board row, middle") << 2 << false;
        QTest::newRow("board row, top") << 2 << true;
        QTest::newRow("last board of a group, top") << 3 << true;
    }
    void rightClickOpensThatRowsMenu()
    {
        QFETCH(int, row);
        QFETCH(bool, atTop);
        SidebarWorld world;
        world.addDividerAtTopOfLocal();
        SidebarView view(world.model, world.list, world.harness.vm());
        QVERIFY(showSidebar(view));
        QCOMPARE(rowsText(*view.rows()), QStringLiteral("A, |, B, C, --, X, Y"));
        SidebarListView* list = view.listView();
        const QRect rect = list->visualRect(view.rows()->index(row));
        QTRY_VERIFY(rect.isValid());
        const QPoint point(rect.center().x(), atTop ? rect.top() + 1 : rect.center().y());
        auto texts = [](const QMenu* menu) {
            QStringList texts;
            for (QAction* action : menu->actions())
                texts.append(action->text());
            return texts;
        };
        // Built directly from the row as the yardstick; a click taken for the row above would not
        // give these texts. Separators are compared too, as empty texts.
        const std::unique_ptr<QMenu> expected(list->makeContextMenu(view.rows()->index(row)));
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, list->viewport()->mapToGlobal(point));
        // The event is handled before sendEvent returns, and the popup is then expected to be
        // still open, so the menu must be shown without blocking.
        QApplication::sendEvent(list->viewport(), &event);
        auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(shown);
        QCOMPARE(texts(shown), texts(expected.get()));
        shown->close();
    }

    // Hover is read again from the pointer once a popup closes: a divider's
    // controls and the header title's highlight do not stay behind.
    void hoverEndsWhenAPopupCloses()
    {
        PopupHoverSync::install();
        SidebarWorld world;
        world.addDividerAtTopOfLocal();
        SidebarView view(world.model, world.list, world.harness.vm());
        QVERIFY(showSidebar(view));
        QApplication::setActiveWindow(&view);
        SidebarListView* list = view.listView();
        QWidget* viewport = list->viewport();
        const QRect divider = list->visualRect(view.rows()->index(1));
        QTRY_VERIFY(divider.isValid());
        const QPoint away = view.mapToGlobal(QPoint(130, 560));

        // Both are needed: mouseMove sends the event that starts the hover, while the cursor
        // itself is what gets read when the popup closes.
        QCursor::setPos(viewport->mapToGlobal(divider.center()));
        QTest::mouseMove(viewport, divider.center());
        QVERIFY(list->activeDivider());
        const QPoint colour = SidebarRowDelegate::dividerColorButtonRect(divider).center();
        QTest::mouseMove(viewport, colour);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, colour);
        QTRY_VERIFY(QApplication::activePopupWidget());
        // The pointer leaves while the popup is open and no move event is sent to the list, so it
        // is the new reading on close that has to end the hover.
        QCursor::setPos(away);
        // Sent straight from the palette in place of a click on a colour; it has to close the
        // popup and recolour the divider.
        emit QApplication::activePopupWidget()->findChild<SidebarDividerPalette*>()->colorSelected(
            SidebarDividerColor::teal);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTRY_VERIFY(!list->activeDivider());
        QCOMPARE(view.rows()->row(1)->divider.color, SidebarDividerColor::teal);

        SidebarMainHeader* header = view.header()->mainHeader();
        const QPoint title = header->titleButtonRect().center();
        QCursor::setPos(header->mapToGlobal(title));
        QTest::mouseMove(header, title);
        QVERIFY(header->isTitleHovered());
        QTest::mouseClick(header, Qt::LeftButton, {}, title);
        QTRY_VERIFY(header->isMenuPresented());
        QCursor::setPos(away);
        header->menuPopover()->close();
        QTRY_VERIFY(!header->isTitleHovered());
    }

    // With animations on, the gap a dragged board hovers opens and moves the
    // rows below; left on the way, it closes from where it stands. A hovered
    // divider comes into its active look and goes back when the pointer leaves.
    void gapsAndDividersMoveAndEndRight()
    {
        // Turned off again at the end, as the other tests rely on settled geometry.
        Animations::setEnabled(true);
        SidebarWorld world;
        // Signed out: no refresh from the service comes to reset a drag's gap meanwhile.
        world.signedIn = false;
        world.addDividerAtTopOfLocal();
        SidebarView view(world.model, world.list, world.harness.vm());
        QVERIFY(showSidebar(view));
        SidebarListView* list = view.listView();
        const SidebarModel& rows = *view.rows();
        // Looks a row up by name each time, since a drop changes the row numbers and a number kept
        // from before could mean another board.
        auto rowOf = [&](const QString& name) {
            for (int at = 0; at < rows.rowCount(); ++at) {
                if (rows.row(at)->kind == SidebarRow::Kind::board && rows.row(at)->board.name == name)
                    return rows.index(at);
            }
            return QModelIndex();
        };
        // A row is as high as its gap, the board and the spacing together, so an open gap shows as
        // a higher row that pushes the later ones down.
        const int thin = SidebarRowDelegate::gapHeight(false) + SidebarRowDelegate::boardHeight
            + SidebarRowDelegate::rowSpacing;
        const int open = SidebarRowDelegate::gapHeight(true) + SidebarRowDelegate::boardHeight
            + SidebarRowDelegate::rowSpacing;
        QTRY_COMPARE(list->visualRect(rowOf("B")).height(), thin);

        world.list.updatePendingIndex(SidebarSection::local, 1, true);
        // Waits just until the gap has started to open, so the leave that follows catches it on
        // the way.
        QTRY_VERIFY(list->looks().gap().level(letterId("B")) > 0.0);
        world.list.updatePendingIndex(SidebarSection::local, 1, false);
        QTRY_COMPARE(list->visualRect(rowOf("B")).height(), thin);
        world.list.updatePendingIndex(SidebarSection::local, 1, true);
        QTRY_COMPARE(list->visualRect(rowOf("B")).height(), open);
        // QRect::bottom() is the last line of pixels inside the rectangle, hence the 1: C starts
        // directly under B's enlarged row.
        QCOMPARE(list->visualRect(rowOf("C")).top(), list->visualRect(rowOf("B")).bottom() + 1);
        world.list.clearDragHover();
        QTRY_COMPARE(list->visualRect(rowOf("B")).height(), thin);

        // A board dropped higher up slides from where it was to its new place.
        const int wasAt = list->visualRect(rowOf("C")).top();
        QVERIFY(world.list.handleBoardDrop(SidebarSection::local, 0, {BoardTransfer{letterId("C")}}));
        // Lets the view handle its pending events and place the rows again before the new position
        // is read.
        QCoreApplication::processEvents();
        const int nowAt = list->visualRect(rowOf("C")).top();
        QVERIFY(nowAt < wasAt);
        // visualRect gives the new place at once, while the offset carries the slide. C moved up,
        // so the offset starts positive, towards where the row came from, and runs down to 0.
        QVERIFY(list->looks().slideOffset(letterId("C")) > 0);
        QTRY_COMPARE(list->looks().slideOffset(letterId("C")), 0);
        QCOMPARE(rowsText(rows), QStringLiteral("C, A, |, B"));

        int dividerAt = 0;
        while (rows.row(dividerAt)->kind != SidebarRow::Kind::divider)
            ++dividerAt;
        const QModelIndex dividerRow = rows.index(dividerAt);
        // The level of the active look is kept per divider identifier, not per row number. The
        // active divider changes with the pointer at once, while its level follows over time and
        // has to end at exactly 0.
        const QUuid divider = rows.row(dividerAt)->divider.id;
        QTest::mouseMove(list->viewport(), list->visualRect(dividerRow).center());
        QCOMPARE(list->activeDivider(), std::optional<QUuid>(divider));
        QTRY_VERIFY(list->looks().activeDivider().level(divider) > 0.0);
        QTest::mouseMove(list->viewport(), list->visualRect(rowOf("C")).center());
        QVERIFY(!list->activeDivider());
        QTRY_COMPARE(list->looks().activeDivider().level(divider), 0.0);
        Animations::setEnabled(false);
    }

    // The unread badge lies whole inside its 40 px rail button, up to "99+".
    void railBadgeStaysInside_data()
    {
        QTest::addColumn<int>("unread");
        QTest::newRow("1") << 1;
        QTest::newRow("42") << 42;
        QTest::newRow("99+") << 250;
    }
    void railBadgeStaysInside()
    {
        QFETCH(int, unread);
        RailButton button(QStringLiteral("bell"), QStringLiteral("Notifications"));
        button.setBadgeText(RailViewModel::badgeText(unread));
        const QRect badge = button.badgeRect();
        QVERIFY(QRect(QPoint(0, 0), button.size()).contains(badge));
        QFont font = button.font();
        font.setPixelSize(10);
        font.setWeight(QFont::DemiBold);
        // The text is measured at 10 px demi-bold, and the badge must be at least 10 px wider than
        // that, so the longest text, "99+", leaves the least room inside the button.
        QVERIFY(badge.width() >= QFontMetrics(font).horizontalAdvance(button.badgeText()) + 10);
        // The capsule's red reaches its trailing end in the picture.
        const QImage picture = button.grab().toImage();
        // One pixel inside the right end, at half height. The limits ask for a clear red, not for
        // one exact shade.
        const QColor trailing = picture.pixelColor(badge.right() - 1, badge.center().y());
        QVERIFY2(trailing.red() > 150 && trailing.green() < 120, qPrintable(trailing.name()));
    }

    void clickingARowSelectsItsBoard()
    {
        SidebarWorld world;
        SidebarView view(world.model, world.list, world.harness.vm());
        QVERIFY(showSidebar(view));
        SidebarListView* list = view.listView();
        const QRect rowB = list->visualRect(view.rows()->index(1));
        QTRY_VERIFY(rowB.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowB.center() + QPoint(0, 4));
        // The selection may follow after the click has been handled, so the result is awaited.
        QTRY_COMPARE(world.harness.vm().selectedBoard().id, letterId("B"));
    }
};

QTEST_MAIN(SidebarViewTest)
#include "SidebarViewTest.moc"

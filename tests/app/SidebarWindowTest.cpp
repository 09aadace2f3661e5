#include "app/AppScenes.h"
#include "app/AppWorld.h"
#include "app/MainWindowWorld.h"
#include "app/ContentView.h"
#include "app/ContentViewModel.h"
#include "app/MainWindow.h"
#include "boards/BoardViewModel.h"
#include "model/CurrentUserResponse.h"
#include "model/UuidText.h"
#include "persistence/LocalBoard.h"
#include "persistence/LocalItem.h"
#include "persistence/ModelContainer.h"
#include "sidebar/RailButton.h"
#include "sidebar/RailView.h"
#include "sidebar/RailViewModel.h"
#include "sidebar/SidebarListView.h"
#include "sidebar/SidebarModel.h"
#include "sidebar/SidebarView.h"
#include "support/SteppedAnimationClock.h"
#include "ui/Animations.h"
#include "ui/AppearanceController.h"
#include "ui/Palette.h"
#include "ui/WindowManager.h"
#include "workspace/AssigneeFilterButton.h"
#include "workspace/FloatingNewItemComposer.h"
#include "workspace/ItemListView.h"
#include "workspace/MainContentView.h"
#include "workspace/StatusTabsView.h"
#include "workspace/WorkspaceHeaderView.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QSet>
#include <QScopeGuard>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <memory>

using namespace pellor;
using namespace pellor::test;

namespace {

// The service's details of `board`: `owner` owns it, and a second member shares it.
QJsonObject detailsOf(const Board& board, const User& owner)
{
    const QString when = QStringLiteral("2025-03-01T10:00:00Z");
    const auto member = [&](const QString& userId, const QString& email, const QString& role) {
        return QJsonObject{{QStringLiteral("userId"), userId},
                           {QStringLiteral("email"), email},
                           {QStringLiteral("grantedAt"), when},
                           {QStringLiteral("role"), role},
                           {QStringLiteral("boardId"), uuidText(board.id)}};
    };
    const QJsonObject ownerMember = member(uuidText(owner.id), owner.email, QStringLiteral("OWNER"));
    const QJsonObject quota{{QStringLiteral("limit"), 5}, {QStringLiteral("usage"), 2}, {QStringLiteral("remaining"), 3}};
    return {{QStringLiteral("board"),
             QJsonObject{{QStringLiteral("id"), uuidText(board.id)},
                         {QStringLiteral("name"), board.name},
                         {QStringLiteral("createdAt"), when},
                         {QStringLiteral("updatedAt"), when},
                         {QStringLiteral("createdBy"), uuidText(owner.id)},
                         {QStringLiteral("revision"), 0}}},
            {QStringLiteral("boardOwner"), ownerMember},
            {QStringLiteral("users"),
             QJsonArray{ownerMember, member(uuidText(QUuid::createUuid()), QStringLiteral("grace@example.com"),
                                            QStringLiteral("EDITOR"))}},
            {QStringLiteral("usersEntitlementsStatus"), quota},
            {QStringLiteral("itemsEntitlementsStatus"), quota}};
}

QRect inWindow(const QWidget* widget, const QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The sidebar sliding, frame by frame on a stepped clock, with the
// workspace beside it.
struct Slide {
    ContentView* content;
    SteppedAnimationClock& clock;
    // Where the workspace's left edge is while the sidebar is out.
    int sidebarGone;

    Slide(ContentView* content, SteppedAnimationClock& clock)
        : content(content)
        , clock(clock)
        , sidebarGone(workspaceLeft() - content->sidebarWidth() - content->splitView()->handleWidth())
    {
    }
    int workspaceLeft() const { return content->workspace()->mapTo(content->window(), QPoint(0, 0)).x(); }

    // The sidebar's width after each frame until `done`, starting with
    // `from`; none when the workspace was not beside it at a frame.
    QList<int> frames(int from, const std::function<bool()>& done)
    {
        QList<int> widths{from};
        for (int frame = 0; frame < 100 && !done(); ++frame) {
            clock.step();
            const int width = content->sidebarWidth();
            widths << width;
            const int besideIt = content->sidebar()->isHidden()
                ? sidebarGone
                : sidebarGone + width + content->splitView()->handleWidth();
            if (workspaceLeft() != besideIt) {
                qWarning() << "frame" << frame << "the sidebar" << width << "wide, the workspace at" << workspaceLeft();
                return {};
            }
        }
        return widths;
    }

    // From one end to the other, each frame on from the last, easing in
    // and out: no step at either end is more than a tenth of the way.
    static bool wholeAndSmooth(const QList<int>& widths, int from, int to)
    {
        const int way = std::abs(to - from);
        bool smooth = widths.size() >= 8 && widths.first() == from && widths.last() == to;
        for (qsizetype i = 1; smooth && i < widths.size(); ++i) {
            const int step = std::abs(widths[i] - widths[i - 1]);
            const bool atAnEnd = i <= 2 || i >= widths.size() - 2;
            smooth = (to > from ? widths[i] >= widths[i - 1] : widths[i] <= widths[i - 1])
                && step <= (atAnEnd ? std::max(way / 10, 1) : way / 4);
        }
        if (!smooth)
            qWarning() << "from" << from << "to" << to << "through" << widths;
        return smooth;
    }
};

} // namespace

// The rail and the sidebar in the main window: the rail switches the
// sidebar's mode, and a signed-in window lists both groups.
class SidebarWindowTest : public QObject {
    Q_OBJECT

    using World = MainWindowWorld;

    // The window active on a board, the sidebar at its ideal width; none
    // when it did not come so.
    static ContentView* showOnABoard(World& world)
    {
        world.showActiveOn(world.store(QStringLiteral("Notes"), false));
        ContentView* content = world.window ? world.window->content() : nullptr;
        if (QTest::currentTestFailed() || !content || content->sidebarWidth() != ContentView::sidebarIdealWidth)
            return nullptr;
        return content;
    }

private slots:
    void initTestCase() { Animations::setEnabled(false); }

    void railSwitchesTheSidebarsMode()
    {
        World world(false);
        world.store(QStringLiteral("Notes"), false);
        world.store(QStringLiteral("Old"), false, false);
        world.window = world.scenes->makeMainWindow();
        world.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(world.window));
        QTRY_COMPARE(world.rows(), QStringList{QStringLiteral("Notes")});

        RailView* rail = world.window->content()->rail();
        QVERIFY(!rail->changelogButton()->isVisible()); // signed out
        rail->archivedButton()->click();
        QCOMPARE(world.window->content()->model().sidebarMode(), SidebarMode::archived);
        QCOMPARE(world.rows(), QStringList{QStringLiteral("Old")});
        rail->reportsButton()->click();
        QVERIFY(world.window->content()->model().isBoardsOverviewPresented());
        rail->boardsButton()->click();
        QVERIFY(!world.window->content()->model().isBoardsOverviewPresented());
        QCOMPARE(world.rows(), QStringList{QStringLiteral("Notes")});
    }

    // Tab walks the window in one order (rail, sidebar, header, tabs, items,
    // composer) and wraps round; each stop is a visible control with a ring in
    // the accent colour. In the sidebar, arrows select the next board.
    void keyboardWalksTheWindow()
    {
        World world(true);
        const Board notes = world.store(QStringLiteral("Notes"), false);
        world.store(QStringLiteral("Errands"), false);
        const Item item = world.storeItem(notes, QStringLiteral("Water the plants"), ItemStatus::inProgress);
        world.app->appearanceController().applyToApplication();
        world.window = world.scenes->makeMainWindow();
        world.window->resize(1100, 700);
        world.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(world.window));
        QApplication::setActiveWindow(world.window);
        QVERIFY(QTest::qWaitForWindowActive(world.window));
        BoardViewModel& boards = world.app->boardViewModel();
        QCoro::waitFor(boards.selectBoard(*boards.board(notes.id), world.context()));
        ContentView* content = world.window->content();
        MainContentView* workspace = content->workspace();
        ItemListView* list = workspace->itemList();
        QTRY_VERIFY(list->cardRectOf(item.id).isValid());

        const QList<QWidget*> areas{content->rail(),
                                    content->sidebar(),
                                    workspace->header(),
                                    workspace->tabs(),
                                    workspace->itemList(),
                                    workspace->composer()};
        auto areaOf = [&](const QWidget* widget) {
            for (int i = 0; i < areas.size(); ++i) {
                if (areas.at(i) == widget || areas.at(i)->isAncestorOf(widget))
                    return i;
            }
            return -1;
        };
        // Where the ring of the focused control is drawn, in window coordinates.
        auto ringArea = [&](QWidget* focus) {
            QRect rect(focus->mapTo(world.window, QPoint(0, 0)), focus->size());
            if (focus == list)
                rect = QRect(list->viewport()->mapTo(world.window, list->cardRectOf(item.id).topLeft()),
                             list->cardRectOf(item.id).size());
            if (auto* rows = qobject_cast<QAbstractItemView*>(focus); rows && focus != list)
                rect = QRect(rows->viewport()->mapTo(world.window, rows->visualRect(rows->currentIndex()).topLeft()),
                             rows->visualRect(rows->currentIndex()).size());
            return rect.adjusted(-4, -4, 4, 4);
        };
        auto accentPixels = [&](const QRect& area) { return test::accentPixels(world.window, area); };

        // Work starts in the items, and focus is never let go to nowhere; the
        // walk below starts from the last stop, so its first Tab wraps round.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
        list->clearFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
        workspace->composer()->addButton()->setFocus(Qt::TabFocusReason);
        QWidget* first = nullptr;
        int lastArea = 0;
        QSet<int> reached;
        QStringList walk;
        for (int stop = 0; stop < 40; ++stop) {
            QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : world.window;
            QTest::keyClick(from, Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            if (!first)
                first = focus;
            else if (focus == first)
                break; // round once
            const QString name = QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char(' ')
                + focus->accessibleName();
            walk.append(name);
            QVERIFY2(focus->isVisible(), qPrintable(name));
            const int area = areaOf(focus);
            if (area < lastArea && reached.size() == areas.size()) {
                QCOMPARE(area, 0); // wrapped round to the rail
                break;
            }
            QVERIFY2(area >= lastArea, qPrintable(walk.join(QStringLiteral(" → "))));
            lastArea = area;
            reached.insert(area);
            QVERIFY2(accentPixels(ringArea(focus)) >= 30, qPrintable(name + QStringLiteral(": no focus ring")));
        }
        QCOMPARE(areaOf(first), 0);
        QCOMPARE(reached.size(), areas.size());
        // On request (PELLOR_FOCUS_SCREENSHOT_DIR, under Xvfb), pictures of the ring on a sidebar row and on a card.
        if (const QString folder = qEnvironmentVariable("PELLOR_FOCUS_SCREENSHOT_DIR"); !folder.isEmpty()) {
            content->sidebar()->listView()->setFocus(Qt::TabFocusReason);
            QTest::qWait(300);
            QVERIFY(world.window->grab().save(folder + QStringLiteral("/sidebar-focus.png")));
            list->setFocus(Qt::TabFocusReason);
            QTest::qWait(300);
            QVERIFY(world.window->grab().save(folder + QStringLiteral("/card-focus.png")));
        }

        // A click ends keyboard use: the ring goes.
        QWidget* rail = content->rail()->boardsButton();
        rail->setFocus(Qt::TabFocusReason);
        QVERIFY(accentPixels(ringArea(rail)) >= 30);
        QTest::mouseClick(rail, Qt::LeftButton);
        QCOMPARE(accentPixels(ringArea(rail)), 0);

        // Arrows in the sidebar select the neighbouring boards; Return keeps the one shown.
        SidebarListView* sidebar = content->sidebar()->listView();
        sidebar->setFocus(Qt::TabFocusReason);
        const QStringList names = world.rows();
        const int at = int(names.indexOf(boards.selectedBoard().name));
        QVERIFY(at >= 0 && at + 1 < names.size());
        QTest::keyClick(sidebar, Qt::Key_Down);
        QTRY_COMPARE(boards.selectedBoard().name, names.at(at + 1));
        QTest::keyClick(sidebar, Qt::Key_Up);
        QTRY_COMPARE(boards.selectedBoard().name, names.at(at));
        QTest::keyClick(sidebar, Qt::Key_Return);
        QTRY_COMPARE(boards.selectedBoard().name, names.at(at));
    }

    // While a rail popover is open, a click on another rail button both
    // closes it and opens that button's entry.
    void railClickWhilePopoverOpenOpensTheOther()
    {
        World world(true);
        world.window = world.scenes->makeMainWindow();
        world.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(world.window));
        RailView* rail = world.window->content()->rail();
        RailViewModel* model = world.window->content()->railModel();
        rail->setNotificationPopoverContent([] { return new QLabel(QStringLiteral("Notifications")); });
        rail->setChangelogPopoverContent([] { return new QLabel(QStringLiteral("Changelog")); });
        QTest::mouseClick(rail->notificationsButton(), Qt::LeftButton);
        QVERIFY(model->isNotificationPopoverPresented());
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::mouseClick(rail->changelogButton(), Qt::LeftButton);
        QTRY_VERIFY(model->isChangelogPopoverPresented());
        QVERIFY(!model->isNotificationPopoverPresented());
        // A click on the open popover's own button only closes it.
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::mouseClick(rail->changelogButton(), Qt::LeftButton);
        QTRY_VERIFY(!model->isChangelogPopoverPresented());
        QTest::qWait(20);
        QVERIFY(!model->isChangelogPopoverPresented());
    }

    // The sidebar's width follows the window's, never the board shown: going
    // from a cloud board whose header holds every action to a local board
    // and back leaves the sidebar's width and the list's left edge where they
    // were, on every turn of the event loop, from the window's narrowest up.
    void sidebarKeepsItsWidthAcrossBoards_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrowest") << 0;
        QTest::newRow("700") << 700;
        QTest::newRow("760") << 760;
        QTest::newRow("1000") << 1000;
    }

    void sidebarKeepsItsWidthAcrossBoards()
    {
        QFETCH(int, width);
        World world(true);
        const CurrentUserResponse me = AccountFixture::profile();
        world.world.account.scriptProfile(me);
        const Board notes = world.store(QStringLiteral("Notes"), false);
        const Board launch = world.store(QStringLiteral("Launch plan for the spring release"), true);
        world.world.account.service.script("GET", QStringLiteral("/api/boards/") + uuidText(launch.id),
                                           ScriptedResponse::json(200, detailsOf(launch, me.user)));
        world.showActiveOn(notes);
        if (QTest::currentTestFailed())
            return;
        MainWindow* window = world.window;
        if (width == 0)
            width = window->minimumWidth();
        window->resize(width, 560);
        QTRY_COMPARE(window->width(), width);
        ContentView* content = window->content();
        WorkspaceHeaderView* header = content->workspace()->header();
        SidebarListView* list = content->sidebar()->listView();
        BoardViewModel& boards = world.app->boardViewModel();

        const auto clickBoard = [&](const Board& board) {
            const SidebarModel* rows = content->sidebar()->rows();
            for (int row = 0; row < rows->rowCount(); ++row) {
                const QModelIndex index = rows->index(row);
                if (index.data(SidebarModel::NameRole).toString() == board.name) {
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
                    return;
                }
            }
            QFAIL(qPrintable(board.name + QStringLiteral(" is not listed")));
        };
        // The cloud board's row holds every action once the profile and its members are in.
        const auto showsEveryAction = [&] {
            return boards.selectedBoard().id == launch.id && header->inviteButton()->isVisible()
                && header->assigneeFilter()->isVisible() && header->refreshButton()->isVisible();
        };
        const auto showsLocalRow = [&] {
            return boards.selectedBoard().id == notes.id && !header->inviteButton()->isVisible()
                && !header->assigneeFilter()->isVisible() && !header->refreshButton()->isVisible();
        };
        QTRY_VERIFY(world.listedBoards().contains(notes.name) && world.listedBoards().contains(launch.name));
        clickBoard(launch);
        QTRY_VERIFY(showsEveryAction());
        QTest::qWait(50);

        const int sidebar = content->sidebarWidth();
        const int listLeft = inWindow(content->workspace()->itemList()->viewport(), window).left();
        QVERIFY2(sidebar >= ContentView::sidebarMinimumWidth && sidebar <= ContentView::sidebarIdealWidth,
                 qPrintable(QString::number(sidebar)));
        const auto unmoved = [&](const QString& when) {
            const int nowSidebar = content->sidebarWidth();
            const int nowLeft = inWindow(content->workspace()->itemList()->viewport(), window).left();
            QVERIFY2(nowSidebar == sidebar && nowLeft == listLeft,
                     qPrintable(QStringLiteral("%1: the sidebar %2 px wide and the list's left edge at %3, not %4 and %5")
                                    .arg(when).arg(nowSidebar).arg(nowLeft).arg(sidebar).arg(listLeft)));
        };
        for (const Board& board : {notes, launch, notes}) {
            const auto arrived = [&] { return board.id == launch.id ? showsEveryAction() : showsLocalRow(); };
            clickBoard(board);
            // Every turn until the board's row is whole, and a while after.
            int settled = 0;
            for (int turn = 0; turn < 500 && settled < 20; ++turn) {
                QTest::qWait(5);
                unmoved(QStringLiteral("going to %1, turn %2").arg(board.name).arg(turn));
                if (QTest::currentTestFailed())
                    return;
                if (arrived())
                    ++settled;
            }
            QVERIFY2(settled == 20, qPrintable(board.name + QStringLiteral(" never came")));
        }
    }

    // Ctrl+` slides the sidebar out and back in over its whole width, one
    // frame after another: from its full width to nothing and back, with no
    // jump at either end, and the workspace's left edge moving with it.
    // It comes back at the width the window gives it now. In a window
    // narrowed while it was out, below the least width it needs beside the
    // workspace, the window grows with it as it comes, frame by frame.
    void sidebarSlidesItsWholeWidth_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("narrowedWhileHidden");
        QTest::newRow("signed out") << false << QString();
        QTest::newRow("signed in") << true << QString();
        QTest::newRow("signed in, the window narrowed while it was out")
            << true << QStringLiteral("to the least width with the sidebar");
        QTest::newRow("signed in, the window narrowed below its least width with the sidebar while it was out")
            << true << QStringLiteral("to the least width without the sidebar");
    }
    void sidebarSlidesItsWholeWidth()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, narrowedWhileHidden);
        World world(signedIn);
        ContentView* content = showOnABoard(world);
        QVERIFY(content);
        MainWindow* window = world.window;
        const int narrowest = window->minimumWidth();
        const int full = content->sidebarWidth();
        Animations::setEnabled(true);
        const auto noMotion = qScopeGuard([] { Animations::setEnabled(false); });
        SteppedAnimationClock clock;
        Slide slide(content, clock);

        QTest::keyClick(window, Qt::Key_QuoteLeft, Qt::ControlModifier);
        QVERIFY(content->model().isSidebarHidden());
        const QList<int> out = slide.frames(full, [&] { return content->sidebar()->isHidden(); });
        QVERIFY(content->sidebar()->isHidden());
        QCOMPARE(slide.workspaceLeft(), slide.sidebarGone);
        QVERIFY(Slide::wholeAndSmooth(out, full, 0));

        if (!narrowedWhileHidden.isEmpty()) {
            const int narrowed = narrowedWhileHidden.endsWith(u"without the sidebar") ? window->minimumWidth() : narrowest;
            QVERIFY(narrowed <= narrowest);
            window->resize(narrowed, window->height());
            QTRY_COMPARE(window->width(), narrowed);
        }
        const int widthBefore = window->width();
        const int back = content->splitView()->sidebarWidthFor(content->splitView()->width());
        QVERIFY(back >= ContentView::sidebarMinimumWidth && back <= full);
        // What lies beside the split view (the rail and its rule) keeps its width.
        const int besideTheSplit = window->width() - content->splitView()->width();
        QTest::keyClick(window, Qt::Key_QuoteLeft, Qt::ControlModifier);
        QVERIFY(!content->model().isSidebarHidden());
        // At each frame the window is as wide as the sidebar's width of the
        // moment needs beside the workspace's least, or as it was: never
        // wider, so it grows with the slide rather than at once. A busy
        // machine may lay out a frame late; what the frame comes to counts.
        QStringList mismatches;
        const QList<int> in = slide.frames(content->sidebarWidth(), [&] {
            if (!content->splitView()->isSliding())
                return true;
            const auto needed = [&] {
                return std::max(widthBefore, besideTheSplit + content->splitView()->minimumWidth());
            };
            if (!QTest::qWaitFor([&] { return window->width() == needed(); }))
                mismatches << QStringLiteral("%1 wide where %2 was needed").arg(window->width()).arg(needed());
            return false;
        });
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QStringLiteral(", "))));
        QVERIFY(Slide::wholeAndSmooth(QList<int>{0} + in, 0, back));
        QCOMPARE(content->sidebarWidth(), back);
        QTRY_COMPARE(window->width(), std::max(widthBefore, narrowest));

        // Its width is the window's and the hand's alone: a wider window gives it its full width again.
        window->resize(1100, window->height());
        QTRY_COMPARE(content->sidebarWidth(), full);
    }

    // A second Ctrl+` while the sidebar is on its way turns it back from
    // where it is: it goes on smoothly in the other direction, from the
    // width it had reached to the other end, without a jump to either end
    // first.
    void turnedBackSlideGoesOnFromWhereItIs_data()
    {
        QTest::addColumn<bool>("outFirst");
        QTest::addColumn<int>("framesBeforeTurning");
        for (int frames : {2, 4, 6, 8}) {
            QTest::addRow("turned back on its way out after %d frames", frames) << true << frames;
            QTest::addRow("turned back on its way in after %d frames", frames) << false << frames;
        }
    }
    void turnedBackSlideGoesOnFromWhereItIs()
    {
        QFETCH(bool, outFirst);
        QFETCH(int, framesBeforeTurning);
        World world(false);
        ContentView* content = showOnABoard(world);
        QVERIFY(content);
        MainWindow* window = world.window;
        const int full = content->sidebarWidth();
        SteppedAnimationClock clock;
        Slide slide(content, clock);
        if (!outFirst) {
            QTest::keyClick(window, Qt::Key_QuoteLeft, Qt::ControlModifier);
            QVERIFY(content->sidebar()->isHidden());
            QTRY_COMPARE(slide.workspaceLeft(), slide.sidebarGone);
        }
        Animations::setEnabled(true);
        const auto noMotion = qScopeGuard([] { Animations::setEnabled(false); });

        QTest::keyClick(window, Qt::Key_QuoteLeft, Qt::ControlModifier);
        const int from = outFirst ? full : 0;
        int frames = 0;
        const QList<int> first = slide.frames(from, [&] { return frames++ == framesBeforeTurning; });
        QCOMPARE(first.size(), framesBeforeTurning + 1);
        const int reached = first.last();
        QVERIFY2(reached > 0 && reached < full, qPrintable(QString::number(reached)));

        QTest::keyClick(window, Qt::Key_QuoteLeft, Qt::ControlModifier);
        QCOMPARE(content->model().isSidebarHidden(), !outFirst);
        const QList<int> back = slide.frames(content->sidebarWidth(), [&] {
            return outFirst ? !content->splitView()->isSliding() : content->sidebar()->isHidden();
        });
        QVERIFY(Slide::wholeAndSmooth(back, reached, from));
        QCOMPARE(content->sidebarWidth(), from);
    }

    // Signed in, both groups show with the dotted line between them; on
    // request (PELLOR_SIDEBAR_SCREENSHOT, under Xvfb) a picture of the window
    // with two coloured dividers and a board being synced is saved.
    void signedInWindowListsBothGroups()
    {
        World world(true);
        const Board notes = world.store(QStringLiteral("On My Mac"), false);
        const Board groceries = world.store(QStringLiteral("Groceries"), false);
        const Board garden = world.store(QStringLiteral("Garden <b>plans</b>"), false);
        const Board team = world.store(QStringLiteral("Team roadmap"), true);
        const Board launch = world.store(QStringLiteral("Launch plan"), true);
        LocalStore& settings = world.world.settings;
        settings.set(QList<SidebarEntryStorage>{SidebarEntryStorage::board(notes.id),
                                                SidebarEntryStorage::divider({QUuid::createUuid(), SidebarDividerColor::teal}),
                                                SidebarEntryStorage::board(groceries.id),
                                                SidebarEntryStorage::board(garden.id)},
                     LocalStoreKeys::sidebarLayout(SidebarSection::local));
        settings.set(QList<SidebarEntryStorage>{SidebarEntryStorage::board(team.id),
                                                SidebarEntryStorage::divider({QUuid::createUuid(), SidebarDividerColor::orange}),
                                                SidebarEntryStorage::board(launch.id)},
                     LocalStoreKeys::sidebarLayout(SidebarSection::remote));
        world.window = world.scenes->makeMainWindow();
        world.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(world.window));
        const QStringList expected{QStringLiteral("On My Mac"), QStringLiteral("|"), QStringLiteral("Groceries"),
                                   QStringLiteral("Garden <b>plans</b>"), QStringLiteral("--"),
                                   QStringLiteral("Team roadmap"), QStringLiteral("|"), QStringLiteral("Launch plan")};
        QTRY_COMPARE(world.rows(), expected);
        QVERIFY(world.window->content()->rail()->changelogButton()->isVisible());

        const QString path = qEnvironmentVariable("PELLOR_SIDEBAR_SCREENSHOT");
        if (path.isEmpty())
            return;
        world.app->appearanceController().applyToApplication();
        BoardViewModel& boards = world.app->boardViewModel();
        boards.setRefreshState(BoardViewModel::BoardRefreshState::refreshing, team.id);
        boards.setRefreshState(BoardViewModel::BoardRefreshState::success, groceries.id);
        world.window->content()->railModel()->setUnreadCount(3);
        QTest::qWait(1500);
        QVERIFY(world.window->grab().save(path));
    }
};

QTEST_MAIN(SidebarWindowTest)
#include "SidebarWindowTest.moc"

#include "app/AppCommands.h"
#include "app/AppScenes.h"
#include "app/AppWorld.h"
#include "MainWindowWorld.h"
#include "sidebar/RailButton.h"
#include "sidebar/RailView.h"
#include "sidebar/SidebarModel.h"
#include "sidebar/SidebarView.h"
#include "reports/BoardsOverviewSummary.h"
#include "reports/BoardsOverviewView.h"
#include "app/ContentView.h"
#include "app/ContentViewModel.h"
#include "ui/IconButton.h"
#include "app/MainWindow.h"
#include "workspace/ItemListView.h"
#include "workspace/MainContentView.h"
#include "workspace/StatusTabsView.h"
#include "workspace/WorkspaceHeaderView.h"
#include "persistence/ModelContainer.h"
#include "ui/Animations.h"
#include "ui/KeyboardFocusRing.h"
#include "ui/ToastOverlay.h"
#include "ui/ToastView.h"
#include "boards/ToastManager.h"
#include "ui/WindowManager.h"
#include "account/ProfileHeader.h"
#include "cards/AssigneeSelectionMenu.h"
#include "cards/ItemDetailsView.h"
#include "feed/NotificationRowView.h"
#include "reports/DashboardSection.h"
#include "settings/DangerConfirmationDialog.h"
#include "ui/ToolTipText.h"
#include "support/ScrollBarHandle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPixmap>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

using namespace pellor;
using namespace pellor::test;

// The main window and the auxiliary windows as the app puts them together.
class AppScenesTest : public QObject {
    Q_OBJECT

    using World = MainWindowWorld;

private slots:
    void initTestCase() { Animations::setEnabled(false); }

    // A fresh store shows "On My Mac", listed, selected and named in the workspace.
    void mainWindowOnAFreshStore()
    {
        World world;
        MainWindow* window = world.show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->size(), MainWindow::defaultSize);
        QCOMPARE(world.listedBoards(), QStringList{QStringLiteral("On My Mac")});
        QCOMPARE(window->content()->workspace()->header()->boardInfoButton()->text(), QStringLiteral("On My Mac"));
        QTRY_VERIFY(window->content()->sidebar()->rows()->index(0).data(SidebarModel::SelectedRole).toBool());
        // The workspace opens on In Progress.
        QCOMPARE(window->content()->workspace()->tabs()->selected(), ViewMode::inProgress);
    }

    // Board names are shown as they are, never as markup.
    void boardNamesArePlainText()
    {
        World world;
        const QString name = QStringLiteral("<b>Bold</b> &amp; <img src=x>");
        world.app->boardViewModel().createLocalBoard(name, world.app->modelContainer().mainContext());
        MainWindow* window = world.show();
        QCOMPARE(world.listedBoards(), QStringList{name});
        // The header paints the name as text; nothing in it is read as markup.
        QCOMPARE(window->content()->workspace()->header()->boardInfoButton()->text(), name);
    }

    // In the smallest window the status tabs still keep to themselves.
    void smallestWindowKeepsTheTabsApart()
    {
        World world;
        MainWindow* window = world.show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->resize(window->minimumSize());
        QCOMPARE(window->size(), window->minimumSize());
        QCOMPARE(window->height(), 420);
        StatusTabsView* tabs = window->content()->workspace()->tabs();
        tabs->setCounts({2, 123, 4567});
        QTRY_VERIFY(tabs->width() < 480);
        qreal previousRight = -1;
        for (ViewMode mode : allViewModes()) {
            const StatusTabsView::TabContent content = tabs->tabContent(mode);
            QRectF ink = content.icon ? content.text.united(*content.icon) : content.text;
            QVERIFY(QRectF(tabs->tabRect(mode)).contains(ink));
            QVERIFY(ink.left() > previousRight);
            previousRight = ink.right();
        }
    }

    // Names, addresses and other text from outside are shown as written in
    // every label that carries them: never read as markup.
    void outsideTextIsPlain_data()
    {
        QTest::addColumn<QString>("view");
        for (const char* view : {"item details", "profile header", "notification row", "confirmation", "picker",
                                 "dashboard section"})
            QTest::newRow(view) << QString::fromLatin1(view);
    }
    void outsideTextIsPlain()
    {
        QFETCH(QString, view);
        const QString outside = QStringLiteral("<b>x</b>@example.com");
        World world;
        std::unique_ptr<QWidget> shown;
        if (view == QLatin1String("item details")) {
            Item item;
            item.author = outside;
            shown = std::make_unique<ItemDetailsView>(item);
        } else if (view == QLatin1String("profile header")) {
            auto header = std::make_unique<ProfileHeader>();
            User user;
            user.email = outside;
            user.displayName = outside;
            header->setUser(user);
            shown = std::move(header);
        } else if (view == QLatin1String("notification row")) {
            NotificationItem item;
            item.id = QUuid::createUuid();
            item.createdAt = QDateTime::currentDateTimeUtc();
            shown = std::make_unique<NotificationRowView>(
                QList<NotificationTitle::Run>{{outside, false}}, item, world.app->modelContainer().mainContext(),
                [](const NotificationItem&) {}, [](const NotificationItem&, const std::optional<NotificationItemDetails>&) {});
        } else if (view == QLatin1String("confirmation")) {
            shown = std::make_unique<DangerConfirmationDialog>(outside, outside, QStringLiteral("Remove"), Qt::red, [] {});
        } else if (view == QLatin1String("picker")) {
            AssigneeSelectionMenu::Config config;
            config.emptyMessage = outside;
            shown = std::make_unique<AssigneeSelectionMenu>(config, nullptr, false);
        } else {
            shown = std::make_unique<DashboardSection>(outside, outside, outside, DashboardSection::defaultChartHeight);
        }
        shown->show();
        int showing = 0;
        for (const QLabel* label : shown->findChildren<QLabel*>()) {
            if (!label->text().contains(outside) && !label->text().contains(outside.toHtmlEscaped()))
                continue;
            ++showing;
            if (label->textFormat() == Qt::PlainText)
                continue;
            // Markup made by the view itself: what it shows must be the text as written.
            QTextDocument rendered;
            rendered.setHtml(label->text());
            QVERIFY2(label->textFormat() == Qt::RichText && rendered.toPlainText().contains(outside),
                     qPrintable(label->text()));
        }
        QVERIFY(showing > 0);
        QTextDocument tip;
        tip.setHtml(ToolTipText::plain(outside));
        QCOMPARE(tip.toPlainText(), outside);
        QCOMPARE(ToolTipText::plain(QStringLiteral("Plain name")), QStringLiteral("Plain name"));
    }

    // The key monitor and the menu commands reach the window.
    void shortcutsAndCommands()
    {
        World world;
        MainWindow* window = world.show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ContentView* content = window->content();

        QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(content->model().currentView(), ViewMode::done);
        QCOMPARE(content->workspace()->tabs()->selected(), ViewMode::done);
        QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(content->workspace()->tabs()->selected(), ViewMode::todo);

        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_QuoteLeft, Qt::ControlModifier);
        QVERIFY(content->sidebar()->isHidden());
        QVERIFY(content->workspace()->isSidebarHidden());
        world.scenes->commands()->toggleSidebar()->trigger();
        QVERIFY(!content->sidebar()->isHidden());
        QCOMPARE(content->sidebarWidth(), ContentView::sidebarIdealWidth);
        QCOMPARE(window->size(), MainWindow::defaultSize);
    }

    // The overview hides the split view and the toast at once.
    void overviewCoversTheSplitView()
    {
        World world;
        MainWindow* window = world.show();
        ContentView* content = window->content();
        content->model().setBoardsOverviewPresented(true);
        QVERIFY(content->splitView()->isHidden());
        QVERIFY(content->toastOverlay()->isSuppressed());
        QPointer<BoardsOverviewView> first = content->boardsOverview();
        QVERIFY(first && first->isVisible());
        content->model().setBoardsOverviewPresented(false);
        QVERIFY(!content->splitView()->isHidden());
        QVERIFY(!content->toastOverlay()->isSuppressed());
        QVERIFY(!content->boardsOverview());
        QTRY_VERIFY(!first); // gone once it has faded
        // Each showing builds a new overview.
        content->model().setBoardsOverviewPresented(true);
        QVERIFY(content->boardsOverview() && content->boardsOverview() != first);
    }

    void overviewKeepsTheWindowsFrame_data()
    {
        QTest::addColumn<bool>("leastSize");
        QTest::newRow("default size") << false;
        QTest::newRow("least size") << true;
    }

    // Reports in the rail lays the overview over the boards, and Boards takes
    // it away: the window keeps its place and size throughout, round after
    // round. A click moves the focus with the user, into the overview and
    // back to the items, and shows no keyboard ring anywhere. At every size
    // the overview's scroll bars lie in view.
    void overviewKeepsTheWindowsFrame()
    {
        QFETCH(bool, leastSize);
        World world;
        for (int index = 1; index <= 9; ++index)
            world.store(QStringLiteral("Board %1").arg(index), false);
        world.app->appearanceController().applyToApplication(); // with its keyboard ring
        MainWindow* window = world.show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The board is in, so the workspace asks for all the room it will.
        QTRY_VERIFY(window->content()->sidebar()->rows()->index(0).data(SidebarModel::SelectedRole).toBool());
        if (leastSize) {
            window->resize(0, 0);
            QTRY_COMPARE(window->size(), window->minimumSize());
        }
        QCOMPARE(window->size(), leastSize ? window->minimumSize() : MainWindow::defaultSize);
        const QRect frame = window->frameGeometry();
        ContentView* content = window->content();
        const auto click = [window](QWidget* button) {
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                              button->mapTo(window, button->rect().center()));
        };
        for (int round = 1; round <= 2; ++round) {
            click(content->rail()->reportsButton());
            QPointer<BoardsOverviewView> overview = content->boardsOverview();
            QVERIFY(overview && overview->isVisible());
            QCOMPARE(window->frameGeometry(), frame);
            // The overview covers the room the boards had.
            QCOMPARE(overview->geometry(), content->splitView()->geometry());
            QCOMPARE(QApplication::focusWidget(), overview->gridScroll());
            QVERIFY(!KeyboardFocusRing::isKeyboardDriven());
            // Ten boards make four rows, which the window has no room for,
            // and at its least size three columns do not fit either.
            QScrollArea* grid = overview->gridScroll();
            QTRY_VERIFY(grid->verticalScrollBar()->isVisible());
            QTRY_COMPARE(grid->horizontalScrollBar()->isVisible(), leastSize);
            const QRect shown = window->rect();
            for (const QWidget* part : {static_cast<QWidget*>(grid->verticalScrollBar()),
                                        static_cast<QWidget*>(grid->horizontalScrollBar()),
                                        static_cast<QWidget*>(overview->summary())}) {
                if (part->isVisible())
                    QVERIFY(shown.contains(QRect(part->mapTo(window, QPoint(0, 0)), part->size())));
            }

            click(content->rail()->boardsButton());
            QVERIFY(content->splitView()->isVisible());
            QCOMPARE(QApplication::focusWidget(), window->content()->workspace()->itemList());
            QVERIFY(!KeyboardFocusRing::isKeyboardDriven());
            QTRY_VERIFY(!overview); // gone once it has faded
            QCOMPARE(window->frameGeometry(), frame);
        }
    }

    // At the least window size six boards' totals (200 items: 65 done, 65 in
    // progress, 70 todo) have no room beside their labels, so each label
    // stands under its number. It stays there, whole, however the grid is
    // scrolled: a step of the wheel each way, a drag of either scroll bar.
    void overviewTotalsStayWholeAsItsGridScrolls()
    {
        World world;
        QList<Board> boards;
        for (int index = 1; index <= 6; ++index)
            boards.append(world.store(QStringLiteral("Board %1").arg(index), false));
        for (int count = 0; count < 200; ++count) {
            const ItemStatus status = count < 65 ? ItemStatus::done : count < 130 ? ItemStatus::inProgress : ItemStatus::todo;
            world.storeItem(boards.at(count % 6), QStringLiteral("Item %1").arg(count + 1), status);
        }
        MainWindow* window = world.show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(window->content()->sidebar()->rows()->index(0).data(SidebarModel::SelectedRole).toBool());
        window->resize(0, 0);
        QTRY_COMPARE(window->size(), window->minimumSize());
        QCOMPARE(window->size(), QSize(686, 420));
        ContentView* content = window->content();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          content->rail()->reportsButton()->mapTo(window, content->rail()->reportsButton()->rect().center()));
        BoardsOverviewView* overview = content->boardsOverview();
        QVERIFY(overview && overview->isVisible());
        BoardsOverviewSummary* summary = overview->summary();
        const auto figures = [summary] {
            QStringList shown;
            for (const char* label : {"Boards", "Items", "Done", "In Progress", "Todo"})
                shown << summary->figure(QString::fromLatin1(label));
            return shown;
        };
        // Once the board engine has read every board's items.
        QTRY_COMPARE(figures(), (QStringList{"6", "200", "65", "65", "70"}));
        QScrollArea* grid = overview->gridScroll();
        QScrollBar* down = grid->verticalScrollBar();
        QScrollBar* across = grid->horizontalScrollBar();
        QTRY_VERIFY(down->isVisible() && across->isVisible());

        const auto settle = [] {
            for (int round = 0; round < 4; ++round) {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            }
        };
        const auto readsWhole = [&] {
            if (!summary->stacksFigures()
                || !window->rect().contains(QRect(summary->mapTo(window, QPoint(0, 0)), summary->size())))
                return false;
            const auto labels = summary->findChildren<QLabel*>();
            return labels.size() == 10 && std::all_of(labels.begin(), labels.end(), [&](const QLabel* label) {
                       return label->width() >= label->sizeHint().width()
                           && summary->rect().contains(QRect(label->mapTo(summary, QPoint(0, 0)), label->size()));
                   });
        };
        const auto wheel = [&](QPoint angle) {
            QWidget* viewport = grid->viewport();
            const QPoint at = viewport->rect().center();
            QWheelEvent step(at, viewport->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                             Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &step);
        };
        // The bar's handle pressed, moved `distance` along the bar in a few
        // steps and let go there.
        const auto drag = [](QScrollBar* bar, int distance) {
            const QPoint grip = scrollBarHandle(bar).center();
            const QPoint step = bar->orientation() == Qt::Horizontal ? QPoint(distance / 4, 0) : QPoint(0, distance / 4);
            QTest::mousePress(bar, Qt::LeftButton, {}, grip);
            for (int part = 1; part <= 4; ++part)
                QTest::mouseMove(bar, grip + part * step);
            QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + 4 * step);
        };

        settle();
        QVERIFY(readsWhole());
        const std::pair<const char*, std::function<void()>> steps[] = {
            {"wheel down", [&] { wheel(QPoint(0, -120)); }},   {"wheel right", [&] { wheel(QPoint(-120, 0)); }},
            {"wheel up", [&] { wheel(QPoint(0, 120)); }},      {"wheel left", [&] { wheel(QPoint(120, 0)); }},
            {"drag down", [&] { drag(down, 60); }},            {"drag right", [&] { drag(across, 80); }},
            {"drag up", [&] { drag(down, -60); }},             {"drag left", [&] { drag(across, -80); }},
        };
        // Each way twice, so every scroll starts both from an end and from
        // the middle.
        for (int round = 1; round <= 2; ++round) {
            for (const auto& [name, scroll] : steps) {
                const QPoint before(across->value(), down->value());
                scroll();
                settle();
                QVERIFY2(QPoint(across->value(), down->value()) != before, name);
                QVERIFY2(readsWhole(), name);
            }
        }
    }

    void auxiliaryWindows_data()
    {
        QTest::addColumn<WindowID>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        // The settings window's content needs at least 540 points of height.
        QTest::newRow("settings") << WindowID::BoardSettings << "Board Settings" << QSize(560, 540);
        // The dashboard is titled after the selected board (the first board by now) and needs 720 points of height.
        QTest::newRow("dashboard") << WindowID::BoardDashboard << "On My Mac Insights" << QSize(1100, 720);
        // The account window's content needs at least 550 points of width.
        QTest::newRow("account") << WindowID::AccountDetails << "Account" << QSize(550, 520);
    }

    void auxiliaryWindows()
    {
        QFETCH(WindowID, id);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        World world;
        MainWindow* window = world.show();
        QWidget* opened = world.windows.open(id);
        QVERIFY(opened);
        QCOMPARE(opened->windowTitle(), title);
        QCOMPARE(opened->size(), size);
        QCOMPARE(world.windows.open(id), opened);

        closeAuxiliaryWindows();
        QVERIFY(!opened->isVisible());
        QVERIFY(window->isVisible());

        // Escape and Ctrl+W, typed wherever the focus is in the window, close it too.
        for (const QKeyCombination& key : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::CTRL, Qt::Key_W)}) {
            QPointer<QWidget> reopened = world.windows.open(id);
            QVERIFY(QTest::qWaitForWindowExposed(reopened));
            QWidget* target = reopened->focusWidget() ? reopened->focusWidget() : reopened.data();
            QTest::keyClick(target, key.key(), key.keyboardModifiers());
            QTRY_VERIFY(!reopened || !reopened->isVisible());
            QVERIFY(window->isVisible());
        }
    }

    // Saves a picture of the main window where PELLOR_SCREENSHOT says, to
    // look at the layout (run under Xvfb with the xcb platform).
    void screenshot()
    {
        const QString path = qEnvironmentVariable("PELLOR_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("PELLOR_SCREENSHOT not set");
        World world;
        world.app->appearanceController().applyToApplication();
        ModelContext& context = world.app->modelContainer().mainContext();
        for (const QString& name : {QStringLiteral("On My Mac"), QStringLiteral("Groceries"), QStringLiteral("Launch plan")})
            world.app->boardViewModel().createLocalBoard(name, context);
        MainWindow* window = world.show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        world.app->toasts().showSuccess(QStringLiteral("Created board \"Launch plan\""), 4.0);
        QTest::qWait(800);
        QVERIFY(window->grab().save(path));
    }

    // A store log the disk refuses is told in the window once, while the
    // flushes go on; after a flush that worked, a new refusal is told again.
    void aLogTheDiskRefusesIsToldInTheWindow()
    {
        std::atomic<bool> refusing = false;
        World world(false, [&](MyApp::Options& options) {
            options.flushStoreLog = [&](const QByteArray&) { return refusing ? EIO : 0; };
        });
        MainWindow* window = world.show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ToastOverlay* overlay = window->content()->toastOverlay();
        ToastManager& toasts = world.app->toasts();
        WalFlusher& flusher = *world.app->modelContainer().flusher();
        const QString told = MyApp::diskTroubleMessage(QString::fromLocal8Bit(std::strerror(EIO)));
        const auto change = [&](const QString& name) {
            world.store(name, false);
            flusher.waitUntilFlushed();
            QCoreApplication::processEvents();
        };

        // Whatever else the window says, it does not say this.
        const auto telling = [&] { return toasts.isShowing() && toasts.toast()->message == told; };
        change(QStringLiteral("Kept"));
        QVERIFY(!telling());

        refusing = true;
        change(QStringLiteral("Refused"));
        QTRY_VERIFY(telling());
        QTRY_VERIFY(overlay->isPresented());
        QCOMPARE(overlay->view()->message(), told);
        QCOMPARE(toasts.toast()->type, ToastType::Error);
        toasts.dismiss();
        change(QStringLiteral("Refused again"));
        QTest::qWait(50);
        QVERIFY(!telling()); // told once

        refusing = false;
        change(QStringLiteral("Flushed"));
        QVERIFY(!telling());
        refusing = true;
        change(QStringLiteral("Refused after all"));
        QTRY_VERIFY(telling());
    }

    void settingsTabFromValue()
    {
        QVERIFY(AppScenes::opensUsersTab(QStringLiteral("users")));
        QVERIFY(!AppScenes::opensUsersTab(QStringLiteral("Users")));
        QVERIFY(!AppScenes::opensUsersTab(QStringLiteral("general")));
        QVERIFY(!AppScenes::opensUsersTab(std::nullopt));
    }

    // The workspace's settings button opens the settings window by identifier.
    void settingsButtonOpensTheSettingsWindow()
    {
        World world;
        MainWindow* window = world.show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        WorkspaceHeaderView* header = window->content()->workspace()->header();
        QVERIFY(header->settingsButton()->isEnabled());
        header->settingsButton()->click();
        // The buttons use the window manager of the scenes that made the window.
        QPointer<QWidget> general = world.windows.window(QStringLiteral("board-settings"));
        QVERIFY(general);
        QCOMPARE(general->windowTitle(), QStringLiteral("Board Settings"));
        // "On My Mac" is a local board: nobody to invite.
        QVERIFY(!header->inviteButton()->isVisibleTo(window));
    }
};

QTEST_MAIN(AppScenesTest)
#include "AppScenesTest.moc"

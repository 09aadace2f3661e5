#include "app/AppCommands.h"
#include "app/AppScenes.h"
#include "app/AppWorld.h"
#include "app/BoardListPlaceholder.h"
#include "app/ContentView.h"
#include "app/ContentViewModel.h"
#include "app/IconButton.h"
#include "app/MainWindow.h"
#include "app/WorkspacePlaceholder.h"
#include "persistence/ModelContainer.h"
#include "ui/Animations.h"
#include "ui/ToastOverlay.h"
#include "ui/WindowManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPixmap>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QTest>

#include <memory>

using namespace pellor;
using namespace pellor::test;

// The main window and the auxiliary windows as the app puts them together.
class AppScenesTest : public QObject {
    Q_OBJECT

    struct World {
        AppWorld world;
        QTemporaryDir data;
        std::unique_ptr<MyApp> app;
        WindowManager windows;
        std::unique_ptr<AppScenes> scenes;
        MainWindow* window = nullptr;

        World()
        {
            app = std::make_unique<MyApp>(world.options(data.path()));
            scenes = std::make_unique<AppScenes>(*app, windows);
        }

        ~World()
        {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget != window)
                    widget->close();
            }
            scenes.reset();
        }

        MainWindow* show()
        {
            window = scenes->makeMainWindow();
            window->show();
            return window;
        }
        QStringList listedBoards() const
        {
            QStringList names;
            QListWidget* list = window->content()->sidebar()->list();
            for (int row = 0; row < list->count(); ++row)
                names << list->item(row)->text();
            return names;
        }
    };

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
        QCOMPARE(window->content()->workspace()->boardName()->text(), QStringLiteral("On My Mac"));
        QCOMPARE(window->content()->sidebar()->list()->currentRow(), 0);
        // The workspace opens on In Progress.
        QVERIFY(window->content()->workspace()->tabButton(1)->isChecked());
    }

    // Board names are shown as they are, never as markup.
    void boardNamesArePlainText()
    {
        World world;
        const QString name = QStringLiteral("<b>Bold</b> &amp; <img src=x>");
        world.app->boardViewModel().createLocalBoard(name, world.app->modelContainer().mainContext());
        MainWindow* window = world.show();
        QCOMPARE(world.listedBoards(), QStringList{name});
        QLabel* label = window->content()->workspace()->boardName();
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), name);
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
        QVERIFY(content->workspace()->tabButton(2)->isChecked());
        QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
        QVERIFY(content->workspace()->tabButton(0)->isChecked());

        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_QuoteLeft, Qt::ControlModifier);
        QVERIFY(content->sidebar()->isHidden());
        QVERIFY(content->workspace()->showSidebarButton()->isVisibleTo(window));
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
        content->model().setBoardsOverviewPresented(false);
        QVERIFY(!content->splitView()->isHidden());
        QVERIFY(!content->toastOverlay()->isSuppressed());
    }

    void auxiliaryWindows_data()
    {
        QTest::addColumn<WindowID>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::newRow("settings") << WindowID::BoardSettings << "Board Settings" << QSize(560, 520);
        QTest::newRow("dashboard") << WindowID::BoardDashboard << "Board Dashboard" << QSize(1100, 700);
        QTest::newRow("account") << WindowID::AccountDetails << "Account" << QSize(520, 520);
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

    void settingsTabFromValue()
    {
        QVERIFY(AppScenes::opensUsersTab(QStringLiteral("users")));
        QVERIFY(!AppScenes::opensUsersTab(QStringLiteral("Users")));
        QVERIFY(!AppScenes::opensUsersTab(QStringLiteral("general")));
        QVERIFY(!AppScenes::opensUsersTab(std::nullopt));
    }

    // The workspace placeholder opens the settings window by identifier.
    void settingsButtonOpensTheSettingsWindow()
    {
        World world;
        // The buttons use the app's own window manager.
        AppScenes shared(*world.app, WindowManager::shared());
        Q_UNUSED(shared);
        MainWindow* window = world.show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        WorkspacePlaceholder* workspace = window->content()->workspace();
        QVERIFY(workspace->settingsButton()->isEnabled());
        workspace->settingsButton()->click();
        QPointer<QWidget> general = WindowManager::shared().window(QStringLiteral("board-settings"));
        QVERIFY(general);
        QCOMPARE(general->windowTitle(), QStringLiteral("Board Settings"));
        // "On My Mac" is a local board: nobody to invite.
        QVERIFY(!workspace->inviteButton()->isEnabled());
    }
};

QTEST_MAIN(AppScenesTest)
#include "AppScenesTest.moc"

#include "app/AppScenes.h"
#include "app/AppWorld.h"
#include "app/ContentView.h"
#include "app/ContentViewModel.h"
#include "app/MainWindow.h"
#include "persistence/LocalBoard.h"
#include "persistence/ModelContainer.h"
#include "sidebar/RailButton.h"
#include "sidebar/RailView.h"
#include "sidebar/RailViewModel.h"
#include "sidebar/SidebarModel.h"
#include "sidebar/SidebarView.h"
#include "ui/Animations.h"
#include "ui/WindowManager.h"

#include <QApplication>
#include <QTest>

#include <memory>

using namespace pellor;
using namespace pellor::test;

// The rail and the sidebar in the main window: the rail switches the
// sidebar's mode, and a signed-in window lists both groups.
class SidebarWindowTest : public QObject {
    Q_OBJECT

    struct World {
        AppWorld world;
        QTemporaryDir data;
        std::unique_ptr<MyApp> app;
        WindowManager windows;
        std::unique_ptr<AppScenes> scenes;
        MainWindow* window = nullptr;

        explicit World(bool signedIn)
        {
            if (signedIn)
                world.account.storeTokens(QStringLiteral("access"), QStringLiteral("refresh"));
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
        ModelContext& context() { return app->modelContainer().mainContext(); }
        Board store(const QString& name, bool cloud, bool active = true)
        {
            Board board;
            board.id = QUuid::createUuid();
            board.name = name;
            board.createdAt = QDateTime::currentDateTimeUtc();
            board.updatedAt = board.createdAt;
            board.syncWithServer = cloud;
            board.isActive = active;
            context().insert(LocalBoard::fromBoard(board));
            return board;
        }
        QStringList rows() const
        {
            QStringList names;
            const SidebarModel* model = window->content()->sidebar()->rows();
            for (int row = 0; row < model->rowCount(); ++row) {
                const auto shown = model->index(row).data(SidebarModel::RowRole).value<SidebarRow>();
                names << (shown.kind == SidebarRow::Kind::board     ? model->index(row).data(SidebarModel::NameRole).toString()
                          : shown.kind == SidebarRow::Kind::divider ? QStringLiteral("|")
                                                                    : QStringLiteral("--"));
            }
            return names;
        }
    };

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

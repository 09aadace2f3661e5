/*
 * Checks the application's command actions against a small in-memory world: their titles and
 * shortcuts, what they do signed out and signed in, and how they fill the menu bar. A World wires
 * the commands to an auth state, a notification hub and an updater, and records the notifications
 * posted and the analytics events tracked. Each test builds its own World, triggers actions and
 * compares those two records, so nothing carries over between tests.
 */
#include "account/AccountFixture.h"
#include "app/AppCommands.h"
#include "app/UpdaterViewModel.h"
#include "persistence/AppNotifications.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace pellor;
using namespace pellor::test;

class AppCommandsTest : public QObject {
    Q_OBJECT

    struct World {
        AccountFixture account;
        AppNotifications notifications;
        // Held by pointer because it can only be built in the constructor body, after the account
        // has been prepared.
        std::unique_ptr<AuthState> auth;
        UpdaterViewModel updater{{QUrl(), QStringLiteral("1.0.0"), UrlOpener([](const QUrl&) { return false; })}};
        QList<QPair<AnalyticsEvent, QVariantMap>> tracked;
        std::unique_ptr<AppCommands> commands;
        QStringList posted;

        // Order matters: account data first, then the auth state built on it, then the commands
        // that take the auth state by reference.
        explicit World(bool signedIn)
        {
            // Stored before AuthState exists, since signedIn() expects the service commands to be
            // enabled as soon as the World is built, without waiting.
            if (signedIn) {
                account.storeTokens(QStringLiteral("access"), QStringLiteral("refresh"));
                account.scriptProfile(AccountFixture::profile());
            }
            auth = std::make_unique<AuthState>(account.services());
            // The tracking callback captures this, as does the connection below, so a World has to
            // stay at the address where it was constructed.
            commands = std::make_unique<AppCommands>(
                *auth, notifications, updater,
                [this](AnalyticsEvent event, const QVariantMap& properties) { tracked.append({event, properties}); });
            // With no receiver object the connection is direct, so names land in posted during the
            // emit itself, in the order they were sent.
            QObject::connect(&notifications, &AppNotifications::posted,
                             [this](AppNotification name) { posted << appNotificationName(name); });
        }
    };

private slots:
    void titlesAndShortcuts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QKeySequence>("shortcut");
        // The title as shown, with its mnemonic marked by "&".
        QTest::newRow("new item") << "newItem" << "&New Item" << QKeySequence(QStringLiteral("Ctrl+N"));
        QTest::newRow("sync") << "syncBoardItems" << "&Sync Board Items" << QKeySequence(QStringLiteral("Ctrl+R"));
        // An empty key sequence means the action must have no shortcut.
        QTest::newRow("refresh all") << "refreshAllBoards" << "&Refresh All Boards" << QKeySequence();
        QTest::newRow("sidebar") << "toggleSidebar" << "&Toggle Sidebar" << QKeySequence(QStringLiteral("Ctrl+`"));
        QTest::newRow("updates") << "checkForUpdates" << QStringLiteral("&Check for Updates\u2026")
                                 << QKeySequence(QStringLiteral("Ctrl+Shift+U"));
    }

    void titlesAndShortcuts()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QKeySequence, shortcut);
        World world(false);
        // Data rows exist before any World does, so they carry names, and this table turns a name
        // into the action of the current World.
        const QHash<QString, QAction*> actions{{"newItem", world.commands->newItem()},
                                               {"syncBoardItems", world.commands->syncBoardItems()},
                                               {"refreshAllBoards", world.commands->refreshAllBoards()},
                                               {"toggleSidebar", world.commands->toggleSidebar()},
                                               {"checkForUpdates", world.commands->checkForUpdates()}};
        // An unknown name gives a null pointer, which the next line would dereference: a new data
        // row needs its entry in the table above too.
        QAction* action = actions.value(name);
        QCOMPARE(action->text(), title);
        QCOMPARE(action->shortcut(), shortcut);
        QCOMPARE(action->shortcutContext(), Qt::ApplicationShortcut);
    }

    // Signed out the two service commands are off and do nothing even when
    // triggered; the others work.
    void signedOut()
    {
        World world(false);
        QVERIFY(!world.commands->syncBoardItems()->isEnabled());
        QVERIFY(!world.commands->refreshAllBoards()->isEnabled());
        world.commands->syncBoardItems()->trigger();
        world.commands->refreshAllBoards()->trigger();
        QVERIFY(world.posted.isEmpty());
        QVERIFY(world.tracked.isEmpty());

        world.commands->newItem()->trigger();
        world.commands->toggleSidebar()->trigger();
        QCOMPARE(world.posted, (QStringList{QStringLiteral("net.pellor.requestNewItemEditor"),
                                            QStringLiteral("net.pellor.requestSidebarToggle")}));
    }

    void signedIn()
    {
        World world(true);
        QVERIFY(world.commands->syncBoardItems()->isEnabled());
        world.commands->syncBoardItems()->trigger();
        world.commands->refreshAllBoards()->trigger();
        QCOMPARE(world.posted, (QStringList{QStringLiteral("net.pellor.requestBoardRefresh"),
                                            QStringLiteral("net.pellor.requestAllBoardsRefresh")}));
        // Two commands were triggered but only one event is expected, so just one of them reports
        // to analytics.
        QCOMPARE(world.tracked.size(), 1);
        QCOMPARE(world.tracked.first().first, AnalyticsEvent::boardRefreshRequested);
        QCOMPARE(world.tracked.first().second, (QVariantMap{{QStringLiteral("source"), QStringLiteral("command_menu")}}));

        // Signing out turns them off.
        world.account.service.script("POST", QStringLiteral("/auth/logout"), ScriptedResponse::empty(204));
        // Runs the event loop until sign-out completes. The logout answer has to be scripted
        // before this call.
        QCoro::waitFor(world.auth->signOut());
        QVERIFY(!world.commands->syncBoardItems()->isEnabled());
        QVERIFY(!world.commands->refreshAllBoards()->isEnabled());
    }

    void checkForUpdatesAsksTheUpdater()
    {
        World world(false);
        // The spy is attached before the trigger so that a check finishing at once is still
        // counted.
        QSignalSpy finished(&world.updater, &UpdaterViewModel::checkFinished);
        world.commands->checkForUpdates()->trigger();
        QTRY_COMPARE(finished.size(), 1);
    }

    void menus()
    {
        World world(false);
        QMenuBar bar;
        world.commands->populate(&bar);
        QStringList menus;
        for (QAction* action : bar.actions())
            menus << action->text();
        QCOMPARE(menus, (QStringList{"&Pellor", "&File", "&Boards", "&View"}));
        // Index 1 is the File menu in the list above. The comparison is by pointer: the menu must
        // hold the very same actions, so enabled state and shortcuts are shared.
        QCOMPARE(bar.actions().at(1)->menu()->actions(),
                 (QList<QAction*>{world.commands->newItem(), world.commands->syncBoardItems()}));
    }
};

// Menus are widgets, so the test needs a full QApplication.
QTEST_MAIN(AppCommandsTest)
#include "AppCommandsTest.moc"

#include "account/AccountFixture.h"
#include "app/ContentViewModel.h"
#include "boards/EngineHarness.h"
#include "feed/NotificationViewModel.h"
#include "persistence/AppNotifications.h"
#include "support/RefusingVfs.h"
#include "support/StatefulFakeService.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <memory>

using namespace pellor;
using namespace pellor::test;

Q_DECLARE_METATYPE(pellor::AppNotification)

class ContentViewModelTest : public QObject {
    Q_OBJECT

    static std::unique_ptr<ContentViewModel> makeContent(EngineHarness& engine, AuthState& auth,
                                                         AppNotifications& notifications,
                                                         std::function<void(bool)> setPollingEnabled)
    {
        ContentViewModel::Dependencies deps;
        deps.boards = &engine.vm();
        deps.auth = &auth;
        deps.localStore = engine.settings.get();
        deps.context = &engine.context();
        deps.notifications = &notifications;
        deps.setPollingEnabled = std::move(setPollingEnabled);
        return std::make_unique<ContentViewModel>(deps);
    }

    // The main window's state over a store and settings of its own.
    struct World {
        EngineHarness engine;
        AccountFixture account;
        AppNotifications notifications;
        std::unique_ptr<AuthState> auth;
        std::unique_ptr<ContentViewModel> content;
        QList<bool> pollingCalls;

        World() { start(); }

        // A fresh window and sign-in state over the same store and settings, as at a launch.
        void start()
        {
            content.reset();
            auth = std::make_unique<AuthState>(account.services());
            content = makeContent(engine, *auth, notifications, [this](bool enabled) { pollingCalls.append(enabled); });
        }

        void relaunch()
        {
            engine.restartEngine();
            start();
        }

        std::optional<QUuid> savedSelection() { return engine.settings->value(LocalStoreKeys::selectedBoardId()); }
        void saveSelection(const QUuid& id) { engine.settings->set(std::optional<QUuid>(id), LocalStoreKeys::selectedBoardId()); }
        QStringList boardNames() const
        {
            QStringList names;
            for (const Board& board : engine.engine->boards())
                names << board.name;
            return names;
        }
    };

    // Two accounts on a service that keeps state, and one computer signed in
    // as the first: the window's state, its notification feed and the
    // sign-in over one client.
    struct TwoAccounts {
        StatefulFakeService service;
        AccountFixture account; // for its analytics
        AppNotifications notifications;
        QUuid ada = service.addUser(QStringLiteral("ada@example.com"), QStringLiteral("ada-token"));
        QUuid bea = service.addUser(QStringLiteral("bea@example.com"), QStringLiteral("bea-token"));
        QUuid adaBoard = service.addBoard(QStringLiteral("Ada's plans"), ada);
        EngineHarness engine{service.baseUrl(), QStringLiteral("ada-token")};
        QHash<QString, qint64> unread{{QStringLiteral("ada-token"), 3}, {QStringLiteral("bea-token"), 1}};
        NotificationViewModel feed{NotificationViewModel::Service{
            [this]() -> QCoro::Task<NotificationFeed> {
                NotificationFeed answer;
                answer.unreadCount = unread.value(engine.network->accessToken());
                co_return answer;
            },
            []() -> QCoro::Task<> { co_return; }, [](QUuid) -> QCoro::Task<> { co_return; }}};
        std::unique_ptr<AuthState> auth;
        std::unique_ptr<ContentViewModel> content;

        TwoAccounts()
        {
            RemoteItem item;
            item.id = QUuid::createUuid();
            item.content = QStringLiteral("Ada's item");
            item.status = QStringLiteral("TODO");
            item.boardId = adaBoard;
            item.createdBy = ada;
            item.createdAt = QStringLiteral("2026-01-01T00:00:00Z");
            item.updatedAt = item.createdAt;
            service.putItem(adaBoard, item);
            FakeService& http = service.http();
            http.script("GET", QStringLiteral("/auth/google/start"),
                        ScriptedResponse::json(200, QJsonObject{{QStringLiteral("loginUrl"), QStringLiteral("/login")}}));
            http.handle("GET", QStringLiteral("/api/users/me"), [this](const RecordedRequest& request) {
                const bool isAda = request.header("Authorization") == QByteArray("Bearer ada-token");
                CurrentUserResponse profile = AccountFixture::profile(isAda ? QStringLiteral("ada@example.com")
                                                                            : QStringLiteral("bea@example.com"));
                profile.user.id = isAda ? ada : bea;
                return ScriptedResponse::json(200, profile.toJson());
            });

            AuthState::Services services{engine.network.get(), &engine.tokens, account.analytics.get(),
                                         &engine.toasts, UrlOpener([](const QUrl&) { return true; })};
            auth = std::make_unique<AuthState>(services);
            content = makeContent(engine, *auth, notifications, [this](bool enabled) { feed.setPollingEnabled(enabled); });
        }

        // Ada's board synced with its item and her feed in, as the sidebar and a Ctrl+R leave them.
        void showAdasData()
        {
            content->appear();
            QTRY_COMPARE(auth->signedInUserId(), std::optional<QUuid>(ada));
            QVERIFY(QCoro::waitFor(engine.vm().refreshAllBoards(engine.context(), false)));
            engine.vm().loadBoards(engine.context(), true);
            QVERIFY(QCoro::waitFor(engine.vm().syncBoard(*engine.vm().board(adaBoard), engine.context(), false)));
            QCOMPARE(engine.storedItems(adaBoard).size(), 1);
            QTRY_COMPARE(feed.feed().unreadCount, 3);
        }

        // "Sign In" from the session-ended popover: isLoggedIn stays true throughout.
        void signInAgainAs(const QString& token)
        {
            service.http().script("POST", QStringLiteral("/auth/login"),
                                  ScriptedResponse::json(200, QJsonObject{{QStringLiteral("access_token"), token},
                                                                          {QStringLiteral("refresh_token"), token + u'r'}}));
            QCoro::waitFor(auth->startGoogleSignIn());
            QSignalSpy loggedIn(auth.get(), &AuthState::isLoggedInChanged);
            content->handleOpenUrl(QStringLiteral("pellor://auth/callback?ott=again"));
            QTRY_COMPARE(engine.network->accessToken(), token);
            QCOMPARE(loggedIn.size(), 0);
        }

        QStringList listedNames() const
        {
            QStringList names;
            for (const Board& board : engine.engine->boards())
                names << board.name;
            return names;
        }
    };

private slots:
    // Signing in as someone else over an ended session clears the first
    // account's cloud data as signing out does, then loads the new account's.
    void signingInAsAnotherAccountClearsTheFirstOnesData()
    {
        TwoAccounts world;
        const QUuid beaBoard = world.service.addBoard(QStringLiteral("Bea's board"), world.bea);
        world.showAdasData();
        QVERIFY(world.listedNames().contains(QStringLiteral("Ada's plans")));

        world.signInAgainAs(QStringLiteral("bea-token"));
        QTRY_COMPARE(world.auth->signedInUserId(), std::optional<QUuid>(world.bea));
        QTRY_VERIFY(world.listedNames().contains(QStringLiteral("Bea's board")));

        QVERIFY(!world.listedNames().contains(QStringLiteral("Ada's plans")));
        QVERIFY(!world.engine.boardStored(world.adaBoard));
        QVERIFY(world.engine.storedItems(world.adaBoard).isEmpty());
        QVERIFY(!world.engine.checkpoint(world.adaBoard).has_value());
        QVERIFY(world.engine.vm().selectedBoard().id != world.adaBoard);
        QVERIFY(world.engine.boardStored(beaBoard));
        QTRY_COMPARE(world.feed.feed().unreadCount, 1);
        QCOMPARE(world.engine.settings->value(LocalStoreKeys::cloudDataUserId()), std::optional<QUuid>(world.bea));
        QVERIFY(world.engine.toastText() != QStringLiteral("Signed out. Local sync data cleared."));
    }

    // The same account signing in again keeps its data and reloads the list.
    void sameAccountSigningInAgainReloadsTheBoardList()
    {
        TwoAccounts world;
        world.showAdasData();
        world.service.addBoard(QStringLiteral("Shared later"), world.ada);

        world.signInAgainAs(QStringLiteral("ada-token"));
        QTRY_VERIFY(world.listedNames().contains(QStringLiteral("Shared later")));
        QVERIFY(world.listedNames().contains(QStringLiteral("Ada's plans")));
        QCOMPARE(world.engine.storedItems(world.adaBoard).size(), 1);
        QTRY_COMPARE(world.feed.feed().unreadCount, 3);
    }

    // A fresh store gets "On My Mac", selected and remembered; the next launch
    // finds it and makes no second one.
    void firstLaunchCreatesOnMyMacOnce()
    {
        World world;
        world.content->appear();
        QCOMPARE(world.boardNames(), QStringList{QStringLiteral("On My Mac")});
        const Board first = world.engine.vm().boards().first();
        QCOMPARE(world.engine.vm().selectedBoard().id, first.id);
        QCOMPARE(world.engine.toastText(), QStringLiteral("Created board \"On My Mac\""));
        QCOMPARE(world.savedSelection(), std::optional<QUuid>(first.id));

        world.relaunch();
        world.content->appear();
        QCOMPARE(world.boardNames(), QStringList{QStringLiteral("On My Mac")});
        QCOMPARE(world.engine.vm().selectedBoard().id, first.id);
    }

    // A store that refuses the first board: told, nothing listed or selected,
    // and the next launch with room makes it.
    void firstBoardTheStoreRefusesIsTold()
    {
        RefusingVfs::Allowing allowing;
        World world;
        RefusingVfs::refuse();
        world.content->appear();
        RefusingVfs::allow();
        QVERIFY(world.boardNames().isEmpty());
        QCOMPARE(world.engine.toastType(), std::optional(ToastType::Error));
        QVERIFY2(world.engine.toastText().startsWith(QStringLiteral("Couldn't create board \"On My Mac\". ")),
                 qPrintable(world.engine.toastText()));
        QVERIFY(!world.savedSelection());

        world.relaunch();
        world.content->appear();
        QCOMPARE(world.boardNames(), QStringList{QStringLiteral("On My Mac")});
    }

    // Signed out, cloud boards are not listed, so the list is empty and the
    // local board is made all the same.
    void onlyCloudBoardsWhileSignedOut()
    {
        World world;
        world.engine.storeBoard(QStringLiteral("Team"), true);
        world.content->appear();
        QCOMPARE(world.boardNames(), QStringList{QStringLiteral("On My Mac")});
    }

    void savedSelection_data()
    {
        QTest::addColumn<bool>("savedExists");
        QTest::newRow("saved board present") << true;
        QTest::newRow("saved board gone") << false;
    }

    void savedSelection()
    {
        QFETCH(bool, savedExists);
        World world;
        const Board first = world.engine.storeBoard(QStringLiteral("First"), false);
        const Board second = world.engine.storeBoard(QStringLiteral("Second"), false);
        world.saveSelection(savedExists ? second.id : QUuid::createUuid());

        world.content->appear();
        QCOMPARE(world.boardNames(), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
        // A stale identifier leaves the selection where the load put it.
        const QUuid expected = savedExists ? second.id : world.engine.vm().boards().first().id;
        QCOMPARE(world.engine.vm().selectedBoard().id, expected);
        Q_UNUSED(first);
    }

    // A window that reports its paints sees the board it shows first, with
    // its items, before any other board's items are read; the full load
    // follows its paint, or a second later when no paint comes.
    void paintsTheShownBoardFirst_data()
    {
        QTest::addColumn<bool>("savedExists");
        QTest::addColumn<bool>("paints");
        QTest::newRow("saved board, painted") << true << true;
        QTest::newRow("stale saved id, painted") << false << true;
        QTest::newRow("saved board, never painted") << true << false;
    }

    void paintsTheShownBoardFirst()
    {
        QFETCH(bool, savedExists);
        QFETCH(bool, paints);
        World world;
        QList<Board> stored;
        for (const char* name : {"First", "Second", "Third"}) {
            stored.append(world.engine.storeBoard(QString::fromLatin1(name), false));
            for (int index = 0; index < 3; ++index)
                world.engine.storeItem(stored.last().id, QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(index));
        }
        world.saveSelection(savedExists ? stored[2].id : QUuid::createUuid());
        const QUuid shown = savedExists ? stored[2].id : stored[0].id;

        QSignalSpy finished(world.content.get(), &ContentViewModel::initialLoadFinished);
        QSignalSpy firstShown(world.content.get(), &ContentViewModel::firstBoardShown);
        world.content->setReportsPaints(true);
        world.content->appear();
        QCOMPARE(firstShown.size(), 1);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(world.engine.vm().selectedBoard().id, shown);
        QCOMPARE(world.engine.vm().selectedBoard().items.size(), 3);
        for (const Board& board : world.engine.vm().boards())
            QCOMPARE(board.items.size(), board.id == shown ? 3 : 0);

        if (paints)
            world.content->windowPainted();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        QCOMPARE(world.engine.vm().selectedBoard().id, shown);
        for (const Board& board : world.engine.vm().boards())
            QCOMPARE(board.items.size(), 3);
    }

    // A first paint slow enough to meet the wait's second: the paint's call
    // is already on its way as the second ends the wait on the same turn of
    // the event loop. The load goes on once, and the late call finds nothing
    // of the wait left to touch.
    void firstPaintMeetingItsTimeLimit()
    {
        World world;
        const Board board = world.engine.storeBoard(QStringLiteral("Big"), false);
        for (int index = 0; index < 3; ++index)
            world.engine.storeItem(board.id, QStringLiteral("Item %1").arg(index));
        world.saveSelection(board.id);

        QSignalSpy finished(world.content.get(), &ContentViewModel::initialLoadFinished);
        world.content->setReportsPaints(true);
        world.content->appear();
        world.content->windowPainted();
        // The event loop is held, as by a slow paint, until the second is up.
        QThread::msleep(1200);

        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        QTest::qWait(100);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(world.engine.vm().selectedBoard().id, board.id);
        QCOMPARE(world.engine.vm().selectedBoard().items.size(), 3);
    }

    // The saved selection wins over the board just made for an empty list too.
    void savedSelectionAfterCreatingTheFirstBoard()
    {
        World world;
        world.engine.storeBoard(QStringLiteral("Team"), true);
        world.content->appear();
        const QUuid onMyMac = world.engine.vm().selectedBoard().id;
        QCOMPARE(world.savedSelection(), std::optional<QUuid>(onMyMac));
    }

    // Only a change of selection after the window appeared is remembered.
    void remembersLaterSelections()
    {
        World world;
        const Board first = world.engine.storeBoard(QStringLiteral("First"), false);
        const Board second = world.engine.storeBoard(QStringLiteral("Second"), false);
        world.engine.vm().loadBoards(world.engine.context(), false);
        world.engine.vm().upsertBoard(first); // selected before the window is on screen
        QVERIFY(!world.savedSelection());

        world.content->appear();
        QVERIFY(!world.savedSelection());
        QCoro::waitFor(world.engine.vm().selectBoard(second, world.engine.context()));
        QCOMPARE(world.savedSelection(), std::optional<QUuid>(second.id));
    }

    void requests_data()
    {
        QTest::addColumn<AppNotification>("request");
        QTest::addColumn<ViewMode>("view");
        QTest::newRow("todo") << AppNotification::requestTodoTab << ViewMode::todo;
        QTest::newRow("done") << AppNotification::requestDoneTab << ViewMode::done;
        QTest::newRow("in progress") << AppNotification::requestInProgressTab << ViewMode::inProgress;
    }

    void requests()
    {
        QFETCH(AppNotification, request);
        QFETCH(ViewMode, view);
        World world;
        QCOMPARE(world.content->currentView(), ViewMode::inProgress);
        world.content->setCurrentView(view == ViewMode::inProgress ? ViewMode::done : ViewMode::inProgress);
        // Also while the overview covers the window.
        world.content->setBoardsOverviewPresented(true);
        world.notifications.post(request);
        QCOMPARE(world.content->currentView(), view);
    }

    void sidebarToggle()
    {
        World world;
        QSignalSpy changes(world.content.get(), &ContentViewModel::sidebarHiddenChanged);
        QVERIFY(!world.content->isSidebarHidden());
        world.notifications.post(AppNotification::requestSidebarToggle);
        QVERIFY(world.content->isSidebarHidden());
        world.notifications.post(AppNotification::requestSidebarToggle);
        QVERIFY(!world.content->isSidebarHidden());

        world.content->setBoardsOverviewPresented(true);
        world.notifications.post(AppNotification::requestSidebarToggle);
        QVERIFY(!world.content->isSidebarHidden());
        QCOMPARE(changes.size(), 2);
    }

    // Polling follows the sign-in from the moment the window is on screen.
    void pollingFollowsSignIn()
    {
        World world;
        world.account.storeTokens(QStringLiteral("access"), QStringLiteral("refresh"));
        world.account.scriptProfile(AccountFixture::profile());
        world.start();
        QVERIFY(world.auth->isLoggedIn());
        QVERIFY(world.pollingCalls.isEmpty());

        world.content->appear();
        QCOMPARE(world.pollingCalls, QList<bool>{true});
        world.account.service.script("POST", QStringLiteral("/auth/logout"), ScriptedResponse::empty(204));
        QCoro::waitFor(world.auth->signOut());
        QCOMPARE(world.pollingCalls, (QList<bool>{true, false}));
    }

    // Opened addresses go to the sign-in, which completes with its callback.
    void routesOpenedUrlsToSignIn()
    {
        World world;
        world.account.scriptLoginAddress();
        world.account.scriptTokens(QStringLiteral("new-access"), QStringLiteral("new-refresh"));
        world.account.scriptProfile(AccountFixture::profile());
        QCoro::waitFor(world.auth->startGoogleSignIn());

        world.content->handleOpenUrl(QStringLiteral("https://example.com/auth/callback?ott=x"));
        world.content->handleOpenUrl(QStringLiteral("pellor://auth/callback?ott=one-time"));
        QTRY_VERIFY(world.auth->isLoggedIn());
        QCOMPARE(world.account.service.requestsTo(QStringLiteral("/auth/login")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(ContentViewModelTest)
#include "ContentViewModelTest.moc"

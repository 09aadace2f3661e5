#include "AccountWindowFixture.h"

#include "account/SignOutCard.h"
#include "model/ItemResponse.h"
#include "model/SyncResponse.h"
#include "model/UuidText.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalStoreKey.h"
#include "support/StatefulFakeService.h"
#include "ui/ActionButton.h"
#include "ui/Animations.h"
#include "ui/WindowManager.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace pellor;
using namespace pellor::test;

// Pressing "Log Out" in the account window.
class SignOutFlowTest : public QObject {
    Q_OBJECT

    struct World {
        AccountWindowFixture f;
        QWidget mainWindow;
        WindowManager windows;
        Board cloud;
        Board local;

        World()
        {
            cloud = f.engine.storeBoard(QStringLiteral("Shared"), true);
            local = f.engine.storeBoard(QStringLiteral("On My Mac"), false);
            f.engine.storeItem(cloud.id, QStringLiteral("cloud item"));
            f.engine.storeItem(local.id, QStringLiteral("local item"));
            f.engine.revisions->storeCheckpoint(cloud.id, 7);
            f.engine.vm().loadBoards(f.engine.context(), true);
            mainWindow.setWindowTitle(QStringLiteral("Pellor"));
            mainWindow.resize(400, 300);
            mainWindow.show();
            windows.registerWindow(WindowID::AccountDetails, [this](const std::optional<QString>&) -> QWidget* {
                return f.makeView().release();
            });
        }

        AccountDetailsView* openAccountWindow()
        {
            return qobject_cast<AccountDetailsView*>(windows.open(WindowID::AccountDetails));
        }

        QString itemPath(const Item& item) const
        {
            return QStringLiteral("/api/boards/%1/items/%2").arg(uuidText(cloud.id), uuidText(item.id));
        }
        QString syncPath() const { return QStringLiteral("/api/boards/%1/sync").arg(uuidText(cloud.id)); }

        // The service takes the edit of `item`, its answer held back until released.
        void holdEditAnswer(const Item& item)
        {
            ItemResponse answer;
            answer.id = item.id;
            answer.revision = 8;
            answer.updatedAt = QDateTime::fromSecsSinceEpoch(1'720'000'000, Qt::UTC);
            f.account.service.script("PATCH", itemPath(item), ScriptedResponse::json(200, answer.toJson()).heldBack());
        }

        // The user edits `item` in the main window; its request goes out.
        QCoro::Task<bool> edit(Item item)
        {
            item.content += QStringLiteral(", edited");
            return f.engine.vm().updateItem(item, cloud, f.engine.context());
        }
    };

    // Boards the service keeps, shared with another member: cloud boards
    // "Team" and "Other", and a local board "Notes". The engine signs its
    // calls as Alice.
    struct SharedBoardsWorld {
        static inline const QString engineToken = QStringLiteral("token-a");
        StatefulFakeService service;
        QUuid alice = service.addUser(QStringLiteral("alice@example.com"), engineToken);
        QUuid team = service.addBoard(QStringLiteral("Team"), alice);
        QUuid other = service.addBoard(QStringLiteral("Other"), alice);
        AccountWindowFixture f{service.http(), engineToken};
        QUuid notes = f.engine.storeBoard(QStringLiteral("Notes"), false).id;
        QWidget mainWindow;
        WindowManager windows;

        SharedBoardsWorld()
        {
            QCoro::waitFor(vm().refreshAllBoards(context(), false));
            vm().loadBoards(context(), true);
            mainWindow.setWindowTitle(QStringLiteral("Pellor"));
            mainWindow.resize(400, 300);
            mainWindow.show();
            windows.registerWindow(WindowID::AccountDetails, [this](const std::optional<QString>&) -> QWidget* {
                return f.makeView().release();
            });
        }

        BoardViewModel& vm() { return f.engine.vm(); }
        ModelContext& context() { return f.engine.context(); }
        Board board(const QUuid& id) { return *vm().board(id); }

        // An item on `boardId`, held alike here and (on a cloud board) on the service.
        Item seedItem(const QUuid& boardId, const QString& content)
        {
            Item item = EngineHarness::makeItem(boardId, content, true);
            if (boardId != notes) {
                item.revision = service.putItem(boardId, LocalItem::fromItem(item).toRemoteItem());
                item.updatedAt = QDateTime::currentDateTimeUtc();
            }
            context().insert(LocalItem::fromItem(item));
            vm().loadItems(boardId, context());
            return item;
        }

        QString itemPath(const QUuid& boardId, const QUuid& itemId) const
        {
            return QStringLiteral("/api/boards/%1/items/%2").arg(uuidText(boardId), uuidText(itemId));
        }

        // The contents of the board's items this computer holds, deleted ones left out.
        QStringList storedContents(const QUuid& boardId)
        {
            QStringList contents;
            for (const LocalItem& item : f.engine.storedItems(boardId)) {
                if (!item.deletedAt)
                    contents.append(item.content);
            }
            contents.sort();
            return contents;
        }
        QStringList serviceContents(const QUuid& boardId) const
        {
            QStringList contents;
            for (const RemoteItem& item : service.items(boardId))
                contents.append(item.content);
            contents.sort();
            return contents;
        }
    };

    // Where "Log Out" shows in the window, when it shows there.
    static std::optional<QPoint> logOutPoint(AccountDetailsView* window)
    {
        ActionButton* button = window->signOutCard()->logOutButton();
        const QPoint at = button->mapTo(window, button->rect().center());
        if (window->childAt(at) != button)
            return std::nullopt;
        return at;
    }

    // The account window opened with its profile in, and scrolled with the
    // wheel until "Log Out", the last card, shows.
    template<typename AnyWorld>
    static QPointer<AccountDetailsView> openSettledAccountWindow(AnyWorld& w)
    {
        QPointer<AccountDetailsView> window
            = qobject_cast<AccountDetailsView*>(w.windows.open(WindowID::AccountDetails));
        if (!QTest::qWaitForWindowExposed(window))
            return nullptr;
        // The profile's sections replace the placeholder, and the column
        // grows to hold them, the card moving below them.
        const auto laidOut = [&] {
            const QWidget* plans = window->plansCard();
            const QWidget* column = window->signOutCard()->parentWidget();
            return !w.f.user->isLoadingProfile() && plans && plans->isVisible()
                && column->height() >= column->minimumSizeHint().height();
        };
        if (!QTest::qWaitFor(laidOut))
            return nullptr;
        QWidget* viewport = window->findChild<QScrollArea*>()->viewport();
        const QPoint pointer(viewport->width() / 2, viewport->height() / 2);
        for (int step = 0; step < 20 && !logOutPoint(window); ++step) {
            QWheelEvent wheel(pointer, viewport->mapToGlobal(pointer), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        }
        return logOutPoint(window) ? window : nullptr;
    }

    // A click on "Log Out" where it shows; false when it does not show.
    [[nodiscard]] static bool clickLogOut(AccountDetailsView* window)
    {
        const std::optional<QPoint> at = logOutPoint(window);
        if (!at)
            return false;
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, *at);
        return true;
    }

    static QMessageBox* findQuestion()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        }
        return nullptr;
    }

    // Answers the open question with a click on its "Log Out".
    [[nodiscard]] static bool clickLogOutAnyway(QMessageBox* question)
    {
        const QList<QAbstractButton*> buttons = question->buttons();
        const auto logOut = std::find_if(buttons.begin(), buttons.end(), [](QAbstractButton* button) {
            return button->text() == QStringLiteral("Log Out");
        });
        if (logOut == buttons.end())
            return false;
        QTest::mouseClick(*logOut, Qt::LeftButton);
        return true;
    }

    // Whether `widget` shows whole in the account window's scrolled column.
    static bool inView(AccountDetailsView* window, const QWidget* widget)
    {
        const QWidget* viewport = window->findChild<QScrollArea*>()->viewport();
        const QRect shown(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        return widget->isVisible() && viewport->rect().contains(shown);
    }

    static ScriptedResponse serverError()
    {
        return AccountFixture::serviceError(500, QStringLiteral("SERVER_ERROR"), QStringLiteral("Server exploded"));
    }

private slots:
    // These views are checked at rest; motion has tests of its own.
    void initTestCase() { pellor::Animations::setEnabled(false); }

    void removesCloudDataKeepsLocalAndClosesOnlyTheAccountWindow()
    {
        World w;
        QCOMPARE(w.f.engine.vm().boards().size(), 2);
        QPointer<AccountDetailsView> window = w.openAccountWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The account window is the key window when the button is pressed.
        window->activateWindow();

        window->signOutCard()->logOutButton()->click();
        QTRY_VERIFY(!window || !window->isVisible());

        QVERIFY(!w.f.auth->isLoggedIn());
        QVERIFY(!w.f.engine.boardStored(w.cloud.id));
        QVERIFY(w.f.engine.storedItems(w.cloud.id).isEmpty());
        QVERIFY(w.f.engine.boardStored(w.local.id));
        QCOMPARE(w.f.engine.storedItems(w.local.id).size(), 1);
        QVERIFY(!w.f.engine.checkpoint(w.cloud.id).has_value());
        QCOMPARE(w.f.engine.vm().boards().size(), 1);
        QCOMPARE(w.f.engine.vm().boards().first().id, w.local.id);
        QCOMPARE(w.f.engine.vm().selectedBoard().id, w.local.id);

        // The main window stays, and with it the toast.
        QVERIFY(w.mainWindow.isVisible());
        QCOMPARE(w.f.engine.toastText(), QStringLiteral("Signed out. Local sync data cleared."));
        QVERIFY(w.f.engine.toasts.isShowing());
        QCOMPARE(w.f.account.service.count("POST", QStringLiteral("/auth/logout")), 1);
    }

    void unreachableServiceStillSignsOutAndCloses()
    {
        World w;
        w.f.account.service.clearScripts();
        w.f.account.service.script("POST", QStringLiteral("/auth/logout"), ScriptedResponse::dropped());
        w.f.account.service.script("GET", QStringLiteral("/api/users/me"), ScriptedResponse::dropped());
        QPointer<AccountDetailsView> window = w.openAccountWindow();
        window->signOutCard()->logOutButton()->click();
        QTRY_VERIFY(!window || !window->isVisible());
        QVERIFY(!w.f.auth->isLoggedIn());
        QVERIFY(!w.f.engine.boardStored(w.cloud.id));
        QVERIFY(w.mainWindow.isVisible());
        QVERIFY(w.f.account.api->accessToken().isEmpty());
    }

    // The profile that answers after the sign-out began never comes back.
    void lateProfileAfterSignOutIsDropped()
    {
        World w;
        const QString profilePath = QStringLiteral("/api/users/me");
        w.f.account.service.clearScripts();
        w.f.account.service.script("GET", profilePath,
                                   ScriptedResponse::json(200, AccountFixture::profile().toJson()).heldBack());
        w.f.account.service.script("POST", QStringLiteral("/auth/logout"), ScriptedResponse::empty(200));
        const int answered = w.f.account.answersFrom(profilePath);
        QPointer<AccountDetailsView> window = w.openAccountWindow();
        QTRY_COMPARE(w.f.account.service.heldAnswerCount(), 1); // the window's forced load is on its way
        QVERIFY(w.f.user->isLoadingProfile());
        window->signOutCard()->logOutButton()->click();
        QTRY_VERIFY(!window || !window->isVisible());
        w.f.account.service.releaseHeldAnswers();
        QTRY_COMPARE(w.f.account.answersFrom(profilePath), answered + 1);
        QVERIFY(!w.f.user->user().has_value());
        QVERIFY(!w.f.auth->currentUser().has_value());
        QVERIFY(!w.f.user->isLoadingProfile());
    }

    // What has not reached the server goes up before the cloud boards are cleared.
    void unsyncedChangeIsUploadedBeforeSigningOut()
    {
        World w;
        const Item offline = w.f.engine.storeItem(w.cloud.id, QStringLiteral("added offline"), false);
        SyncResponse answer;
        answer.boardName = QStringLiteral("Shared");
        answer.latestCheckpoint = 8;
        const QString syncPath = QStringLiteral("/api/boards/%1/sync").arg(uuidText(w.cloud.id));
        w.f.account.service.script("POST", syncPath, ScriptedResponse::json(200, answer.toJson()));
        QPointer<AccountDetailsView> window = w.openAccountWindow();
        window->signOutCard()->logOutButton()->click();
        QTRY_VERIFY(!window || !window->isVisible());

        const QList<RecordedRequest> syncs = w.f.account.service.requestsTo(syncPath);
        QCOMPARE(syncs.size(), 1);
        const QJsonArray sent = syncs.first().json().object().value(QStringLiteral("items")).toArray();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().toObject().value(QStringLiteral("content")).toString(), offline.content);
        QVERIFY(!w.f.auth->isLoggedIn());
        QVERIFY(!w.f.engine.boardStored(w.cloud.id));
        QVERIFY(findQuestion() == nullptr);
    }

    // A change that still cannot reach the service is lost only if the user
    // says so; the default answer, Cancel, keeps everything.
    void unreachableServiceAsksFirst_data()
    {
        QTest::addColumn<bool>("logOutAnyway");
        QTest::addColumn<int>("key");
        QTest::newRow("Return takes the default, Cancel") << false << int(Qt::Key_Return);
        QTest::newRow("Space presses the focused Cancel") << false << int(Qt::Key_Space);
        QTest::newRow("Log Out anyway") << true << 0;
    }
    void unreachableServiceAsksFirst()
    {
        QFETCH(bool, logOutAnyway);
        QFETCH(int, key);
        World w;
        w.f.engine.storeItem(w.cloud.id, QStringLiteral("added offline"), false);
        w.f.engine.storeItem(w.cloud.id, QStringLiteral("edited offline"), false);
        w.f.account.service.script("POST", QStringLiteral("/api/boards/%1/sync").arg(uuidText(w.cloud.id)),
                                   ScriptedResponse::dropped());
        QPointer<AccountDetailsView> window = w.openAccountWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->signOutCard()->logOutButton()->click();

        QTRY_VERIFY(findQuestion() != nullptr);
        QMessageBox* question = findQuestion();
        QCOMPARE(question->text(), QStringLiteral("2 changes on cloud boards have not reached the server and will be "
                                                  "lost. Log Out anyway?"));
        QCOMPARE(question->defaultButton(), question->button(QMessageBox::Cancel));
        QVERIFY(w.f.auth->isLoggedIn());
        if (logOutAnyway) {
            const QList<QAbstractButton*> buttons = question->buttons();
            const auto logOut = std::find_if(buttons.begin(), buttons.end(), [](QAbstractButton* button) {
                return button->text() == QStringLiteral("Log Out");
            });
            QVERIFY(logOut != buttons.end());
            QTest::mouseClick(*logOut, Qt::LeftButton);
            QTRY_VERIFY(!window || !window->isVisible());
            QVERIFY(!w.f.auth->isLoggedIn());
            QVERIFY(!w.f.engine.boardStored(w.cloud.id));
            return;
        }
        // The question's first key, to its focus as the user types it.
        QVERIFY(QTest::qWaitForWindowActive(question));
        QTest::keyClick(question->windowHandle(), Qt::Key(key), Qt::NoModifier, 10);
        QTRY_VERIFY(findQuestion() == nullptr);
        QTest::qWait(100);
        QVERIFY(w.f.auth->isLoggedIn());
        QVERIFY(window && window->isVisible());
        // Nothing is running any more, and the card says nothing of it.
        QVERIFY(window->signOutCard()->shownStatus().isEmpty());
        QVERIFY(window->signOutCard()->logOutButton()->isEnabled());
        QVERIFY(w.f.engine.boardStored(w.cloud.id));
        QCOMPARE(w.f.engine.storedItems(w.cloud.id).size(), 3);
        QCOMPARE(w.f.engine.checkpoint(w.cloud.id), std::optional<qint64>(7));
        QCOMPARE(w.f.account.service.count("POST", QStringLiteral("/auth/logout")), 0);
    }

    // Changes whose requests are out hold the sign-out up: the card says
    // what it waits for, step by step, and the button rests meanwhile.
    void saysWhatTheSignOutWaitsFor()
    {
        World w;
        const Item first = w.f.engine.storeItem(w.cloud.id, QStringLiteral("water the plants"));
        const Item second = w.f.engine.storeItem(w.cloud.id, QStringLiteral("call the plumber"));
        w.f.engine.storeItem(w.cloud.id, QStringLiteral("added offline"), false);
        w.f.engine.vm().loadBoards(w.f.engine.context(), true);
        // Every answer of the sign-out's path is held back until released.
        FakeService& service = w.f.account.service;
        service.clearScripts();
        w.f.account.scriptProfile(AccountFixture::profile());
        w.holdEditAnswer(first);
        w.holdEditAnswer(second);
        SyncResponse synced;
        synced.boardName = QStringLiteral("Shared");
        synced.latestCheckpoint = 9;
        service.script("POST", w.syncPath(), ScriptedResponse::json(200, synced.toJson()).heldBack());
        service.script("POST", QStringLiteral("/auth/logout"), ScriptedResponse::empty(200).heldBack());
        QPointer<AccountDetailsView> window = openSettledAccountWindow(w);
        QVERIFY(window);
        SignOutCard* card = window->signOutCard();
        QVERIFY(card->shownStatus().isEmpty());

        QCoro::Task<bool> firstEdit = w.edit(first);
        QCoro::Task<bool> secondEdit = w.edit(second);
        QTRY_COMPARE(service.heldAnswerCount(), 2);
        QVERIFY(clickLogOut(window));
        QCOMPARE(card->shownStatus(), QStringLiteral("Waiting for 2 changes to reach the server…"));
        QVERIFY(!card->logOutButton()->isEnabled());
        QVERIFY(clickLogOut(window)); // resting: this starts nothing

        service.releaseHeldAnswer(0);
        QTRY_COMPARE(card->shownStatus(), QStringLiteral("Waiting for 1 change to reach the server…"));
        QVERIFY(w.f.auth->isLoggedIn());

        service.releaseHeldAnswers();
        QTRY_COMPARE(service.count("POST", w.syncPath()), 1);
        QCOMPARE(card->shownStatus(), QStringLiteral("Sending changes to the server…"));
        QVERIFY(!card->logOutButton()->isEnabled());
        QVERIFY(QCoro::waitFor(std::move(firstEdit)));
        QVERIFY(QCoro::waitFor(std::move(secondEdit)));

        service.releaseHeldAnswers();
        QTRY_COMPARE(service.count("POST", QStringLiteral("/auth/logout")), 1);
        QCOMPARE(card->shownStatus(), QStringLiteral("Logging out…"));

        service.releaseHeldAnswers();
        QTRY_VERIFY(!window || !window->isVisible());
        QVERIFY(!w.f.auth->isLoggedIn());
        QVERIFY(!w.f.engine.boardStored(w.cloud.id));
        QCOMPARE(service.count("POST", w.syncPath()), 1);
        QCOMPARE(service.count("POST", QStringLiteral("/auth/logout")), 1);
        if (window) // closed and not yet deleted: it shows nothing running
            QVERIFY(window->signOutCard()->shownStatus().isEmpty());
    }

    // The user closes the window while the sign-out waits: it goes on alone.
    void closedWindowLeavesTheWaitingSignOutToFinish()
    {
        World w;
        const Item item = w.f.engine.storeItem(w.cloud.id, QStringLiteral("water the plants"));
        w.f.engine.vm().loadBoards(w.f.engine.context(), true);
        w.holdEditAnswer(item);
        QPointer<AccountDetailsView> window = openSettledAccountWindow(w);
        QVERIFY(window);
        QCoro::Task<bool> edit = w.edit(item);
        QTRY_COMPARE(w.f.account.service.heldAnswerCount(), 1);
        QVERIFY(clickLogOut(window));
        QCOMPARE(window->signOutCard()->shownStatus(), QStringLiteral("Waiting for 1 change to reach the server…"));

        window->close();
        QTRY_VERIFY(!window);
        w.f.account.service.releaseHeldAnswers();
        QVERIFY(QCoro::waitFor(std::move(edit)));
        QTRY_VERIFY(!w.f.engine.boardStored(w.cloud.id));
        QVERIFY(!w.f.auth->isLoggedIn());
        QCOMPARE(w.f.engine.toastText(), QStringLiteral("Signed out. Local sync data cleared."));
    }

    // Moves between cloud boards that the service does not make while the
    // sign-out waits for them are told in the question, before the boards
    // go: Cancel keeps the user signed in to make them again.
    void moveNotMadeIsToldBeforeTheBoardsGo_data()
    {
        QTest::addColumn<int>("moves");
        QTest::addColumn<bool>("logOutAnyway");
        QTest::newRow("one move, Return takes Cancel") << 1 << false;
        QTest::newRow("one move, Log Out anyway") << 1 << true;
        QTest::newRow("two moves, Log Out anyway") << 2 << true;
    }
    void moveNotMadeIsToldBeforeTheBoardsGo()
    {
        QFETCH(int, moves);
        QFETCH(bool, logOutAnyway);
        SharedBoardsWorld w;
        const QStringList names = QStringList{QStringLiteral("Alpha task"), QStringLiteral("Beta task")}.mid(0, moves);
        QList<Item> items;
        for (const QString& name : names) {
            items.append(w.seedItem(w.team, name));
            // Held, then refused unapplied.
            w.service.failNext("PATCH", w.itemPath(w.other, items.last().id), serverError().heldBack());
        }
        QPointer<AccountDetailsView> window = openSettledAccountWindow(w);
        QVERIFY(window);
        QSignalSpy notKept(&w.vm(), &BoardViewModel::changeNotKept);
        std::vector<QCoro::Task<BoardViewModel::MoveResult>> moving;
        for (const Item& item : std::as_const(items))
            moving.push_back(w.vm().moveItem(item.id, w.board(w.team), w.board(w.other), w.context()));
        QTRY_COMPARE(w.service.http().heldAnswerCount(), moves);

        QVERIFY(clickLogOut(window));
        QCOMPARE(window->signOutCard()->shownStatus(),
                 moves == 1 ? QStringLiteral("Waiting for 1 change to reach the server…")
                            : QStringLiteral("Waiting for 2 changes to reach the server…"));
        w.service.releaseHeldAnswers();
        QTRY_VERIFY(findQuestion() != nullptr);
        for (auto& move : moving)
            QVERIFY(QCoro::waitFor(std::move(move)).isError);

        // The engine's own words on each move, all of them, in the order said.
        QCOMPARE(notKept.size(), moves);
        QStringList details;
        for (const QList<QVariant>& note : std::as_const(notKept))
            details.append(QStringLiteral("\u2022 ") + note.first().toString());
        for (const QString& name : names) {
            QVERIFY(std::any_of(details.cbegin(), details.cend(),
                                [&](const QString& line) { return line.contains(name); }));
        }
        details.append(QStringLiteral("Cancel keeps you signed in, so that you can try again."));
        QMessageBox* question = findQuestion();
        QCOMPARE(question->text(), QStringLiteral("Not all of your changes went through. Log Out anyway?"));
        QCOMPARE(question->informativeText(), details.join(QStringLiteral("\n\n")));
        QCOMPARE(question->defaultButton(), question->button(QMessageBox::Cancel));
        QVERIFY(w.f.auth->isLoggedIn());
        QVERIFY(w.f.engine.boardStored(w.team));

        if (!logOutAnyway) {
            QTest::keyClick(question, Qt::Key_Return);
            QTRY_VERIFY(findQuestion() == nullptr);
            QTRY_VERIFY(window->signOutCard()->logOutButton()->isEnabled());
            QVERIFY(w.f.auth->isLoggedIn());
            QVERIFY(window && window->isVisible());
            QVERIFY(window->signOutCard()->shownStatus().isEmpty());
            QCOMPARE(w.storedContents(w.team), names);
            // Made again, now that the service takes it.
            QVERIFY(!QCoro::waitFor(w.vm().moveItem(items.first().id, w.board(w.team), w.board(w.other), w.context()))
                         .isError);
            QCOMPARE(w.serviceContents(w.other), names);
            return;
        }
        QVERIFY(clickLogOutAnyway(question));
        QTRY_VERIFY(!window || !window->isVisible());
        QVERIFY(!w.f.auth->isLoggedIn());
        QVERIFY(!w.f.engine.boardStored(w.team));
        QVERIFY(!w.f.engine.boardStored(w.other));
        // Nothing was moved: the items wait on Team for the next sign-in.
        QCOMPARE(w.serviceContents(w.team), names);
        QVERIFY(w.serviceContents(w.other).isEmpty());
        QCOMPARE(w.f.engine.toastText(), QStringLiteral("Signed out. Local sync data cleared."));
    }

    // A move between a local and a cloud board that the service has not
    // confirmed is no loss: the question says its item stays on the local
    // board here, and may stay on the cloud board too.
    void questionSaysWhereHalfMadeMovesLeaveTheirItems_data()
    {
        QTest::addColumn<bool>("offTheCloud");
        QTest::addColumn<bool>("ontoTheCloud");
        QTest::addColumn<bool>("addedOffline");
        QTest::addColumn<QString>("question");
        const QString one = QStringLiteral(
            "1 move between a local and a cloud board has not reached the server: its item stays on this "
            "computer's local board, and may also stay on the cloud board. Log Out anyway?");
        QTest::newRow("off the cloud, its removal never went up") << true << false << false << one;
        QTest::newRow("onto the cloud, its answer lost") << false << true << false << one;
        QTest::newRow("both, and an item added offline")
            << true << true << true
            << QStringLiteral("1 change on a cloud board has not reached the server and will be lost. 2 moves "
                              "between local and cloud boards have not reached the server: their items stay on "
                              "this computer's local boards, and may also stay on the cloud boards. Log Out anyway?");
    }
    void questionSaysWhereHalfMadeMovesLeaveTheirItems()
    {
        QFETCH(bool, offTheCloud);
        QFETCH(bool, ontoTheCloud);
        QFETCH(bool, addedOffline);
        QFETCH(QString, question);
        SharedBoardsWorld w;
        const QString& token = SharedBoardsWorld::engineToken;
        QStringList keptHere;
        if (offTheCloud) {
            const Item item = w.seedItem(w.team, QStringLiteral("Leaving the cloud"));
            // Not applied, and no answer the client can read.
            w.service.stallNext("DELETE", w.itemPath(w.team, item.id));
            QVERIFY(!QCoro::waitFor(w.vm().moveItem(item.id, w.board(w.team), w.board(w.notes), w.context())).isError);
            keptHere.append(item.content);
        }
        if (ontoTheCloud) {
            const Item item = w.seedItem(w.notes, QStringLiteral("Joining the cloud"));
            // Applied, and its answer lost.
            w.service.faultNextRequest(token, StatefulFakeService::Fault::answerLost);
            QCoro::waitFor(w.vm().moveItem(item.id, w.board(w.notes), w.board(w.team), w.context()));
            keptHere.append(item.content);
        }
        if (addedOffline)
            w.f.engine.storeItem(w.other, QStringLiteral("Added offline"), false);
        w.service.setOffline(token, true);
        QPointer<AccountDetailsView> window = openSettledAccountWindow(w);
        QVERIFY(window);

        QVERIFY(clickLogOut(window));
        QTRY_VERIFY(findQuestion() != nullptr);
        QCOMPARE(findQuestion()->text(), question);
        QVERIFY(findQuestion()->informativeText().isEmpty());
        QVERIFY(clickLogOutAnyway(findQuestion()));
        QTRY_VERIFY(!window || !window->isVisible());
        QVERIFY(!w.f.auth->isLoggedIn());
        // As the question said: on the local board here, and on the cloud board there.
        keptHere.sort();
        QCOMPARE(w.storedContents(w.notes), keptHere);
        QCOMPARE(w.serviceContents(w.team), keptHere);
    }

    // The answer holds for what the question said: a change not kept while
    // it was open is waited for and asked about in its turn.
    void whatComesUpWhileAskedIsAskedToo()
    {
        SharedBoardsWorld w;
        w.f.engine.storeItem(w.other, QStringLiteral("Added offline"), false);
        const QString otherSync = QStringLiteral("/api/boards/%1/sync").arg(uuidText(w.other));
        for (int sync = 0; sync < 2; ++sync)
            w.service.failNext("POST", otherSync, serverError());
        const Item alpha = w.seedItem(w.team, QStringLiteral("Alpha task"));
        w.service.failNext("PATCH", w.itemPath(w.other, alpha.id), serverError().heldBack());
        QPointer<AccountDetailsView> window = openSettledAccountWindow(w);
        QVERIFY(window);
        QVERIFY(clickLogOut(window));
        QTRY_VERIFY(findQuestion() != nullptr);
        const QString lost = QStringLiteral("1 change on a cloud board has not reached the server and will be lost.");
        QCOMPARE(findQuestion()->text(), lost + QStringLiteral(" Log Out anyway?"));

        // Meanwhile the user drags a card in the main window; the service holds the move.
        QSignalSpy notKept(&w.vm(), &BoardViewModel::changeNotKept);
        QCoro::Task<BoardViewModel::MoveResult> move
            = w.vm().moveItem(alpha.id, w.board(w.team), w.board(w.other), w.context());
        QTRY_COMPARE(w.service.http().heldAnswerCount(), 1);
        QVERIFY(clickLogOutAnyway(findQuestion()));
        QTRY_COMPARE(window->signOutCard()->shownStatus(), QStringLiteral("Waiting for 1 change to reach the server…"));
        QVERIFY(w.f.auth->isLoggedIn());

        w.service.releaseHeldAnswers();
        QVERIFY(QCoro::waitFor(std::move(move)).isError);
        QTRY_VERIFY(findQuestion() != nullptr);
        QCOMPARE(notKept.size(), 1);
        QCOMPARE(findQuestion()->text(),
                 lost + QStringLiteral(" Not all of your changes went through. Log Out anyway?"));
        QVERIFY(findQuestion()->informativeText().contains(notKept.first().first().toString()));
        QVERIFY(w.f.auth->isLoggedIn());
        QVERIFY(clickLogOutAnyway(findQuestion()));
        QTRY_VERIFY(!window || !window->isVisible());
        QVERIFY(!w.f.auth->isLoggedIn());
        QCOMPARE(w.serviceContents(w.team), QStringList{alpha.content});
    }

    // The account window over a stored cloud item whose edit's answer, and
    // the sign-out's own, the service holds back until the test releases them.
    static QPointer<AccountDetailsView> openWithEditAndSignOutHeld(World& w, const Item& item)
    {
        w.f.engine.vm().loadBoards(w.f.engine.context(), true);
        FakeService& service = w.f.account.service;
        service.clearScripts();
        w.f.account.scriptProfile(AccountFixture::profile());
        w.holdEditAnswer(item);
        service.script("POST", QStringLiteral("/auth/logout"), ScriptedResponse::empty(200).heldBack());
        return openSettledAccountWindow(w);
    }

    // "Log Out" pressed with the keyboard: the focus waits where a second
    // Space does nothing, and the status stays in view until the window
    // closes, also once the profile gives way to its placeholder.
    void byKeysTheFocusWaitsAndTheStatusStaysInView()
    {
        World w;
        const Item item = w.f.engine.storeItem(w.cloud.id, QStringLiteral("water the plants"));
        FakeService& service = w.f.account.service;
        QPointer<AccountDetailsView> window = openWithEditAndSignOutHeld(w, item);
        QVERIFY(window);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        SignOutCard* card = window->signOutCard();
        QWindow* keys = window->windowHandle();
        for (int step = 0; step < 40 && window->focusWidget() != card->logOutButton(); ++step)
            QTest::keyClick(keys, Qt::Key_Tab, Qt::NoModifier, 10);
        QCOMPARE(window->focusWidget(), card->logOutButton());
        QVERIFY(inView(window, card->logOutButton()));

        QCoro::Task<bool> edit = w.edit(item);
        QTRY_COMPARE(service.heldAnswerCount(), 1);
        QTest::keyClick(keys, Qt::Key_Space, Qt::NoModifier, 10);
        QCOMPARE(card->shownStatus(), QStringLiteral("Waiting for 1 change to reach the server…"));
        QVERIFY(!card->logOutButton()->isEnabled());
        QVERIFY(window->focusWidget() != card->helpButton());
        QTest::keyClick(keys, Qt::Key_Space, Qt::NoModifier, 10);
        QVERIFY(!card->isLogoutInfoPresented());

        service.releaseHeldAnswers(); // the edit's answer; the sign-out's own is held next
        QVERIFY(QCoro::waitFor(std::move(edit)));
        QTRY_COMPARE(service.count("POST", QStringLiteral("/auth/logout")), 1);
        QCOMPARE(card->shownStatus(), QStringLiteral("Logging out…"));
        QVERIFY(window->showsPlaceholder());
        // Once the column has taken the placeholder's height.
        QWidget* column = card->parentWidget();
        QTRY_COMPARE(column->height(), std::max(column->minimumSizeHint().height(),
                                                window->findChild<QScrollArea*>()->viewport()->height()));
        QCoreApplication::processEvents();
        QVERIFY(inView(window, card));
        QTest::keyClick(keys, Qt::Key_Space, Qt::NoModifier, 10);
        QVERIFY(!card->isLogoutInfoPresented());

        service.releaseHeldAnswers();
        QTRY_VERIFY(!window || !window->isVisible());
        QVERIFY(!w.f.auth->isLoggedIn());
    }

    // At its least size the window is still as wide as its column: the focus
    // going backwards round the window, and a sign-out by keys, never slide
    // the column sideways to bring a control into view.
    void atItsLeastSizeTheColumnNeverSlidesSideways()
    {
        World w;
        const Item item = w.f.engine.storeItem(w.cloud.id, QStringLiteral("water the plants"));
        FakeService& service = w.f.account.service;
        QPointer<AccountDetailsView> window = openWithEditAndSignOutHeld(w, item);
        QVERIFY(window);
        window->resize(0, 100);
        QTRY_COMPARE(window->size(), QSize(window->minimumWidth(), 100));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QWidget* viewport = window->findChild<QScrollArea*>()->viewport();
        SignOutCard* card = window->signOutCard();
        const auto cardLeft = [&] { return card->mapTo(viewport, QPoint(0, 0)).x(); };
        const int resting = cardLeft();
        QVERIFY(resting > 0);
        QWindow* keys = window->windowHandle();

        // Once round every stop, backwards, from the last one (the focus
        // opens resting on the column, which is no stop of its own).
        QTest::keyClick(keys, Qt::Key_Tab, Qt::ShiftModifier, 10);
        QCOMPARE(cardLeft(), resting);
        QWidget* first = window->focusWidget();
        QCOMPARE(first, card->helpButton());
        for (int step = 0; step < 40; ++step) {
            QTest::keyClick(keys, Qt::Key_Tab, Qt::ShiftModifier, 10);
            QCOMPARE(cardLeft(), resting);
            if (window->focusWidget() == first)
                break;
        }
        QCOMPARE(window->focusWidget(), first);

        // "Log Out" by keys while an edit is on its way, then Shift+Tab on to "?".
        for (int step = 0; step < 40 && window->focusWidget() != card->logOutButton(); ++step)
            QTest::keyClick(keys, Qt::Key_Tab, Qt::NoModifier, 10);
        QCOMPARE(window->focusWidget(), card->logOutButton());
        QCoro::Task<bool> edit = w.edit(item);
        QTRY_COMPARE(service.heldAnswerCount(), 1);
        QTest::keyClick(keys, Qt::Key_Space, Qt::NoModifier, 10);
        QCOMPARE(card->shownStatus(), QStringLiteral("Waiting for 1 change to reach the server…"));
        for (int step = 0; step < 40 && window->focusWidget() != card->helpButton(); ++step) {
            QTest::keyClick(keys, Qt::Key_Tab, Qt::ShiftModifier, 10);
            QCOMPARE(cardLeft(), resting);
        }
        QCOMPARE(window->focusWidget(), card->helpButton());

        service.releaseHeldAnswers(); // the edit's answer; the sign-out's own is held next
        QVERIFY(QCoro::waitFor(std::move(edit)));
        QTRY_COMPARE(service.count("POST", QStringLiteral("/auth/logout")), 1);
        QCOMPARE(card->shownStatus(), QStringLiteral("Logging out…"));
        QCOMPARE(cardLeft(), resting);
        QTest::keyClick(keys, Qt::Key_Tab, Qt::ShiftModifier, 10);
        QCOMPARE(cardLeft(), resting);

        service.releaseHeldAnswers();
        QTRY_VERIFY(!window || !window->isVisible());
    }

    void noCloudBoardsStillToastsAndCloses()
    {
        World w;
        QCoro::waitFor(w.f.engine.vm().clearCloudDataAfterSignOut(w.f.engine.context())); // nothing cloud left
        w.f.engine.toasts.dismiss();
        QPointer<AccountDetailsView> window = w.openAccountWindow();
        window->signOutCard()->logOutButton()->click();
        QTRY_VERIFY(!window || !window->isVisible());
        QCOMPARE(w.f.engine.toastText(), QStringLiteral("Signed out. Local sync data cleared."));
        QVERIFY(w.f.engine.toasts.isShowing());
    }
};

QTEST_MAIN(SignOutFlowTest)
#include "SignOutFlowTest.moc"

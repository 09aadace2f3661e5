#include "AccountWindowFixture.h"

#include "account/SignOutCard.h"
#include "model/ItemResponse.h"
#include "model/SyncResponse.h"
#include "model/UuidText.h"
#include "persistence/LocalStoreKey.h"
#include "ui/ActionButton.h"
#include "ui/Animations.h"
#include "ui/WindowManager.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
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
    static QPointer<AccountDetailsView> openSettledAccountWindow(World& w)
    {
        QPointer<AccountDetailsView> window = w.openAccountWindow();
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

    // What has not reached the service goes up before the cloud boards are cleared.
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
        QTest::newRow("Return takes the default, Cancel") << false;
        QTest::newRow("Log Out anyway") << true;
    }
    void unreachableServiceAsksFirst()
    {
        QFETCH(bool, logOutAnyway);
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
        QCOMPARE(question->text(), QStringLiteral("2 changes on cloud boards have not reached the service and will be "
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
        QTest::keyClick(question, Qt::Key_Return);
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

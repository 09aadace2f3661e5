#include "AccountWindowFixture.h"

#include "account/SignOutCard.h"
#include "persistence/LocalStoreKey.h"
#include "ui/ActionButton.h"
#include "ui/WindowManager.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

using namespace pellor;
using namespace pellor::test;
using namespace std::chrono_literals;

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
    };

private slots:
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
        w.f.account.service.clearScripts();
        w.f.account.scriptProfile(AccountFixture::profile(), 400ms);
        w.f.account.service.script("POST", QStringLiteral("/auth/logout"), ScriptedResponse::empty(200));
        QPointer<AccountDetailsView> window = w.openAccountWindow();
        QTRY_VERIFY(w.f.user->isLoadingProfile()); // the window's forced load is on its way
        window->signOutCard()->logOutButton()->click();
        QTRY_VERIFY(!window || !window->isVisible());
        QTest::qWait(600);
        QVERIFY(!w.f.user->user().has_value());
        QVERIFY(!w.f.auth->currentUser().has_value());
        QVERIFY(!w.f.user->isLoadingProfile());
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

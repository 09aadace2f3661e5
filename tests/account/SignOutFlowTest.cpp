#include "AccountWindowFixture.h"

#include "account/SignOutCard.h"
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
#include <QTest>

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
    };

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
        QVERIFY(w.f.engine.boardStored(w.cloud.id));
        QCOMPARE(w.f.engine.storedItems(w.cloud.id).size(), 3);
        QCOMPARE(w.f.engine.checkpoint(w.cloud.id), std::optional<qint64>(7));
        QCOMPARE(w.f.account.service.count("POST", QStringLiteral("/auth/logout")), 0);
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

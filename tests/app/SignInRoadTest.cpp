#include "account/AccountFixture.h"

#include "account/AuthState.h"
#include "account/UserViewModel.h"
#include "app/SingleInstance.h"
#include "support/ScratchFolder.h"

#include <QProcess>

#include <qcoro/qcorotask.h>

using namespace pellor;
using namespace pellor::test;

// The whole road of a browser sign-in on Linux: the running app asks for a
// login address, the browser comes back by starting a second `pellor` with
// the callback URL, that process forwards it, and the running app exchanges
// it, keeps the tokens and loads the profile.
class SignInRoadTest : public QObject {
    Q_OBJECT
private slots:
    void browserCallbackSignsIn()
    {
        const ScratchFolder runtime;
        QVERIFY(runtime.isValid());
        const QString directory = runtime.path() + QStringLiteral("/net.pellor");
        AccountFixture f;
        const CurrentUserResponse profile = AccountFixture::profile(QStringLiteral("road@example.com"));
        f.scriptLoginAddress();
        f.scriptTokens(QStringLiteral("road-access"), QStringLiteral("road-refresh"));
        f.scriptProfile(profile);

        // The running instance, its URL handler wired to the sign-in state.
        SingleInstance running(directory);
        QCOMPARE(running.start(QString()), SingleInstance::Role::Primary);
        AuthState auth(f.services());
        UserViewModel user(*f.api);
        connect(&running, &SingleInstance::urlReceived, &auth, &AuthState::handleOpenURL);
        QVERIFY(!auth.isLoggedIn());

        QCoro::waitFor(auth.startGoogleSignIn());
        QCOMPARE(f.openedUrls.size(), 1);
        const QString nonce = f.service.requestsTo(QStringLiteral("/auth/google/start")).first()
                                  .queryValue(QStringLiteral("deviceNonce")).value_or(QString());
        QCOMPARE(auth.pendingDeviceNonce(), nonce);

        // The browser starts a second process with the callback.
        QProcess browserLaunch;
        QSignalSpy finished(&browserLaunch, &QProcess::finished);
        browserLaunch.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--forward"), directory, QStringLiteral("pellor://auth/callback?ott=road-ott")});
        QVERIFY(finished.wait(15000));
        QCOMPARE(browserLaunch.exitStatus(), QProcess::NormalExit);
        QCOMPARE(browserLaunch.exitCode(), 0);

        QTRY_VERIFY(auth.isLoggedIn());
        const QJsonObject exchange = f.service.requestsTo(QStringLiteral("/auth/login")).first().json().object();
        QCOMPARE(exchange.value(QStringLiteral("deviceNonce")).toString(), nonce);
        QCOMPARE(exchange.value(QStringLiteral("ott")).toString(), QStringLiteral("road-ott"));
        QCOMPARE(f.keychain.read(TokenStore::accessTokenAccount()), QStringLiteral("road-access"));
        QCOMPARE(f.keychain.read(TokenStore::refreshTokenAccount()), QStringLiteral("road-refresh"));
        QTRY_VERIFY(auth.currentUser().has_value());
        QCOMPARE(auth.currentUser()->email, QStringLiteral("road@example.com"));

        QCoro::waitFor(user.loadProfile(auth, false));
        QCOMPARE(user.user()->email, QStringLiteral("road@example.com"));
        QCOMPARE(user.plans(), profile.plans);
        QVERIFY(f.toastMessages.isEmpty());
    }
};

int main(int argc, char* argv[])
{
    // The second process of the road: forwards its URL like a `pellor`
    // started by the browser, and reports how that went.
    if (argc == 4 && qstrcmp(argv[1], "--forward") == 0) {
        QCoreApplication application(argc, argv);
        SingleInstance instance(QString::fromLocal8Bit(argv[2]));
        return instance.start(QString::fromUtf8(argv[3])) == SingleInstance::Role::Forwarded ? 0 : 1;
    }
    QCoreApplication application(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    SignInRoadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SignInRoadTest.moc"

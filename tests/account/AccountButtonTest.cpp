/*
 * Runs the account button against a scripted service and checks what it shows as the profile load
 * waits, succeeds or fails. A test scripts the replies, and stores tokens if it begins signed in,
 * before it builds AuthState from the fixture's services and a UserViewModel on the fixture's API.
 * The button watches both, so the tests drive sign-in or a load and then poll its content for
 * Loading, Avatar or Offline. Before the outcome of a load is changed, the earlier scripts are
 * cleared.
 */
#include "AccountFixture.h"

#include "account/AccountButton.h"
#include "account/AuthState.h"
#include "account/AccountAvatar.h"
#include "account/GoogleLoginButton.h"
#include "account/UserViewModel.h"
#include "model/UuidText.h"
#include "ui/ActionButton.h"
#include "ui/Animations.h"

#include <QLabel>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace pellor;
using namespace pellor::test;
using namespace std::chrono_literals;

namespace {

// Failures are scripted under this path, and the recorded profile requests are looked up by it.
const QString profilePath = QStringLiteral("/api/users/me");

} // namespace

class AccountButtonTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AccountFixture> f;

    // A button shown in a window of its own, as the rail shows it.
    std::unique_ptr<AccountButton> showButton(UserViewModel& user, AuthState& auth, int* taps = nullptr)
    {
        // The callback keeps the pointer itself, so a counter passed in must outlive the button;
        // null means the taps go uncounted.
        auto button = std::make_unique<AccountButton>(user, auth, [taps] {
            if (taps)
                ++*taps;
        });
        button->show();
        return button;
    }

    // Signed in, and the first profile load failed: the offline mark is up.
    std::unique_ptr<AccountButton> showFailedButton(AuthState& auth, UserViewModel& user)
    {
        auto button = showButton(user, auth);
        // QTRY_COMPARE leaves its function with a bare return on failure, which would not compile
        // in one that returns a pointer, hence the void lambda. A failure therefore ends only the
        // lambda: the test is marked failed, but the caller still gets the button and runs on.
        [&] { QTRY_COMPARE(button->content(), AccountButton::Content::Offline); }();
        return button;
    }

private slots:
    // These views are checked at rest; motion has tests of its own.
    void initTestCase() { pellor::Animations::setEnabled(false); }

    // A fresh fixture for each test keeps scripts, stored tokens and opened addresses from
    // carrying over. The models and buttons are locals of the test function, so they are gone
    // before cleanup() destroys the API they refer to.
    void init() { f = std::make_unique<AccountFixture>(); }
    void cleanup() { f.reset(); }

    // The road a new user takes: "Sign In" at the sidebar's foot, the browser
    // and its callback, and the account button with the user's avatar.
    void signInButtonLeadsToTheSignedInAccountButton()
    {
        const CurrentUserResponse profile = AccountFixture::profile(QStringLiteral("road@example.com"));
        f->scriptLoginAddress();
        f->scriptTokens(QStringLiteral("road-access"), QStringLiteral("road-refresh"));
        // The delay holds the reply back long enough for the polling below to catch Loading before
        // Avatar replaces it.
        f->scriptProfile(profile, 100ms);
        AuthState auth(f->services());
        UserViewModel user(*f->api);
        GoogleLoginButton signIn([&auth] { auth.startGoogleSignIn(); });
        signIn.show();
        QCOMPARE(signIn.text(), QStringLiteral("Sign In"));

        // The click returns before the login address has come from the service, so the opened
        // address is polled for.
        QTest::mouseClick(&signIn, Qt::LeftButton);
        QTRY_COMPARE(f->openedUrls.size(), 1);
        QCOMPARE(f->openedUrls.first().toString(), f->service.baseUrl() + QStringLiteral("/login/google"));
        // Stands in for the browser's return to the app. The login is complete only after the
        // token exchange, so it is polled for too.
        auth.handleOpenURL(QStringLiteral("pellor://auth/callback?ott=road-ott"));
        QTRY_VERIFY(auth.isLoggedIn());

        // The rail shows the account button once somebody is signed in.
        int taps = 0;
        // No line of this test calls loadProfile: showing the button for a signed-in user is what
        // starts the load.
        auto button = showButton(user, auth, &taps);
        QTRY_COMPARE(button->content(), AccountButton::Content::Loading);
        QTRY_COMPARE(button->content(), AccountButton::Content::Avatar);
        QCOMPARE(user.user()->email, QStringLiteral("road@example.com"));
        QCOMPARE(button->avatarButton()->toolTip(), QStringLiteral("road@example.com"));
        QCOMPARE(button->avatar()->fallback().icon, QStringLiteral("person-circle"));
        QTest::mouseClick(button->avatarButton(), Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    void toolTipAndAvatar()
    {
        f->service.script("GET", profilePath, ScriptedResponse::dropped());
        AuthState auth(f->services()); // signed out: the button empties the profile
        UserViewModel user(*f->api);
        auto button = showButton(user, auth);
        QCOMPARE(button->avatarToolTip(), QStringLiteral("Account"));
        QCOMPARE(button->avatar()->fallback().icon, QStringLiteral("person-circle-fill"));
        QCOMPARE(button->avatar()->fallback().opacity, 0.25);

        User current;
        current.id = QUuid::createUuid();
        current.email = QStringLiteral("ada@example.com");
        auth.setCurrentUser(current);
        QCOMPARE(button->avatarToolTip(), uuidText(current.id));
    }

    void failedLoadShowsOfflineMarkWithRetry()
    {
        // No sign-in follows in this test, so the tokens have to be stored before AuthState is
        // built for it to start signed in.
        f->storeTokens(QStringLiteral("access"), QStringLiteral("refresh"));
        f->service.script("GET", profilePath, AccountFixture::serviceError(500, "DOWN", "down"));
        AuthState auth(f->services());
        UserViewModel user(*f->api);
        auto button = showFailedButton(auth, user);

        button->offlineButton()->click();
        QTRY_VERIFY(button->isShowingOfflineInfo());
        QCOMPARE(button->offlineAction()->text(), QStringLiteral("Retry"));
        QVERIFY(button->offlineMessage()->text().startsWith(QStringLiteral("You're offline")));

        // Retry: the popover gives way to the spinner, then the avatar.
        f->service.clearScripts();
        // The 200 ms keep the spinner up while the closed popover is checked; an immediate reply
        // could skip past Loading unseen.
        f->scriptProfile(AccountFixture::profile(), 200ms);
        button->offlineAction()->click();
        QTRY_COMPARE(button->content(), AccountButton::Content::Loading);
        QVERIFY(!button->isShowingOfflineInfo());
        QTRY_COMPARE(button->content(), AccountButton::Content::Avatar);
    }

    void failureAfterSuccessStillShowsTheMark()
    {
        f->storeTokens(QStringLiteral("access"), QStringLiteral("refresh"));
        f->scriptProfile(AccountFixture::profile());
        AuthState auth(f->services());
        UserViewModel user(*f->api);
        auto button = showButton(user, auth);
        QTRY_COMPARE(button->content(), AccountButton::Content::Avatar);
        QTRY_VERIFY(user.user().has_value());

        f->service.clearScripts();
        f->service.script("GET", profilePath, AccountFixture::serviceError(500, "DOWN", "down").after(200ms));
        // The returned task is not awaited. Loading is compared on the next line without polling,
        // so the state must change before loadProfile first suspends.
        user.loadProfile(auth, true);
        QCOMPARE(button->content(), AccountButton::Content::Loading);
        button->offlineButton()->click(); // hidden while loading: nothing opens
        QVERIFY(!button->isShowingOfflineInfo());
        // The latest load decides the content: a failure shows the mark even though a profile is
        // still held.
        QTRY_COMPARE(button->content(), AccountButton::Content::Offline);
        QVERIFY(user.user().has_value()); // the earlier profile stays
    }

    void retryIsGreyedWhileLoading()
    {
        f->storeTokens(QStringLiteral("access"), QStringLiteral("refresh"));
        f->service.script("GET", profilePath, AccountFixture::serviceError(500, "DOWN", "down"));
        AuthState auth(f->services());
        UserViewModel user(*f->api);
        auto button = showFailedButton(auth, user);
        button->offlineButton()->click();
        // The action is null until the popover exists, so the pointer is polled before it is used.
        QTRY_VERIFY(button->offlineAction());
        QVERIFY(button->offlineAction()->isEnabled());

        // A load started elsewhere (the account window) while the mark is up.
        f->service.clearScripts();
        f->service.script("GET", profilePath, AccountFixture::serviceError(500, "DOWN", "down").after(300ms));
        QSignalSpy loading(&user, &UserViewModel::isLoadingProfileChanged);
        user.loadProfile(auth, true);
        // Checked without polling, while the delayed reply is still 300 ms away; the button has to
        // follow the view model's loading state at once.
        QVERIFY(!button->offlineAction()->isEnabled());
        QTRY_COMPARE(button->content(), AccountButton::Content::Offline);
    }

    // The service ended the session: every start says so, and the account
    // button's mark leads back to sign-in; signing in replaces the dead tokens
    // and brings the profile back.
    void endedSessionLeadsBackToSignIn()
    {
        f->storeTokens(QStringLiteral("dead-access"), QStringLiteral("dead-refresh"));
        f->service.script("GET", profilePath, ScriptedResponse::empty(401));
        // The 401 on the profile leads to a token refresh, and the refusal of that refresh is what
        // marks the session as ended.
        f->service.script("POST", QStringLiteral("/auth/refresh"),
                          AccountFixture::serviceError(401, "INVALID_REFRESH_TOKEN", "The refresh token is not valid."));
        AuthState auth(f->services());
        UserViewModel user(*f->api);
        auto button = showFailedButton(auth, user);
        // An ended session shows the same Offline content as a plain failure; only the popover's
        // text and action tell them apart.
        QVERIFY(user.isSessionEnded());

        button->offlineButton()->click();
        QTRY_VERIFY(button->isShowingOfflineInfo());
        QCOMPARE(button->offlineAction()->text(), QStringLiteral("Sign In"));
        QVERIFY(button->offlineMessage()->text().contains(QStringLiteral("session has ended")));

        f->service.clearScripts();
        f->scriptLoginAddress();
        f->scriptTokens(QStringLiteral("fresh-access"), QStringLiteral("fresh-refresh"));
        f->scriptProfile(AccountFixture::profile(QStringLiteral("back@example.com")));
        // The same button that retries after a plain failure now starts the browser sign-in, so an
        // opened address is expected.
        button->offlineAction()->click();
        QTRY_COMPARE(f->openedUrls.size(), 1);
        auth.handleOpenURL(QStringLiteral("pellor://auth/callback?ott=again"));

        QTRY_COMPARE(button->content(), AccountButton::Content::Avatar);
        QTRY_VERIFY(user.user().has_value());
        QCOMPARE(user.user()->email, QStringLiteral("back@example.com"));
        QVERIFY(!user.isSessionEnded());
        QCOMPARE(f->keychain.read(TokenStore::accessTokenAccount()), QStringLiteral("fresh-access"));
        QCOMPARE(f->keychain.read(TokenStore::refreshTokenAccount()), QStringLiteral("fresh-refresh"));
        // The failed load went to the same path with the dead token, so only the last request
        // shows which token is in use now.
        const RecordedRequest last = f->service.requestsTo(profilePath).last();
        QCOMPARE(last.header("Authorization"), QByteArray("Bearer fresh-access"));
    }

    // A dropped connection carries no verdict on the tokens, so the load counts as failed while
    // the session stands. No button is needed: waitFor runs the load to its end and the flags can
    // be read directly. reset() then clears the failure.
    void plainFailureIsNotAnEndedSession()
    {
        f->storeTokens(QStringLiteral("access"), QStringLiteral("refresh"));
        f->service.script("GET", profilePath, ScriptedResponse::dropped());
        AuthState auth(f->services());
        UserViewModel user(*f->api);
        QCoro::waitFor(user.loadProfile(auth, true));
        QVERIFY(user.didFailLoadingProfile());
        QVERIFY(!user.isSessionEnded());
        user.reset();
        QVERIFY(!user.didFailLoadingProfile());
    }
};

// The Q_OBJECT class is defined in this .cpp, so moc's output has to be included below it; without
// that its meta-object would be missing at link time.
QTEST_MAIN(AccountButtonTest)
#include "AccountButtonTest.moc"

/*
 * Takes AuthState through restart, sign-in, failure and sign-out against a scripted service, and
 * checks the tokens, nonces, toasts and analytics events left behind. A sign-in runs in two
 * halves: startGoogleSignIn() leaves a nonce pending, and handleOpenURL() exchanges the callback's
 * token together with a nonce for an access and a refresh token. Stored tokens and the answers to
 * the first profile request have to be in place before an AuthState is constructed, because it
 * acts on them from then on. Where answers must arrive late or out of order, the service holds
 * them back until the test releases them.
 */
#include "AccountFixture.h"

#include "account/AuthState.h"
#include "persistence/TokenStore.h"

#include <qcoro/qcorotask.h>

using namespace pellor;
using namespace pellor::test;

namespace {

// The token in this address is looked for again in the exchange's body and, in the last test, in
// the network log.
const QString callback = QStringLiteral("pellor://auth/callback?ott=one-time-secret");
const QString loginPath = QStringLiteral("/auth/login");
const QString profilePath = QStringLiteral("/api/users/me");

QString accessIn(TokenStore& store)
{
    return store.read(TokenStore::accessTokenAccount()).value_or(QStringLiteral("<none>"));
}

QString refreshIn(TokenStore& store)
{
    return store.read(TokenStore::refreshTokenAccount()).value_or(QStringLiteral("<none>"));
}

} // namespace

// `f` is the world of the running test. An AuthState under test is a local variable built on
// f->services(), which hands out plain pointers into the fixture, so the fixture has to outlive
// it.
class AuthStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AccountFixture> f;

    // A sign-in started and waiting for the browser's callback.
    void startSignIn(AuthState& auth)
    {
        // The login address is scripted first, since the start asks the service for it. When
        // waitFor() returns, the start has finished, so callers can read the nonce without
        // polling.
        f->scriptLoginAddress();
        QCoro::waitFor(auth.startGoogleSignIn());
        QVERIFY(auth.pendingDeviceNonce().has_value());
    }

private slots:
    // QTest calls this before each test and each data row, so no tokens, toasts or recorded
    // requests carry over.
    void init() { f = std::make_unique<AccountFixture>(); }
    // By now the test's local AuthState is gone, and the objects it pointed to can be destroyed.
    void cleanup() { f.reset(); }

    void signedOutWithoutStoredToken()
    {
        AuthState auth(f->services());
        QVERIFY(!auth.isLoggedIn());
        QVERIFY(!auth.currentUser());
        // A request that should not happen cannot be waited for. The pause gives one time to
        // arrive before the count is read.
        QTest::qWait(50);
        QCOMPARE(f->service.requests().size(), 0);
    }

    void restartWithStoredTokenIsSignedInAndLoadsUser_data()
    {
        QTest::addColumn<QString>("storedToken");
        QTest::newRow("token") << "stored-access";
        // What matters is that an entry exists, not what it says: an empty stored token still
        // starts a signed-in session.
        QTest::newRow("empty token still counts") << "";
    }
    void restartWithStoredTokenIsSignedInAndLoadsUser()
    {
        QFETCH(QString, storedToken);
        // The token is saved before AuthState is constructed. isLoggedIn() is checked straight
        // after construction, so the stored token must have been read by then, while the user
        // arrives later through the event loop.
        f->keychain.save(storedToken, TokenStore::accessTokenAccount());
        const CurrentUserResponse profile = AccountFixture::profile();
        f->scriptProfile(profile);

        AuthState auth(f->services());
        QVERIFY(auth.isLoggedIn());
        QTRY_VERIFY(auth.currentUser().has_value());
        QCOMPARE(auth.currentUser()->email, profile.user.email);
        QCOMPARE(f->service.count("GET", QStringLiteral("/api/users/me")), 1);
        QVERIFY(f->toastMessages.isEmpty());
    }

    void offlineStartStaysSignedInWithoutUser()
    {
        // Replaces the fixture made by init() with one whose client points at an address that
        // refuses connections. The profile request then fails in the network, not with an answer
        // from the service.
        f = std::make_unique<AccountFixture>(QStringLiteral("http://127.0.0.1:1")); // nothing listens there
        f->keychain.save(QStringLiteral("stored-access"), TokenStore::accessTokenAccount());

        AuthState auth(f->services());
        QSignalSpy userChanged(&auth, &AuthState::currentUserChanged);
        QTRY_COMPARE(f->toastMessages.size(), 1);
        QVERIFY2(f->toastMessages.first().startsWith(QStringLiteral("Failed to refresh current user: ")),
                 qPrintable(f->toastMessages.first()));
        // The text after the prefix comes from the network error and may differ between platforms,
        // so the test asks just that some reason is given.
        QVERIFY(f->toastMessages.first().size() > QStringLiteral("Failed to refresh current user: ").size());
        QCOMPARE(f->toasts.toast()->type, ToastType::Error);
        // A failed profile request does not end the session. The user stays unknown, but the
        // sign-in and the stored token are kept.
        QVERIFY(auth.isLoggedIn());
        QVERIFY(!auth.currentUser());
        QCOMPARE(accessIn(f->keychain), QStringLiteral("stored-access"));
    }

    void startOpensLoginAddressForFreshNonce()
    {
        AuthState auth(f->services());
        startSignIn(auth);
        const QString nonce = *auth.pendingDeviceNonce();
        // The nonce differs on every run, so its form is checked: 32 characters, no lower case and
        // no hyphens.
        QCOMPARE(nonce.size(), 32);
        QCOMPARE(nonce, nonce.toUpper());
        QVERIFY(!nonce.contains(u'-'));

        const QList<RecordedRequest> asked = f->service.requestsTo(QStringLiteral("/auth/google/start"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().queryValue(QStringLiteral("deviceNonce")), nonce);
        // The service answers with the relative address "/login/google", and the browser is given
        // it resolved against the service's base address.
        QCOMPARE(f->openedUrls, QList<QUrl>{QUrl(f->service.baseUrl() + QStringLiteral("/login/google"))});
        QCOMPARE(f->trackedEventNames(), QStringList{QStringLiteral("sign_in_started")});
        QCOMPARE(f->trackedEvents().first().value(QStringLiteral("properties")).toObject().value(QStringLiteral("method")),
                 QStringLiteral("google"));

        // A second start replaces the nonce.
        QCoro::waitFor(auth.startGoogleSignIn());
        // pendingDeviceNonce() now returns the later nonce. The earlier sign-in is still open, as
        // eitherOfTwoSignInsCompletes() shows through pendingDeviceNonces().
        QVERIFY(auth.pendingDeviceNonce() != nonce);
    }

    // The start can fail in two places. In the first row the service refuses, and its message ends
    // the toast. In the second it answers with 200, but the address is not a web address and is
    // turned down on the client's side.
    void startFailureClearsNonceAndSaysSo_data()
    {
        QTest::addColumn<ScriptedResponse>("answer");
        QTest::addColumn<QString>("toast");
        QTest::newRow("service error") << AccountFixture::serviceError(503, QStringLiteral("UNAVAILABLE"), QStringLiteral("Down for maintenance"))
                                       << "Failed to start sign-in Down for maintenance";
        QTest::newRow("not a web address")
            << ScriptedResponse::json(200, QJsonObject{{QStringLiteral("loginUrl"), QStringLiteral("ftp://example.com/login")}})
            << "Failed to start sign-in Invalid URL provided.";
    }
    void startFailureClearsNonceAndSaysSo()
    {
        QFETCH(ScriptedResponse, answer);
        QFETCH(QString, toast);
        AuthState auth(f->services());
        startSignIn(auth); // an earlier start left a nonce
        f->service.clearScripts();
        // clearScripts() also removed the answer for analytics posts. It is scripted again because
        // trackedEvents() flushes the queue to the service.
        f->service.script("POST", QStringLiteral("/track"), ScriptedResponse::empty(200));
        f->service.script("GET", QStringLiteral("/auth/google/start"), answer);

        QCoro::waitFor(auth.startGoogleSignIn());
        // The sign-in opened before stays open; the failed one adds nothing.
        QCOMPARE(auth.pendingDeviceNonces().size(), 1);
        QCOMPARE(f->toastMessages, QStringList{toast});
        QCOMPARE(f->toasts.toast()->type, ToastType::Error);
        QCOMPARE(f->openedUrls.size(), 1); // only the first start's address
        const QList<QJsonObject> events = f->trackedEvents();
        // The last event is compared and not the whole list, because the earlier start has tracked
        // events of its own.
        QCOMPARE(events.last().value(QStringLiteral("event")), QStringLiteral("sign_in_failed"));
        QCOMPARE(events.last().value(QStringLiteral("properties")).toObject().value(QStringLiteral("stage")),
                 QStringLiteral("start"));
    }

    // The address was obtained but the browser would not open it. The nonce stays, which
    // startSignIn() itself verifies, the toast gives the full address, and no failure event is
    // tracked.
    void browserRefusalKeepsNoncePending()
    {
        f->browserAccepts = false;
        AuthState auth(f->services());
        startSignIn(auth);
        QCOMPARE(f->toastMessages,
                 QStringList{QStringLiteral("Failed to open URL in default browser: ") + f->service.baseUrl()
                             + QStringLiteral("/login/google")});
        QCOMPARE(f->trackedEventNames(), QStringList{QStringLiteral("sign_in_started")});
    }

    void exchangeSignsInAndStoresTokens()
    {
        AuthState auth(f->services());
        startSignIn(auth);
        // The nonce is copied now because the exchange uses it up, and the request's body has to
        // be compared with it afterwards.
        const QString nonce = *auth.pendingDeviceNonce();
        f->scriptTokens(QStringLiteral("new-access"), QStringLiteral("new-refresh"));
        f->scriptProfile(AccountFixture::profile());
        QSignalSpy loggedIn(&auth, &AuthState::isLoggedInChanged);

        auth.handleOpenURL(callback);
        QTRY_VERIFY(auth.isLoggedIn());
        // The change is signalled once for the whole sign-in, not once for each token stored.
        QCOMPARE(loggedIn.count(), 1);
        const QJsonObject body = f->service.requestsTo(QStringLiteral("/auth/login")).first().json().object();
        QCOMPARE(body.value(QStringLiteral("deviceNonce")).toString(), nonce);
        QCOMPARE(body.value(QStringLiteral("ott")).toString(), QStringLiteral("one-time-secret"));
        // The new pair has to reach both the running client and the keychain. With the client
        // alone it would be lost at the next start, and with the keychain alone the next request
        // would go out without it.
        QCOMPARE(f->api->accessToken(), QStringLiteral("new-access"));
        QCOMPARE(f->api->refreshToken(), QStringLiteral("new-refresh"));
        QCOMPARE(accessIn(f->keychain), QStringLiteral("new-access"));
        QCOMPARE(refreshIn(f->keychain), QStringLiteral("new-refresh"));
        QVERIFY(!auth.pendingDeviceNonce());

        QTRY_VERIFY(auth.currentUser().has_value());
        // No profile was requested while signed out, so the first such request belongs to this
        // sign-in and must already carry the new access token.
        QCOMPARE(f->service.requestsTo(QStringLiteral("/api/users/me")).first().header("Authorization"),
                 QByteArray("Bearer new-access"));
        QCOMPARE(f->trackedEventNames(), (QStringList{QStringLiteral("sign_in_started"), QStringLiteral("sign_in_completed")}));
        QVERIFY(f->toastMessages.isEmpty());

        // The nonce is spent: the same callback again does nothing.
        auth.handleOpenURL(callback);
        QTest::qWait(100);
        QCOMPARE(f->service.count("POST", QStringLiteral("/auth/login")), 1);
    }

    // A failed exchange on top of a working session must leave that session alone: the client's
    // token, both stored tokens and the signed-in state are compared with their earlier values.
    void failedExchangeChangesNothingButTheNonce()
    {
        f->storeTokens(QStringLiteral("old-access"), QStringLiteral("old-refresh"));
        f->scriptProfile(AccountFixture::profile());
        AuthState auth(f->services());
        // Waiting for the user lets the first profile load finish, so the single toast expected
        // further down can come only from the exchange.
        QTRY_VERIFY(auth.currentUser().has_value());
        const QString clientAccess = f->api->accessToken();
        startSignIn(auth);
        f->service.script("POST", QStringLiteral("/auth/login"),
                          AccountFixture::serviceError(400, QStringLiteral("INVALID_OTT"), QStringLiteral("The sign-in link has expired")));

        auth.handleOpenURL(callback);
        QTRY_COMPARE(f->toastMessages.size(), 1);
        QCOMPARE(f->toastMessages.first(), QStringLiteral("Failed to complete sign-in: The sign-in link has expired"));
        // The failure uses up the nonce as well, so repeating the callback below sends no second
        // exchange.
        QVERIFY(!auth.pendingDeviceNonce());
        QVERIFY(auth.isLoggedIn());
        QCOMPARE(f->api->accessToken(), clientAccess);
        QCOMPARE(accessIn(f->keychain), QStringLiteral("old-access"));
        QCOMPARE(refreshIn(f->keychain), QStringLiteral("old-refresh"));
        const QList<QJsonObject> events = f->trackedEvents();
        QCOMPARE(events.last().value(QStringLiteral("event")), QStringLiteral("sign_in_failed"));
        QCOMPARE(events.last().value(QStringLiteral("properties")).toObject().value(QStringLiteral("stage")),
                 QStringLiteral("complete"));

        auth.handleOpenURL(callback); // no pending nonce any more
        QTest::qWait(100);
        QCOMPARE(f->service.count("POST", QStringLiteral("/auth/login")), 1);
    }

    void callbackWithoutPendingSignInIsIgnored()
    {
        AuthState auth(f->services());
        auth.handleOpenURL(callback);
        QTest::qWait(100);
        // The request count is read before the tracked events. trackedEventNames() may flush the
        // analytics queue, and that post would itself show up as a request.
        QCOMPARE(f->service.requests().size(), 0);
        QVERIFY(f->toastMessages.isEmpty());
        QVERIFY(f->trackedEventNames().isEmpty());
    }

    // Sign In pressed twice opens two browser tabs: whichever the user
    // finishes signs in, and the other's link is then ignored.
    void eitherOfTwoSignInsCompletes_data()
    {
        QTest::addColumn<int>("finished");
        QTest::newRow("first tab") << 0;
        QTest::newRow("second tab") << 1;
    }
    void eitherOfTwoSignInsCompletes()
    {
        QFETCH(int, finished);
        AuthState auth(f->services());
        startSignIn(auth);
        startSignIn(auth);
        // The list is in the order the sign-ins were started, so index 0 belongs to the first tab
        // and index 1 to the second.
        const QStringList nonces = auth.pendingDeviceNonces();
        QCOMPARE(nonces.size(), 2);
        QVERIFY(nonces[0] != nonces[1]);
        // The service binds each tab's one-time token to the nonce its sign-in started with.
        f->service.handle("POST", QStringLiteral("/auth/login"), [&](const RecordedRequest& request) {
            const QJsonObject body = request.json().object();
            const QString ott = body.value(QStringLiteral("ott")).toString();
            // "tab-1" belongs to nonces[0] and "tab-2" to nonces[1]. The callback does not say
            // which sign-in it came from, so an exchange tried with the wrong nonce gets an error
            // here and the other nonce has to be tried.
            const QString owner = nonces.value(ott == QStringLiteral("tab-1") ? 0 : 1);
            if (body.value(QStringLiteral("deviceNonce")).toString() != owner)
                return AccountFixture::serviceError(400, QStringLiteral("OTT_NONCE_MISMATCH"),
                                                    QStringLiteral("The one-time token belongs to another sign-in."));
            return ScriptedResponse::json(200, QJsonObject{{QStringLiteral("access_token"), QStringLiteral("access-") + ott},
                                                           {QStringLiteral("refresh_token"), QStringLiteral("refresh")}});
        });
        f->scriptProfile(AccountFixture::profile());

        const QString tab = QStringLiteral("tab-%1").arg(finished + 1);
        auth.handleOpenURL(QStringLiteral("pellor://auth/callback?ott=") + tab);
        QTRY_VERIFY(auth.isLoggedIn());
        QCOMPARE(accessIn(f->keychain), QStringLiteral("access-") + tab);
        // A mismatch on the way to the right nonce is not shown to the user, and success clears
        // both nonces.
        QVERIFY(f->toastMessages.isEmpty());
        QVERIFY(auth.pendingDeviceNonces().isEmpty());

        // Depending on which nonce was tried first, one or two exchanges have been sent. The count
        // is recorded so that the check below holds in either case.
        const int exchanges = f->service.count("POST", QStringLiteral("/auth/login"));
        // Picks the other tab: for finished = 0 the first callback was "tab-1" and this one is
        // "tab-2", and for finished = 1 it is the reverse.
        auth.handleOpenURL(QStringLiteral("pellor://auth/callback?ott=tab-%1").arg(2 - finished));
        QTest::qWait(100);
        QCOMPARE(f->service.count("POST", QStringLiteral("/auth/login")), exchanges);
        QCOMPARE(accessIn(f->keychain), QStringLiteral("access-") + tab);
    }

    // A token no open sign-in accepts is reported once, with the service's words.
    void tokenNoSignInAcceptsIsReported()
    {
        AuthState auth(f->services());
        startSignIn(auth);
        startSignIn(auth);
        f->service.script("POST", QStringLiteral("/auth/login"),
                          AccountFixture::serviceError(400, QStringLiteral("OTT_EXPIRED"), QStringLiteral("Expired.")));
        auth.handleOpenURL(callback);
        QTRY_COMPARE(f->toastMessages, QStringList{QStringLiteral("Failed to complete sign-in: Expired.")});
        // Both open sign-ins were tried with the token, one request for each nonce, yet the
        // comparison above allows a single toast.
        QCOMPARE(f->service.count("POST", QStringLiteral("/auth/login")), 2);
        QVERIFY(!auth.isLoggedIn());
    }

    // Neither text is a valid callback: one spells the host with a capital, the other has an ott
    // without a value. They must not use up the nonce, or the real callback arriving later could
    // no longer finish the sign-in.
    void malformedCallbackIsIgnoredWhilePending()
    {
        AuthState auth(f->services());
        startSignIn(auth);
        auth.handleOpenURL(QStringLiteral("pellor://Auth/callback?ott=x"));
        auth.handleOpenURL(QStringLiteral("pellor://auth/callback?ott"));
        QTest::qWait(100);
        QCOMPARE(f->service.count("POST", QStringLiteral("/auth/login")), 0);
        QVERIFY(auth.pendingDeviceNonce().has_value());
    }

    void repeatedCallbackDuringExchangeIsIgnored()
    {
        AuthState auth(f->services());
        startSignIn(auth);
        // Holding the answer back keeps the exchange open, so the second delivery is certain to
        // arrive while the first is still running.
        f->service.script("POST", loginPath, AccountFixture::tokens(QStringLiteral("a"), QStringLiteral("r")).heldBack());
        f->scriptProfile(AccountFixture::profile());

        auth.handleOpenURL(callback);
        QTRY_COMPARE(f->service.heldAnswerCount(), 1);
        auth.handleOpenURL(callback); // the browser delivered it twice
        f->service.releaseHeldAnswers();
        QTRY_VERIFY(auth.isLoggedIn());
        // Allows time for a second exchange or an error toast to appear, had the repeated callback
        // started one.
        QTest::qWait(200);
        QCOMPARE(f->service.count("POST", QStringLiteral("/auth/login")), 1);
        QVERIFY(f->toastMessages.isEmpty());
    }

    // Checks the order of the steps inside signOut(). The logout handler records the state at the
    // moment the service is called, and the rest is checked after signOut() has finished.
    void signOutOrder()
    {
        f->storeTokens(QStringLiteral("access"), QStringLiteral("refresh"));
        f->scriptProfile(AccountFixture::profile());
        AuthState auth(f->services());
        QTRY_VERIFY(auth.currentUser().has_value());
        // A sign-in is left open on purpose, so that the end of the test can show that signing out
        // cancels it.
        startSignIn(auth);

        AnalyticsClient* client = f->analytics->client();
        const QString identity = client->distinctId();
        const qsizetype queuedBefore = client->queuedCount();
        // What had happened by the time the service heard of the logout.
        qsizetype queuedAtLogout = -1;
        QString identityAtLogout;
        QString accessAtLogout;
        bool loggedInAtLogout = true;
        f->service.handle("POST", QStringLiteral("/auth/logout"), [&](const RecordedRequest&) {
            queuedAtLogout = client->queuedCount();
            identityAtLogout = client->distinctId();
            accessAtLogout = accessIn(f->keychain);
            loggedInAtLogout = auth.isLoggedIn();
            return ScriptedResponse::empty(204);
        });

        QCoro::waitFor(auth.signOut());
        // The user counts as signed out before the service has answered, so a slow logout call
        // does not keep the session open on screen.
        QCOMPARE(loggedInAtLogout, false);
        QCOMPARE(queuedAtLogout, queuedBefore + 1); // "logout" tracked first
        QCOMPARE(identityAtLogout, identity);       // analytics not reset yet
        // The tokens still have to be there at this point, because the request's body carries the
        // refresh token.
        QCOMPARE(accessAtLogout, QStringLiteral("access")); // tokens not forgotten yet
        QCOMPARE(f->service.requestsTo(QStringLiteral("/auth/logout")).first().json().object().value(QStringLiteral("refreshToken")),
                 QStringLiteral("refresh"));

        QVERIFY(!auth.isLoggedIn());
        QVERIFY(!auth.currentUser());
        QVERIFY(!auth.pendingDeviceNonce());
        QCOMPARE(accessIn(f->keychain), QStringLiteral("<none>"));
        QCOMPARE(refreshIn(f->keychain), QStringLiteral("<none>"));
        QVERIFY(f->api->accessToken().isEmpty());
        QVERIFY(client->distinctId() != identity); // reset last
        const QList<QJsonObject> events = f->trackedEvents();
        QCOMPARE(events.last().value(QStringLiteral("event")), QStringLiteral("logout"));
        // The logout event is flushed only now, after the reset, yet it still carries the old
        // identity. An event keeps the identity it was tracked under, which is why the logout has
        // to be tracked before the reset.
        QCOMPARE(events.last().value(QStringLiteral("distinct_id")).toString(), identity);

        auth.handleOpenURL(callback); // the sign-in pending before is over
        QTest::qWait(100);
        QCOMPARE(f->service.count("POST", QStringLiteral("/auth/login")), 0);
    }

    void lateExchangeAfterSignOutChangesNothing()
    {
        AuthState auth(f->services());
        startSignIn(auth);
        f->service.script("POST", loginPath,
                          AccountFixture::tokens(QStringLiteral("late-access"), QStringLiteral("late-refresh")).heldBack());
        f->scriptProfile(AccountFixture::profile());

        auth.handleOpenURL(callback);
        // The exchange has reached the service and its answer is held, so the sign-out is sure to
        // fall between the request and the answer.
        QTRY_COMPARE(f->service.heldAnswerCount(), 1);
        QCoro::waitFor(auth.signOut());
        f->service.releaseHeldAnswers(); // the exchange answers after the sign-out
        // Waits until the client has read the late answer. Checking earlier would pass simply
        // because nothing had arrived yet.
        QTRY_COMPARE(f->answersFrom(loginPath), 1);

        QVERIFY(!auth.isLoggedIn());
        QVERIFY(!auth.currentUser());
        QCOMPARE(accessIn(f->keychain), QStringLiteral("<none>"));
        QVERIFY(f->api->accessToken().isEmpty());
        // Tokens that come too late are dropped completely: they are not stored, no profile is
        // requested with them, and neither a toast nor a completion event appears.
        QCOMPARE(f->service.count("GET", QStringLiteral("/api/users/me")), 0);
        QVERIFY(f->toastMessages.isEmpty());
        QVERIFY(!f->trackedEventNames().contains(QStringLiteral("sign_in_completed")));
    }

    // Two sign-ins whose exchanges overlap: whichever answers first, the user
    // ends up signed in with the tokens of the sign-in started last, and no
    // nonce is left pending.
    void overlappingExchangesEndWithTheNewest_data()
    {
        QTest::addColumn<bool>("olderAnswersFirst");
        QTest::newRow("older answers first") << true;
        QTest::newRow("older answers last") << false;
    }
    void overlappingExchangesEndWithTheNewest()
    {
        QFETCH(bool, olderAnswersFirst);
        AuthState auth(f->services());
        f->scriptProfile(AccountFixture::profile());
        // The two answers go out in the order of the requests, so the first exchange gets the old
        // pair and the second the new one. Both are held, which leaves the order of arrival to the
        // test.
        f->service.script("POST", loginPath,
                          QList<ScriptedResponse>{
                              AccountFixture::tokens(QStringLiteral("old-access"), QStringLiteral("old-refresh")).heldBack(),
                              AccountFixture::tokens(QStringLiteral("new-access"), QStringLiteral("new-refresh")).heldBack()});

        startSignIn(auth);
        auth.handleOpenURL(callback);
        QTRY_COMPARE(f->service.heldAnswerCount(), 1);
        startSignIn(auth); // the user tried again before the first exchange answered
        auth.handleOpenURL(QStringLiteral("pellor://auth/callback?ott=second"));
        // Both exchanges must be waiting before either is released, or they would not overlap.
        QTRY_COMPARE(f->service.heldAnswerCount(), 2);
        // Index 0 is the older answer and index 1 the newer. Once one is released the other is
        // alone in the list at index 0, whichever went first, so the second release below uses 0
        // in both rows.
        f->service.releaseHeldAnswer(olderAnswersFirst ? 0 : 1);
        QTRY_COMPARE(f->answersFrom(loginPath), 1);
        f->service.releaseHeldAnswer(0);
        QTRY_COMPARE(f->answersFrom(loginPath), 2);

        QVERIFY(auth.isLoggedIn());
        // When the older answer comes last, its tokens must not overwrite the newer ones, neither
        // in the client nor in the keychain.
        QCOMPARE(f->api->accessToken(), QStringLiteral("new-access"));
        QCOMPARE(accessIn(f->keychain), QStringLiteral("new-access"));
        QCOMPARE(refreshIn(f->keychain), QStringLiteral("new-refresh"));
        QVERIFY(!auth.pendingDeviceNonce().has_value());
        QVERIFY(f->toastMessages.isEmpty());
    }

    // A failed older exchange is not news once a newer sign-in went through.
    void olderFailureAfterNewerSuccessIsQuiet()
    {
        AuthState auth(f->services());
        f->scriptProfile(AccountFixture::profile());
        // The first exchange is going to fail, but its answer is held back. The second is answered
        // at once, so the failure becomes known after the user is already signed in.
        f->service.script("POST", loginPath,
                          QList<ScriptedResponse>{AccountFixture::serviceError(400, "OTT_EXPIRED", "expired").heldBack(),
                                                  AccountFixture::tokens(QStringLiteral("new-access"), QStringLiteral("new-refresh"))});
        startSignIn(auth);
        auth.handleOpenURL(callback);
        QTRY_COMPARE(f->service.heldAnswerCount(), 1);
        startSignIn(auth);
        auth.handleOpenURL(QStringLiteral("pellor://auth/callback?ott=second"));
        QTRY_VERIFY(auth.isLoggedIn());
        f->service.releaseHeldAnswers(); // the older exchange fails after the newer one went through
        // answersFrom() counts answers of any status, so reaching 2 means that the failed one has
        // been read as well.
        QTRY_COMPARE(f->answersFrom(loginPath), 2);

        QVERIFY(auth.isLoggedIn());
        QCOMPARE(accessIn(f->keychain), QStringLiteral("new-access"));
        QVERIFY(f->toastMessages.isEmpty());
    }

    // Signing in over a session the service has ended replaces the dead tokens.
    void signInOverEndedSessionReplacesTokens()
    {
        f->storeTokens(QStringLiteral("dead-access"), QStringLiteral("dead-refresh"));
        // The profile request is refused with 401, and so is the token refresh that follows it.
        // The toast then shows the refresh's message, which proves that the refresh was tried.
        f->service.script("GET", QStringLiteral("/api/users/me"), ScriptedResponse::empty(401));
        f->service.script("POST", QStringLiteral("/auth/refresh"),
                          AccountFixture::serviceError(401, "INVALID_REFRESH_TOKEN", "The refresh token is not valid."));
        AuthState auth(f->services());
        QTRY_COMPARE(f->toastMessages.size(), 1);
        QCOMPARE(f->toastMessages.first(),
                 QStringLiteral("Failed to refresh current user: The refresh token is not valid."));
        // The spy is attached after the failed start, so it counts just the session change made by
        // the new sign-in.
        QSignalSpy sessions(&auth, &AuthState::sessionChanged);

        // Removes the 401 answers. The login address needs no line here, since startSignIn()
        // scripts it.
        f->service.clearScripts();
        // This address differs from the standard profile's, so finding it in currentUser() shows
        // that the user was loaded by the new session.
        f->scriptProfile(AccountFixture::profile(QStringLiteral("back@example.com")));
        f->scriptTokens(QStringLiteral("fresh-access"), QStringLiteral("fresh-refresh"));
        startSignIn(auth);
        auth.handleOpenURL(callback);

        QTRY_VERIFY(auth.currentUser().has_value());
        QCOMPARE(auth.currentUser()->email, QStringLiteral("back@example.com"));
        QCOMPARE(sessions.count(), 1);
        QCOMPARE(accessIn(f->keychain), QStringLiteral("fresh-access"));
        QCOMPARE(refreshIn(f->keychain), QStringLiteral("fresh-refresh"));
    }

    void lateProfileAfterSignOutIsDropped()
    {
        f->keychain.save(QStringLiteral("access"), TokenStore::accessTokenAccount());
        // The profile answer is held so that the sign-out happens while the request is still open.
        f->service.script("GET", profilePath, ScriptedResponse::json(200, AccountFixture::profile().toJson()).heldBack());
        AuthState auth(f->services());
        QTRY_COMPARE(f->service.heldAnswerCount(), 1);

        QCoro::waitFor(auth.signOut());
        f->service.releaseHeldAnswers();
        QTRY_COMPARE(f->answersFrom(profilePath), 1);
        // The answer was a valid profile, but it belongs to a session that has ended. Taking it
        // over would leave a signed-out window with a user in it.
        QVERIFY(!auth.isLoggedIn());
        QVERIFY(!auth.currentUser());
        QVERIFY(f->toastMessages.isEmpty());
    }

    void callbackAndTokensNeverLogged()
    {
        AuthState auth(f->services());
        startSignIn(auth);
        // The nonce is made afresh for each sign-in, so it has to be copied before the exchange
        // uses it up in order to be searched for in the log.
        const QString nonce = *auth.pendingDeviceNonce();
        f->scriptTokens(QStringLiteral("secret-access"), QStringLiteral("secret-refresh"));
        f->scriptProfile(AccountFixture::profile());
        auth.handleOpenURL(callback);
        // Waiting for the user means that the start, the exchange and the profile request have all
        // passed through the client, so the log covers the whole sign-in.
        QTRY_VERIFY(auth.currentUser().has_value());
        const QString log = f->networkLog.join(u'\n');
        // An empty log would pass every search below without showing anything.
        QVERIFY(!log.isEmpty());
        for (const QString& secret : {QStringLiteral("one-time-secret"), QStringLiteral("secret-access"),
                                      QStringLiteral("secret-refresh"), nonce})
            QVERIFY2(!log.contains(secret), qPrintable(secret));
    }
};

// No window is opened and the fixture records browser addresses itself, so a QCoreApplication with
// its event loop is enough.
QTEST_GUILESS_MAIN(AuthStateTest)
#include "AuthStateTest.moc"

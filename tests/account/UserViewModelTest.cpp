/*
 * Drives the profile view model against a scripted service, together with the signed-in state it
 * reads from and writes to. Each test scripts the answers, creates the signed-in state, waits for
 * that state's own start-up refresh to end, and then starts loads on the model. What counts
 * afterwards is the number of requests made, the loading and failure flags, and the data left in
 * both objects. The order matters: the start-up refresh asks for the same profile path, so a
 * script changed too early would answer the wrong request.
 */
#include "AccountFixture.h"

#include "account/UserViewModel.h"

#include <qcoro/qcorotask.h>

using namespace pellor;
using namespace pellor::test;
using namespace std::chrono_literals;

class UserViewModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AccountFixture> f;
    const QString profilePath = QStringLiteral("/api/users/me");

    // Counts the requests since the fixture was made, including those of the signed-in state.
    // Tests therefore note the count first and compare the difference.
    int profileRequests() const { return f->service.count("GET", profilePath); }

    // Signed in, with the profile loaded once into `model`.
    void loadOnce(AuthState& auth, UserViewModel& model, const CurrentUserResponse& answer)
    {
        f->scriptProfile(answer);
        // Not forced, yet this reaches the service, since a fresh model has nothing cached to
        // answer with.
        QCoro::waitFor(model.loadProfile(auth, false));
        QVERIFY(model.user().has_value());
    }

private slots:
    void init()
    {
        // A new fixture for each test and each data row, so no script, toast or request count
        // carries over.
        f = std::make_unique<AccountFixture>();
        // The stored tokens make a new AuthState start signed in and refresh its user.
        f->storeTokens(QStringLiteral("access"), QStringLiteral("refresh"));
        // The default answer is a failure: a test that wants the start-up refresh to succeed must
        // clear this script and set its own.
        f->service.script("GET", QStringLiteral("/api/users/me"), AccountFixture::serviceError(500, "X", "not now"));
    }
    // Runs after the test slot has returned, so the local AuthState and model are gone before the
    // fixture they use.
    void cleanup() { f.reset(); }

    void successfulLoadFillsEverythingAndTheCurrentUser()
    {
        AuthState auth(f->services());
        QTRY_COMPARE(f->toastMessages.size(), 1); // the start-up refresh met the 500 above
        // Only safe to change once the toast has shown that the refresh is over; otherwise the
        // refresh could take the profile scripted below and set the current user before the model
        // does.
        f->service.clearScripts();
        UserViewModel model(*f->api);
        const CurrentUserResponse answer = AccountFixture::profile(QStringLiteral("grace@example.com"), QStringLiteral("pro"));
        QSignalSpy loading(&model, &UserViewModel::isLoadingProfileChanged);

        f->scriptProfile(answer);
        QCoro::waitFor(model.loadProfile(auth, false));
        QCOMPARE(loading.count(), 2); // on, then off
        QVERIFY(!model.isLoadingProfile());
        QVERIFY(!model.didFailLoadingProfile());
        QCOMPARE(model.user()->email, QStringLiteral("grace@example.com"));
        QCOMPARE(model.entitlements(), answer.entitlements);
        QCOMPARE(model.plans(), answer.plans);
        QCOMPARE(model.boardEntitlementsStatus(), answer.boardEntitlementsStatus);
        QCOMPARE(model.aiTokenEntitlementsStatus(), answer.aiTokenEntitlementsStatus);
        // The load also hands the user on to the signed-in state, which had none after the failed
        // refresh.
        QCOMPARE(auth.currentUser()->email, QStringLiteral("grace@example.com"));
        QCOMPARE(f->toastMessages.size(), 1); // a failed load never toasts; only the refresh did
    }

    void completeCacheAnswersWithoutRequest()
    {
        f->service.clearScripts();
        const CurrentUserResponse answer = AccountFixture::profile();
        f->scriptProfile(answer);
        AuthState auth(f->services());
        QTRY_VERIFY(auth.currentUser().has_value());
        UserViewModel model(*f->api);
        loadOnce(auth, model, answer);
        // The baseline after two requests for the profile, one by the signed-in state and one by
        // the model.
        const int before = profileRequests();

        // The new name exists only in the signed-in state, not in the scripted answer, so finding
        // it in the model shows where a cached load takes its user from.
        User renamed = *auth.currentUser();
        renamed.displayName = QStringLiteral("Renamed");
        auth.setCurrentUser(renamed);
        QCoro::waitFor(model.loadProfile(auth, false));
        QCOMPARE(profileRequests(), before);
        QCOMPARE(model.user()->displayName, QStringLiteral("Renamed")); // taken from the signed-in state

        QCoro::waitFor(model.loadProfile(auth, true)); // forced
        QCOMPARE(profileRequests(), before + 1);

        // The model still holds its entitlements and plans here, but without a current user they
        // are not enough to skip the request.
        auth.setCurrentUser(std::nullopt); // no current user: ask the service
        QCoro::waitFor(model.loadProfile(auth, false));
        QCOMPARE(profileRequests(), before + 2);
    }

    void incompleteCacheAsksTheService_data()
    {
        QTest::addColumn<bool>("emptyPlans");
        QTest::newRow("empty plans from the service") << true;
        QTest::newRow("fresh model") << false;
    }
    // Loads twice without forcing. A complete answer serves the second load from the cache, so one
    // request is added; an answer with no plans never counts as complete, so both loads ask and
    // two are added.
    void incompleteCacheAsksTheService()
    {
        QFETCH(bool, emptyPlans);
        f->service.clearScripts();
        CurrentUserResponse answer = AccountFixture::profile();
        if (emptyPlans)
            answer.plans.clear();
        f->scriptProfile(answer);
        AuthState auth(f->services());
        QTRY_VERIFY(auth.currentUser().has_value());
        UserViewModel model(*f->api);
        const int before = profileRequests();

        QCoro::waitFor(model.loadProfile(auth, false));
        QCoro::waitFor(model.loadProfile(auth, false));
        QCOMPARE(profileRequests(), before + (emptyPlans ? 2 : 1));
        QCOMPARE(model.plans().isEmpty(), emptyPlans);
    }

    void loadsAreExclusive()
    {
        f->service.clearScripts();
        AuthState auth(f->services());
        UserViewModel model(*f->api);
        // The delay keeps the first load open while the others are started.
        f->scriptProfile(AccountFixture::profile(), 300ms);
        QTRY_VERIFY(auth.currentUser().has_value());
        const int before = profileRequests();

        // A QCoro task runs at once up to its first suspension, so the loading flag is already on
        // in the next line, before the event loop turns.
        auto first = model.loadProfile(auth, true);
        QVERIFY(model.isLoadingProfile());
        // Both further calls must return without a request of their own, even the forced one,
        // which is why only one is added in the end.
        QCoro::waitFor(model.loadProfile(auth, true)); // "Retry" during a load
        QCoro::waitFor(model.loadProfile(auth, false));
        QCoro::waitFor(std::move(first));
        QCOMPARE(profileRequests(), before + 1);
        QVERIFY(!model.isLoadingProfile());
    }

    void failureKeepsEarlierData()
    {
        f->service.clearScripts();
        const CurrentUserResponse answer = AccountFixture::profile();
        f->scriptProfile(answer);
        AuthState auth(f->services());
        QTRY_VERIFY(auth.currentUser().has_value());
        UserViewModel model(*f->api);
        loadOnce(auth, model, answer);

        f->service.clearScripts();
        f->service.script("GET", profilePath, ScriptedResponse::dropped());
        // Forced, because the complete cache would otherwise answer and the dropped connection
        // would never be met.
        QCoro::waitFor(model.loadProfile(auth, true));
        QVERIFY(model.didFailLoadingProfile());
        QVERIFY(!model.isLoadingProfile());
        QCOMPARE(model.user()->email, answer.user.email);
        QCOMPARE(model.plans(), answer.plans);
        QCOMPARE(model.boardEntitlementsStatus(), answer.boardEntitlementsStatus);
        QVERIFY(auth.currentUser().has_value()); // the signed-in state is not the profile's to clear

        f->service.clearScripts();
        f->scriptProfile(answer);
        // A later success has to take the failure flag back.
        QCoro::waitFor(model.loadProfile(auth, true));
        QVERIFY(!model.didFailLoadingProfile());

        // reset() clears a failure too.
        f->service.clearScripts();
        f->service.script("GET", profilePath, ScriptedResponse::dropped());
        QCoro::waitFor(model.loadProfile(auth, true));
        QVERIFY(model.didFailLoadingProfile());
        model.reset();
        QVERIFY(!model.didFailLoadingProfile());
        QVERIFY(!model.user());
        QVERIFY(model.plans().isEmpty());
        QVERIFY(!model.entitlements() && !model.boardEntitlementsStatus() && !model.aiTokenEntitlementsStatus());
    }

    void answerAfterSignOutOrResetIsDropped_data()
    {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("signed out meanwhile") << true;
        QTest::newRow("reset meanwhile") << false;
    }
    // Starts a slow load, takes the ground from under it by a sign-out or a reset, and then lets
    // the answer arrive. The answer must change neither the model nor the signed-in state.
    void answerAfterSignOutOrResetIsDropped()
    {
        QFETCH(bool, signOut);
        f->service.clearScripts();
        f->scriptProfile(AccountFixture::profile());
        AuthState auth(f->services());
        QTRY_VERIFY(auth.currentUser().has_value());
        UserViewModel model(*f->api);
        f->service.clearScripts();
        // Scripted only after the refresh has ended, so the late address can come from the model's
        // load alone.
        f->scriptProfile(AccountFixture::profile(QStringLiteral("late@example.com")), 300ms);
        f->service.script("POST", QStringLiteral("/auth/logout"), ScriptedResponse::empty(204));

        auto load = model.loadProfile(auth, true);
        if (signOut) {
            QCoro::waitFor(auth.signOut());
            model.reset(); // what the account button does when signed out
        } else {
            model.reset();
        }
        // The reset ends the loading state at once, without waiting for the answer still on its
        // way.
        QVERIFY(!model.isLoadingProfile());
        // Waiting for the old task gives the late answer its chance to do harm before the checks.
        QCoro::waitFor(std::move(load));

        QVERIFY(!model.user());
        QVERIFY(!model.isLoadingProfile());
        QVERIFY(!model.didFailLoadingProfile());
        if (signOut) {
            QVERIFY(!auth.currentUser());
            QVERIFY(!auth.isLoggedIn());
        } else {
            // After a mere reset the user from the start-up refresh stays, not the late one.
            QCOMPARE(auth.currentUser()->email, QStringLiteral("ada@example.com"));
        }
    }

    // Here nobody resets the model, so the load itself has to notice the sign-out, drop its answer
    // and switch the loading flag off.
    void signOutWithoutResetStillEndsTheLoad()
    {
        f->service.clearScripts();
        f->scriptProfile(AccountFixture::profile());
        AuthState auth(f->services());
        QTRY_VERIFY(auth.currentUser().has_value());
        UserViewModel model(*f->api);
        f->service.clearScripts();
        f->scriptProfile(AccountFixture::profile(QStringLiteral("late@example.com")), 300ms);
        f->service.script("POST", QStringLiteral("/auth/logout"), ScriptedResponse::empty(204));

        auto load = model.loadProfile(auth, true);
        QCoro::waitFor(auth.signOut());
        QCoro::waitFor(std::move(load));
        QVERIFY(!model.isLoadingProfile()); // a later load is not locked out
        QVERIFY(!model.user());
        QVERIFY(!auth.currentUser());
    }
};

QTEST_GUILESS_MAIN(UserViewModelTest)
#include "UserViewModelTest.moc"

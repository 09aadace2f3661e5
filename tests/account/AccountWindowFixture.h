#pragma once

// The account window's world: the sign-in fixture's service, client and
// keychain, a board engine over a temporary store, the signed-in state, the
// profile view model and an appearance controller of its own.

#include "account/AccountDetailsView.h"
#include "account/AccountFixture.h"
#include "account/UserViewModel.h"
#include "boards/EngineHarness.h"
#include "ui/AppearanceController.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace pellor::test {

struct AccountWindowFixture {
    AccountFixture account;
    EngineHarness engine;
    std::unique_ptr<AuthState> auth;
    std::unique_ptr<UserViewModel> user;
    AppearanceController appearance{*engine.settings, false};
    QList<QPair<AnalyticsEvent, QVariantMap>> tracked;

    // Signed in with `profile` answering every profile request.
    explicit AccountWindowFixture(const CurrentUserResponse& profile = AccountFixture::profile())
        : engine(account.service.baseUrl())
    {
        signIn(account.service, profile);
    }

    // Against a service of the test's own, in front of which `front` answers
    // the profile and sign-out calls; the engine signs its calls with
    // `engineToken`.
    AccountWindowFixture(FakeService& front, const QString& engineToken,
                         const CurrentUserResponse& profile = AccountFixture::profile())
        : account(front.baseUrl())
        , engine(front.baseUrl(), engineToken)
    {
        signIn(front, profile);
    }

    void signIn(FakeService& front, const CurrentUserResponse& profile)
    {
        front.script("GET", QStringLiteral("/api/users/me"), ScriptedResponse::json(200, profile.toJson()));
        front.script("POST", QStringLiteral("/auth/logout"), ScriptedResponse::empty(200));
        account.storeTokens(QStringLiteral("access"), QStringLiteral("refresh"));
        auth = std::make_unique<AuthState>(account.services());
        user = std::make_unique<UserViewModel>(*account.api);
        QTRY_VERIFY(auth->currentUser().has_value());
    }

    void loadProfile() { QCoro::waitFor(user->loadProfile(*auth, true)); }

    AccountDetailsViewModel::Dependencies dependencies()
    {
        AccountDetailsViewModel::Dependencies deps;
        deps.auth = auth.get();
        deps.userViewModel = user.get();
        deps.boardViewModel = &engine.vm();
        deps.context = &engine.context();
        deps.track = [this](AnalyticsEvent event, const QVariantMap& properties) { tracked.append({event, properties}); };
        return deps;
    }

    std::unique_ptr<AccountDetailsView> makeView()
    {
        return std::make_unique<AccountDetailsView>(dependencies(), appearance);
    }
};

} // namespace pellor::test

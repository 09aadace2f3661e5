#include "account/AccountDetailsViewModel.h"

#include "account/AuthState.h"
#include "account/UserViewModel.h"
#include "boards/BoardViewModel.h"

#include <QPointer>

namespace pellor {

AccountDetailsViewModel::AccountDetailsViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    connect(m_deps.auth, &AuthState::isLoggedInChanged, this, [this] {
        if (m_appeared)
            runProfileTask();
    });
}

void AccountDetailsViewModel::appear()
{
    m_appeared = true;
    runProfileTask();
}

void AccountDetailsViewModel::runProfileTask()
{
    if (m_deps.auth->isLoggedIn())
        m_deps.userViewModel->loadProfile(*m_deps.auth, true);
    else
        m_deps.userViewModel->reset();
}

QCoro::Task<> AccountDetailsViewModel::logOut()
{
    // The long-lived objects are held here, not reached through `this`: the
    // window and this object may be gone before the engine's clean-up runs.
    QPointer<AccountDetailsViewModel> self(this);
    AuthState& auth = *m_deps.auth;
    BoardViewModel& boards = *m_deps.boardViewModel;
    ModelContext& context = *m_deps.context;
    co_await auth.signOut();
    co_await boards.clearCloudDataAfterSignOut(context);
    if (self)
        emit self->dismissRequested();
}

void AccountDetailsViewModel::upgradeTapped(const QString& currentPlan, const QString& targetPlan)
{
    if (m_deps.track)
        m_deps.track(AnalyticsEvent::planUpgradeTapped,
                     {{QStringLiteral("current_plan"), currentPlan}, {QStringLiteral("target_plan"), targetPlan}});
}

} // namespace pellor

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
    // Signing out clears the cloud boards: what has not reached the service
    // goes up first, while the tokens still work, and whatever cannot is
    // lost only if the user says so.
    if (boards.itemOperationsInFlight() || boards.unsyncedCloudChangeCount(context) > 0) {
        const int unsynced = co_await boards.uploadUnsyncedCloudChanges(context);
        if (unsynced > 0) {
            // Without anyone to ask (the window went meanwhile), nothing is lost.
            if (!self || !self->m_confirmLosingChanges)
                co_return;
            const LossConfirmation confirm = self->m_confirmLosingChanges;
            if (!co_await confirm(unsynced))
                co_return;
        }
    }
    co_await auth.signOut();
    co_await boards.clearCloudDataAfterSignOut(context);
    if (self)
        emit self->dismissRequested();
}

QString AccountDetailsViewModel::lossQuestion(int unsyncedChanges)
{
    if (unsyncedChanges == 1)
        return tr("1 change on a cloud board has not reached the service and will be lost. Log Out anyway?");
    return tr("%1 changes on cloud boards have not reached the service and will be lost. Log Out anyway?")
        .arg(unsyncedChanges);
}

void AccountDetailsViewModel::upgradeTapped(const QString& currentPlan, const QString& targetPlan)
{
    if (m_deps.track)
        m_deps.track(AnalyticsEvent::planUpgradeTapped,
                     {{QStringLiteral("current_plan"), currentPlan}, {QStringLiteral("target_plan"), targetPlan}});
}

} // namespace pellor

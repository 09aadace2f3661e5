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
    connect(m_deps.boardViewModel, &BoardViewModel::itemOperationsInFlightChanged, this, [this] {
        if (m_signOutStep != SignOutStep::waitingForChanges)
            return;
        // Once the last change is in, the sign-out sends what is left: say so
        // rather than "waiting for 0 changes" for the moment in between.
        if (m_deps.boardViewModel->itemOperationsInFlight())
            emit signOutProgressChanged();
        else
            setSignOutStep(SignOutStep::sendingChanges);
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
    if (isSigningOut())
        co_return;
    // The long-lived objects are held here, not reached through `this`: the
    // window and this object may be gone before the engine's clean-up runs.
    QPointer<AccountDetailsViewModel> self(this);
    AuthState& auth = *m_deps.auth;
    BoardViewModel& boards = *m_deps.boardViewModel;
    ModelContext& context = *m_deps.context;
    const auto show = [self](SignOutStep step) {
        if (self)
            self->setSignOutStep(step);
    };
    // Signing out clears the cloud boards: what has not reached the service
    // goes up first, while the tokens still work, and whatever cannot is
    // lost only if the user says so.
    if (boards.itemOperationsInFlight() || boards.unsyncedCloudChangeCount(context) > 0) {
        if (boards.itemOperationsInFlight()) {
            show(SignOutStep::waitingForChanges);
            co_await boards.waitForItemOperations();
        }
        show(SignOutStep::sendingChanges);
        const int unsynced = co_await boards.uploadUnsyncedCloudChanges(context);
        if (unsynced > 0) {
            // Without anyone to ask (the window went meanwhile), nothing is lost.
            if (!self)
                co_return;
            if (!self->m_confirmLosingChanges) {
                show(SignOutStep::idle);
                co_return;
            }
            show(SignOutStep::confirmingLoss);
            const LossConfirmation confirm = self->m_confirmLosingChanges;
            if (!co_await confirm(unsynced)) {
                show(SignOutStep::idle);
                co_return;
            }
        }
    }
    show(SignOutStep::signingOut);
    co_await auth.signOut();
    co_await boards.clearCloudDataAfterSignOut(context);
    show(SignOutStep::idle);
    if (self)
        emit self->dismissRequested();
}

void AccountDetailsViewModel::setSignOutStep(SignOutStep step)
{
    if (m_signOutStep == step)
        return;
    m_signOutStep = step;
    emit signOutProgressChanged();
}

QString AccountDetailsViewModel::signOutStatus() const
{
    switch (m_signOutStep) {
    case SignOutStep::waitingForChanges:
        return waitingForChangesText(m_deps.boardViewModel->itemOperationsInFlightCount());
    case SignOutStep::sendingChanges:
        return tr("Sending changes to the server…");
    case SignOutStep::signingOut:
        return tr("Logging out…");
    case SignOutStep::idle:
    case SignOutStep::confirmingLoss:
        break;
    }
    return {};
}

QString AccountDetailsViewModel::waitingForChangesText(int changes)
{
    if (changes == 1)
        return tr("Waiting for 1 change to reach the server…");
    return tr("Waiting for %1 changes to reach the server…").arg(changes);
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

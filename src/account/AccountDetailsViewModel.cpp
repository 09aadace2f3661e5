#include "account/AccountDetailsViewModel.h"

#include "account/AuthState.h"
#include "account/UserViewModel.h"
#include "boards/BoardViewModel.h"

#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <memory>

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
    // What the engine could not keep while this runs (a move the service did
    // not make, changes a sync gave up) concerns boards about to go, and its
    // toast may be gone before anyone read it: the question says it again.
    const auto notKept = std::make_shared<QStringList>();
    const QMetaObject::Connection listening
        = connect(&boards, &BoardViewModel::changeNotKept, &boards, [notKept](const QString& words) {
              if (!notKept->contains(words))
                  notKept->append(words);
          });
    const auto stopListening = qScopeGuard([listening] { QObject::disconnect(listening); });

    // Signing out clears the cloud boards: what has not reached the server
    // goes up first, while the tokens still work, and whatever cannot, or
    // did not end as the user made it, is given up only if the user says so.
    for (;;) {
        SignOutLoss loss;
        if (boards.itemOperationsInFlight() || boards.unsyncedCloudChangeCount(context) > 0) {
            if (boards.itemOperationsInFlight()) {
                show(SignOutStep::waitingForChanges);
                co_await boards.waitForItemOperations();
            }
            show(SignOutStep::sendingChanges);
            loss.unsyncedChanges = co_await boards.uploadUnsyncedCloudChanges(context);
        }
        loss.notKept = *notKept;
        if (loss.isEmpty())
            break;
        loss.movesKeptHere = std::min(boards.unsyncedMovesKeptHereCount(context), loss.unsyncedChanges);
        // Without anyone to ask (the window went meanwhile), nothing is given up.
        if (!self)
            co_return;
        if (!self->m_confirmLosingChanges) {
            show(SignOutStep::idle);
            co_return;
        }
        show(SignOutStep::confirmingLoss);
        const LossConfirmation confirm = self->m_confirmLosingChanges;
        if (!co_await confirm(loss)) {
            show(SignOutStep::idle);
            co_return;
        }
        // The answer holds for what the question said. Anything that came up
        // while it was open (a change made, or not kept, meanwhile) is sent
        // and asked about in its turn.
        if (notKept->size() == loss.notKept.size() && !boards.itemOperationsInFlight()
            && boards.unsyncedCloudChangeCount(context) <= loss.unsyncedChanges)
            break;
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

AccountDetailsViewModel::LossQuestion AccountDetailsViewModel::lossQuestion(const SignOutLoss& loss)
{
    QStringList headline;
    const int kept = std::clamp(loss.movesKeptHere, 0, loss.unsyncedChanges);
    const int lost = loss.unsyncedChanges - kept;
    if (lost == 1)
        headline.append(tr("1 change on a cloud board has not reached the server and will be lost."));
    else if (lost > 1)
        headline.append(tr("%1 changes on cloud boards have not reached the server and will be lost.").arg(lost));
    // The user's copy of a half-made move stays here: nothing of it is lost,
    // but it may be found twice after the next sign-in.
    if (kept == 1)
        headline.append(tr("1 move between a local and a cloud board has not reached the server: its item stays "
                           "on this computer's local board, and may also stay on the cloud board."));
    else if (kept > 1)
        headline.append(tr("%1 moves between local and cloud boards have not reached the server: their items stay "
                           "on this computer's local boards, and may also stay on the cloud boards.")
                            .arg(kept));
    if (!loss.notKept.isEmpty())
        headline.append(tr("Not all of your changes went through."));
    headline.append(tr("Log Out anyway?"));

    // Each note is the engine's own sentence; a long run of them is cut
    // short rather than growing the question past the screen.
    constexpr qsizetype notesShown = 4;
    QStringList details;
    for (const QString& words : loss.notKept.mid(0, notesShown))
        details.append(QStringLiteral("\u2022 ") + words);
    if (const qsizetype more = loss.notKept.size() - notesShown; more == 1)
        details.append(tr("\u2022 1 more did not go through."));
    else if (more > 1)
        details.append(tr("\u2022 %1 more did not go through.").arg(more));
    if (!details.isEmpty())
        details.append(tr("Cancel keeps you signed in, so that you can try again."));
    return {headline.join(QLatin1Char(' ')), details.join(QStringLiteral("\n\n"))};
}

void AccountDetailsViewModel::upgradeTapped(const QString& currentPlan, const QString& targetPlan)
{
    if (m_deps.track)
        m_deps.track(AnalyticsEvent::planUpgradeTapped,
                     {{QStringLiteral("current_plan"), currentPlan}, {QStringLiteral("target_plan"), targetPlan}});
}

} // namespace pellor

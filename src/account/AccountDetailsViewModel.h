#pragma once

#include "persistence/AnalyticsEvent.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>

namespace pellor {

class AuthState;
class BoardViewModel;
class ModelContext;
class UserViewModel;

// What the account window does besides showing the profile: it keeps the
// profile fresh while it is open (a forced load when it comes on screen and
// whenever somebody signs in, emptied when nobody is), signs out, and
// reports the "Upgrade" button.
class AccountDetailsViewModel : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        AuthState* auth = nullptr;
        UserViewModel* userViewModel = nullptr;
        BoardViewModel* boardViewModel = nullptr;
        ModelContext* context = nullptr;
        std::function<void(AnalyticsEvent, const QVariantMap&)> track;
    };

    // Every pointer must outlive the sign-out flows this object starts; the
    // object itself may go (with its window) while one runs.
    explicit AccountDetailsViewModel(Dependencies dependencies, QObject* parent = nullptr);

    UserViewModel& userViewModel() const { return *m_deps.userViewModel; }
    AuthState& auth() const { return *m_deps.auth; }

    // The window came on screen: load the profile (forced) or empty it.
    void appear();

    // Signs out, removes the cloud boards and their sync state from this
    // computer, then asks for the window to close. The steps after the window
    // has gone still run. Changes to cloud boards not yet on the service are
    // synced first; when some still cannot reach it, or a change was not
    // kept while the sign-out ran (a move the service did not make), the
    // confirmation decides, and without one the user stays signed in. A call
    // while a sign-out runs does nothing: that one goes on.
    QCoro::Task<> logOut();

    // From the press until the sign-out ends or is given up.
    bool isSigningOut() const { return m_signOutStep != SignOutStep::idle; }
    // What the sign-out waits for, in words; empty when it waits for nothing
    // (idle, or while the user is asked).
    QString signOutStatus() const;

    // What the user is told before the cloud boards go.
    struct SignOutLoss {
        // Changes to cloud boards that have not reached the server.
        int unsyncedChanges = 0;
        // Of those, moves whose item stays on a local board of this computer.
        int movesKeptHere = 0;
        // What the board engine said of changes it did not keep while the
        // sign-out ran, each once, in order.
        QStringList notKept;

        bool isEmpty() const { return unsyncedChanges == 0 && notKept.isEmpty(); }
    };
    // The question's headline, ending in the question, and its details
    // (empty when there are none).
    struct LossQuestion {
        QString text;
        QString details;
    };
    static LossQuestion lossQuestion(const SignOutLoss& loss);

    // Asks whether to log out all the same.
    using LossConfirmation = std::function<QCoro::Task<bool>(SignOutLoss)>;
    void setLossConfirmation(LossConfirmation confirm) { m_confirmLosingChanges = std::move(confirm); }

    // "Upgrade" was pressed: only recorded, nothing can be bought yet.
    void upgradeTapped(const QString& currentPlan, const QString& targetPlan);

signals:
    // The sign-out is done: close this window (and only this one).
    void dismissRequested();
    // The sign-out's step or status changed.
    void signOutProgressChanged();

private:
    // Where a running sign-out is; `idle` when none runs.
    enum class SignOutStep {
        idle,
        waitingForChanges, // item changes whose requests are out
        sendingChanges,    // the syncs of the boards holding unsynced changes
        confirmingLoss,
        signingOut,
    };

    void runProfileTask();
    void setSignOutStep(SignOutStep step);
    static QString waitingForChangesText(int changes);

    Dependencies m_deps;
    LossConfirmation m_confirmLosingChanges;
    bool m_appeared = false;
    SignOutStep m_signOutStep = SignOutStep::idle;
};

} // namespace pellor

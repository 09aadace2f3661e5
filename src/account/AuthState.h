#pragma once

#include "api/AuthRepository.h"
#include "api/CompletionLatch.h"
#include "api/UserRepository.h"
#include "model/User.h"
#include "ui/UrlOpener.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace pellor {

class Analytics;
class NetworkService;
class ToastManager;
class TokenStore;

// The app's one signed-in state: whether somebody is signed in, who, and the
// browser sign-in. Signing in asks the service for a login address bound to
// a fresh device nonce and opens it in the browser; the browser comes back
// with "pellor://auth/callback?ott=…", which `handleOpenURL` exchanges with
// the nonce for the token pair.
//
// Only a successful exchange signs in and only `signOut` signs out: a failed
// profile refresh or a rejected token leaves the user signed in.
class AuthState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY isLoggedInChanged)
    Q_PROPERTY(std::optional<pellor::User> currentUser READ currentUser NOTIFY currentUserChanged)
    Q_PROPERTY(std::optional<QUuid> signedInUserId READ signedInUserId NOTIFY signedInUserChanged)

public:
    // What the object works with; every pointer must outlive it.
    struct Services {
        NetworkService* api = nullptr;
        TokenStore* keychain = nullptr; // read once at start for a stored sign-in
        Analytics* analytics = nullptr;
        ToastManager* toasts = nullptr;
        UrlOpener browser;

        // The app's shared client, keychain, analytics, toasts and browser.
        static Services shared();
    };

    static constexpr double errorToastSeconds = 4.0;
    // Sign-ins started and not finished that a callback may still complete.
    static constexpr qsizetype maxPendingSignIns = 8;

    // Signed in at once when the keychain holds an access token (an empty
    // one too); the current user then loads in the background.
    explicit AuthState(Services services, QObject* parent = nullptr);

    bool isLoggedIn() const { return m_isLoggedIn; }
    const std::optional<User>& currentUser() const { return m_currentUser; }
    // The nonce of the sign-in started last and not yet finished.
    std::optional<QString> pendingDeviceNonce() const;
    // Every sign-in started in this run and not yet finished, oldest first:
    // the user may finish any of them in the browser.
    const QStringList& pendingDeviceNonces() const { return m_pendingDeviceNonces; }

    // The account the tokens in use belong to, once the service has said who
    // that is. None while signed out, and from a sign-in until its profile
    // answers: the new tokens may be another account's. A failed profile
    // refresh keeps it, since the tokens did not change.
    const std::optional<QUuid>& signedInUserId() const { return m_signedInUserId; }

    // Changes with every sign-in and sign-out (see sessionChanged). An answer
    // that was requested under another value belongs to a session that is over.
    quint64 sessionGeneration() const { return m_session; }

    // Opens once the keychain has answered whether a sign-in is stored (at
    // once with a store that answers at once). Until then `isLoggedIn` is
    // false even for a user who is signed in.
    CompletionLatch& storedSignInRead() { return m_storedSignInRead; }

    // Only assigns; the profile view model calls it after each load.
    void setCurrentUser(std::optional<User> user);

    // Asks for a login address for a new nonce and opens it in the browser.
    // Never throws: failures become a toast.
    QCoro::Task<> startGoogleSignIn();

    // For every URL the app is asked to open; anything but a callback of the
    // sign-in this process started is ignored without a trace.
    void handleOpenURL(const QString& url);

    // Signs out: state first, then the "logout" event, then the service and
    // the keychain, then the analytics identity. Never throws.
    QCoro::Task<> signOut();

    // 32 upper-case hexadecimal characters of a random UUID.
    static QString makeDeviceNonce();

signals:
    void isLoggedInChanged();
    void currentUserChanged();
    // `signedInUserId` changed: everything kept for one account reacts here,
    // since signing in again over an ended session changes the account
    // without changing isLoggedIn.
    void signedInUserChanged();
    // A sign-in took effect or a sign-out began. A sign-in while somebody is
    // signed in already changes the session without changing isLoggedIn.
    void sessionChanged();

private:
    QCoro::Task<> refreshCurrentUser();
    QCoro::Task<> restoreStoredSignIn();
    // Exchanges the token with each nonce in turn until the service takes one.
    QCoro::Task<> completeSignIn(QStringList deviceNonces, QString ott);
    void openInDefaultBrowser(const QUrl& url);
    void setLoggedIn(bool loggedIn);
    void beginSession();
    void setSignedInUserId(std::optional<QUuid> userId);
    void forgetPendingNonce(const QString& nonce);
    void showError(const QString& message);

    Services m_services;
    AuthRepository m_authRepo;
    UserRepository m_userRepo;
    bool m_isLoggedIn = false;
    std::optional<User> m_currentUser;
    std::optional<QUuid> m_signedInUserId;
    QStringList m_pendingDeviceNonces;
    QSet<QString> m_exchangingTokens;
    quint64 m_session = 0;
    CompletionLatch m_storedSignInRead;
    quint64 m_signOutCount = 0;
    quint64 m_exchangeCount = 0;   // exchanges started, numbering each one
    quint64 m_adoptedExchange = 0; // the number of the exchange whose tokens are in use
};

} // namespace pellor

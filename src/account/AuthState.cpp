#include "account/AuthState.h"

#include "account/AuthCallback.h"
#include "api/NetworkService.h"
#include "boards/ErrorText.h"
#include "boards/ToastManager.h"
#include "persistence/Analytics.h"
#include "persistence/Keychain.h"

#include <QPointer>
#include <QUuid>

namespace pellor {

namespace {

const QString methodKey = QStringLiteral("method");
const QString stageKey = QStringLiteral("stage");
const QString google = QStringLiteral("google");

} // namespace

AuthState::Services AuthState::Services::shared()
{
    static Keychain keychain;
    return Services{&NetworkService::shared(), &keychain, &Analytics::shared(), &ToastManager::shared(), UrlOpener()};
}

AuthState::AuthState(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_authRepo(*m_services.api)
    , m_userRepo(*m_services.api)
{
    restoreStoredSignIn();
}

QCoro::Task<> AuthState::restoreStoredSignIn()
{
    QPointer<AuthState> self(this);
    const quint64 session = m_session;
    // A locked or slow keyring answers late; the window does not wait for it.
    const std::optional<QString> token = co_await m_services.keychain->readLater(TokenStore::accessTokenAccount());
    if (!self)
        co_return;
    // Any stored access token counts, an empty one included: the service,
    // not this side, decides whether it is still good. A sign-in or sign-out
    // made meanwhile has decided already.
    if (token && m_session == session) {
        setLoggedIn(true);
        refreshCurrentUser();
    }
    m_storedSignInRead.open();
}

QString AuthState::makeDeviceNonce()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().remove(u'-');
}

void AuthState::setCurrentUser(std::optional<User> user)
{
    m_currentUser = std::move(user);
    emit currentUserChanged();
}

void AuthState::setLoggedIn(bool loggedIn)
{
    if (m_isLoggedIn == loggedIn)
        return;
    m_isLoggedIn = loggedIn;
    emit isLoggedInChanged();
}

void AuthState::beginSession()
{
    ++m_session;
    emit sessionChanged();
}

void AuthState::showError(const QString& message)
{
    m_services.toasts->showError(message, errorToastSeconds);
}

QCoro::Task<> AuthState::refreshCurrentUser()
{
    if (!m_isLoggedIn)
        co_return;
    QPointer<AuthState> self(this);
    const quint64 session = m_session;
    std::exception_ptr failure;
    try {
        const CurrentUserResponse answer = co_await m_userRepo.fetchCurrentUser();
        // A sign-out or a new sign-in meanwhile makes this answer someone else's.
        if (!self || m_session != session)
            co_return;
        setCurrentUser(answer.user);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_session != session)
        co_return;
    showError(QStringLiteral("Failed to refresh current user: ") + errorDescription(failure));
    setCurrentUser(std::nullopt);
}

QCoro::Task<> AuthState::startGoogleSignIn()
{
    const QString nonce = makeDeviceNonce();
    QPointer<AuthState> self(this);
    std::exception_ptr failure;
    try {
        // The client accepts only an https address (http while the service
        // itself runs on this machine).
        const QUrl loginUrl = co_await m_authRepo.startLogin(nonce);
        if (!self)
            co_return;
        m_pendingDeviceNonce = nonce;
        m_services.analytics->track(AnalyticsEvent::signInStarted, {{methodKey, google}});
        openInDefaultBrowser(loginUrl);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_pendingDeviceNonce.reset();
    m_services.analytics->track(AnalyticsEvent::signInFailed, {{methodKey, google}, {stageKey, QStringLiteral("start")}});
    showError(QStringLiteral("Failed to start sign-in ") + errorDescription(failure));
}

void AuthState::openInDefaultBrowser(const QUrl& url)
{
    if (!m_services.browser.open(url))
        showError(QStringLiteral("Failed to open URL in default browser: ") + url.toString());
}

void AuthState::handleOpenURL(const QString& url)
{
    const std::optional<QString> ott = AuthCallback::oneTimeToken(url);
    if (!ott || !m_pendingDeviceNonce)
        return;
    // The browser may deliver the same callback twice; one exchange per
    // nonce runs at a time, so a sign-in that succeeds never also reports a
    // failed second exchange of the spent token.
    if (m_exchangingNonces.contains(*m_pendingDeviceNonce))
        return;
    m_exchangingNonces.insert(*m_pendingDeviceNonce);
    completeSignIn(*m_pendingDeviceNonce, *ott);
}

QCoro::Task<> AuthState::completeSignIn(QString deviceNonce, QString ott)
{
    QPointer<AuthState> self(this);
    NetworkService* const api = m_services.api;
    const quint64 exchange = ++m_exchangeCount;
    const quint64 signOuts = m_signOutCount;
    std::exception_ptr failure;
    try {
        const LoginTokens tokens = co_await m_authRepo.completeLogin(deviceNonce, ott);
        if (!self)
            co_return;
        m_exchangingNonces.remove(deviceNonce);
        // Tokens that arrive after a sign-out must not sign the user back in.
        if (m_signOutCount != signOuts)
            co_return;
        // Two sign-ins may overlap; the one started last decides. An older
        // exchange that answers after it has nothing left to do, and one that
        // answers before it is replaced when the newer answer comes.
        if (exchange < m_adoptedExchange) {
            if (m_pendingDeviceNonce == deviceNonce)
                m_pendingDeviceNonce.reset();
            co_return;
        }
        api->adoptSignIn(tokens, api->sessionGeneration());
        m_adoptedExchange = exchange;
        beginSession();
        setLoggedIn(true);
        m_services.analytics->track(AnalyticsEvent::signInCompleted, {{methodKey, google}});
        refreshCurrentUser();
        if (m_pendingDeviceNonce == deviceNonce)
            m_pendingDeviceNonce.reset();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_exchangingNonces.remove(deviceNonce);
    // Signed out meanwhile, or a newer sign-in already went through: this
    // failure no longer concerns the user.
    if (m_signOutCount != signOuts || exchange < m_adoptedExchange)
        co_return;
    m_services.analytics->track(AnalyticsEvent::signInFailed,
                                {{methodKey, google}, {stageKey, QStringLiteral("complete")}});
    showError(QStringLiteral("Failed to complete sign-in: ") + errorDescription(failure));
    // A sign-in started meanwhile keeps its own nonce.
    if (m_pendingDeviceNonce == deviceNonce)
        m_pendingDeviceNonce.reset();
}

QCoro::Task<> AuthState::signOut()
{
    QPointer<AuthState> self(this);
    Analytics* const analytics = m_services.analytics;
    setLoggedIn(false);
    ++m_signOutCount;
    beginSession();
    analytics->track(AnalyticsEvent::logout);
    setCurrentUser(std::nullopt);
    m_pendingDeviceNonce.reset();
    co_await m_services.api->logout();
    analytics->reset();
}

} // namespace pellor

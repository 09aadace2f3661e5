#include "account/AuthState.h"

#include "account/AuthCallback.h"
#include "api/ApiError.h"
#include "api/NetworkService.h"
#include "boards/ErrorText.h"
#include "boards/ToastManager.h"
#include "persistence/Analytics.h"
#include "persistence/Keychain.h"

#include <QPointer>
#include <QUuid>

#include <algorithm>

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
    // A failed refresh forgets the user but not whose tokens these are.
    if (m_currentUser && m_isLoggedIn)
        setSignedInUserId(m_currentUser->id);
    emit currentUserChanged();
}

void AuthState::setSignedInUserId(std::optional<QUuid> userId)
{
    if (m_signedInUserId == userId)
        return;
    m_signedInUserId = userId;
    emit signedInUserChanged();
}

std::optional<QString> AuthState::pendingDeviceNonce() const
{
    if (m_pendingDeviceNonces.isEmpty())
        return std::nullopt;
    return m_pendingDeviceNonces.last();
}

void AuthState::forgetPendingNonce(const QString& nonce)
{
    m_pendingDeviceNonces.removeAll(nonce);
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
        // Earlier sign-ins stay acceptable: the user may finish any of the
        // browser tabs they opened. Only the latest few are kept.
        m_pendingDeviceNonces.append(nonce);
        while (m_pendingDeviceNonces.size() > maxPendingSignIns)
            m_pendingDeviceNonces.removeFirst();
        m_services.analytics->track(AnalyticsEvent::signInStarted, {{methodKey, google}});
        openInDefaultBrowser(loginUrl);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Nothing was opened for this nonce; sign-ins started before it stay.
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
    if (!ott || m_pendingDeviceNonces.isEmpty())
        return;
    // The browser may deliver the same callback twice; one exchange per
    // token runs at a time, so a sign-in that succeeds never also reports a
    // failed second exchange of the spent token.
    if (m_exchangingTokens.contains(*ott))
        return;
    m_exchangingTokens.insert(*ott);
    // The callback does not say which sign-in it finishes: the one started
    // last is tried first, then the earlier ones.
    QStringList candidates = m_pendingDeviceNonces;
    std::reverse(candidates.begin(), candidates.end());
    completeSignIn(candidates, *ott);
}

QCoro::Task<> AuthState::completeSignIn(QStringList deviceNonces, QString ott)
{
    QPointer<AuthState> self(this);
    NetworkService* const api = m_services.api;
    const quint64 exchange = ++m_exchangeCount;
    const quint64 signOuts = m_signOutCount;
    std::exception_ptr failure;
    QString triedNonce;
    std::optional<LoginTokens> tokens;
    for (const QString& deviceNonce : std::as_const(deviceNonces)) {
        // Another link completed meanwhile: the remaining sign-ins are over,
        // and so is this attempt, without a word.
        if (!triedNonce.isEmpty() && !m_pendingDeviceNonces.contains(deviceNonce)) {
            m_exchangingTokens.remove(ott);
            co_return;
        }
        triedNonce = deviceNonce;
        failure = nullptr;
        try {
            tokens = co_await m_authRepo.completeLogin(deviceNonce, ott);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (tokens || m_signOutCount != signOuts)
            break;
        // The service refused the pair: the token may belong to another of
        // the sign-ins still open. Any other failure ends the attempt.
        const std::optional<ApiError> refusal = apiErrorIn(failure);
        if (!refusal || refusal->status < 400 || refusal->status >= 500)
            break;
    }
    m_exchangingTokens.remove(ott);

    // Tokens that arrive after a sign-out must not sign the user back in,
    // and a failure then no longer concerns the user.
    if (m_signOutCount != signOuts)
        co_return;

    if (tokens) {
        // Two sign-ins may overlap; the one started last decides. An older
        // exchange that answers after it has nothing left to do, and one that
        // answers before it is replaced when the newer answer comes.
        if (exchange < m_adoptedExchange)
            co_return;
        api->adoptSignIn(*tokens, api->sessionGeneration());
        m_adoptedExchange = exchange;
        beginSession();
        // Whose tokens these are is known once the profile answers.
        setSignedInUserId(std::nullopt);
        setLoggedIn(true);
        m_services.analytics->track(AnalyticsEvent::signInCompleted, {{methodKey, google}});
        refreshCurrentUser();
        // One sign-in completed: the links of the others are now ignored.
        m_pendingDeviceNonces.clear();
        co_return;
    }

    // A newer sign-in already went through: this failure no longer concerns the user.
    if (exchange < m_adoptedExchange)
        co_return;
    m_services.analytics->track(AnalyticsEvent::signInFailed,
                                {{methodKey, google}, {stageKey, QStringLiteral("complete")}});
    showError(QStringLiteral("Failed to complete sign-in: ") + errorDescription(failure));
    // The sign-in whose answer is shown is over; others started stay open.
    forgetPendingNonce(triedNonce);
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
    setSignedInUserId(std::nullopt);
    m_pendingDeviceNonces.clear();
    co_await m_services.api->logout();
    analytics->reset();
}

} // namespace pellor

#include "account/UserViewModel.h"

#include "account/AuthState.h"
#include "api/ApiError.h"
#include "api/NetworkService.h"

#include <QPointer>

namespace pellor {

UserViewModel::UserViewModel(NetworkService& client, QObject* parent)
    : QObject(parent)
    , m_userRepo(client)
{
}

UserViewModel::UserViewModel(QObject* parent)
    : UserViewModel(NetworkService::shared(), parent)
{
}

void UserViewModel::setLoading(bool loading)
{
    if (m_isLoadingProfile == loading)
        return;
    m_isLoadingProfile = loading;
    emit isLoadingProfileChanged();
}

void UserViewModel::setFailed(bool failed, bool sessionEnded)
{
    if (m_didFailLoadingProfile != failed) {
        m_didFailLoadingProfile = failed;
        emit didFailLoadingProfileChanged();
    }
    sessionEnded = failed && sessionEnded;
    if (m_isSessionEnded != sessionEnded) {
        m_isSessionEnded = sessionEnded;
        emit isSessionEndedChanged();
    }
}

QCoro::Task<> UserViewModel::loadProfile(AuthState& auth, bool force)
{
    // A load still running for a session that is over (its answer will be
    // dropped) must not keep the new session from loading.
    if (m_isLoadingProfile && m_loadingSession == auth.sessionGeneration())
        co_return;
    if (m_isLoadingProfile)
        ++m_generation;
    // The AI allowance takes no part: the cache counts as complete without it.
    const bool cacheComplete = auth.currentUser() && m_entitlements && m_boardEntitlementsStatus && !m_plans.isEmpty();
    if (!force && cacheComplete) {
        m_user = auth.currentUser();
        emit userChanged();
        setFailed(false);
        co_return;
    }

    setLoading(true);
    setFailed(false);
    QPointer<UserViewModel> self(this);
    QPointer<AuthState> authGuard(&auth);
    const quint64 generation = m_generation;
    const quint64 session = auth.sessionGeneration();
    m_loadingSession = session;
    bool failed = false;
    bool sessionEnded = false;
    std::optional<CurrentUserResponse> answer;
    try {
        answer = co_await m_userRepo.fetchCurrentUser();
    } catch (const ApiError& error) {
        failed = true; // shown only through the flags
        // A 401 that outlived the client's refresh-and-retry will not go away by retrying either.
        sessionEnded = error.code == invalidRefreshTokenCode || error.status == 401;
    } catch (...) {
        failed = true;
    }
    if (!self || m_generation != generation)
        co_return;
    // Signed out (or signed in anew) meanwhile: the answer describes a
    // session that is over, so it neither fills the profile nor the current user.
    if (!authGuard || authGuard->sessionGeneration() != session) {
        setLoading(false);
        co_return;
    }
    if (failed) {
        setFailed(true, sessionEnded);
        setLoading(false);
        co_return;
    }

    m_user = answer->user;
    emit userChanged();
    m_entitlements = answer->entitlements;
    emit entitlementsChanged();
    m_plans = answer->plans;
    emit plansChanged();
    m_boardEntitlementsStatus = answer->boardEntitlementsStatus;
    emit boardEntitlementsStatusChanged();
    m_aiTokenEntitlementsStatus = answer->aiTokenEntitlementsStatus;
    emit aiTokenEntitlementsStatusChanged();
    authGuard->setCurrentUser(answer->user);
    setFailed(false);
    setLoading(false);
}

void UserViewModel::reset()
{
    ++m_generation;
    m_user.reset();
    emit userChanged();
    m_entitlements.reset();
    emit entitlementsChanged();
    m_plans.clear();
    emit plansChanged();
    m_boardEntitlementsStatus.reset();
    emit boardEntitlementsStatusChanged();
    m_aiTokenEntitlementsStatus.reset();
    emit aiTokenEntitlementsStatusChanged();
    setFailed(false);
    setLoading(false);
}

} // namespace pellor

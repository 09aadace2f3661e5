#pragma once

#include "api/UserRepository.h"
#include "model/CurrentUserResponse.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace pellor {

class AuthState;
class NetworkService;

// The signed-in user's profile as the account button and the account window
// show it: the user, the current plan's limits, every plan's limits and the
// two usage figures the service reports. The numbers are the service's
// quotas; nothing here interprets them.
//
// A failed load only raises `didFailLoadingProfile` (the account button's
// offline mark); whatever was loaded before stays.
class UserViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<pellor::User> user READ user NOTIFY userChanged)
    Q_PROPERTY(std::optional<pellor::EntitlementPolicy> entitlements READ entitlements NOTIFY entitlementsChanged)
    Q_PROPERTY(PlanMap plans READ plans NOTIFY plansChanged)
    Q_PROPERTY(std::optional<pellor::EntitlementsStatus> boardEntitlementsStatus READ boardEntitlementsStatus NOTIFY
                   boardEntitlementsStatusChanged)
    Q_PROPERTY(std::optional<pellor::EntitlementsStatus> aiTokenEntitlementsStatus READ aiTokenEntitlementsStatus
                   NOTIFY aiTokenEntitlementsStatusChanged)
    Q_PROPERTY(bool isLoadingProfile READ isLoadingProfile NOTIFY isLoadingProfileChanged)
    Q_PROPERTY(bool didFailLoadingProfile READ didFailLoadingProfile NOTIFY didFailLoadingProfileChanged)
    Q_PROPERTY(bool isSessionEnded READ isSessionEnded NOTIFY isSessionEndedChanged)

public:
    using PlanMap = QMap<QString, EntitlementPolicy>;

    // `client` must outlive the object.
    explicit UserViewModel(NetworkService& client, QObject* parent = nullptr);
    // On the app's shared client.
    explicit UserViewModel(QObject* parent = nullptr);

    const std::optional<User>& user() const { return m_user; }
    const std::optional<EntitlementPolicy>& entitlements() const { return m_entitlements; }
    const PlanMap& plans() const { return m_plans; }
    const std::optional<EntitlementsStatus>& boardEntitlementsStatus() const { return m_boardEntitlementsStatus; }
    const std::optional<EntitlementsStatus>& aiTokenEntitlementsStatus() const { return m_aiTokenEntitlementsStatus; }
    bool isLoadingProfile() const { return m_isLoadingProfile; }
    bool didFailLoadingProfile() const { return m_didFailLoadingProfile; }
    // The last load failed because the service no longer accepts this
    // sign-in (its refresh token is dead): retrying cannot help, signing in
    // again can. Cleared with the failure flag.
    bool isSessionEnded() const { return m_isSessionEnded; }

    // The service's code for a refresh token it no longer honours.
    static inline const QString invalidRefreshTokenCode = QStringLiteral("INVALID_REFRESH_TOKEN");

    // Loads from the service, one load at a time (a call during a load does
    // nothing, forced or not), except that a load for a newer session of
    // `auth` replaces one still running for an older one. Without `force`, a
    // complete cache and a current user in `auth` answer without a request.
    // A successful load also becomes the current user of `auth`. Never throws.
    QCoro::Task<> loadProfile(AuthState& auth, bool force);

    // Back to empty. A load still running is then dropped when it answers.
    void reset();

signals:
    void userChanged();
    void entitlementsChanged();
    void plansChanged();
    void boardEntitlementsStatusChanged();
    void aiTokenEntitlementsStatusChanged();
    void isLoadingProfileChanged();
    void didFailLoadingProfileChanged();
    void isSessionEndedChanged();

private:
    void setLoading(bool loading);
    void setFailed(bool failed, bool sessionEnded = false);

    UserRepository m_userRepo;
    std::optional<User> m_user;
    std::optional<EntitlementPolicy> m_entitlements;
    PlanMap m_plans;
    std::optional<EntitlementsStatus> m_boardEntitlementsStatus;
    std::optional<EntitlementsStatus> m_aiTokenEntitlementsStatus;
    bool m_isLoadingProfile = false;
    bool m_didFailLoadingProfile = false;
    bool m_isSessionEnded = false;
    quint64 m_generation = 0;     // bumped by reset and by a replacing load, so a load they outlived is dropped
    quint64 m_loadingSession = 0; // the session of `auth` the running load belongs to
};

} // namespace pellor

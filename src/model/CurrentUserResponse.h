#pragma once

#include "model/EntitlementPolicy.h"
#include "model/EntitlementsStatus.h"
#include "model/JsonObjectView.h"
#include "model/User.h"

#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QString>

namespace pellor {

// The signed-in account with its plan's limits, every plan the service
// offers (keyed by plan identifier, as `User::plan` names them) and the
// account's two usage figures.
struct CurrentUserResponse {
    User user;
    EntitlementPolicy entitlements;
    QMap<QString, EntitlementPolicy> plans;
    EntitlementsStatus boardEntitlementsStatus;
    EntitlementsStatus aiTokenEntitlementsStatus;

    static CurrentUserResponse fromJson(const JsonObjectView& object);
    // Written with the record's own keys; lets tests and fakes play the service.
    QJsonObject toJson() const;
};

} // namespace pellor

Q_DECLARE_METATYPE(pellor::CurrentUserResponse)

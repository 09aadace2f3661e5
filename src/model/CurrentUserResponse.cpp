/*
 * Assembles the signed-in user's answer from nested records, leaving each record's conversion to
 * its own type, and writes it back under the same five top-level keys.
 */
#include "model/CurrentUserResponse.h"

#include "model/JsonReader.h"

namespace pellor {

CurrentUserResponse CurrentUserResponse::fromJson(const JsonObjectView& object)
{
    const JsonReader reader(object);
    CurrentUserResponse response;
    response.user = reader.record<User>("user");
    response.entitlements = reader.record<EntitlementPolicy>("entitlements");
    // Plan identifiers are data: they must keep matching `user.plan`, so
    // they are not run through the snake-case key conversion.
    response.plans = reader.map<EntitlementPolicy>("plans");
    response.boardEntitlementsStatus = reader.record<EntitlementsStatus>("boardEntitlementsStatus");
    response.aiTokenEntitlementsStatus = reader.record<EntitlementsStatus>("aiTokenEntitlementsStatus");
    return response;
}

QJsonObject CurrentUserResponse::toJson() const
{
    // Each plan is converted under its unchanged key; with no plans the "plans" key is still
    // written, holding an empty object.
    QJsonObject planObject;
    for (auto it = plans.constBegin(); it != plans.constEnd(); ++it)
        planObject.insert(it.key(), it.value().toJson());
    return QJsonObject{
        {QStringLiteral("user"), user.toJson()},
        {QStringLiteral("entitlements"), entitlements.toJson()},
        {QStringLiteral("plans"), planObject},
        {QStringLiteral("boardEntitlementsStatus"), boardEntitlementsStatus.toJson()},
        {QStringLiteral("aiTokenEntitlementsStatus"), aiTokenEntitlementsStatus.toJson()},
    };
}

} // namespace pellor

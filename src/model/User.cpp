/*
 * Reads a user from JSON and writes one back under the same keys. The id, email and update time
 * are always written, while the other five fields are optional and appear only when set. The two
 * methods mirror each other, so a new field belongs in both.
 */
#include "model/User.h"

#include "model/JsonReader.h"
#include "model/UuidText.h"
#include "model/WireDate.h"

namespace pellor {

User User::fromJson(const JsonObjectView& object)
{
    const JsonReader reader(object);
    User user;
    user.id = reader.uuid("id");
    user.email = reader.string("email");
    user.updatedAt = reader.date("updatedAt");
    user.plan = reader.optionalString("plan");
    user.displayName = reader.optionalString("displayName");
    user.handle = reader.optionalString("handle");
    user.avatarUrl = reader.optionalString("avatarUrl");
    user.lastLoginAt = reader.optionalDate("lastLoginAt");
    return user;
}

QJsonObject User::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("email"), email},
        {QStringLiteral("updatedAt"), WireDate::format(updatedAt)},
    };
    if (displayName)
        object.insert(QStringLiteral("displayName"), *displayName);
    if (handle)
        object.insert(QStringLiteral("handle"), *handle);
    if (avatarUrl)
        object.insert(QStringLiteral("avatarUrl"), *avatarUrl);
    // Dates are written in whole seconds, so milliseconds do not survive a round trip through
    // toJson.
    if (lastLoginAt)
        object.insert(QStringLiteral("lastLoginAt"), WireDate::format(*lastLoginAt));
    if (plan)
        object.insert(QStringLiteral("plan"), *plan);
    return object;
}

} // namespace pellor

/*
 * Reads a plan's four limits from a JSON object and writes them back under the same keys, so a
 * policy survives the round trip.
 */
#include "model/EntitlementPolicy.h"

#include "model/JsonReader.h"

namespace pellor {

EntitlementPolicy EntitlementPolicy::fromJson(const JsonObjectView& object)
{
    const JsonReader reader(object);
    EntitlementPolicy policy;
    // Each limit is required: a missing or null one makes the reader throw, so no half-filled
    // policy is ever returned.
    policy.maxBoardsPerOwner = reader.int64("maxBoardsPerOwner");
    policy.maxUsersPerBoard = reader.int64("maxUsersPerBoard");
    policy.maxItemsPerBoard = reader.int64("maxItemsPerBoard");
    policy.aiMonthlyTokenLimit = reader.int64("aiMonthlyTokenLimit");
    return policy;
}

QJsonObject EntitlementPolicy::toJson() const
{
    return QJsonObject{
        {QStringLiteral("maxBoardsPerOwner"), maxBoardsPerOwner},
        {QStringLiteral("maxUsersPerBoard"), maxUsersPerBoard},
        {QStringLiteral("maxItemsPerBoard"), maxItemsPerBoard},
        {QStringLiteral("aiMonthlyTokenLimit"), aiMonthlyTokenLimit},
    };
}

} // namespace pellor

/*
 * Converts one quota's three figures from and to JSON, using the same keys both ways.
 */
#include "model/EntitlementsStatus.h"

#include "model/JsonReader.h"

namespace pellor {

EntitlementsStatus EntitlementsStatus::fromJson(const JsonObjectView& object)
{
    const JsonReader reader(object);
    EntitlementsStatus status;
    // A missing or null figure throws; it does not fall back to the default 0.
    status.limit = reader.int64("limit");
    status.usage = reader.int64("usage");
    status.remaining = reader.int64("remaining");
    return status;
}

QJsonObject EntitlementsStatus::toJson() const
{
    return QJsonObject{
        {QStringLiteral("limit"), limit},
        {QStringLiteral("usage"), usage},
        {QStringLiteral("remaining"), remaining},
    };
}

} // namespace pellor

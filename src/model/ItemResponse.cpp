/*
 * Converts an item's id, revision and update time from and to JSON, with the id and the date going
 * through shared text helpers.
 */
#include "model/ItemResponse.h"

#include "model/JsonReader.h"
#include "model/UuidText.h"
#include "model/WireDate.h"

namespace pellor {

ItemResponse ItemResponse::fromJson(const JsonObjectView& object)
{
    const JsonReader reader(object);
    ItemResponse response;
    // All three are required; the first one that fails throws an error naming its key.
    response.id = reader.uuid("id");
    response.revision = reader.int64("revision");
    response.updatedAt = reader.date("updatedAt");
    return response;
}

QJsonObject ItemResponse::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("revision"), revision},
        {QStringLiteral("updatedAt"), WireDate::format(updatedAt)},
    };
}

} // namespace pellor

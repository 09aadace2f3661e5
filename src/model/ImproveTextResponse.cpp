/*
 * Reads the original and improved texts from a JSON object and writes them back under the same
 * keys.
 */
#include "model/ImproveTextResponse.h"

#include "model/JsonReader.h"

namespace pellor {

ImproveTextResponse ImproveTextResponse::fromJson(const JsonObjectView& object)
{
    const JsonReader reader(object);
    ImproveTextResponse response;
    // An empty text is accepted; a missing or null one throws.
    response.original = reader.string("original");
    response.improved = reader.string("improved");
    return response;
}

QJsonObject ImproveTextResponse::toJson() const
{
    return QJsonObject{
        {QStringLiteral("original"), original},
        {QStringLiteral("improved"), improved},
    };
}

} // namespace pellor

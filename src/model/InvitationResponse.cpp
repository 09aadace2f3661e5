/*
 * Reads the invitation code from a JSON object and writes it back under the same key.
 */
#include "model/InvitationResponse.h"

#include "model/JsonReader.h"

namespace pellor {

InvitationResponse InvitationResponse::fromJson(const JsonObjectView& object)
{
    const JsonReader reader(object);
    return InvitationResponse{reader.string("code")};
}

QJsonObject InvitationResponse::toJson() const
{
    return QJsonObject{{QStringLiteral("code"), code}};
}

} // namespace pellor

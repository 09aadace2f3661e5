/*
 * Reads the token pair from a JSON object through a JsonReader and writes it under the same two
 * keys, with both tokens passed through as plain text.
 */
#include "model/LoginTokens.h"

#include "model/JsonReader.h"

namespace pellor {

LoginTokens LoginTokens::fromJson(const JsonObjectView& object)
{
    const JsonReader reader(object);
    LoginTokens tokens;
    tokens.accessToken = reader.string("accessToken");
    tokens.refreshToken = reader.string("refreshToken");
    return tokens;
}

QJsonObject LoginTokens::toJson() const
{
    return QJsonObject{
        {QStringLiteral("accessToken"), accessToken},
        {QStringLiteral("refreshToken"), refreshToken},
    };
}

} // namespace pellor

/*
 * Carries the sign-in address in and out of JSON under one key, as text that is not resolved here.
 */
#include "model/StartLoginResponse.h"

#include "model/JsonReader.h"

namespace pellor {

StartLoginResponse StartLoginResponse::fromJson(const JsonObjectView& object)
{
    const JsonReader reader(object);
    return StartLoginResponse{reader.string("loginUrl")};
}

QJsonObject StartLoginResponse::toJson() const
{
    return QJsonObject{{QStringLiteral("loginUrl"), loginUrl}};
}

} // namespace pellor

/*
 * Wraps the markdown in a JSON object with one key.
 */
#include "model/ImproveTextRequest.h"

namespace pellor {

QJsonObject ImproveTextRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("content"), content}};
}

} // namespace pellor

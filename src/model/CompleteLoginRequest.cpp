/*
 * Puts both sign-in strings into one flat object, empty ones included.
 */
#include "model/CompleteLoginRequest.h"

namespace pellor {

QJsonObject CompleteLoginRequest::toJson() const
{
    return QJsonObject{
        {QStringLiteral("deviceNonce"), deviceNonce},
        {QStringLiteral("ott"), ott},
    };
}

} // namespace pellor

#pragma once

#include "model/JsonObjectView.h"

#include <QJsonObject>
#include <QString>

namespace pellor {

// The token pair the service issues at sign-in and on refresh. Opaque texts:
// never parsed, and never to be printed.
struct LoginTokens {
    QString accessToken;
    QString refreshToken;

    static LoginTokens fromJson(const JsonObjectView& object);
    // Written with the record's own keys; lets tests and fakes play the service.
    QJsonObject toJson() const;
};

} // namespace pellor

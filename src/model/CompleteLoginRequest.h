#pragma once

#include <QJsonObject>
#include <QString>

namespace pellor {

// The body that completes a browser sign-in: the nonce the sign-in started
// with and the one-time token the browser handed back. Both always written.
struct CompleteLoginRequest {
    QString deviceNonce;
    QString ott;

    QJsonObject toJson() const;
};

} // namespace pellor

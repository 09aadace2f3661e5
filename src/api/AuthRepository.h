#pragma once

#include "model/LoginTokens.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace pellor {

class NetworkService;

// The two calls of the browser sign-in.
class AuthRepository {
public:
    explicit AuthRepository(NetworkService& client);

    // The address of the sign-in page to open in the browser, made absolute
    // against the service's address (https only).
    QCoro::Task<QUrl> startLogin(QString deviceNonce) const;

    // Exchanges the one-time token from the browser for the token pair. The
    // caller hands the pair to NetworkService::adoptSignIn.
    QCoro::Task<LoginTokens> completeLogin(QString deviceNonce, QString ott) const;

private:
    NetworkService* m_client;
};

} // namespace pellor

/*
 * Makes the two HTTP calls of a browser sign-in through a borrowed client: the first yields the
 * page to open, the second trades the nonce and the one-time token for a token pair. Neither
 * stores the pair.
 */
#include "api/AuthRepository.h"

#include "api/NetworkService.h"
#include "model/CompleteLoginRequest.h"
#include "model/StartLoginResponse.h"

namespace pellor {

AuthRepository::AuthRepository(NetworkService& client)
    : m_client(&client)
{
}

QCoro::Task<QUrl> AuthRepository::startLogin(QString deviceNonce) const
{
    NetworkService& client = *m_client;
    // Built outside the co_await: g++ 12 cannot keep a braced list alive
    // across a suspension point.
    const ApiRequest request = client.makeRequest(QStringLiteral("/auth/google/start"), "GET",
                                                  {NetworkService::QueryItem{QStringLiteral("deviceNonce"), deviceNonce}});
    const StartLoginResponse answer = co_await client.send<StartLoginResponse>(request);
    // A relative loginUrl is resolved against the base address; absoluteURL throws for plain http
    // unless the service itself is reached over http on this machine.
    co_return client.absoluteURL(answer.loginUrl);
}

QCoro::Task<LoginTokens> AuthRepository::completeLogin(QString deviceNonce, QString ott) const
{
    NetworkService& client = *m_client;
    CompleteLoginRequest body;
    body.deviceNonce = deviceNonce;
    body.ott = ott;
    co_return co_await client.send<LoginTokens>(
        client.makeJSONRequest(QStringLiteral("/auth/login"), "POST", body.toJson()));
}

} // namespace pellor

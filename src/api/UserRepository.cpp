#include "api/UserRepository.h"

#include "api/NetworkService.h"

namespace pellor {

UserRepository::UserRepository(NetworkService& client)
    : m_client(&client)
{
}

QCoro::Task<CurrentUserResponse> UserRepository::fetchCurrentUser() const
{
    NetworkService& client = *m_client;
    // The service expects the JSON header on this GET, though it has no body.
    co_return co_await client.send<CurrentUserResponse>(
        client.makeJSONRequest(QStringLiteral("/api/users/me"), "GET"));
}

} // namespace pellor

#pragma once

#include "model/CurrentUserResponse.h"

#include <qcoro/qcorotask.h>

namespace pellor {

class NetworkService;

// The signed-in account: profile, plans and usage figures.
class UserRepository {
public:
    explicit UserRepository(NetworkService& client);

    QCoro::Task<CurrentUserResponse> fetchCurrentUser() const;

private:
    NetworkService* m_client;
};

} // namespace pellor

#pragma once

#include "model/BoardUser.h"
#include "model/EntitlementsStatus.h"
#include "model/JsonObjectView.h"
#include "model/RemoteBoard.h"

#include <QJsonObject>
#include <QList>

namespace pellor {

// One board's details: the board, its owner, its members and two quotas.
struct RemoteBoardResponse {
    RemoteBoard board;
    BoardUser boardOwner;
    QList<BoardUser> users;
    EntitlementsStatus usersEntitlementsStatus;
    EntitlementsStatus itemsEntitlementsStatus;

    static RemoteBoardResponse fromJson(const JsonObjectView& object);
    // Written with the record's own keys; lets tests and fakes play the service.
    QJsonObject toJson() const;
};

} // namespace pellor

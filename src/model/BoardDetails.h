#pragma once

#include "model/Board.h"
#include "model/BoardUser.h"
#include "model/EntitlementsStatus.h"

#include <QList>
#include <QMetaType>

#include <optional>

namespace pellor {

struct RemoteBoardResponse;

// The full description of one cloud board, built in memory from the
// service's details answer.
struct BoardDetails {
    Board board;
    BoardUser boardOwner;
    QList<BoardUser> users; // in the order the service sent them
    EntitlementsStatus usersEntitlementsStatus;
    EntitlementsStatus itemsEntitlementsStatus;

    // The board converted from its wire form (so it has no items, members,
    // owner or usage figures yet); the rest copied unchanged.
    static BoardDetails fromResponse(const RemoteBoardResponse& response);

    // What the details make of the board the engine already holds under this
    // id (if any): the service's board fields, members, owner and quotas, with
    // the held board's items kept as they are.
    Board mergedBoard(const std::optional<Board>& heldBoard) const;
};

} // namespace pellor

Q_DECLARE_METATYPE(pellor::BoardDetails)

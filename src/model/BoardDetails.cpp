#include "model/BoardDetails.h"

#include "model/RemoteBoardResponse.h"

namespace pellor {

BoardDetails BoardDetails::fromResponse(const RemoteBoardResponse& response)
{
    BoardDetails details;
    details.board = response.board.toBoard();
    details.boardOwner = response.boardOwner;
    details.users = response.users;
    details.usersEntitlementsStatus = response.usersEntitlementsStatus;
    details.itemsEntitlementsStatus = response.itemsEntitlementsStatus;
    return details;
}

Board BoardDetails::mergedBoard(const std::optional<Board>& heldBoard) const
{
    Board merged = board;
    // Items reach a board through the sync only, never through its details.
    if (heldBoard)
        merged.items = heldBoard->items;
    merged.users = users;
    merged.boardOwner = boardOwner;
    merged.entitlements = BoardEntitlements{BoardEntitlement::fromStatus(itemsEntitlementsStatus),
                                            BoardEntitlement::fromStatus(usersEntitlementsStatus)};
    // The board's member quota, the same figures as the users half above.
    merged.userEntitlement = BoardEntitlement::fromStatus(usersEntitlementsStatus);
    return merged;
}

} // namespace pellor

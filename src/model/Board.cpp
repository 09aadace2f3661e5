/*
 * Creates boards with a fresh identity and derives ownership and status counts from a board's own
 * lists, computing them anew on each call.
 */
#include "model/Board.h"

namespace pellor {

Board Board::makeNew(const QString& name, bool syncWithServer)
{
    // Read once, so both times are identical on a new board.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Board board;
    board.id = QUuid::createUuid();
    board.name = name;
    board.createdAt = now;
    board.updatedAt = now;
    board.syncWithServer = syncWithServer;
    return board;
}

bool Board::isOwner(const std::optional<QUuid>& userId) const
{
    // Comes before the user check, so a local board needs no user id.
    if (!syncWithServer)
        return true;
    if (!userId)
        return false;
    for (const BoardUser& member : users) {
        if (member.userId == *userId)
            return member.role.isOwner();
    }
    return false;
}

OverallBoardProgress Board::progress() const
{
    OverallBoardProgress progress;
    for (const Item& item : items) {
        if (item.deletedAt)
            continue;
        // Counted apart from the switch, after soft-deleted items have been skipped.
        ++progress.total;
        switch (item.status) {
        case ItemStatus::todo:
            ++progress.todo;
            break;
        case ItemStatus::inProgress:
            ++progress.inProgress;
            break;
        case ItemStatus::done:
            ++progress.done;
            break;
        }
    }
    return progress;
}

} // namespace pellor

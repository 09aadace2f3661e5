/*
 * Copies a board field by field between the model's form and the store's, one method for each
 * direction. A stored field added later needs a line in both, or it silently takes its default
 * value on the way.
 */
#include "persistence/LocalBoard.h"

namespace pellor {

LocalBoard LocalBoard::fromBoard(const Board& board)
{
    LocalBoard stored;
    stored.id = board.id;
    stored.name = board.name;
    stored.createdAt = board.createdAt;
    stored.syncWithServer = board.syncWithServer;
    stored.updatedAt = board.updatedAt;
    stored.createdBy = board.createdBy;
    stored.info = board.info;
    stored.isActive = board.isActive;
    stored.revision = board.revision;
    return stored;
}

// The deletion mark is not passed on, so a row taken through here and back by fromBoard() loses
// it.
Board LocalBoard::toBoard() const
{
    Board board;
    board.id = id;
    board.name = name;
    board.createdAt = createdAt;
    board.updatedAt = updatedAt;
    board.syncWithServer = syncWithServer;
    board.createdBy = createdBy;
    board.info = info;
    board.isActive = isActive;
    board.revision = revision;
    return board;
}

} // namespace pellor

#include "sidebar/SidebarDropTarget.h"

#include "sidebar/SidebarBoardsViewModel.h"
#include "sidebar/SidebarLayout.h"

#include <QMimeData>

namespace pellor {

SidebarDrop SidebarDropTarget::dropAt(const QMimeData& mime, const Place& place, const SidebarBoardsViewModel& list)
{
    SidebarDrop drop;
    if (!place.row)
        return drop;
    const SidebarRow& row = *place.row;

    if (const auto item = ItemTransfer::readFrom(mime)) {
        if (row.kind != SidebarRow::Kind::board)
            return drop;
        drop.kind = SidebarDrop::Kind::moveItemOnto;
        drop.section = row.section;
        drop.boardId = row.board.id;
        drop.item = item;
        return drop;
    }

    const auto board = BoardTransfer::readFrom(mime);
    if (!board || row.isArchived || row.kind == SidebarRow::Kind::groupSeparator)
        return drop;
    if (!SidebarLayout::positionOfBoard(board->id, list.entries(row.section)))
        return drop;
    std::optional<int> gap;
    if (row.kind == SidebarRow::Kind::board && place.upperHalf)
        gap = row.boardIndex;
    else
        gap = place.nextBoardIndex; // the gap of the board below; none below the last board
    if (!gap)
        return drop;
    drop.kind = SidebarDrop::Kind::insertAbove;
    drop.section = row.section;
    drop.boardIndex = *gap;
    drop.board = board;
    return drop;
}

} // namespace pellor

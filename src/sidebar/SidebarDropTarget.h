#pragma once

#include "model/BoardTransfer.h"
#include "model/ItemTransfer.h"
#include "sidebar/SidebarRow.h"

#include <QUuid>

#include <optional>

class QMimeData;

namespace pellor {

class SidebarBoardsViewModel;

// What a drag over the sidebar would do where it is now.
struct SidebarDrop {
    enum class Kind {
        none,
        // A board into the gap above board index `boardIndex` of `section`.
        insertAbove,
        // An item onto the board row of `boardId`.
        moveItemOnto,
    };
    Kind kind = Kind::none;
    SidebarSection section = SidebarSection::local;
    int boardIndex = 0;
    QUuid boardId;
    std::optional<BoardTransfer> board;
    std::optional<ItemTransfer> item;

    friend bool operator==(const SidebarDrop& a, const SidebarDrop& b)
    {
        return a.kind == b.kind && a.section == b.section && a.boardIndex == b.boardIndex && a.boardId == b.boardId;
    }
};

// Decides each drop from the payload and the place under the pointer; the
// view only finds the place and paints the answer.
class SidebarDropTarget {
public:
    // Where the pointer is over the list.
    struct Place {
        // The row under the pointer, or none between or below the rows.
        std::optional<SidebarRow> row;
        // In the gap above a board row or in the upper half of the row.
        bool upperHalf = true;
        // The board index of the next board of the same group below this
        // row, when there is one (a board dragged onto the lower half of a
        // row goes into that board's gap).
        std::optional<int> nextBoardIndex;
    };

    // Boards go into a gap of their own group, in active mode only; items go
    // onto any board row. A board that is not among the group's active boards
    // is refused at once, so its drag shows no gap.
    static SidebarDrop dropAt(const QMimeData& mime, const Place& place, const SidebarBoardsViewModel& list);
};

} // namespace pellor

#pragma once

#include "model/Board.h"
#include "persistence/LocalStoreKey.h"
#include "persistence/SidebarDivider.h"

#include <QMetaType>
#include <QUuid>

#include <optional>

namespace pellor {

// One row of the sidebar's list: a board of either group (with the
// insertion gap above it in active mode), a divider, or the dotted line
// between the local and the cloud group.
struct SidebarRow {
    enum class Kind { board, divider, groupSeparator };

    Kind kind = Kind::board;
    SidebarSection section = SidebarSection::local;
    // Place in the group's entry list, dividers included.
    int position = 0;
    // Boards before this one in its group; none for dividers and the separator.
    std::optional<int> boardIndex;
    Board board;
    SidebarDivider divider;
    bool isArchived = false;

    // What identifies the row while it moves (the entry's id; the separator has one of its own).
    QUuid key() const
    {
        if (kind == Kind::groupSeparator)
            return QUuid();
        return kind == Kind::board ? board.id : divider.id;
    }
    // Whether the row shows exactly what `other` shows, besides engine state read at paint time.
    bool looksTheSame(const SidebarRow& other) const
    {
        return kind == other.kind && section == other.section && position == other.position
               && boardIndex == other.boardIndex && board.id == other.board.id && board.name == other.board.name
               && divider == other.divider && isArchived == other.isArchived;
    }
};

} // namespace pellor

Q_DECLARE_METATYPE(pellor::SidebarRow)

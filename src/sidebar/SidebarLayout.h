#pragma once

#include "sidebar/SidebarEntry.h"

#include <QList>
#include <QUuid>

#include <optional>

namespace pellor {

// The rules of one sidebar group's arrangement, as plain functions over entry
// lists: loading a saved layout against the group's boards, the repair that
// keeps dividers between boards, the board drop and the divider edits. Each
// edit answers the new list, or nothing when it does not apply, and never
// touches storage; SidebarBoardsViewModel decides what is saved.
//
// Terms: the position of an entry is its index in the list, dividers
// included; the board index of a board is the number of boards before it.
class SidebarLayout {
public:
    struct Loaded {
        QList<SidebarEntry> entries;
        // Some of the group's boards were missing from the layout and were
        // appended, so the layout must be written again.
        bool appendedBoards = false;
    };

    // The saved layout resolved against the group's boards: dividers kept,
    // boards that are gone skipped, a board named twice shown once (the
    // first), boards the layout lacks appended in their given order.
    static Loaded resolve(const QList<SidebarEntryStorage>& layout, const QList<Board>& boards);
    // The older saved order (board identifiers only): the boards it names, in
    // its order, then the others in their given order.
    static QList<SidebarEntry> fromLegacyOrder(const QList<QUuid>& order, const QList<Board>& boards);
    static QList<SidebarEntry> boardEntries(const QList<Board>& boards);

    // No divider first or last, none next to another (the first of a run stays).
    static QList<SidebarEntry> normalizedEntries(QList<SidebarEntry> entries);
    static QList<SidebarEntryStorage> toStorage(const QList<SidebarEntry>& entries);

    // The board index of the entry at `position`; none for a divider or a
    // position past the end.
    static std::optional<int> boardIndex(int position, const QList<SidebarEntry>& entries);
    static QList<int> boardEntryPositions(const QList<SidebarEntry>& entries);
    // The position of the first board entry with that identifier.
    static std::optional<int> positionOfBoard(const QUuid& boardId, const QList<SidebarEntry>& entries);

    // The dragged board placed directly before the board with board index
    // `targetBoardIndex`, then repaired. None when the board is not in this
    // list or the index is past the last board.
    static std::optional<QList<SidebarEntry>> movingBoard(const QList<SidebarEntry>& entries, const QUuid& boardId,
                                                          int targetBoardIndex);

    // Which divider insertions the board row at `position` offers.
    struct DividerChoices {
        bool above = false;
        bool below = false;
        bool any() const { return above || below; }
    };
    static DividerChoices dividerChoices(const QList<SidebarEntry>& entries, int position);

    // A new divider above (or below) the entry at `position`; none when the
    // position is out of range or a divider would touch another.
    static std::optional<QList<SidebarEntry>> insertingDivider(const QList<SidebarEntry>& entries, int position,
                                                               bool below, const SidebarDivider& divider);
    // None unless the entry at `position` is a divider.
    static std::optional<QList<SidebarEntry>> recolouringDivider(const QList<SidebarEntry>& entries, int position,
                                                                 SidebarDividerColor color);
    // Removes the entry at `position` only when it is still the one the
    // caller saw there (`expectedId`): a row built before the list changed
    // must not remove whatever took its place.
    static std::optional<QList<SidebarEntry>> removingEntry(const QList<SidebarEntry>& entries, int position,
                                                            const QUuid& expectedId);
};

} // namespace pellor

#pragma once

#include "model/Board.h"
#include "persistence/SidebarDivider.h"
#include "persistence/SidebarEntryStorage.h"

#include <QUuid>

#include <variant>

namespace pellor {

// One row of a sidebar group as the list shows it: a board or a coloured
// divider. Only in memory; its saved form is SidebarEntryStorage.
class SidebarEntry {
public:
    static SidebarEntry board(const Board& board) { return SidebarEntry(board); }
    static SidebarEntry divider(const SidebarDivider& divider) { return SidebarEntry(divider); }

    bool isBoard() const { return std::holds_alternative<Board>(m_payload); }
    bool isDivider() const { return !isBoard(); }
    // The board's or the divider's identifier.
    QUuid id() const;
    // Only meaningful for the case the entry has.
    const Board& boardValue() const;
    const SidebarDivider& dividerValue() const;

    SidebarEntryStorage toStorage() const;

    // Boards compare by identifier alone; dividers by identifier and colour,
    // so a recoloured divider counts as a changed entry.
    friend bool operator==(const SidebarEntry& a, const SidebarEntry& b);

private:
    explicit SidebarEntry(std::variant<Board, SidebarDivider> payload)
        : m_payload(std::move(payload))
    {
    }

    std::variant<Board, SidebarDivider> m_payload;
};

} // namespace pellor

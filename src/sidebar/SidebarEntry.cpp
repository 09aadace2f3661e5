#include "sidebar/SidebarEntry.h"

namespace pellor {

QUuid SidebarEntry::id() const
{
    if (const auto* board = std::get_if<Board>(&m_payload))
        return board->id;
    return std::get<SidebarDivider>(m_payload).id;
}

const Board& SidebarEntry::boardValue() const
{
    static const Board none;
    const auto* board = std::get_if<Board>(&m_payload);
    return board ? *board : none;
}

const SidebarDivider& SidebarEntry::dividerValue() const
{
    static const SidebarDivider none;
    const auto* divider = std::get_if<SidebarDivider>(&m_payload);
    return divider ? *divider : none;
}

SidebarEntryStorage SidebarEntry::toStorage() const
{
    if (isBoard())
        return SidebarEntryStorage::board(boardValue().id);
    return SidebarEntryStorage::divider(dividerValue());
}

bool operator==(const SidebarEntry& a, const SidebarEntry& b)
{
    if (a.isBoard() != b.isBoard())
        return false;
    if (a.isBoard())
        return a.boardValue().id == b.boardValue().id;
    return a.dividerValue() == b.dividerValue();
}

} // namespace pellor

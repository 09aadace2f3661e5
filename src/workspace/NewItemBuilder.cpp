/*
 * Turns composer text into a new item, or into nothing when the board is inactive or the text
 * blank, and numbers it to come last.
 */
#include "workspace/NewItemBuilder.h"

#include <algorithm>

namespace pellor {

std::optional<Item> NewItemBuilder::build(const QString& text, ViewMode tab, const Board& board,
                                          const std::optional<User>& signedInUser)
{
    if (!board.isActive)
        return std::nullopt;
    const QString content = text.trimmed();
    if (content.isEmpty())
        return std::nullopt;
    return Item::makeNew(content, itemStatus(tab), nextOrder(board), board.id, std::nullopt,
                         signedInUser ? &*signedInUser : nullptr);
}

qint64 NewItemBuilder::nextOrder(const Board& board)
{
    if (board.items.isEmpty())
        return 1;
    // Orders may have gaps or stand unsorted, so the highest counts, not the list's size: 1, 7 and
    // 3 give 8.
    const auto highest = std::max_element(board.items.cbegin(), board.items.cend(),
                                          [](const Item& a, const Item& b) { return a.order < b.order; });
    return highest->order + 1;
}

} // namespace pellor

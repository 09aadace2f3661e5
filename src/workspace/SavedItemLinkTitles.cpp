/*
 * Holds link titles per item until no save of that item is under way, then puts them into the
 * item's current content and saves it once for the whole batch. Arriving titles and finished saves
 * both lead to writeWaiting, which acts only when titles wait and no save is counted. Each
 * saveStarted therefore needs its saveFinished, or the item's titles wait for good.
 */
#include "workspace/SavedItemLinkTitles.h"

#include "boards/BoardViewModel.h"
#include "text/LinkTitler.h"

#include <QPointer>

namespace pellor {

SavedItemLinkTitles::SavedItemLinkTitles(BoardViewModel& boards, ModelContext& context, QObject* parent)
    : QObject(parent)
    , m_boards(boards)
    , m_context(context)
{
}

void SavedItemLinkTitles::follow(const QUuid& itemId, const PendingLinkTitlesPtr& titles)
{
    if (!titles)
        return;
    connect(titles.get(), &PendingLinkTitles::titled, this,
            [this, itemId](const QString& linkText, const QString& markdown) {
                arrived(itemId, Title{linkText, markdown});
            });
}

void SavedItemLinkTitles::saveStarted(const QUuid& itemId)
{
    ++m_saving[itemId];
}

void SavedItemLinkTitles::saveFinished(const QUuid& itemId)
{
    const auto saving = m_saving.find(itemId);
    if (saving == m_saving.end())
        return;
    // Saves of one item can overlap: with two under way, the first to finish lowers 2 to 1 and the
    // titles go on waiting.
    if (--*saving > 0)
        return;
    m_saving.erase(saving);
    writeWaiting(itemId);
}

void SavedItemLinkTitles::arrived(const QUuid& itemId, const Title& title)
{
    m_waiting[itemId].append(title);
    writeWaiting(itemId);
}

void SavedItemLinkTitles::writeWaiting(const QUuid& itemId)
{
    if (m_saving.contains(itemId) || !m_waiting.contains(itemId))
        return;
    // Taken out before the lookup, so titles for an item no longer listed are dropped, not tried
    // again.
    const QList<Title> titles = m_waiting.take(itemId);
    std::optional<std::pair<Item, Board>> found = listed(itemId);
    if (!found)
        return;
    auto& [item, board] = *found;
    bool titled = false;
    for (const Title& title : titles) {
        // Each title works on the content the one before it left, so several links end up in one
        // save.
        if (const std::optional<QString> content = LinkTitler::withTitle(item.content, title.linkText, title.markdown)) {
            item.content = *content;
            titled = true;
        }
    }
    if (titled)
        write(item, board);
}

std::optional<std::pair<Item, Board>> SavedItemLinkTitles::listed(const QUuid& itemId) const
{
    for (const Board& board : m_boards.boards()) {
        if (!board.isActive)
            continue;
        for (const Item& item : board.items) {
            if (item.id == itemId)
                return std::pair(item, board);
        }
    }
    return std::nullopt;
}

QCoro::Task<> SavedItemLinkTitles::write(Item item, Board board)
{
    const QPointer<SavedItemLinkTitles> self(this);
    const QUuid id = item.id;
    // Counted as a save itself, so titles arriving meanwhile wait for it. This object may be
    // destroyed during the wait, hence the guarded pointer.
    saveStarted(id);
    co_await m_boards.updateItem(std::move(item), std::move(board), m_context);
    if (self)
        saveFinished(id);
}

} // namespace pellor

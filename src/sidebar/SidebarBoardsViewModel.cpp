/*
 * Keeps the sidebar's two board groups, local and remote, as lists of boards and dividers, and
 * saves their arrangement. refreshEntries splits the engine's boards and runs each active group
 * through loadEntries, which writes only when it has to. User edits take another path:
 * SidebarLayout computes a changed list, and setEntries commits, flushes and signals it, or rolls
 * it back. Dropped items leave the arrangement alone and go to the engine in a coroutine that
 * reports by toast.
 */
#include "sidebar/SidebarBoardsViewModel.h"

#include "boards/BoardViewModel.h"
#include "boards/ToastManager.h"
#include "persistence/LocalStore.h"
#include "sidebar/SidebarLayout.h"

#include <algorithm>

namespace pellor {

SidebarBoardsViewModel::SidebarBoardsViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(dependencies)
{
    // Q_ASSERT is compiled out of release builds, so the caller must fill in all four pointers;
    // they are used later without owning them.
    Q_ASSERT(m_deps.boards && m_deps.localStore && m_deps.context && m_deps.toasts);
}

// Returns a reference to the live list, whose contents the next refresh or edit replaces; copy it
// to keep the old arrangement.
const QList<SidebarEntry>& SidebarBoardsViewModel::entries(SidebarSection section) const
{
    return section == SidebarSection::local ? m_localEntries : m_remoteEntries;
}

const QList<Board>& SidebarBoardsViewModel::archivedBoards(SidebarSection section) const
{
    return section == SidebarSection::local ? m_archivedLocalBoards : m_archivedRemoteBoards;
}

std::optional<int> SidebarBoardsViewModel::pendingIndex(SidebarSection section) const
{
    return section == SidebarSection::local ? m_pendingIndexLocal : m_pendingIndexRemote;
}

std::optional<int>& SidebarBoardsViewModel::pendingIndexRef(SidebarSection section)
{
    return section == SidebarSection::local ? m_pendingIndexLocal : m_pendingIndexRemote;
}

void SidebarBoardsViewModel::refreshEntries()
{
    QList<Board> activeLocal;
    QList<Board> activeRemote;
    QList<Board> archivedLocal;
    QList<Board> archivedRemote;
    for (const Board& board : m_deps.boards->boards()) {
        if (board.isActive)
            (board.syncWithServer ? activeRemote : activeLocal).append(board);
        else
            (board.syncWithServer ? archivedRemote : archivedLocal).append(board);
    }
    m_localEntries = loadEntries(activeLocal, SidebarSection::local);
    m_remoteEntries = loadEntries(activeRemote, SidebarSection::remote);
    m_archivedLocalBoards = std::move(archivedLocal);
    m_archivedRemoteBoards = std::move(archivedRemote);
    // Pending indices count positions in the lists just replaced, so they no longer mean anything.
    // The item hover stays, as it names its board by id. Both are reset before the signal, so
    // listeners see new lists with no stale gap.
    const bool hadPending = m_pendingIndexLocal || m_pendingIndexRemote;
    m_pendingIndexLocal.reset();
    m_pendingIndexRemote.reset();
    emit entriesChanged();
    if (hadPending)
        emit dragHoverChanged();
}

QList<SidebarEntry> SidebarBoardsViewModel::loadEntries(const QList<Board>& boards, SidebarSection section)
{
    // A group without active boards leaves its saved arrangement alone, so
    // archived boards come back at their places.
    if (boards.isEmpty())
        return {};
    LocalStore& store = *m_deps.localStore;
    const QList<SidebarEntryStorage> layout = store.value(LocalStoreKeys::sidebarLayout(section));
    if (!layout.isEmpty()) {
        SidebarLayout::Loaded loaded = SidebarLayout::resolve(layout, boards);
        // Boards missing from the saved layout were appended, so the result is saved. Otherwise
        // the entries are only normalized in memory, and a plain refresh writes nothing.
        if (loaded.appendedBoards)
            return commitEntries(loaded.entries, section);
        return SidebarLayout::normalizedEntries(std::move(loaded.entries));
    }
    // Reached only without a saved layout. The older order is used if there is one, else the
    // boards as given; committing stores the result under the layout key, which is read first next
    // time.
    const QList<QUuid> legacyOrder = store.value(LocalStoreKeys::legacyBoardOrder(section));
    const QList<SidebarEntry> entries = legacyOrder.isEmpty() ? SidebarLayout::boardEntries(boards)
                                                              : SidebarLayout::fromLegacyOrder(legacyOrder, boards);
    return commitEntries(entries, section);
}

QList<SidebarEntry> SidebarBoardsViewModel::commitEntries(const QList<SidebarEntry>& entries, SidebarSection section)
{
    // The repaired list is both stored and returned, so callers show what was saved. This does not
    // flush; setEntries does that for user edits.
    QList<SidebarEntry> repaired = SidebarLayout::normalizedEntries(entries);
    m_deps.localStore->set(SidebarLayout::toStorage(repaired), LocalStoreKeys::sidebarLayout(section));
    return repaired;
}

void SidebarBoardsViewModel::setEntries(SidebarSection section, QList<SidebarEntry> entries)
{
    QList<SidebarEntry>& shown = section == SidebarSection::local ? m_localEntries : m_remoteEntries;
    // Copied before the overwrite below, as the only way back if the flush fails.
    const QList<SidebarEntry> before = shown;
    shown = commitEntries(entries, section);
    // The user's arrangement is written at once: one the settings file
    // refused would be back as it was at the next launch, so it is told
    // and the list shows what is kept.
    if (!m_deps.localStore->flush()) {
        shown = before;
        // The store still holds the refused arrangement, so the old one is put back there too; a
        // later flush would otherwise write an order the list no longer shows.
        m_deps.localStore->set(SidebarLayout::toStorage(before), LocalStoreKeys::sidebarLayout(section));
        if (m_deps.toasts)
            m_deps.toasts->showError(tr("Couldn't save the order of the sidebar: the settings file could not be written."),
                                     4.0);
    }
    emit entriesChanged();
}

void SidebarBoardsViewModel::insertDivider(SidebarSection section, int position, bool below)
{
    const SidebarDivider divider{QUuid::createUuid(), SidebarDividerColor::subtleGray};
    // An empty result from SidebarLayout means there is nothing to change, so nothing is saved or
    // signalled. The two edits below work the same way.
    if (auto changed = SidebarLayout::insertingDivider(entries(section), position, below, divider))
        setEntries(section, std::move(*changed));
}

void SidebarBoardsViewModel::setDividerColor(SidebarSection section, SidebarDividerColor color, int position)
{
    if (auto changed = SidebarLayout::recolouringDivider(entries(section), position, color))
        setEntries(section, std::move(*changed));
}

void SidebarBoardsViewModel::removeEntry(SidebarSection section, int position, const QUuid& expectedId)
{
    if (auto changed = SidebarLayout::removingEntry(entries(section), position, expectedId))
        setEntries(section, std::move(*changed));
}

void SidebarBoardsViewModel::updatePendingIndex(SidebarSection section, int index, bool hovering)
{
    std::optional<int>& pending = pendingIndexRef(section);
    const std::optional<int> before = pending;
    // A leave clears the index only if it is still the pending one, since the enter of the next
    // gap may arrive first. From gap 2 to gap 3: enter 3 sets 3, then leave 2 finds 3 and changes
    // nothing.
    if (hovering)
        pending = index;
    else if (pending == index)
        pending.reset();
    if (pending != before)
        emit dragHoverChanged();
}

void SidebarBoardsViewModel::updateDropHover(const QUuid& boardId, bool hovering)
{
    const std::optional<QUuid> before = m_dropHover;
    // The same rule as for gaps, keyed by board id, with one hover shared by both groups.
    if (hovering)
        m_dropHover = boardId;
    else if (m_dropHover == boardId)
        m_dropHover.reset();
    if (m_dropHover != before)
        emit dragHoverChanged();
}

void SidebarBoardsViewModel::clearDragHover()
{
    if (!m_dropHover && !m_pendingIndexLocal && !m_pendingIndexRemote)
        return;
    m_dropHover.reset();
    m_pendingIndexLocal.reset();
    m_pendingIndexRemote.reset();
    emit dragHoverChanged();
}

bool SidebarBoardsViewModel::handleBoardDrop(SidebarSection section, int index, const QList<BoardTransfer>& transfers)
{
    if (transfers.isEmpty())
        return false;
    auto moved = SidebarLayout::movingBoard(entries(section), transfers.constFirst().id, index);
    if (!moved)
        return false;
    // Cleared before setEntries, whose entriesChanged would otherwise reach listeners with the gap
    // still marked. The return value says that the drop was accepted, not that the layout could be
    // written.
    pendingIndexRef(section).reset();
    // Written even when the order stayed, like every drop the user makes.
    setEntries(section, std::move(*moved));
    emit dragHoverChanged();
    return true;
}

bool SidebarBoardsViewModel::handleItemDrop(const QUuid& targetBoardId, const QList<ItemTransfer>& transfers)
{
    if (transfers.isEmpty())
        return false;
    const ItemTransfer transfer = transfers.constFirst();
    // Only a payload that names an item this app holds, on a board it holds,
    // is acted on; anything else dropped from outside is refused.
    const std::optional<Board> source = m_deps.boards->board(transfer.fromBoardId);
    if (!source || !m_deps.boards->board(targetBoardId))
        return false;
    const bool knownItem = std::any_of(source->items.cbegin(), source->items.cend(),
                                       [&](const Item& item) { return item.id == transfer.itemId; });
    if (!knownItem)
        return false;
    // The task is not awaited: a QCoro coroutine starts at once and runs on after its task object
    // is gone, so the drop is answered without waiting for the move.
    moveDroppedItem(transfer, targetBoardId);
    return true;
}

// The parameters are taken by value because the coroutine can outlive the drop handler's
// arguments.
QCoro::Task<> SidebarBoardsViewModel::moveDroppedItem(ItemTransfer transfer, QUuid targetBoardId)
{
    // The boards as they are now: the list may have changed since the drop.
    BoardViewModel* engine = m_deps.boards;
    // Held in a local, so the code after the co_await reads no member of this object; the toast
    // manager itself must still exist by then.
    ToastManager* toasts = m_deps.toasts;
    ModelContext& context = *m_deps.context;
    // Copies, not pointers into the engine's list, so they stay valid in the coroutine while that
    // list changes during the move. If either board is gone, the coroutine ends without a toast.
    std::optional<Board> source;
    std::optional<Board> target;
    for (const Board& board : engine->boards()) {
        if (!source && board.id == transfer.fromBoardId)
            source = board;
        if (!target && board.id == targetBoardId)
            target = board;
    }
    if (!source || !target)
        co_return;
    const BoardViewModel::MoveResult result = co_await engine->moveItem(transfer.itemId, *source, *target, context);
    // Nothing to say for a second drop of a card whose move is on its way.
    if (!result.message.isEmpty())
        toasts->show(result.message, result.isError ? ToastType::Error : ToastType::Success, dropToastSeconds);
}

} // namespace pellor

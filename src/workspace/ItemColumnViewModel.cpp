/*
 * Turns a board's filtered items into what one tab shows: derive splits them into active and
 * archived lists, and a counter says how many active ones are revealed. Input comes through
 * setInput or resetForNewBoard, which derive first, since the paging rules count the derived list.
 * Both end in showRevealedRows, as does the timer; because that runs the paging trigger on the
 * last revealed row, further pages follow by themselves until the active items are used up. Hover,
 * edit and drop states have signals of their own.
 */
#include "workspace/ItemColumnViewModel.h"

#include <algorithm>

namespace pellor {

ItemColumnViewModel::ItemColumnViewModel(int pageDelayMs, QObject* parent)
    : QObject(parent)
{
    m_pageStep.setSingleShot(true);
    m_pageStep.setInterval(pageDelayMs);
    connect(&m_pageStep, &QTimer::timeout, this, [this] {
        m_visibleItemCount = std::min(m_visibleItemCount + pageSize, m_pendingActiveCount);
        // Cleared before the rows are shown, because rowShown starts no step while one is loading.
        // With 60 active items the count goes from 25 to 50 to 60 in two timer runs.
        m_isLoadingMore = false;
        showRevealedRows();
    });
}

QList<Item> ItemColumnViewModel::columnItems(const QList<Item>& items, ViewMode tab)
{
    const ItemStatus status = itemStatus(tab);
    QList<Item> listed;
    for (const Item& item : items) {
        if (item.status == status)
            listed.append(item);
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Item& a, const Item& b) { return a.updatedAt > b.updatedAt; });
    return listed;
}

void ItemColumnViewModel::derive()
{
    QList<Item> listed = columnItems(m_items, m_tab);
    m_active.clear();
    m_archived.clear();
    m_columnIds.clear();
    m_columnIds.reserve(listed.size());
    for (Item& item : listed) {
        // The id is read before the item is moved away below.
        m_columnIds.append(item.id);
        // Only the Done tab sets archived items apart.
        if (m_tab == ViewMode::done && item.archivedAt)
            m_archived.append(std::move(item));
        else
            m_active.append(std::move(item));
    }
}

void ItemColumnViewModel::setInput(ViewMode tab, const QList<Item>& items)
{
    // The old ids and tab are taken before they are overwritten. A change that leaves the ids and
    // their order alone skips adjust.
    const QList<QUuid> before = m_columnIds;
    const bool tabChanged = tab != m_tab;
    m_items = items;
    m_tab = tab;
    derive();
    if (tabChanged)
        changeTab(tab);
    else if (m_columnIds != before)
        adjust();
    pruneHover();
    showRevealedRows();
}

void ItemColumnViewModel::resetForNewBoard(ViewMode tab, const QList<Item>& items)
{
    cancelPageStep();
    m_items = items;
    m_tab = tab;
    derive();
    // adjust only lowers a count above zero, so a full page is set first and then cut to the list:
    // 10 active items give 10.
    m_visibleItemCount = pageSize;
    m_isArchivedSectionCollapsed = true;
    setArchivedDropTargeted(false);
    setHoveredItemId(std::nullopt);
    adjust();
    showRevealedRows();
}

void ItemColumnViewModel::adjust()
{
    const int activeCount = int(m_active.size());
    if (activeCount == 0) {
        cancelPageStep();
        // Zero marks an empty column: the next adjust that finds items opens a first page again.
        m_visibleItemCount = 0;
    } else if (m_visibleItemCount == 0) {
        m_visibleItemCount = std::min(activeCount, pageSize);
    } else {
        // This only ever shrinks the count; growth is left to the page steps.
        m_visibleItemCount = std::min(m_visibleItemCount, activeCount);
    }
}

void ItemColumnViewModel::changeTab(ViewMode tab)
{
    cancelPageStep();
    m_visibleItemCount = std::min(int(m_active.size()), pageSize);
    if (tab == ViewMode::done)
        m_isArchivedSectionCollapsed = true;
    setArchivedDropTargeted(false);
}

void ItemColumnViewModel::disappear()
{
    cancelPageStep();
    setArchivedDropTargeted(false);
    emit rowsChanged();
}

void ItemColumnViewModel::rowShown(int row, int activeCount)
{
    // With 25 of 60 revealed, rows 20 to 24 ask for more; row 19 does not.
    if (m_visibleItemCount < activeCount && row >= m_visibleItemCount - 5 && !m_isLoadingMore)
        startPageStep(activeCount);
}

void ItemColumnViewModel::startPageStep(int activeCount)
{
    m_isLoadingMore = true;
    m_pendingActiveCount = activeCount;
    m_pageStep.start(); // restarting cancels the step still pending
    if (!m_revealing)
        emit rowsChanged();
}

void ItemColumnViewModel::cancelPageStep()
{
    m_pageStep.stop();
    m_isLoadingMore = false;
}

void ItemColumnViewModel::showRevealedRows()
{
    // Every revealed row counts as shown the moment it is added, so the
    // last one stands for all of them. The rows and the page step they may
    // start are told in one signal: the list is rebuilt once.
    m_revealing = true;
    if (m_visibleItemCount > 0)
        rowShown(m_visibleItemCount - 1, int(m_active.size()));
    m_revealing = false;
    emit rowsChanged();
}

void ItemColumnViewModel::toggleArchivedSection()
{
    m_isArchivedSectionCollapsed = !m_isArchivedSectionCollapsed;
    emit rowsChanged();
}

void ItemColumnViewModel::setArchivedDropTargeted(bool targeted)
{
    if (m_isArchivedDropTargeted == targeted)
        return;
    m_isArchivedDropTargeted = targeted;
    emit archivedDropTargetedChanged();
}

void ItemColumnViewModel::setHoveredItemId(const std::optional<QUuid>& id)
{
    if (m_hoveredItemId == id)
        return;
    m_hoveredItemId = id;
    emit hoveredItemIdChanged();
}

void ItemColumnViewModel::setEditingItemId(const std::optional<QUuid>& id)
{
    if (m_editingItemId == id)
        return;
    m_editingItemId = id;
    emit editingItemIdChanged();
}

void ItemColumnViewModel::pruneHover()
{
    if (!m_hoveredItemId)
        return;
    // Searched in all the filtered items, not just the tab's, so an item that moved to another tab
    // keeps the hover.
    const bool listed = std::any_of(m_items.cbegin(), m_items.cend(),
                                    [&](const Item& item) { return item.id == *m_hoveredItemId; });
    if (!listed)
        setHoveredItemId(std::nullopt);
}

bool ItemColumnViewModel::isCopyShortcutAvailable() const
{
    // With nothing being edited, the editing id is empty and differs from any hovered id, so the
    // shortcut is available.
    return m_hoveredItemId && m_hoveredItemId != m_editingItemId;
}

std::optional<QString> ItemColumnViewModel::hoveredContentToCopy() const
{
    if (!m_hoveredItemId)
        return std::nullopt;
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [&](const Item& item) { return item.id == *m_hoveredItemId; });
    // Trimming only tests for text; the copy keeps its outer whitespace.
    if (found == m_items.cend() || found->content.trimmed().isEmpty())
        return std::nullopt;
    return found->content;
}

std::optional<Item> ItemColumnViewModel::archiveDropTarget(const std::optional<ItemTransfer>& transfer,
                                                           const Board& selected)
{
    if (!transfer || !selected.isActive || transfer->fromBoardId != selected.id)
        return std::nullopt;
    const auto found = std::find_if(selected.items.cbegin(), selected.items.cend(),
                                    [&](const Item& item) { return item.id == transfer->itemId; });
    // Status and archive state are read from the board's own item, not the dragged payload, so an
    // item archived during the drag is refused.
    if (found == selected.items.cend() || found->status != ItemStatus::done || found->archivedAt)
        return std::nullopt;
    return *found;
}

} // namespace pellor

#pragma once

#include "model/Board.h"
#include "model/Item.h"
#include "model/ItemTransfer.h"
#include "workspace/ViewMode.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <QUuid>

#include <optional>

namespace pellor {

// The state of the item column of one board: which of the filtered items the
// shown tab lists and in which order (newest change first), how many of them
// are revealed so far (25 more every page step), the archived section of the
// Done tab, and the hovered and edited items. Views only lay this out.
class ItemColumnViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int visibleItemCount READ visibleItemCount NOTIFY rowsChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY rowsChanged)
    Q_PROPERTY(bool isArchivedSectionCollapsed READ isArchivedSectionCollapsed NOTIFY rowsChanged)
    Q_PROPERTY(bool isArchivedDropTargeted READ isArchivedDropTargeted NOTIFY archivedDropTargetedChanged)
    Q_PROPERTY(std::optional<QUuid> hoveredItemId READ hoveredItemId WRITE setHoveredItemId NOTIFY hoveredItemIdChanged)
    Q_PROPERTY(std::optional<QUuid> editingItemId READ editingItemId WRITE setEditingItemId NOTIFY editingItemIdChanged)

public:
    static constexpr int pageSize = 25;
    static constexpr int defaultPageDelayMs = 200;

    explicit ItemColumnViewModel(int pageDelayMs = defaultPageDelayMs, QObject* parent = nullptr);

    // The tab shown and the workspace's filtered items (all statuses). A new
    // tab starts its paging over; a changed list keeps what is revealed.
    void setInput(ViewMode tab, const QList<Item>& items);
    // Another board: everything but the edited item starts over.
    void resetForNewBoard(ViewMode tab, const QList<Item>& items);
    // The column left the screen.
    void disappear();

    ViewMode tab() const { return m_tab; }
    const QList<Item>& items() const { return m_items; }
    // The tab's items, newest change first; in the Done tab without the archived ones.
    const QList<Item>& activeItems() const { return m_active; }
    // The Done tab's archived items in column order; empty in the other tabs.
    const QList<Item>& archivedItems() const { return m_archived; }
    bool showsArchivedSection() const { return m_tab == ViewMode::done; }

    int visibleItemCount() const { return m_visibleItemCount; }
    bool isLoadingMore() const { return m_isLoadingMore; }

    // A revealed row at position `row` came on screen: near the end of the
    // revealed rows it asks for the next page.
    void rowShown(int row, int activeCount);
    // How long the next page takes to come in; a page on its way comes that
    // long from now.
    void setPageDelayMs(int delayMs) { m_pageStep.setInterval(delayMs); }

    bool isArchivedSectionCollapsed() const { return m_isArchivedSectionCollapsed; }
    void toggleArchivedSection();
    bool isArchivedDropTargeted() const { return m_isArchivedDropTargeted; }
    void setArchivedDropTargeted(bool targeted);

    const std::optional<QUuid>& hoveredItemId() const { return m_hoveredItemId; }
    void setHoveredItemId(const std::optional<QUuid>& id);
    const std::optional<QUuid>& editingItemId() const { return m_editingItemId; }
    void setEditingItemId(const std::optional<QUuid>& id);

    // Ctrl+C copies the hovered item unless that item is being edited.
    bool isCopyShortcutAvailable() const;
    // The hovered item's content exactly as stored, when it has any text.
    std::optional<QString> hoveredContentToCopy() const;

    // The item a drop on the archived header archives: a Done, unarchived
    // item of the selected (active) board, re-found there by id. Nothing
    // when the drop is refused.
    static std::optional<Item> archiveDropTarget(const std::optional<ItemTransfer>& transfer, const Board& selected);
    // Items of one tab, newest `updatedAt` first; equal times keep their order.
    static QList<Item> columnItems(const QList<Item>& items, ViewMode tab);

signals:
    // The revealed rows, the loading row or the archived section changed.
    void rowsChanged();
    void archivedDropTargetedChanged();
    void hoveredItemIdChanged();
    void editingItemIdChanged();

private:
    void derive();
    void adjust();
    void changeTab(ViewMode tab);
    void startPageStep(int activeCount);
    void cancelPageStep();
    // Tells that the rows changed, once the last revealed row has run the
    // paging trigger.
    void showRevealedRows();
    void pruneHover();

    ViewMode m_tab = ViewMode::inProgress;
    QList<Item> m_items;
    QList<Item> m_active;
    QList<Item> m_archived;
    QList<QUuid> m_columnIds;
    int m_visibleItemCount = pageSize;
    bool m_isLoadingMore = false;
    // The rows just revealed are being shown; a page step they start waits to be told with them.
    bool m_revealing = false;
    int m_pendingActiveCount = 0;
    QTimer m_pageStep;
    bool m_isArchivedSectionCollapsed = true;
    bool m_isArchivedDropTargeted = false;
    std::optional<QUuid> m_hoveredItemId;
    std::optional<QUuid> m_editingItemId;
};

} // namespace pellor

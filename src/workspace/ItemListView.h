#pragma once

#include <QListView>
#include "model/Item.h"
#include "ui/LinkRouter.h"
#include "ui/Popover.h"
#include "workspace/ViewMode.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>

class QMimeData;
class QShortcut;

namespace pellor {

class AimedScroll;
class AnimatedLevel;
class AppNotifications;
class ItemCardDelegate;
class ItemListModel;
class ItemRowDelegate;
class RowMeasurer;
class WorkspaceViewModel;
struct Item;
struct MentionRange;

// The scrolling column of the selected board's items, shown as cards. It
// follows the column's view model row by row and turns pointer and keys into
// card actions: hover, a click to open or close a long text, a double click
// (or Return) to edit inline, the context menu (right click, the menu key or
// Shift+F10), the assignee button and its picker, dragging a card and merging
// a card dropped on another. It also takes cards dropped on the archived
// header, toggles that section (a click, or Return or Space on the header the
// arrows reach), copies the hovered card with Ctrl+C and scrolls a
// highlighted item to the top.
class ItemListView : public QListView {
    Q_OBJECT

public:
    explicit ItemListView(WorkspaceViewModel& workspace, QWidget* parent = nullptr);

    ItemListModel& listModel() const { return *m_model; }
    ItemRowDelegate& rowDelegate() const { return *m_delegate; }
    ItemCardDelegate& cardDelegate() const { return *m_cards; }
    // Keeps the rows' heights true, measuring rows out of sight between turns.
    RowMeasurer& rowHeights() const { return *m_heights; }
    QShortcut* copyShortcut() const { return m_copy; }
    Popover* assigneePopover() const { return m_assigneePopover; }
    Popover* detailsPopover() const { return m_detailsPopover; }
    // The member card open for a clicked mention, if any.
    Popover* mentionPopover() const { return m_mentionPopover; }
    // Where links clicked on cards go (tests pass their own).
    void setLinkRouter(LinkRouter links) { m_links = std::move(links); }

    void setNotifications(AppNotifications* notifications);
    // Space kept free below the last row for the composer.
    void setBottomPadding(int padding);
    void scrollToItem(const QUuid& itemId);
    // Rebuilds the rows from the column's state; a new board or tab starts over.
    void showRows(bool startOver);

    // The card's rectangle in viewport coordinates; empty when not listed.
    QRect cardRectOf(const QUuid& itemId) const;
    // Opens the card's context menu at `viewportPoint` (blocks while it shows).
    void openContextMenu(const QUuid& itemId, const QPoint& viewportPoint);
    // What dragging the card carries; nothing when the card cannot be dragged.
    QMimeData* dragPayload(const QUuid& itemId) const;
    // The widget shown over a card (inline editor or AI proposal), if any.
    QWidget* cardWidget(const QUuid& itemId) const;

    // Never narrower than an open card editor needs for its footer.
    QSize minimumSizeHint() const override;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isOverArchivedHeader(const QPoint& point) const;
    void keepCurrentOnAStop();
    // Moves the keys to `index` without scrolling the list.
    void makeCurrent(const QModelIndex& index);
    // Scrolls on the highlight's spring until the row shows whole.
    void bringIntoSight(const QModelIndex& index);
    // Scrolls on the highlight's spring by how far `offset` finds the row
    // (in viewport coordinates) from where it should stand.
    void springToRow(const QModelIndex& index, std::function<int(const QRect& row)> offset);
    // The item whose card lies under `point`, if any.
    const Item* cardItemAt(const QPoint& point, QRect* card = nullptr) const;
    const Item* itemOf(const QUuid& itemId) const;
    void updateHover(const QPoint& point);
    // Where the pointer rests in the viewport; nothing when it is elsewhere or covered.
    std::optional<QPoint> pointerInViewport() const;
    // Re-reads the hovered card from the pointer after rows changed or scrolled.
    void refreshHoverFromPointer();
    void setHoveredCard(const std::optional<QUuid>& itemId);
    void setDropTarget(const std::optional<QUuid>& itemId, const std::optional<struct ItemTransfer>& dragged);
    void updateCopyShortcut();
    void cardChanged(const QUuid& itemId);
    // Lays the card's row out again: its height moved on.
    void relayOutCard(const QUuid& itemId);
    // The archived rows to list: all of them while open, those still on their way out while closing.
    QList<Item> shownArchivedItems(bool startOver);
    void archivedRowMoved(const QUuid& itemId);
    void syncCardWidgets();
    void showAssigneePicker(const QUuid& itemId);
    void showDetails(const QUuid& itemId);
    void showMentionCard(const QRect& card, const Item& item, const MentionRange& mention);

    WorkspaceViewModel& m_workspace;
    ItemListModel* m_model;
    ItemCardDelegate* m_cards;
    ItemRowDelegate* m_delegate;
    RowMeasurer* m_heights;
    QShortcut* m_copy;
    int m_bottomPadding = 96;
    int m_lastWidth = -1;
    QUuid m_shownBoardId;
    pellor::ViewMode m_shownTab = pellor::ViewMode::inProgress;
    std::optional<QUuid> m_hoveredCard;
    std::optional<QUuid> m_dropTarget;
    std::optional<QUuid> m_pressedCard;
    QPoint m_pressPoint;
    // The widget each card has open and what kind it is.
    QHash<QUuid, QPair<QPersistentModelIndex, int>> m_openWidgets;
    QTimer m_workingFrame;
    QPointer<Popover> m_assigneePopover;
    QPointer<Popover> m_detailsPopover;
    QPointer<Popover> m_mentionPopover;
    LinkRouter m_links;
    AnimatedLevel* m_archivedDrop;
    AimedScroll* m_scroll;
    bool m_archivedOpen = false;
    QList<Item> m_leavingArchived;
    bool m_dropLeavingQueued = false;
};

} // namespace pellor

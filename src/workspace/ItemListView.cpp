#include "workspace/ItemListView.h"

#include "model/ItemTransfer.h"
#include "ui/Animations.h"
#include "ui/Palette.h"
#include "workspace/ItemListModel.h"
#include "workspace/ItemRowDelegate.h"
#include "workspace/WorkspaceViewModel.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>

namespace pellor {

ItemListView::ItemListView(WorkspaceViewModel& workspace, QWidget* parent)
    : QListView(parent)
    , m_workspace(workspace)
    , m_model(new ItemListModel(this))
    , m_delegate(new ItemRowDelegate(
          [this] {
              ItemColumnViewModel& column = m_workspace.column();
              return ItemRowDelegate::State{column.hoveredItemId(),
                                            m_workspace.highlightedItemId(),
                                            column.isArchivedSectionCollapsed(),
                                            column.isArchivedDropTargeted(),
                                            m_workspace.selectedBoard().isActive,
                                            int(column.activeItems().size())};
          },
          this))
    , m_copy(new QShortcut(QKeySequence::Copy, this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setUniformItemSizes(false);
    setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setSingleStep(24);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Palette::mainContentBackground());
    colours.setColor(QPalette::Window, Palette::mainContentBackground());
    setPalette(colours);
    viewport()->setAutoFillBackground(true);

    m_copy->setContext(Qt::WindowShortcut);
    connect(m_copy, &QShortcut::activated, this, [this] { m_workspace.copyHoveredItem(); });

    ItemColumnViewModel& column = m_workspace.column();
    connect(&column, &ItemColumnViewModel::rowsChanged, this, [this] { showRows(false); });
    connect(&column, &ItemColumnViewModel::hoveredItemIdChanged, this, [this] {
        updateCopyShortcut();
        viewport()->update();
    });
    connect(&column, &ItemColumnViewModel::editingItemIdChanged, this, &ItemListView::updateCopyShortcut);
    connect(&column, &ItemColumnViewModel::archivedDropTargetedChanged, this, [this] { viewport()->update(); });
    connect(&m_workspace, &WorkspaceViewModel::highlightedItemIdChanged, this, [this] { viewport()->update(); });
    connect(&m_workspace, &WorkspaceViewModel::scrollToItemRequested, this, &ItemListView::scrollToItem);
    connect(&m_workspace, &WorkspaceViewModel::boardChanged, this, [this] {
        m_delegate->setMembers(m_workspace.selectedBoard().users);
        m_model->setDragEnabled(m_workspace.selectedBoard().isActive);
    });
    m_delegate->setMembers(m_workspace.selectedBoard().users);
    m_model->setDragEnabled(m_workspace.selectedBoard().isActive);
    updateCopyShortcut();
    showRows(true);
}

void ItemListView::showRows(bool startOver)
{
    ItemColumnViewModel& column = m_workspace.column();
    // Another board or tab starts the column over, at its top.
    const QUuid boardId = m_workspace.selectedBoard().id;
    if (boardId != m_shownBoardId || column.tab() != m_shownTab) {
        startOver = true;
        m_shownBoardId = boardId;
        m_shownTab = column.tab();
    }
    QList<ItemListModel::Row> rows;
    const QList<Item> visible = column.visibleItems();
    rows.reserve(visible.size() + column.archivedItems().size() + 3);
    for (const Item& item : visible)
        rows.append({ItemListModel::RowKind::item, item, 0, rows.isEmpty()});
    if (column.isLoadingMore())
        rows.append({ItemListModel::RowKind::loading, {}, 0, false});
    if (column.showsArchivedSection()) {
        rows.append({ItemListModel::RowKind::archivedHeader, {}, int(column.archivedItems().size()), false});
        if (!column.isArchivedSectionCollapsed()) {
            for (const Item& item : column.archivedItems())
                rows.append({ItemListModel::RowKind::archivedItem, item, 0, false});
        }
    }
    rows.append({ItemListModel::RowKind::footer, {}, m_bottomPadding, false});
    if (startOver) {
        m_model->reset(rows);
        scrollToTop();
    } else
        m_model->apply(rows);
}

void ItemListView::setBottomPadding(int padding)
{
    if (m_bottomPadding == padding)
        return;
    m_bottomPadding = padding;
    showRows(false);
}

void ItemListView::scrollToItem(const QUuid& itemId)
{
    const QModelIndex index = m_model->indexOfItem(itemId);
    if (!index.isValid())
        return;
    // The row's top (its spacer included) comes to the top of the area.
    const int target = std::clamp(verticalScrollBar()->value() + visualRect(index).top(), verticalScrollBar()->minimum(),
                                  verticalScrollBar()->maximum());
    Animations::animate(verticalScrollBar(), "value", target, 300, QEasingCurve::OutCubic);
}

bool ItemListView::isOverArchivedHeader(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() && m_model->row(index.row()).kind == ItemListModel::RowKind::archivedHeader;
}

void ItemListView::updateHover(const QPoint& point)
{
    const QModelIndex index = indexAt(point);
    std::optional<QUuid> hovered;
    if (index.isValid()) {
        const ItemListModel::Row& row = m_model->row(index.row());
        const bool isItem = row.kind == ItemListModel::RowKind::item || row.kind == ItemListModel::RowKind::archivedItem;
        if (isItem && ItemRowDelegate::cardRect(visualRect(index), row.isFirst).contains(point))
            hovered = row.item.id;
    }
    m_workspace.column().setHoveredItemId(hovered);
}

void ItemListView::updateCopyShortcut()
{
    m_copy->setEnabled(m_workspace.column().isCopyShortcutAvailable());
}

void ItemListView::mouseMoveEvent(QMouseEvent* event)
{
    updateHover(event->position().toPoint());
    QListView::mouseMoveEvent(event);
}

void ItemListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isOverArchivedHeader(event->position().toPoint())) {
        m_workspace.column().toggleArchivedSection();
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void ItemListView::leaveEvent(QEvent* event)
{
    m_workspace.column().setHoveredItemId(std::nullopt);
    QListView::leaveEvent(event);
}

void ItemListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(ItemTransfer::mimeType()) && m_workspace.selectedBoard().isActive)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ItemListView::dragMoveEvent(QDragMoveEvent* event)
{
    // Only the archived header takes drops here, and only on an active board.
    const bool onHeader = m_workspace.selectedBoard().isActive && isOverArchivedHeader(event->position().toPoint());
    m_workspace.column().setArchivedDropTargeted(onHeader);
    if (onHeader)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ItemListView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_workspace.column().setArchivedDropTargeted(false);
    QListView::dragLeaveEvent(event);
}

void ItemListView::dropEvent(QDropEvent* event)
{
    const bool onHeader = m_workspace.selectedBoard().isActive && isOverArchivedHeader(event->position().toPoint());
    if (onHeader && m_workspace.dropOnArchivedSection(ItemTransfer::readFrom(*event->mimeData())))
        event->acceptProposedAction();
    else
        event->ignore();
    m_workspace.column().setArchivedDropTargeted(false);
}

void ItemListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Row heights depend on the width; let the view ask again.
    if (width() != m_lastWidth) {
        m_lastWidth = width();
        scheduleDelayedItemsLayout();
    }
}

} // namespace pellor

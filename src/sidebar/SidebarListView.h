#pragma once

#include "sidebar/SidebarDropTarget.h"

#include <QListView>
#include "ui/Popover.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <optional>

class QMenu;
class QPainter;

namespace pellor {

class Popover;
class SidebarBoardsViewModel;
class SidebarRowLooks;
struct SidebarRow;
class SidebarModel;

// The sidebar's scrolling list of boards and dividers. Board rows are
// dragged to reorder (active mode) and take dropped items; a hovered divider
// shows its colour and delete controls; right-clicking a row offers the
// divider commands. From the keyboard, Up and Down move through boards and
// dividers, and the menu key, Shift+F10 (or Return on a divider) opens the
// current row's menu. Where a drag would land is decided by
// SidebarDropTarget; this view finds the place and paints the answer.
class SidebarListView : public QListView {
    Q_OBJECT

public:
    SidebarListView(SidebarModel& model, SidebarBoardsViewModel& list, QWidget* parent = nullptr);

    // The place under a point of the viewport, as the drop decision reads it.
    SidebarDropTarget::Place placeAt(const QPoint& point) const;
    // The divider whose controls show (hovered, its palette open, or reached by keys).
    std::optional<QUuid> activeDivider() const;
    // Where the rows' looks stand on their way.
    const SidebarRowLooks& looks() const { return *m_looks; }

    // Context menus, built for the row at `index`; nullptr when the row offers none.
    QMenu* makeContextMenu(const QModelIndex& index);

signals:
    void boardClicked(const pellor::Board& board);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class DividerControl { none, color, remove };

    SidebarDrop dropFor(const QDropEvent* event) const;
    void showDropHover(const SidebarDrop& drop);
    QModelIndex dividerIndex(const QUuid& id) const;
    DividerControl dividerControlAt(const QPoint& point, QModelIndex* index) const;
    void openPalette(const QModelIndex& index);
    void setHoveredDivider(std::optional<QUuid> id);
    // The divider and control looks follow what is active and hovered.
    void showDividerLooks();
    void paintDividerControls(QPainter& painter, const QRect& rect, const SidebarRow& row, qreal activeness) const;
    // The rows' drop marks and gaps follow the model's state.
    void followRowStates();
    void setHoveredBoard(const QPoint& point);
    void noteRowPlaces();
    void slideMovedRows();
    void keepSpinnerTurning();
    // The next board row from `row` in direction `step`, or -1.
    int boardRowFrom(int row, int step) const;
    // The next row the keys stop on (a board, or a divider while boards are
    // arranged), or -1.
    int keyRowFrom(int row, int step) const;
    // The selected board's row (or the first board's), or -1.
    int selectedBoardRow() const;
    // The divider the keys are on, while they are.
    std::optional<QUuid> keyboardDivider() const;
    // The current row's context menu, opened from the keyboard.
    void openMenuOfCurrentRow();

    SidebarModel& m_model;
    SidebarBoardsViewModel& m_list;
    SidebarRowLooks* m_looks;
    QHash<QUuid, int> m_rowTopsBeforeMove;
    std::optional<QUuid> m_hoveredDivider;
    std::optional<QUuid> m_paletteDivider;
    DividerControl m_hoveredControl = DividerControl::none;
    QPointer<Popover> m_palette;
    QPersistentModelIndex m_pressed;
    QPoint m_pressPosition;
    QTimer m_spinnerTimer;
    bool m_currentRowRemoved = false;
};

} // namespace pellor

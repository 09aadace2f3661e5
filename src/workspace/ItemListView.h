#pragma once

#include <QListView>
#include "workspace/ViewMode.h"

#include <QUuid>

class QShortcut;

namespace pellor {

class ItemListModel;
class ItemRowDelegate;
class WorkspaceViewModel;

// The scrolling column of the selected board's items. It follows the
// column's view model row by row, reports the hovered card, starts card
// drags, takes cards dropped on the archived header, toggles that section,
// copies the hovered card with Ctrl+C and scrolls a highlighted item to the top.
class ItemListView : public QListView {
    Q_OBJECT

public:
    explicit ItemListView(WorkspaceViewModel& workspace, QWidget* parent = nullptr);

    ItemListModel& listModel() const { return *m_model; }
    ItemRowDelegate& rowDelegate() const { return *m_delegate; }
    QShortcut* copyShortcut() const { return m_copy; }

    // Space kept free below the last row for the composer.
    void setBottomPadding(int padding);
    void scrollToItem(const QUuid& itemId);
    // Rebuilds the rows from the column's state; a new board or tab starts over.
    void showRows(bool startOver);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isOverArchivedHeader(const QPoint& point) const;
    void updateHover(const QPoint& point);
    void updateCopyShortcut();

    WorkspaceViewModel& m_workspace;
    ItemListModel* m_model;
    ItemRowDelegate* m_delegate;
    QShortcut* m_copy;
    int m_bottomPadding = 96;
    int m_lastWidth = -1;
    QUuid m_shownBoardId;
    pellor::ViewMode m_shownTab = pellor::ViewMode::inProgress;
};

} // namespace pellor

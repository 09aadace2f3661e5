#pragma once

#include "reports/BoardsOverviewView.h"

#include <QPointer>
#include <QWidget>

#include "app/SidebarSplitView.h"

namespace pellor {

class ContentViewModel;
class RailView;
class RailViewModel;
class SidebarBoardsViewModel;
class SidebarView;
class SidebarViewModel;
class ToastManager;
class ToastOverlay;
class MainContentView;
class BoardViewModel;
class ModelContext;

// The main window's content: the rail, a rule, and the sidebar beside the
// selected board's workspace, with the toast along the bottom and a soft
// shade along the top. The rail switches the sidebar's mode and the
// overview. Hiding the sidebar slides it away; the window keeps its size.
class ContentView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int sidebarWidth READ sidebarWidth WRITE setSidebarWidth)

public:
    // The view takes the workspace over; it follows the window's tab and sidebar.
    ContentView(ContentViewModel& model, BoardViewModel& boards, ModelContext& context, ToastManager& toasts,
                MainContentView* workspace, QWidget* parent = nullptr);

    ContentViewModel& model() const { return m_model; }
    RailView* rail() const { return m_rail; }
    SidebarView* sidebar() const { return m_sidebar; }
    MainContentView* workspace() const { return m_workspace; }
    RailViewModel* railModel() const { return m_railModel; }
    SidebarSplitView* splitView() const { return m_split; }
    ToastOverlay* toastOverlay() const { return m_toasts; }
    // The boards overview while it covers the board area (or fades away), else none.
    BoardsOverviewView* boardsOverview() const { return m_overview; }

    // Moves keyboard focus one stop on or back, in the window's one order:
    // rail, sidebar (or the overview in its place), the workspace, then the
    // toast's action while one shows.
    bool moveFocus(bool forward);
    // Focus to the item list, where work starts and where it returns when the
    // focused control goes away; false when the list is not shown.
    bool focusItems();

    // The sidebar column's width now (0 while hidden).
    int sidebarWidth() const;
    void setSidebarWidth(int width);

    static constexpr int sidebarMinimumWidth = SidebarSplitView::minimumSidebarWidth;
    static constexpr int sidebarIdealWidth = SidebarSplitView::idealSidebarWidth;
    static constexpr int sidebarMaximumWidth = SidebarSplitView::maximumSidebarWidth;
    static constexpr int sidebarAnimationMs = 180;
    static constexpr int overviewFadeMs = 240;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void showSidebarVisibility();
    void showOverviewPresentation();
    void presentOverview();
    void dismissOverview();

    ContentViewModel& m_model;
    RailViewModel* m_railModel;
    RailView* m_rail;
    SidebarViewModel* m_sidebarModel;
    SidebarBoardsViewModel* m_boardList;
    SidebarView* m_sidebar;
    MainContentView* m_workspace;
    SidebarSplitView* m_split;
    ToastOverlay* m_toasts;
    QWidget* m_contentArea = nullptr;
    BoardViewModel* m_boards = nullptr;
    ModelContext* m_context = nullptr;
    QPointer<BoardsOverviewView> m_overview;
};

} // namespace pellor

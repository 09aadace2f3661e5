#pragma once

#include <QWidget>

class QSplitter;

namespace pellor {

class BoardListPlaceholder;
class ContentViewModel;
class RailPlaceholder;
class ToastManager;
class ToastOverlay;
class WorkspacePlaceholder;
class BoardViewModel;
class ModelContext;

// The main window's content: the rail, a rule, and the sidebar beside the
// selected board's workspace, with the toast along the bottom and a soft
// shade along the top. The rail, sidebar and workspace are stand-ins until
// their own views arrive. Hiding the sidebar slides it away; the window
// keeps its size.
class ContentView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int sidebarWidth READ sidebarWidth WRITE setSidebarWidth)

public:
    ContentView(ContentViewModel& model, BoardViewModel& boards, ModelContext& context, ToastManager& toasts,
                QWidget* parent = nullptr);

    ContentViewModel& model() const { return m_model; }
    RailPlaceholder* rail() const { return m_rail; }
    BoardListPlaceholder* sidebar() const { return m_sidebar; }
    WorkspacePlaceholder* workspace() const { return m_workspace; }
    QSplitter* splitView() const { return m_split; }
    ToastOverlay* toastOverlay() const { return m_toasts; }

    // The sidebar column's width now (0 while hidden).
    int sidebarWidth() const;
    void setSidebarWidth(int width);

    static constexpr int sidebarMinimumWidth = 180;
    static constexpr int sidebarIdealWidth = 260;
    static constexpr int sidebarMaximumWidth = 300;
    static constexpr int sidebarAnimationMs = 180;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showSidebarVisibility();
    void showOverviewPresentation();

    ContentViewModel& m_model;
    RailPlaceholder* m_rail;
    QSplitter* m_split;
    BoardListPlaceholder* m_sidebar;
    WorkspacePlaceholder* m_workspace;
    ToastOverlay* m_toasts;
    int m_restoreSidebarWidth = sidebarIdealWidth;
};

} // namespace pellor

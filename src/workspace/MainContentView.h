#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;

namespace pellor {

class AppNotifications;
class BoardInfoViewModel;
class FloatingNewItemComposer;
class IconButton;
class ItemListView;
class StatusTabsView;
class WorkspaceHeaderView;
class WorkspaceViewModel;

// The board workspace: the header, the status tabs and the item column of
// the selected board, with the new-item composer floating over the bottom
// and, while the sidebar is hidden, a strip along the left edge whose button
// brings it back. It answers the "New Item" and "Sync Board Items" commands.
class MainContentView : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        // Opens the board settings window ("users": on its Users tab).
        std::function<void(const std::optional<QString>& value)> openSettings;
        std::function<void()> toggleSidebar;
    };

    MainContentView(WorkspaceViewModel& workspace, AppNotifications* notifications, Actions actions,
                    QWidget* parent = nullptr);
    ~MainContentView() override;

    WorkspaceViewModel& workspace() const { return m_workspace; }
    BoardInfoViewModel& boardInfo() const { return *m_info; }
    WorkspaceHeaderView* header() const { return m_header; }
    StatusTabsView* tabs() const { return m_tabs; }
    ItemListView* itemList() const { return m_list; }
    FloatingNewItemComposer* composer() const { return m_composer; }
    IconButton* showSidebarButton() const { return m_showSidebar; }
    // The workspace's parts in Tab order: header, status tabs, items, composer.
    QList<QWidget*> tabAreas() const;

    void setSidebarHidden(bool hidden);
    bool isSidebarHidden() const { return m_sidebarHidden; }
    bool isHoveringSidebarRevealArea() const { return m_hoveringRevealArea; }

    static constexpr int revealStripWidth = 28;

    // Never narrower than the composer needs in its corner.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showItems();
    void showComposer();
    void placeOverlays();
    void setHoveringRevealArea(bool hovering);
    void showRevealButton();

    WorkspaceViewModel& m_workspace;
    Actions m_actions;
    BoardInfoViewModel* m_info;
    WorkspaceHeaderView* m_header;
    StatusTabsView* m_tabs;
    ItemListView* m_list;
    FloatingNewItemComposer* m_composer;
    IconButton* m_showSidebar;
    QGraphicsOpacityEffect* m_revealOpacity;
    bool m_sidebarHidden = false;
    bool m_hoveringRevealArea = false;
};

} // namespace pellor

#pragma once

#include <QSplitter>

namespace pellor {

// The sidebar beside the workspace, with a hairline between them that the
// user can drag. The sidebar keeps the width it was given (at first its
// ideal width, later the one the user dragged it to) while the workspace
// keeps the least room it needs; in a narrower window it gives way down to
// its own least width. Its width so follows the window's width and the
// user's hand, never what the workspace happens to show.
class SidebarSplitView : public QSplitter {
    Q_OBJECT

public:
    SidebarSplitView(QWidget* sidebar, QWidget* workspace, QWidget* parent = nullptr);

    // The width the sidebar takes where the window leaves room for it.
    int preferredSidebarWidth() const { return m_preferred; }
    // The sidebar's width in a split view `width` wide.
    int sidebarWidthFor(int width) const;
    // Sets the sidebar's width now; the slide in and out runs through it.
    void setSidebarWidth(int width);
    // While the sidebar slides in or out, its width is the slide's, from
    // its full width down to nothing and back; the window keeps room for it.
    void setSliding(bool sliding);
    bool isSliding() const { return m_sliding; }

    static constexpr int minimumSidebarWidth = 180;
    static constexpr int idealSidebarWidth = 260;
    static constexpr int maximumSidebarWidth = 300;

protected:
    QSplitterHandle* createHandle() override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitSidebar();
    int workspaceLeastWidth() const;

    QWidget* m_sidebar;
    QWidget* m_workspace;
    int m_preferred = idealSidebarWidth;
    bool m_sliding = false;
    int m_slideWidth = 0; // where the slide has come to
    QSizePolicy m_sidebarPolicy;
};

} // namespace pellor

#include "app/SidebarSplitView.h"

#include "ui/Palette.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace pellor {

namespace {

// The divider: a hairline, drawn here rather than through a style sheet,
// which would restyle every widget of both panes. Its grip is a few pixels
// wider than the line; the line moves by as much as the pointer does,
// wherever on the grip the press came, so a press alone moves nothing and
// a drag back to where it began puts the line back where it was.
class HairlineHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::hairline());
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        QSplitterHandle::mousePressEvent(event);
        if (event->button() != Qt::LeftButton)
            return;
        m_pressedAt = event->globalPosition().toPoint().x();
        m_lineAtPress = mapToParent(contentsRect().topLeft()).x();
        m_dragging = true;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_dragging && (event->buttons() & Qt::LeftButton))
            moveSplitter(m_lineAtPress + event->globalPosition().toPoint().x() - m_pressedAt);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_dragging = false;
        QSplitterHandle::mouseReleaseEvent(event);
    }

private:
    bool m_dragging = false;
    int m_pressedAt = 0;
    int m_lineAtPress = 0;
};

} // namespace

SidebarSplitView::SidebarSplitView(QWidget* sidebar, QWidget* workspace, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
    , m_sidebar(sidebar)
    , m_workspace(workspace)
{
    m_sidebar->setMinimumWidth(minimumSidebarWidth);
    m_sidebar->setMaximumWidth(maximumSidebarWidth);
    addWidget(m_sidebar);
    addWidget(m_workspace);
    setChildrenCollapsible(false);
    setOpaqueResize(true);
    setHandleWidth(1);
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    setSizes({idealSidebarWidth, 10000});
    // Only the user's drag changes the width the sidebar keeps.
    connect(this, &QSplitter::splitterMoved, this, [this] {
        if (!m_sliding && !m_sidebar->isHidden())
            m_preferred = std::clamp(sizes().value(0), minimumSidebarWidth, maximumSidebarWidth);
    });
}

int SidebarSplitView::workspaceLeastWidth() const
{
    return m_workspace->minimumSizeHint().expandedTo(m_workspace->minimumSize()).width();
}

int SidebarSplitView::sidebarWidthFor(int width) const
{
    const int room = width - handleWidth() - workspaceLeastWidth();
    return std::clamp(std::min(m_preferred, room), minimumSidebarWidth, maximumSidebarWidth);
}

void SidebarSplitView::setSidebarWidth(int width)
{
    const int total = this->width() > 0 ? this->width() : sizeHint().width();
    if (m_sliding) {
        // The window keeps room for the width the slide has come to beside
        // the workspace's least: one too narrow grows with the sidebar,
        // frame by frame, rather than all at once when the slide ends. The
        // sidebar takes what room there is meanwhile, never the workspace's.
        m_slideWidth = width;
        setMinimumWidth(width + handleWidth() + workspaceLeastWidth());
        width = std::min(width, std::max(total - handleWidth() - workspaceLeastWidth(), 0));
    }
    setSizes({width, std::max(total - width, 1)});
}

void SidebarSplitView::setSliding(bool sliding)
{
    if (sliding == m_sliding)
        return;
    // While it slides, the sidebar's whole width moves, down to nothing: it
    // neither holds its least width nor the least its content asks for.
    if (sliding) {
        m_sliding = true; // first: the layout these changes ask for must not fit the sidebar
        m_slideWidth = m_sidebar->isHidden() ? 0 : sizes().value(0);
        m_sidebarPolicy = m_sidebar->sizePolicy();
        QSizePolicy anyWidth = m_sidebarPolicy;
        anyWidth.setHorizontalPolicy(QSizePolicy::Ignored);
        m_sidebar->setSizePolicy(anyWidth);
        m_sidebar->setMinimumWidth(0);
        return;
    }
    m_sidebar->setSizePolicy(m_sidebarPolicy);
    m_sidebar->setMinimumWidth(minimumSidebarWidth);
    setMinimumWidth(0); // the least of the sidebar and the workspace again
    m_sliding = false;
    fitSidebar();
}

void SidebarSplitView::fitSidebar()
{
    if (m_sliding || m_sidebar->isHidden() || width() <= 0)
        return;
    const int wanted = sidebarWidthFor(width());
    if (sizes().value(0) != wanted)
        setSidebarWidth(wanted);
}

QSplitterHandle* SidebarSplitView::createHandle()
{
    return new HairlineHandle(orientation(), this);
}

bool SidebarSplitView::event(QEvent* event)
{
    // The splitter shares out its width again when a pane's least width
    // changes or it first shows; the sidebar then takes its own width again.
    const bool handled = QSplitter::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        fitSidebar();
    return handled;
}

void SidebarSplitView::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    // A window growing to make room for a slide gives the sidebar that room.
    if (m_sliding && !m_sidebar->isHidden())
        setSidebarWidth(m_slideWidth);
    fitSidebar();
}

} // namespace pellor

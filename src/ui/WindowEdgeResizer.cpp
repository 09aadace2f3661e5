/*
 * Turns pointer events on a window's native handle into resize cursors and system resizes. One
 * object filters two targets: the widget, whose show and handle-change events say when to attach,
 * and the handle, whose mouse events are tested against the edges. Both the cursor and the press
 * go through edgesAt(), so the cursor shown matches the resize a press would start.
 */
#include "ui/WindowEdgeResizer.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace pellor {

WindowEdgeResizer::WindowEdgeResizer(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
    attachToHandle();
}

// With a 200 by 100 window and a grip of 5, x below 5 is left and x from 195 is right; (2, 97)
// gives left and bottom, a corner.
Qt::Edges WindowEdgeResizer::edgesAt(const QPointF& position, const QSize& size, int grip)
{
    Qt::Edges edges;
    if (position.x() < grip)
        edges |= Qt::LeftEdge;
    if (position.x() >= size.width() - grip)
        edges |= Qt::RightEdge;
    if (position.y() < grip)
        edges |= Qt::TopEdge;
    if (position.y() >= size.height() - grip)
        edges |= Qt::BottomEdge;
    return edges;
}

Qt::CursorShape WindowEdgeResizer::cursorFor(Qt::Edges edges)
{
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    // Corners are tested before single sides, since a corner also satisfies the side tests.
    if ((left && top) || (right && bottom))
        return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom))
        return Qt::SizeBDiagCursor;
    if (left || right)
        return Qt::SizeHorCursor;
    if (top || bottom)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

void WindowEdgeResizer::attachToHandle()
{
    if (!m_window)
        return;
    QWindow* handle = m_window->windowHandle();
    if (!handle || handle == m_handle)
        return;
    // A window can get a new native handle; the filter moves along, so just one handle is watched.
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = handle;
    m_handle->installEventFilter(this);
}

bool WindowEdgeResizer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        // The native handle exists only once the window is shown.
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
            attachToHandle();
        return false;
    }
    if (watched != m_handle || !m_window)
        return false;

    // Equal minimum and maximum sizes mean a fixed-size window, which gets neither cursor nor
    // resize.
    const bool resizable = !m_window->isMaximized() && !m_window->isFullScreen()
        && m_window->minimumSize() != m_window->maximumSize();
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() == Qt::NoButton)
            showCursorFor(resizable ? edgesAt(mouse->position(), m_window->size()) : Qt::Edges());
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!resizable || mouse->button() != Qt::LeftButton)
            break;
        const Qt::Edges edges = edgesAt(mouse->position(), m_window->size());
        // Off the edges, or when the window system declines, the press goes on to the widgets.
        if (edges && m_handle->startSystemResize(edges))
            return true;
        break;
    }
    case QEvent::Leave:
        showCursorFor({});
        break;
    default:
        break;
    }
    return false;
}

void WindowEdgeResizer::showCursorFor(Qt::Edges edges)
{
    if (edges) {
        m_window->setCursor(cursorFor(edges));
        m_cursorSet = true;
    } else if (m_cursorSet) {
        // Unset only after this class set a cursor, so one set by other code survives moves away
        // from the edges.
        m_window->unsetCursor();
        m_cursorSet = false;
    }
}

} // namespace pellor

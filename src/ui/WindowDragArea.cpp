#include "ui/WindowDragArea.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace pellor {

WindowDragArea::WindowDragArea(QWidget* area)
    : QObject(area)
    , m_area(area)
    , m_systemMove(&WindowDragArea::defaultSystemMove)
{
    area->installEventFilter(this);
}

WindowDragArea* WindowDragArea::install(QWidget* area)
{
    return new WindowDragArea(area);
}

bool WindowDragArea::defaultSystemMove(QWindow* window)
{
    // An X window manager moves the window from wherever the pointer is when
    // it takes over, and may not yet have placed the window where the app
    // last put it: the window would trail the pointer by the drag distance.
    // So the app places the window itself, and hands it over only where it
    // cannot: on Wayland, and while the window fills the screen (what a drag
    // does to a maximized window is the window manager's to say).
    const bool appPlacesWindows = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (appPlacesWindows && !(window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return false;
    return window->startSystemMove();
}

void WindowDragArea::setSystemMove(SystemMove move)
{
    m_systemMove = std::move(move);
}

void WindowDragArea::track(bool on)
{
    if (m_tracking == on)
        return;
    m_tracking = on;
    m_following = false;
    // The moves and the release go to whichever widget took the press, so
    // they are watched for the whole application while the button is down.
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool WindowDragArea::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched != m_area || mouse->button() != Qt::LeftButton)
            return false;
        // The window system would start its move only after the release of
        // a quick click and then keep the window on the pointer; so nothing
        // is asked of it until the pointer has really moved.
        m_pressed = m_area;
        m_pressAt = mouse->globalPosition().toPoint();
        m_grab = m_pressAt - m_area->window()->pos();
        track(true);
        return false;
    }
    case QEvent::MouseMove: {
        if (!m_tracking || !watched->isWidgetType())
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!(mouse->buttons() & Qt::LeftButton)) {
            track(false); // the release went elsewhere
            return false;
        }
        const QPoint pointer = mouse->globalPosition().toPoint();
        if (m_following) {
            followPointer(pointer);
            return true;
        }
        if ((pointer - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return false;
        startMove(pointer);
        return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::ApplicationDeactivate:
    case QEvent::WindowDeactivate:
        if (m_tracking && (event->type() != QEvent::MouseButtonRelease
                           || static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton))
            track(false);
        return false;
    default:
        return false;
    }
}

void WindowDragArea::startMove(const QPoint& pointer)
{
    if (!m_pressed) {
        track(false);
        return;
    }
    emit moveRequested();
    // The pointer is a drag distance away from the press by now: the window
    // catches up first, or it would trail the pointer by that distance for
    // the whole drag.
    followPointer(pointer);
    QWindow* handle = m_pressed->window()->windowHandle();
    if (handle && m_systemMove && m_systemMove(handle)) {
        ++m_movesStarted;
        track(false);
        return;
    }
    m_following = true;
}

void WindowDragArea::followPointer(const QPoint& pointer)
{
    if (m_pressed)
        m_pressed->window()->move(pointer - m_grab);
}

} // namespace pellor

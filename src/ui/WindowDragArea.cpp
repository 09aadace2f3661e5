#include "ui/WindowDragArea.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace pellor {

WindowDragArea::WindowDragArea(QWidget* area)
    : QObject(area)
    , m_area(area)
    , m_systemMove([](QWindow* window) { return window->startSystemMove(); })
{
    area->installEventFilter(this);
}

WindowDragArea* WindowDragArea::install(QWidget* area)
{
    return new WindowDragArea(area);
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
        if ((mouse->globalPosition().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return false;
        startMove();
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

void WindowDragArea::startMove()
{
    track(false);
    if (!m_pressed)
        return;
    emit moveRequested();
    QWindow* handle = m_pressed->window()->windowHandle();
    if (handle && m_systemMove && m_systemMove(handle))
        ++m_movesStarted;
}

} // namespace pellor

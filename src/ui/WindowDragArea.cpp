#include "ui/WindowDragArea.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace pellor {

WindowDragArea::WindowDragArea(QWidget* area)
    : QObject(area)
{
    area->installEventFilter(this);
}

WindowDragArea* WindowDragArea::install(QWidget* area)
{
    return new WindowDragArea(area);
}

bool WindowDragArea::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return QObject::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* area = qobject_cast<QWidget*>(watched);
    if (!area || mouse->button() != Qt::LeftButton)
        return false;
    emit moveRequested();
    QWindow* handle = area->window()->windowHandle();
    if (handle && handle->startSystemMove()) {
        ++m_movesStarted;
        return true;
    }
    return false;
}

} // namespace pellor

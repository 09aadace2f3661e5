/*
 * Keeps four child strips aligned with the window's edges. Events on the window that can change
 * its size, state or stacking lead to place(), which sets geometry, visibility and stacking afresh
 * each time.
 */
#include "ui/WindowOutline.h"

#include "ui/Palette.h"

#include <QEvent>
#include <QWidget>

namespace pellor {

WindowOutline::WindowOutline(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    for (QWidget*& edge : m_edges) {
        edge = new QWidget(window);
        edge->setAttribute(Qt::WA_TransparentForMouseEvents);
        edge->setAutoFillBackground(true);
        QPalette palette = edge->palette();
        palette.setColor(QPalette::Window, Palette::strongHairline());
        edge->setPalette(palette);
        edge->show();
    }
    // Installed only after all four strips exist: creating each one sends the window a ChildAdded
    // event, and place() would then use pointers that are still null.
    window->installEventFilter(this);
    place();
}

bool WindowOutline::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::ChildAdded:
        case QEvent::LayoutRequest:
        case QEvent::WindowStateChange:
            place();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowOutline::place()
{
    // A maximized or full-screen window meets the screen's edges: no outline.
    const bool framed = !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    const int width = m_window->width();
    const int height = m_window->height();
    // In an 800 by 600 window the bottom strip lies at y 599 and the right one at x 799, the last
    // pixels inside.
    m_edges[0]->setGeometry(0, 0, width, 1);
    m_edges[1]->setGeometry(0, height - 1, width, 1);
    m_edges[2]->setGeometry(0, 0, 1, height);
    m_edges[3]->setGeometry(width - 1, 0, 1, height);
    for (QWidget* edge : m_edges) {
        edge->setVisible(framed);
        edge->raise(); // content added later must not cover the edge
    }
}

} // namespace pellor

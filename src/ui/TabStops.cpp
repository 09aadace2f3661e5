/*
 * Builds a window's Tab order from a list of areas and moves keyboard focus along it. inAreas
 * walks the focus chain once and files each stop under its area, and step looks up the focused
 * entry in such a list. Nothing is kept between calls, so a list describes the widgets as they
 * were when it was built.
 */
#include "ui/TabStops.h"

#include <QApplication>
#include <QWidget>

namespace pellor {

bool TabStops::isStop(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
        && !widget->focusProxy() && !widget->isWindow();
}

QList<QWidget*> TabStops::inAreas(const QList<QWidget*>& areas)
{
    QList<QList<QWidget*>> byArea(areas.size());
    QWidget* window = nullptr;
    for (QWidget* area : areas) {
        if (area) {
            window = area->window();
            break;
        }
    }
    if (!window)
        return {};
    QWidget* widget = window;
    do {
        if (isStop(widget)) {
            // A stop inside two listed areas goes to the one listed first, and the break keeps it
            // from appearing twice.
            for (int i = 0; i < areas.size(); ++i) {
                QWidget* area = areas.at(i);
                if (area && area->isVisible() && (area == widget || area->isAncestorOf(widget))) {
                    byArea[i].append(widget);
                    break;
                }
            }
        }
        widget = widget->nextInFocusChain();
    } while (widget && widget != window);
    QList<QWidget*> stops;
    for (const QList<QWidget*>& area : byArea)
        stops += area;
    return stops;
}

bool TabStops::step(const QList<QWidget*>& stops, bool forward)
{
    if (stops.isEmpty())
        return false;
    const QWidget* focus = QApplication::focusWidget();
    // The focused stop itself, else the innermost stop holding it (a card's
    // editor inside the list is a stop of its own).
    qsizetype at = -1;
    for (qsizetype i = 0; i < stops.size() && focus; ++i) {
        if (stops.at(i) == focus) {
            at = i;
            break;
        }
        if (stops.at(i)->isAncestorOf(focus) && (at < 0 || stops.at(at)->isAncestorOf(stops.at(i))))
            at = i;
    }
    const qsizetype count = stops.size();
    qsizetype next = 0;
    if (at < 0)
        next = forward ? 0 : count - 1;
    else
        next = (at + (forward ? 1 : -1) + count) % count;
    stops.at(next)->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace pellor

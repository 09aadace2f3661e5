#pragma once

#include <QList>

class QWidget;

namespace pellor {

// One Tab order for a window made of areas (rail, sidebar, header, ...):
// every stop of the first area, then of the second, and so on, and within an
// area the order Qt's focus chain gives. Only controls a user can see and
// use count as stops, so nothing hidden or disabled takes a Tab.
class TabStops {
public:
    static bool isStop(const QWidget* widget);
    static QList<QWidget*> inAreas(const QList<QWidget*>& areas);
    // Moves focus to the stop after (or before) the focused one, wrapping
    // round; from outside the stops, to the first (or last). False when there
    // is no stop at all.
    static bool step(const QList<QWidget*>& stops, bool forward);
};

} // namespace pellor

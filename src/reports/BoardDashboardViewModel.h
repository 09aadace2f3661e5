#pragma once

#include "reports/BoardDashboardMetrics.h"
#include "reports/DashboardCalendar.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

namespace pellor {

class BoardViewModel;

// What the dashboard window shows: the metrics of the board selected in the
// main window and the window's title. The metrics are worked out once for
// each change of that board (and again when a new day begins), and every
// chart reads the same result.
class BoardDashboardViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)

public:
    BoardDashboardViewModel(BoardViewModel& boards, DashboardCalendar calendar, QObject* parent = nullptr);

    const BoardDashboardMetrics& metrics() const { return m_metrics; }
    // The board's name followed by " Insights".
    QString title() const { return m_title; }
    // How many times the metrics were worked out; the charts redraw each time.
    int computeCount() const { return m_computeCount; }

    // Works the metrics out again, for a new day.
    void refresh();

signals:
    void metricsChanged();
    void titleChanged();

private:
    void followSelectedBoard();
    void scheduleNextDay();

    BoardViewModel& m_boards;
    DashboardCalendar m_calendar;
    BoardDashboardMetrics m_metrics;
    QString m_title;
    QList<Item> m_shownItems; // shares the board's items, so an unchanged list is seen at once
    bool m_hasShownItems = false;
    int m_computeCount = 0;
    QTimer m_nextDay;
};

} // namespace pellor

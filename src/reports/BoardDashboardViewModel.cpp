/*
 * Keeps the title and metrics of the selected board current. A board signal or the day timer leads
 * to refresh, which computes the metrics, arms the timer again and then announces the result. The
 * constructor runs the same path once, so both are filled before a chart reads them.
 */
#include "reports/BoardDashboardViewModel.h"

#include "boards/BoardViewModel.h"

#include <algorithm>

namespace pellor {

BoardDashboardViewModel::BoardDashboardViewModel(BoardViewModel& boards, DashboardCalendar calendar, QObject* parent)
    : QObject(parent)
    , m_boards(boards)
    , m_calendar(std::move(calendar))
{
    m_nextDay.setSingleShot(true);
    connect(&m_nextDay, &QTimer::timeout, this, &BoardDashboardViewModel::refresh);
    connect(&m_boards, &BoardViewModel::selectedBoardChanged, this, &BoardDashboardViewModel::followSelectedBoard);
    followSelectedBoard();
}

void BoardDashboardViewModel::followSelectedBoard()
{
    const Board& board = m_boards.selectedBoard();
    const QString title = board.name + QStringLiteral(" Insights");
    if (title != m_title) {
        m_title = title;
        emit titleChanged();
    }
    // The engine announces every change of the selected board, most of them
    // outside its items; the same shared list means nothing to count again.
    if (m_hasShownItems && board.items.isSharedWith(m_shownItems))
        return;
    m_shownItems = board.items;
    // Until this is set the check above is skipped, so even a first board without items gets its
    // metrics.
    m_hasShownItems = true;
    refresh();
}

void BoardDashboardViewModel::refresh()
{
    m_metrics = BoardDashboardMetrics::make(m_shownItems, m_calendar, m_calendar.now());
    ++m_computeCount;
    scheduleNextDay();
    emit metricsChanged();
}

void BoardDashboardViewModel::scheduleNextDay()
{
    const QDateTime now = m_calendar.now();
    const QDateTime tomorrow = m_calendar.startOfDay(m_calendar.day(now).addDays(1));
    // The extra second lands past midnight: at 23:59:30 the wait is 31 s. A day longer than 24
    // hours is capped, so the timer fires early and refresh arms it again.
    const qint64 wait = std::clamp<qint64>(now.msecsTo(tomorrow) + 1000, 1000, 24 * 3600 * 1000);
    m_nextDay.start(std::chrono::milliseconds(wait));
}

} // namespace pellor

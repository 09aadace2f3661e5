#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <functional>

namespace pellor {

// The calendar the reports count days and weeks in: a time zone, the day a
// week starts on and a clock. The user's own comes from current(); tests
// build one with a fixed zone, week start and time.
class DashboardCalendar {
public:
    using Clock = std::function<QDateTime()>;

    DashboardCalendar(QTimeZone zone, Qt::DayOfWeek firstDayOfWeek, Clock clock);

    // The system's time zone, the locale's first weekday and the real clock.
    static DashboardCalendar current();

    const QTimeZone& timeZone() const { return m_zone; }
    Qt::DayOfWeek firstDayOfWeek() const { return m_firstDayOfWeek; }
    QDateTime now() const { return m_clock(); }

    // The calendar day that holds the moment, in this calendar's zone.
    QDate day(const QDateTime& moment) const;
    // The moment a day begins here (its first valid minute when a change of
    // clocks skips midnight), carrying the zone's offset of that moment.
    QDateTime startOfDay(const QDate& day) const;
    // The first day of the week that holds the day.
    QDate weekStart(const QDate& day) const;

private:
    // The zone's offset over a stretch without clock changes, so consecutive
    // days need no zone lookup each.
    struct SteadyOffset {
        qint64 fromMsecs = 0; // UTC, inclusive
        qint64 toMsecs = 0;   // UTC, exclusive
        int offsetSeconds = 0;
    };

    QTimeZone m_zone;
    Qt::DayOfWeek m_firstDayOfWeek;
    Clock m_clock;
    mutable SteadyOffset m_steady; // a cache only: one calendar is used on one thread at a time
};

} // namespace pellor

/*
 * Maps moments to calendar days, and days to their starting moments and weeks, in one time zone.
 * Finding a day's start remembers the surrounding stretch of constant offset, so a run of nearby
 * days is mostly plain arithmetic and the zone is asked again near a change of clocks.
 */
#include "reports/DashboardCalendar.h"

#include <QLocale>

#include <limits>

namespace pellor {

DashboardCalendar::DashboardCalendar(QTimeZone zone, Qt::DayOfWeek firstDayOfWeek, Clock clock)
    : m_zone(std::move(zone))
    , m_firstDayOfWeek(firstDayOfWeek)
    , m_clock(std::move(clock))
{
}

DashboardCalendar DashboardCalendar::current()
{
    // The clock is a function, so the time is read at each call of now() and not fixed here.
    return DashboardCalendar(QTimeZone::systemTimeZone(), QLocale().firstDayOfWeek(),
                             [] { return QDateTime::currentDateTimeUtc(); });
}

QDate DashboardCalendar::day(const QDateTime& moment) const
{
    return moment.toTimeZone(m_zone).date();
}

QDateTime DashboardCalendar::startOfDay(const QDate& day) const
{
    constexpr qint64 msecsPerDay = 86400000;
    constexpr qint64 unixEpochJulianDay = 2440588;
    // Midnight as if the zone were UTC: 2 January 1970 is Julian day 2440589 and gives 86400000.
    const qint64 wallClockMidnight = (day.toJulianDay() - unixEpochJulianDay) * msecsPerDay;
    // Used only when a whole day on both sides lies in the remembered stretch. The initial stretch
    // from 0 to 0 can't satisfy that, so the first call takes the lookup below.
    const qint64 guess = wallClockMidnight - qint64(m_steady.offsetSeconds) * 1000;
    // Away from any change of clocks, midnight is wall-clock midnight less the steady offset.
    if (guess - msecsPerDay >= m_steady.fromMsecs && guess + msecsPerDay < m_steady.toMsecs)
        return QDateTime::fromMSecsSinceEpoch(guess, Qt::OffsetFromUTC, m_steady.offsetSeconds);

    const QDateTime start = day.startOfDay(m_zone);
    // The previous transition is searched strictly before the given time; the extra millisecond
    // includes one that falls exactly on the day's start.
    const QTimeZone::OffsetData before = m_zone.previousTransition(start.addMSecs(1));
    const QTimeZone::OffsetData after = m_zone.nextTransition(start);
    m_steady.offsetSeconds = m_zone.offsetFromUtc(start);
    // An invalid transition means none is known on that side, so the stretch is left practically
    // open there.
    m_steady.fromMsecs = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min() / 2;
    m_steady.toMsecs = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max() / 2;
    return QDateTime::fromMSecsSinceEpoch(start.toMSecsSinceEpoch(), Qt::OffsetFromUTC, m_steady.offsetSeconds);
}

QDate DashboardCalendar::weekStart(const QDate& day) const
{
    // Adding 7 keeps the remainder from going negative: for a Wednesday (3) in weeks that start on
    // Sunday (7) it gives 3 days back.
    const int daysIntoWeek = (day.dayOfWeek() - int(m_firstDayOfWeek) + 7) % 7;
    return day.addDays(-daysIntoWeek);
}

} // namespace pellor

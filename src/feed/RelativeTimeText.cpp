/*
 * Turns the gap between two moments into a rounded-down count of the largest unit that fits, its
 * sign choosing past or future wording.
 */
#include "feed/RelativeTimeText.h"

#include <array>
#include <cstdlib>

namespace pellor {

namespace {

struct Unit {
    qint64 seconds;
    const char* singular;
    const char* plural;
};

// Months and years as calendar averages: the text is approximate by design.
constexpr std::array units{
    Unit{365 * 86400, "yr.", "yr."},  Unit{30 * 86400, "mo.", "mo."},   Unit{7 * 86400, "wk.", "wk."},
    Unit{86400, "day", "days"},       Unit{3600, "hr.", "hr."},         Unit{60, "min.", "min."},
    Unit{1, "sec.", "sec."},
};

} // namespace

QString RelativeTimeText::format(const QDateTime& moment, const QDateTime& now)
{
    const qint64 difference = moment.secsTo(now); // positive: in the past
    const qint64 distance = std::llabs(difference);
    // secsTo also gives 0 when either time is invalid, so that reads as "now" too.
    if (distance < 1)
        return QStringLiteral("now");
    // Relies on the units running from largest to smallest: 7200 seconds skips the day and gives
    // "2 hr.", 90 gives "1 min.".
    for (const Unit& unit : units) {
        if (distance < unit.seconds)
            continue;
        const qint64 count = distance / unit.seconds;
        const QString amount =
            QStringLiteral("%1 %2").arg(count).arg(QString::fromLatin1(count == 1 ? unit.singular : unit.plural));
        return difference > 0 ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
    }
    return QStringLiteral("now");
}

} // namespace pellor

/*
 * Words the distance between two moments through ICU. The gap in whole seconds selects the first
 * fitting unit from a table, and a cached formatter for the locale and style phrases the count.
 * When ICU gives no usable result, plain text is returned instead. The cache is a static map
 * without a lock, so calls must not run on several threads at once.
 */
#include "ui/RelativeTime.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>

namespace pellor {

namespace {

// One step of the unit table. Entries must run from largest to smallest, since text takes the
// first that fits, and end with one second so that something always does.
struct Unit {
    qint64 seconds;
    URelativeDateTimeUnit unit;
};

// Months and years as calendar averages: the text is approximate by design.
constexpr std::array units{
    Unit{365 * 86400, UDAT_REL_UNIT_YEAR}, Unit{30 * 86400, UDAT_REL_UNIT_MONTH}, Unit{7 * 86400, UDAT_REL_UNIT_WEEK},
    Unit{86400, UDAT_REL_UNIT_DAY},        Unit{3600, UDAT_REL_UNIT_HOUR},        Unit{60, UDAT_REL_UNIT_MINUTE},
    Unit{1, UDAT_REL_UNIT_SECOND},
};

QString localeName(const QLocale& locale)
{
    // The C locale has no words of its own: English stands in, as in Qt.
    return locale.language() == QLocale::C ? QStringLiteral("en_US") : locale.name();
}

std::unique_ptr<icu::RelativeDateTimeFormatter> makeFormatter(const QString& name, RelativeTime::Style style)
{
    UErrorCode status = U_ZERO_ERROR;
    const UDateRelativeDateTimeFormatterStyle icuStyle =
        style == RelativeTime::Style::Short ? UDAT_STYLE_SHORT : UDAT_STYLE_LONG;
    auto made = std::make_unique<icu::RelativeDateTimeFormatter>(icu::Locale(name.toUtf8().constData()), nullptr,
                                                                  icuStyle, UDISPCTX_CAPITALIZATION_NONE, status);
    // ICU warnings, such as having used a fallback locale, do not count as failures, so such a
    // formatter is kept.
    if (U_FAILURE(status))
        made.reset();
    return made;
}

// One formatter per locale and style, made on first use and kept; English
// when ICU has none for the locale.
icu::RelativeDateTimeFormatter* formatter(const QLocale& locale, RelativeTime::Style style)
{
    static std::map<std::pair<QString, RelativeTime::Style>, std::unique_ptr<icu::RelativeDateTimeFormatter>> made;
    const auto key = std::make_pair(localeName(locale), style);
    auto it = made.find(key);
    if (it == made.end()) {
        auto created = makeFormatter(key.first, style);
        if (!created)
            created = makeFormatter(QStringLiteral("en_US"), style);
        // A null result is stored too, so a failed creation is not repeated on each call; callers
        // must check the pointer. The map keeps ownership.
        it = made.emplace(key, std::move(created)).first;
    }
    return it->second.get();
}

QString fromIcu(const icu::UnicodeString& text)
{
    // The length is passed because ICU's buffer need not end in a null character. Both sides hold
    // UTF-16, and QString makes its own copy.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

QString RelativeTime::text(const QDateTime& moment, Style style, const QDateTime& now, const QLocale& locale)
{
    const qint64 difference = moment.secsTo(now); // positive: in the past
    const qint64 distance = std::llabs(difference);
    icu::RelativeDateTimeFormatter* icu = formatter(locale, style);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString result;
    // secsTo gives 0 for an invalid date as well, so that also reads as now.
    if (distance < 1) {
        if (icu)
            icu->format(UDAT_DIRECTION_PLAIN, UDAT_ABSOLUTE_NOW, result, status);
        return icu && U_SUCCESS(status) ? fromIcu(result) : QStringLiteral("now");
    }
    for (const Unit& unit : units) {
        if (distance < unit.seconds)
            continue;
        // Division drops the remainder: 3 days and 5 hours ago is 277200 seconds, too short for a
        // week, and 277200 / 86400 gives 3. ICU takes a negative offset as the past, so the offset
        // becomes -3.
        const qint64 count = distance / unit.seconds;
        const double offset = difference > 0 ? -double(count) : double(count);
        // formatNumeric keeps the number, giving "1 day ago" where format could say "yesterday".
        if (icu)
            icu->formatNumeric(offset, unit.unit, result, status);
        // Without ICU only the signed count is left, such as -3, with no unit.
        return icu && U_SUCCESS(status) ? fromIcu(result) : QString::number(offset);
    }
    return QStringLiteral("now");
}

} // namespace pellor

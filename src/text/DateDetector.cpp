/*
 * Finds pieces of text that look like dates or times and turns them into short labels in the
 * display locale. The search has two stages: candidates collects spans with loose regular
 * expressions, and badgeText checks one such piece against strict ICU patterns, dates before
 * times. The first pattern that parses the whole piece decides its meaning, and a piece that none
 * accepts gets no label. Parsers and formatters are cached per thread.
 */
#include "text/DateDetector.h"

#include <QRegularExpression>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

namespace pellor {

namespace {

// The outer group keeps the alternatives together when other expressions are joined on either
// side, and being non-capturing it adds no capture.
const QString monthNames = QStringLiteral(
    "(?:Jan(?:uary)?|Feb(?:ruary)?|Mar(?:ch)?|Apr(?:il)?|May|Jun(?:e)?|Jul(?:y)?|Aug(?:ust)?|"
    "Sep(?:tember)?|Oct(?:ober)?|Nov(?:ember)?|Dec(?:ember)?)");

// The expressions check shape, not validity: "39.12.2024" matches the first one and is refused
// later by parseStrict. They are built once, on first use.
const QList<QRegularExpression>& detectors()
{
    static const QList<QRegularExpression> list = [] {
        const auto ci = QRegularExpression::CaseInsensitiveOption;
        const QList<QRegularExpression> all{
            QRegularExpression(QStringLiteral(R"(\b(?:[0-3]?\d)[.](?:0?[1-9]|1[0-2])[.]\d{4}\b)")),
            QRegularExpression(QStringLiteral(R"(\b(?:[0-3]?\d)/(?:0?[1-9]|1[0-2])/\d{4}\b)")),
            QRegularExpression(QStringLiteral(R"(\b(?:[0-3]?\d)(?:st|nd|rd|th)?\s+)") + monthNames
                                   + QStringLiteral(R"(\s+\d{4}\b)"),
                               ci),
            QRegularExpression(QStringLiteral(R"(\b)") + monthNames
                                   + QStringLiteral(R"(\s+(?:[0-3]?\d)(?:st|nd|rd|th)?(?:,)?\s+\d{4}\b)"),
                               ci),
            QRegularExpression(QStringLiteral(R"(\b(?:[01]?\d|2[0-3]):[0-5]\d(?:\s?[AaPp][Mm])?\b)")),
            QRegularExpression(QStringLiteral(R"(\b\d{4}[-/]\d{1,2}[-/]\d{1,2}\b)")),
        };
        QList<QRegularExpression> valid;
        for (const QRegularExpression& expression : all) {
            if (expression.isValid()) {
                QRegularExpression copy = expression;
                copy.optimize();
                valid.append(copy);
            }
        }
        return valid;
    }();
    return list;
}

// The order settles ambiguous dates, because the first successful parse wins. "03.04.2024" is read
// as 3 April through "d.M.yyyy", while "12.25.2024" fails there for its month 25 and becomes 25
// December through "M.d.yyyy". Moving a month-first pattern ahead would change existing labels.
const char* const dateFormats[] = {
    "d.M.yyyy",    "dd.MM.yyyy",  "M.d.yyyy",     "MM.dd.yyyy",    "d/MM/yyyy",  "dd/MM/yyyy", "M/d/yyyy",
    "MM/dd/yyyy",  "d-M-yyyy",    "dd-MM-yyyy",   "M-d-yyyy",      "MM-dd-yyyy", "yyyy-MM-dd", "yyyy/M/d",
    "yyyy/MM/dd",  "d MMM yyyy",  "d MMMM yyyy",  "MMMM d yyyy",   "MMMM d, yyyy", "MMM d yyyy", "MMM d, yyyy",
};

const char* const timeFormats[] = {"H:mm", "HH:mm", "h:mma", "h:mm a"};

// QString and ICU strings both hold UTF-16, so the units are copied across unchanged, here and in
// fromIcu.
icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// One strict en_US_POSIX Gregorian formatter per pattern, built once per
// thread: building ICU formatters costs far more than parsing with them.
const icu::SimpleDateFormat* strictFormat(const char* pattern)
{
    // The key is the pattern's address, not its text, so callers must pass strings that live as
    // long as the thread, as the entries of the two tables do.
    thread_local std::map<const char*, std::unique_ptr<icu::SimpleDateFormat>> formats;
    auto it = formats.find(pattern);
    if (it != formats.end())
        return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale posix("en_US_POSIX");
    auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern, -1, US_INV), posix, status);
    auto* calendar = new icu::GregorianCalendar(icu::TimeZone::createDefault(), posix, status);
    // The formatter owns the calendar only once it has adopted it, so on failure the calendar is
    // deleted here.
    if (U_FAILURE(status)) {
        delete calendar;
        format.reset();
    } else {
        calendar->setLenient(false);
        format->adoptCalendar(calendar);
        format->setLenient(false);
    }
    // A failed pattern is stored as null: it is not built again, and parseStrict gives nothing for
    // it.
    return formats.emplace(pattern, std::move(format)).first->second.get();
}

// Parses the whole text with one pattern, strictly, or gives nothing.
std::optional<UDate> parseStrict(const QString& text, const char* pattern, std::optional<UDate> defaultDate)
{
    const icu::SimpleDateFormat* format = strictFormat(pattern);
    if (!format)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString source = toIcu(text);
    icu::ParsePosition position(0);
    // Parsing writes into a clone, which leaves the cached formatter's calendar as it was.
    std::unique_ptr<icu::Calendar> target(format->getCalendar()->clone());
    // The zone is read now, so a change of the user's zone is followed.
    target->adoptTimeZone(icu::TimeZone::createDefault());
    // Clearing removes the current date and time from the clone, so they cannot fill in fields the
    // pattern does not mention.
    target->clear();
    if (defaultDate) {
        // A time pattern sets only hours and minutes; the day comes from this default.
        target->setTime(*defaultDate, status);
        if (U_FAILURE(status))
            return std::nullopt;
    }
    format->parse(source, *target, position);
    // A parse that stops early is a failure. "H:mm" reads "3:30PM" up to index 4 of 6 and is
    // refused, which leaves the text to "h:mma".
    if (position.getErrorIndex() >= 0 || position.getIndex() != source.length())
        return std::nullopt;
    const UDate result = target->getTime(status); // fails for days that do not exist
    if (U_FAILURE(status))
        return std::nullopt;
    return result;
}

// A cheap look before the strict parse: a pattern whose separator or month
// name the text lacks cannot match it whole, and neither can a date pattern
// when the text holds a time's colon.
bool couldMatch(const QString& text, const char* pattern)
{
    if (text.contains(u':'))
        return false;
    // "March 5 2024" has no comma, so "MMMM d, yyyy" is skipped for it. The test runs one way
    // only: a separator in the text that the pattern lacks is left for the strict parse to judge.
    for (const char separator : {'.', '/', '-', ','}) {
        if (std::strchr(pattern, separator) && !text.contains(QLatin1Char(separator)))
            return false;
    }
    if (std::strchr(pattern, 'M') && std::strstr(pattern, "MMM")) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
    }
    return true;
}

// A time needs some day before it can become a UDate. Midnight on 1 January 2000 serves, and the
// day never shows because badgeText formats times without a date.
UDate defaultTimeParsingDate()
{
    static const UDate value = [] {
        UErrorCode status = U_ZERO_ERROR;
        icu::GregorianCalendar calendar(icu::TimeZone::createDefault(), status);
        if (U_FAILURE(status))
            return icu::Calendar::getNow();
        calendar.clear();
        calendar.set(2000, UCAL_JANUARY, 1, 0, 0, 0);
        const UDate date = calendar.getTime(status);
        return U_FAILURE(status) ? icu::Calendar::getNow() : date;
    }();
    return value;
}

QString format(UDate date, icu::DateFormat::EStyle dateStyle, icu::DateFormat::EStyle timeStyle,
               const QLocale& locale)
{
    // Formatters are kept per locale name and pair of styles, so a repeated label skips the costly
    // construction.
    thread_local std::map<std::tuple<QString, int, int>, std::unique_ptr<icu::DateFormat>> formatters;
    const auto key = std::make_tuple(locale.name(), int(dateStyle), int(timeStyle));
    auto it = formatters.find(key);
    if (it == formatters.end()) {
        const icu::Locale icuLocale(locale.name().toUtf8().constData());
        it = formatters.emplace(key, icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, icuLocale)).first;
    }
    // ICU may have no formatter to give; the null is cached as well and the label is then an empty
    // string.
    if (!it->second)
        return {};
    // Badges follow the user's current zone.
    it->second->adoptTimeZone(icu::TimeZone::createDefault());
    icu::UnicodeString out;
    it->second->format(date, out);
    return fromIcu(out);
}

} // namespace

DateDetector::DateDetector(const QLocale& displayLocale)
    : m_locale(displayLocale)
{
}

// Spans come grouped by expression, not in text order, and are neither sorted nor merged. In
// "10:30 on 1.2.2024" the date at position 9 is listed before the time at position 0.
QList<DateDetector::Match> DateDetector::candidates(const QString& text)
{
    QList<Match> matches;
    if (text.isEmpty())
        return matches;
    for (const QRegularExpression& expression : detectors()) {
        auto it = expression.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            if (match.capturedLength() > 0)
                matches.append(Match{match.capturedStart(), match.capturedLength()});
        }
    }
    return matches;
}

std::optional<QString> DateDetector::badgeText(const QString& matched) const
{
    const QString trimmed = matched.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    // Ordinal endings are removed for the date patterns, which have no place for them: "3rd March
    // 2024" becomes "3 March 2024".
    static const QRegularExpression ordinalSuffix(QStringLiteral("(?i)(\\d+)(st|nd|rd|th)"));
    QString dateText = trimmed;
    dateText.replace(ordinalSuffix, QStringLiteral("\\1"));
    for (const char* pattern : dateFormats) {
        if (!couldMatch(dateText, pattern))
            continue;
        if (const auto date = parseStrict(dateText, pattern, std::nullopt))
            return format(*date, icu::DateFormat::kMedium, icu::DateFormat::kNone, m_locale);
    }

    // Times start again from the trimmed text and are tried in two spellings: "3:30 pm" is tested
    // as "3:30 PM" and then as "3:30PM".
    const QString upper = m_locale.toUpper(trimmed);
    QString withoutSpaces = upper;
    withoutSpaces.remove(u' ');
    for (const QString& candidate : {upper, withoutSpaces}) {
        for (const char* pattern : timeFormats) {
            if (const auto time = parseStrict(candidate, pattern, defaultTimeParsingDate()))
                return format(*time, icu::DateFormat::kNone, icu::DateFormat::kShort, m_locale);
        }
    }
    // Text can look like a date and still end here: "31.02.2024" is a candidate, but it is no real
    // day in either reading.
    return std::nullopt;
}

} // namespace pellor

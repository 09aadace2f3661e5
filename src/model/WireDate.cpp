/*
 * Converts between instants and the fixed-width date text of the wire. Parsing checks the length,
 * then the separators, the digits and ranges, and last the zone, before it does any date
 * arithmetic. Formatting moves the instant to UTC and pads each number to its width.
 */
#include "model/WireDate.h"

namespace pellor {

namespace {

// Reads `count` ASCII digits at `from`; -1 when any of them is not a digit.
int readDigits(QStringView text, qsizetype from, qsizetype count)
{
    // The caller must make sure the text reaches from + count; no length is checked here.
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Pads on the left and never cuts: 7 at width 2 becomes "07", while a wider value is written in
// full.
void appendPadded(QString& out, int value, int width)
{
    out += QString::number(value).rightJustified(width, u'0');
}

} // namespace

QString WireDate::format(const QDateTime& instant)
{
    if (!instant.isValid())
        return {};
    const QDateTime utc = instant.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    QString out;
    out.reserve(20);
    appendPadded(out, date.year(), 4);
    out += u'-';
    appendPadded(out, date.month(), 2);
    out += u'-';
    appendPadded(out, date.day(), 2);
    out += u'T';
    appendPadded(out, time.hour(), 2);
    out += u':';
    appendPadded(out, time.minute(), 2);
    out += u':';
    appendPadded(out, time.second(), 2);
    out += u'Z';
    return out;
}

std::optional<QDateTime> WireDate::parse(QStringView text)
{
    // YYYY-MM-DDThh:mm:ss followed by Z (20 characters) or ±hh:mm (25).
    constexpr qsizetype stampLength = 19;
    // The fixed positions read below, up to text[24] in the longer form, all depend on this check.
    if (text.size() != stampLength + 1 && text.size() != stampLength + 6)
        return std::nullopt;
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':')
        return std::nullopt;

    const int year = readDigits(text, 0, 4);
    const int month = readDigits(text, 5, 2);
    const int day = readDigits(text, 8, 2);
    const int hour = readDigits(text, 11, 2);
    const int minute = readDigits(text, 14, 2);
    const int second = readDigits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    // Digits alone are not enough: year 0000, 30 February and second 60 are all refused here.
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return std::nullopt;

    int offsetSeconds = 0;
    const QChar zone = text[stampLength];
    if (text.size() == stampLength + 1) {
        if (zone != u'Z')
            return std::nullopt;
    } else {
        if ((zone != u'+' && zone != u'-') || text[stampLength + 3] != u':')
            return std::nullopt;
        const int offsetHours = readDigits(text, stampLength + 1, 2);
        const int offsetMinutes = readDigits(text, stampLength + 4, 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = (offsetHours * 60 + offsetMinutes) * 60;
        if (zone == u'-')
            offsetSeconds = -offsetSeconds;
    }

    const QDateTime local(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
    // Local time is ahead of UTC by the offset, so the offset is subtracted: 10:00:00+02:00 gives
    // 7200 seconds and becomes 08:00:00Z.
    const QDateTime instant = local.addSecs(-offsetSeconds);
    // An offset can carry the instant out of the four-digit years, where
    // format() could not write it back in the same form.
    const int utcYear = instant.date().year();
    // For example, 9999-12-31T23:30:00-01:00 lands in year 10000 and is refused.
    if (utcYear < 1 || utcYear > 9999)
        return std::nullopt;
    return instant;
}

} // namespace pellor

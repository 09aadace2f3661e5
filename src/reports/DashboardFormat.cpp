/*
 * Turns counts, shares, day spans and week dates into display strings. Numbers and dates are
 * written by QLocale, while percentages go through one shared ICU formatter, whose failures all
 * end in the fixed text "0%".
 */
#include "reports/DashboardFormat.h"

#include <QHash>
#include <QLocale>

#include <unicode/unum.h>

#include <memory>

namespace pellor {

namespace {

struct NumberFormatCloser {
    void operator()(UNumberFormat* format) const { unum_close(format); }
};
using PercentFormatter = std::unique_ptr<UNumberFormat, NumberFormatCloser>;

// Made on first use and kept for the life of the process.
UNumberFormat* sharedPercentFormatter()
{
    // The locale is read once, when the first percentage is formatted. A failed open is kept as a
    // null pointer, so later calls return "0%" without trying again.
    static const PercentFormatter formatter = [] {
        UErrorCode status = U_ZERO_ERROR;
        const QByteArray locale = QLocale().name().toLatin1();
        UNumberFormat* format = unum_open(UNUM_PERCENT, nullptr, 0, locale.constData(), nullptr, &status);
        if (U_FAILURE(status)) {
            unum_close(format);
            return PercentFormatter();
        }
        unum_setAttribute(format, UNUM_MIN_FRACTION_DIGITS, 0);
        unum_setAttribute(format, UNUM_MAX_FRACTION_DIGITS, 0);
        unum_setAttribute(format, UNUM_ROUNDING_MODE, UNUM_ROUND_HALFEVEN);
        return PercentFormatter(format);
    }();
    return formatter.get();
}

} // namespace

QString DashboardFormat::percentText(int count, int total)
{
    const QString none = QStringLiteral("0%");
    if (total < 1)
        return none;
    UNumberFormat* format = sharedPercentFormatter();
    if (!format)
        return none;
    UChar buffer[64];
    UErrorCode status = U_ZERO_ERROR;
    // The percent style multiplies by 100 itself, so it is given the plain fraction: 3 of 8 goes
    // in as 0.375 and comes out as 38%. Text longer than the buffer sets a failure status.
    const int32_t length = unum_formatDouble(format, double(count) / double(total), buffer, 64, nullptr, &status);
    if (U_FAILURE(status) || length <= 0)
        return none;
    return QString(reinterpret_cast<const QChar*>(buffer), length);
}

QString DashboardFormat::countText(int count)
{
    return QLocale().toString(count);
}

QString DashboardFormat::itemsText(int count)
{
    return QString::number(count) + QStringLiteral(" items");
}

QString DashboardFormat::daysText(double days)
{
    return QLocale().toString(days, 'f', 1);
}

QStringList DashboardFormat::weekLabels(const QList<QDate>& weekStarts)
{
    const QLocale locale;
    const QString shortForm = QStringLiteral("MMM d");
    QHash<QString, int> uses;
    QStringList labels;
    labels.reserve(weekStarts.size());
    for (const QDate& week : weekStarts) {
        labels.append(locale.toString(week, shortForm));
        ++uses[labels.last()];
    }
    // The year is added in a second pass because a repeat is known only once all short labels are
    // counted. Weeks of Mar 3 in 2024 and 2025 count 2, so both get their year, the first one
    // included.
    for (int index = 0; index < labels.size(); ++index) {
        if (uses.value(labels.at(index)) > 1)
            labels[index] = locale.toString(weekStarts.at(index), QStringLiteral("MMM d, yyyy"));
    }
    return labels;
}

} // namespace pellor

/*
 * Orders version texts in two passes. The first splits each text at its dots and compares the
 * pieces as numbers; the second runs only on a tie and walks both texts side by side, taking digit
 * runs as numbers and other characters by code unit.
 */
#include "feed/VersionOrder.h"

#include <QList>

#include <algorithm>

namespace pellor {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A piece that is a whole decimal number in range gives it; anything else 0.
qint64 pieceNumber(QStringView piece)
{
    // The sign is stripped only for the digit check; the conversion below still reads the whole
    // piece. A number too large for qint64 gives 0.
    QStringView digits = piece;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-'))
        digits = digits.mid(1);
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isAsciiDigit))
        return 0;
    bool ok = false;
    const qint64 value = piece.toLongLong(&ok);
    return ok ? value : 0;
}

QList<qint64> versionNumbers(QStringView text)
{
    QList<qint64> numbers;
    for (QStringView piece : text.split(u'.', Qt::SkipEmptyParts))
        numbers.append(pieceNumber(piece));
    return numbers;
}

// A run of digits without its leading zeros, so runs compare by length, then text.
QStringView significantDigits(QStringView run)
{
    // Stops before the last digit, so "000" becomes "0" and not an empty run.
    qsizetype start = 0;
    while (start + 1 < run.size() && run.at(start) == u'0')
        ++start;
    return run.mid(start);
}

} // namespace

std::strong_ordering compareNumericAware(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a.at(i)) && isAsciiDigit(b.at(j))) {
            qsizetype endA = i;
            while (endA < a.size() && isAsciiDigit(a.at(endA)))
                ++endA;
            qsizetype endB = j;
            while (endB < b.size() && isAsciiDigit(b.at(endB)))
                ++endB;
            const QStringView runA = significantDigits(a.mid(i, endA - i));
            const QStringView runB = significantDigits(b.mid(j, endB - j));
            // Without leading zeros the longer run is the larger number, whatever its size, so
            // nothing can overflow: "10" beats "9" on length alone.
            if (runA.size() != runB.size())
                return runA.size() <=> runB.size();
            if (const int order = runA.compare(runB); order != 0)
                return order <=> 0;
            i = endA;
            j = endB;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i).unicode() <=> b.at(j).unicode();
        ++i;
        ++j;
    }
    // One text is used up here; the one with characters left comes later, and equal remainders
    // mean equal, as for "1.02" and "1.2".
    return (a.size() - i) <=> (b.size() - j);
}

std::strong_ordering compareVersions(QStringView a, QStringView b)
{
    const QList<qint64> left = versionNumbers(a);
    const QList<qint64> right = versionNumbers(b);
    const qsizetype positions = std::max(left.size(), right.size());
    for (qsizetype position = 0; position < positions; ++position) {
        const qint64 x = left.value(position, 0);
        const qint64 y = right.value(position, 0);
        if (x != y)
            return x <=> y;
    }
    // "1.0" and "1" tie on numbers, and this puts "1.0" later.
    return compareNumericAware(a, b);
}

} // namespace pellor

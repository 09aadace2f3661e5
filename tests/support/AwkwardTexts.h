#pragma once

#include <QString>
#include <QTest>

namespace pellor::test {

// Rows of a "text" column: `plain` as some layer between the store and the
// service has read it wrongly, or might: opening with U+FEFF (which Qt's
// JSON reader, QString::fromUtf8 and SQLite's UTF-16 binding each take for a
// byte-order mark) or U+FFFE (which SQLite takes for a swapped one), and
// holding U+0000 or a line separator.
inline void addAwkwardTextRows(const QString& plain)
{
    QTest::addColumn<QString>("text");
    const QString mark(QChar(0xFEFF));
    const qsizetype middle = plain.indexOf(QLatin1Char(' '));
    QTest::newRow("opens with U+FEFF") << mark + plain;
    QTest::newRow("U+FEFF alone") << mark;
    QTest::newRow("opens with U+FEFF and an escaped character") << mark + QStringLiteral("\"") + plain + QStringLiteral("\"");
    QTest::newRow("opens with U+FFFE") << QString(QChar(0xFFFE)) + plain;
    QTest::newRow("U+0000 inside") << QString(plain).replace(middle, 1, QChar(0));
    QTest::newRow("a line separator") << QString(plain).replace(middle, 1, QChar(0x2028));
}

// Rows of a "text" column holding half a surrogate pair, as a service's
// "\ud800" or a cut by code units leaves one, and of a "wellFormed" column:
// the text with U+FFFD in place of each such unit, as every copy reads it.
inline void addLoneSurrogateRows(const QString& plain)
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("wellFormed");
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    const QChar replacement(QChar::ReplacementCharacter);
    const qsizetype middle = plain.indexOf(QLatin1Char(' '));
    const auto inMiddle = [&](const QString& units) { return QString(plain).replace(middle, 1, units); };
    QTest::newRow("a lone high surrogate at the start") << high + plain << replacement + plain;
    QTest::newRow("a lone high surrogate at the end") << plain + high << plain + replacement;
    QTest::newRow("a lone low surrogate at the start") << low + plain << replacement + plain;
    QTest::newRow("a lone low surrogate at the end") << plain + low << plain + replacement;
    QTest::newRow("a lone high surrogate alone") << QString(high) << QString(replacement);
    QTest::newRow("a reversed pair") << inMiddle(QString(low) + high) << inMiddle(QString(replacement) + replacement);
    QTest::newRow("two high surrogates, then a low one")
        << inMiddle(QString(high) + high + low) << inMiddle(QString(replacement) + high + low);
    QTest::newRow("a pair at the start and the end, whole")
        << QString(high) + low + plain + high + low << QString(high) + low + plain + high + low;
}

} // namespace pellor::test

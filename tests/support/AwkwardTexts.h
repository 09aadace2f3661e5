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

} // namespace pellor::test

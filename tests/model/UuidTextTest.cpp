/*
 * Checks that uuidText and parseUuid agree on one text form of an id: 36 characters, with hyphens
 * after 8, 12, 16 and 20 hex digits and no braces. Writing gives upper case; reading takes either
 * case, and an accepted row is written again to close the round trip.
 */
#include "model/UuidText.h"

#include <QTest>

using namespace pellor;

class UuidTextTest : public QObject {
    Q_OBJECT
private slots:
    void writesUpperCaseWithoutBraces()
    {
        const QUuid id = QUuid::fromString(u"{0f0e0d0c-0b0a-4908-8706-05040302abcd}");
        QCOMPARE(uuidText(id), QStringLiteral("0F0E0D0C-0B0A-4908-8706-05040302ABCD"));
        // A null QUuid is written out in full as the nil id, not as an empty text.
        QCOMPARE(uuidText(QUuid()), QStringLiteral("00000000-0000-0000-0000-000000000000"));
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("upper case") << "0F0E0D0C-0B0A-4908-8706-05040302ABCD" << true;
        QTest::newRow("lower case") << "0f0e0d0c-0b0a-4908-8706-05040302abcd" << true;
        QTest::newRow("mixed case") << "0f0E0d0C-0b0A-4908-8706-05040302aBcD" << true;
        QTest::newRow("nil") << "00000000-0000-0000-0000-000000000000" << true;
        QTest::newRow("braces") << "{0F0E0D0C-0B0A-4908-8706-05040302ABCD}" << false;
        QTest::newRow("no hyphens") << "0F0E0D0C0B0A4908870605040302ABCD" << false;
        // Still 36 characters with four hyphens, so only their positions give it away.
        QTest::newRow("hyphen moved") << "0F0E0D0C0-B0A-4908-8706-05040302ABCD" << false;
        QTest::newRow("not hex") << "0G0E0D0C-0B0A-4908-8706-05040302ABCD" << false;
        // U+FF10 is a digit to Unicode, but only ASCII hex digits count here.
        QTest::newRow("full-width digit") << QString::fromUtf8("\uFF10F0E0D0C-0B0A-4908-8706-05040302ABCD") << false;
        QTest::newRow("trailing newline") << "0F0E0D0C-0B0A-4908-8706-05040302ABCD\n" << false;
        // Cut to 36 characters, as is the quoted row below, so a check of the length alone would
        // let both through.
        QTest::newRow("leading space") << " 0F0E0D0C-0B0A-4908-8706-05040302ABC" << false;
        QTest::newRow("quoted") << "\"0F0E0D0C-0B0A-4908-8706-05040302AB\"" << false;
        QTest::newRow("empty") << "" << false;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        const auto id = parseUuid(text);
        QCOMPARE(id.has_value(), accepted);
        // Upper-casing the input gives the expected text for the lower and mixed case rows too.
        if (id)
            QCOMPARE(uuidText(*id), text.toUpper());
    }
};

QTEST_GUILESS_MAIN(UuidTextTest)
#include "UuidTextTest.moc"

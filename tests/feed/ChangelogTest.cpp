/*
 * Checks how version strings are ordered and how the changelog JSON becomes a list of entries in
 * that order. Versions compare piece by piece as numbers first, and their text decides only when
 * the numbers tie. Decoding either yields the whole document or throws JsonDecodingError.
 */
#include "feed/ChangelogDocument.h"
#include "feed/VersionOrder.h"
#include "model/JsonDecodingError.h"

#include <QTest>

using namespace pellor;

class ChangelogTest : public QObject {
    Q_OBJECT

private slots:
    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected"); // -1 a is older, 0 same, 1 a is newer
        QTest::newRow("numeric, not text") << "1.10.0" << "1.9.0" << 1;
        QTest::newRow("equal") << "1.4.0" << "1.4.0" << 0;
        // Both sides count as 2.0.0, so the tie goes to the text, where the shorter string comes
        // first.
        QTest::newRow("missing piece is zero, then text decides") << "2.0" << "2.0.0" << -1;
        QTest::newRow("letters count as zero") << "beta" << "0.1" << -1;
        QTest::newRow("suffix counts as zero") << "1.0-beta" << "1.0.1" << -1;
        // The pieces are 1 and "2+5"; the second is no plain number and counts as 0, so 1.0 is
        // compared with 1.2.1.
        QTest::newRow("build suffix makes the piece zero") << "1.2+5" << "1.2.1" << -1;
        QTest::newRow("explicit plus sign is a number") << "1.+5" << "1.4" << 1;
        QTest::newRow("empty pieces dropped, then text decides") << "1..2" << "1.2" << -1;
        QTest::newRow("overflow is zero") << "99999999999999999999" << "1" << -1;
        QTest::newRow("two empty strings") << "" << "" << 0;
        QTest::newRow("digit runs by value in the text pass") << "2.10" << "2.9" << 1;
    }

    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        // The qualified name is needed because the test slot of the same name hides the function.
        const std::strong_ordering order = pellor::compareVersions(a, b);
        const int actual = order < 0 ? -1 : order > 0 ? 1 : 0;
        QCOMPARE(actual, expected);
        // Swapping the arguments must flip the sign, as sorting relies on a consistent order.
        const std::strong_ordering reverse = pellor::compareVersions(b, a);
        QCOMPARE(reverse < 0 ? -1 : reverse > 0 ? 1 : 0, -expected);
    }

    void decodeListsVersionsNewestFirst()
    {
        const ChangelogDocument document = ChangelogDocument::decode(
            R"({"1.9.0": ["Nine"], "1.2": ["Two"], "1.10.0": ["Ten", "**Bold** line"], "beta": [], "2.0": [], "2.0.0": []})");
        QStringList versions;
        for (const ChangelogEntry& entry : document.entries)
            versions.append(entry.version);
        // 2.0.0 and 2.0 tie as numbers and are split by their text; beta counts as zero and so
        // comes last.
        QCOMPARE(versions, (QStringList{"2.0.0", "2.0", "1.10.0", "1.9.0", "1.2", "beta"}));
        QCOMPARE(document.entries.at(2).changes, (QStringList{"Ten", "**Bold** line"}));
    }

    // No versions is a success, unlike the empty body below, which is not JSON at all.
    void emptyObjectIsAValidDocument()
    {
        QVERIFY(ChangelogDocument::decode("{}").entries.isEmpty());
    }

    // Wrong shapes and bodies that are not JSON must end in the same exception type, so a caller
    // has one failure to handle.
    void decodeFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("string instead of list") << QByteArray(R"({"1.0": "Fixed"})");
        QTest::newRow("number in the list") << QByteArray(R"({"1.0": ["Fixed", 3]})");
        QTest::newRow("top level array") << QByteArray(R"([["1.0"]])");
        QTest::newRow("html error page") << QByteArray("<html><body>502 Bad Gateway</body></html>");
        QTest::newRow("empty body") << QByteArray();
    }

    void decodeFailures()
    {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(JsonDecodingError, ChangelogDocument::decode(body));
    }
};

QTEST_GUILESS_MAIN(ChangelogTest)
#include "ChangelogTest.moc"

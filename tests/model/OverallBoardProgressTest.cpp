/*
 * Pins the rounding and the edge cases of the percentage text, with the total given before the
 * part, and checks that sums and equality of OverallBoardProgress work on each field.
 */
#include "model/OverallBoardProgress.h"

#include <QTest>

using pellor::OverallBoardProgress;

class OverallBoardProgressTest : public QObject {
    Q_OBJECT
private slots:
    void percentText_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("part");
        QTest::addColumn<QString>("text");
        // A total of zero or below gives 0%, whether or not there is a part.
        QTest::newRow("empty board") << qint64(0) << qint64(0) << "0%";
        QTest::newRow("no total, some part") << qint64(0) << qint64(5) << "0%";
        QTest::newRow("negative total") << qint64(-3) << qint64(1) << "0%";
        QTest::newRow("one third rounds down") << qint64(3) << qint64(1) << "33%";
        QTest::newRow("two thirds rounds up") << qint64(3) << qint64(2) << "67%";
        // 1 of 8 is 12.5 and becomes 13, while -1 of 8 is -12.5 and becomes -13 in a later row.
        QTest::newRow("half rounds away from zero") << qint64(8) << qint64(1) << "13%";
        QTest::newRow("one half percent") << qint64(200) << qint64(1) << "1%";
        QTest::newRow("all") << qint64(1) << qint64(1) << "100%";
        QTest::newRow("not clamped") << qint64(2) << qint64(3) << "150%";
        QTest::newRow("no grouping") << qint64(1) << qint64(123) << "12300%";
        QTest::newRow("negative half") << qint64(8) << qint64(-1) << "-13%";
        // -1 of 1000 is -0.1, which rounds to zero; the text must then carry no minus sign.
        QTest::newRow("tiny negative is zero") << qint64(1000) << qint64(-1) << "0%";
    }
    void percentText()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, part);
        QFETCH(QString, text);
        QCOMPARE(OverallBoardProgress::percentText(total, part), text);
    }

    void sumsFieldByField()
    {
        OverallBoardProgress sum{3, 1, 1, 1};
        sum += OverallBoardProgress{2, 2, 0, 0};
        QCOMPARE(sum, (OverallBoardProgress{5, 3, 1, 1}));
        // The last two fields add up to 2 on both sides, so only a field-by-field comparison tells
        // them apart.
        QVERIFY(sum != (OverallBoardProgress{5, 3, 0, 2}));
    }
};

QTEST_GUILESS_MAIN(OverallBoardProgressTest)
#include "OverallBoardProgressTest.moc"

/*
 * Pins down the texts that the dashboard shows for shares, counts, days and weeks, and compares
 * its percentages with those of the board overview. The same counts go through both percentage
 * functions, because the two differ on purpose when a share falls exactly on a half. The expected
 * texts are English, so the default locale is set once before the other tests run.
 */
#include "model/OverallBoardProgress.h"
#include "reports/DashboardFormat.h"

#include <QLocale>
#include <QTest>

using namespace pellor;

class DashboardFormatTest : public QObject {
    Q_OBJECT
private slots:
    // Without this, the comma in "1,200", the point in "2.5" and the month names would follow the
    // machine's own locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The dashboard rounds halves to even; the overview rounds them away from zero.
    void percentText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("dashboard");
        QTest::addColumn<QString>("overview");
        QTest::newRow("no items") << 0 << 0 << "0%" << "0%";
        // A total of zero or less gives 0% in both functions, so neither divides by it.
        QTest::newRow("negative total") << 1 << -2 << "0%" << "0%";
        QTest::newRow("one of three") << 1 << 3 << "33%" << "33%";
        QTest::newRow("two of three") << 2 << 3 << "67%" << "67%";
        // 1 of 8 is 12.5%: the even neighbour is 12, away from zero is 13. In the next row 37.5%
        // gives 38 both ways, because 38 is the even neighbour too.
        QTest::newRow("one of eight, half to even") << 1 << 8 << "12%" << "13%";
        QTest::newRow("three of eight, half to even") << 3 << 8 << "38%" << "38%";
        // 0.5% is a half as well, so the dashboard shows 0% although one item is counted.
        QTest::newRow("one of two hundred") << 1 << 200 << "0%" << "1%";
        QTest::newRow("all") << 5 << 5 << "100%" << "100%";
    }
    void percentText()
    {
        QFETCH(int, count);
        QFETCH(int, total);
        QFETCH(QString, dashboard);
        QFETCH(QString, overview);
        QCOMPARE(DashboardFormat::percentText(count, total), dashboard);
        // The arguments are the other way round here: total first, then count. Both are int, so
        // the compiler would not notice a swap.
        QCOMPARE(OverallBoardProgress::percentText(total, count), overview);
    }

    void valueTexts()
    {
        QCOMPARE(DashboardFormat::itemsText(1), QStringLiteral("1 items"));
        // The item text leaves 1200 ungrouped and keeps the plural for 1, unlike countText(),
        // which groups thousands.
        QCOMPARE(DashboardFormat::itemsText(1200), QStringLiteral("1200 items"));
        QCOMPARE(DashboardFormat::countText(1200), QStringLiteral("1,200"));
        QCOMPARE(DashboardFormat::daysText(2.5), QStringLiteral("2.5"));
        QCOMPARE(DashboardFormat::daysText(3), QStringLiteral("3.0"));
        QCOMPARE(DashboardFormat::daysText(0.04), QStringLiteral("0.0"));
    }

    void weekLabels_data()
    {
        QTest::addColumn<QList<QDate>>("weeks");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("one year") << QList<QDate>{QDate(2026, 3, 2), QDate(2026, 3, 9)} << QStringList{"Mar 2", "Mar 9"};
        QTest::newRow("across new year") << QList<QDate>{QDate(2025, 12, 29), QDate(2026, 1, 5)}
                                         << QStringList{"Dec 29", "Jan 5"};
        // Monday 3 March in 2025 and again in 2031: the same short label for two weeks.
        QTest::newRow("same day, years apart")
            << QList<QDate>{QDate(2025, 3, 3), QDate(2025, 3, 10), QDate(2031, 3, 3)}
            << QStringList{"Mar 3, 2025", "Mar 10", "Mar 3, 2031"};
    }
    void weekLabels()
    {
        QFETCH(QList<QDate>, weeks);
        QFETCH(QStringList, labels);
        const QStringList made = DashboardFormat::weekLabels(weeks);
        QCOMPARE(made, labels);
        // Collecting the labels in a set drops duplicates, so equal sizes mean that no two weeks
        // share a label.
        QCOMPARE(QSet<QString>(made.cbegin(), made.cend()).size(), made.size());
    }
};

QTEST_GUILESS_MAIN(DashboardFormatTest)
#include "DashboardFormatTest.moc"

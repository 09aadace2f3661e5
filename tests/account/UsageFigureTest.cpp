/*
 * Checks how a limit, a usage and a remaining count turn into a bar fraction, a tint and two
 * captions. Qt Test runs each test slot once per row of the matching _data slot, which feeds it
 * through typed columns. One pair of slots goes through a whole figure, the other calls the static
 * tint function alone with ratios at and just below its thresholds.
 */
#include "account/UsageFigure.h"

#include <QTest>

using namespace pellor;

// Lets a tint travel through a QVariant, which is how the data columns hold their values. It has
// to stand at global scope, ahead of the first column of this type.
Q_DECLARE_METATYPE(pellor::UsageFigure::Tint)

class UsageFigureTest : public QObject {
    Q_OBJECT

private slots:
    void figure_data()
    {
        using Tint = UsageFigure::Tint;
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<qint64>("usage");
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<Tint>("tint");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");

        QTest::newRow("70 % is green") << qint64(10) << qint64(7) << qint64(3) << true << 0.7 << Tint::Green
                                       << "7 in use" << "3 remaining";
        QTest::newRow("80 % is orange") << qint64(10) << qint64(8) << qint64(2) << true << 0.8 << Tint::Orange
                                        << "8 in use" << "2 remaining";
        QTest::newRow("exactly 75 % is orange") << qint64(20) << qint64(15) << qint64(5) << true << 0.75 << Tint::Orange
                                                << "15 in use" << "5 remaining";
        QTest::newRow("exactly 95 % is red") << qint64(20) << qint64(19) << qint64(1) << true << 0.95 << Tint::Red
                                             << "19 in use" << "1 remaining";
        QTest::newRow("full is red") << qint64(10) << qint64(10) << qint64(0) << true << 1.0 << Tint::Red
                                     << "10 in use" << "0 remaining";
        // 12 of 10 gives a ratio of 1.2: the fraction stops at 1.0, while the captions keep 12 and
        // the negative remainder.
        QTest::newRow("overdrawn: full bar, true figures")
            << qint64(10) << qint64(12) << qint64(-2) << true << 1.0 << Tint::Red << "12 in use" << "-2 remaining";
        QTest::newRow("limit 0 is unlimited") << qint64(0) << qint64(42) << qint64(0) << false << 0.0 << Tint::Green
                                              << "42 in use" << "Unlimited";
        // The remainder of 5 must not show: with a limit of zero or less the right caption ignores
        // it.
        QTest::newRow("negative limit is unlimited") << qint64(-1) << qint64(3) << qint64(5) << false << 0.0
                                                     << Tint::Green << "3 in use" << "Unlimited";
        QTest::newRow("large figures stay ungrouped") << qint64(1'000'000) << qint64(2500) << qint64(997'500) << true
                                                      << 0.0025 << Tint::Green << "2500 in use" << "997500 remaining";
    }
    void figure()
    {
        QFETCH(qint64, limit);
        QFETCH(qint64, usage);
        QFETCH(qint64, remaining);
        QFETCH(bool, bar);
        QFETCH(double, fraction);
        QFETCH(UsageFigure::Tint, tint);
        QFETCH(QString, left);
        QFETCH(QString, right);

        const UsageFigure figure(EntitlementsStatus{limit, usage, remaining});
        QCOMPARE(figure.showsBar(), bar);
        // An absolute tolerance, because QCOMPARE compares doubles relatively, which does not work
        // for an expected 0.0.
        QVERIFY(qAbs(figure.barFraction() - fraction) < 1e-9);
        // Without a bar the tint is left open, so Green in the two unlimited rows is only a
        // filler.
        if (bar)
            QCOMPARE(figure.tint(), tint);
        QCOMPARE(figure.usageText(), left);
        QCOMPARE(figure.remainingText(), right);
    }

    void tintThresholds_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<UsageFigure::Tint>("tint");
        QTest::newRow("0") << 0.0 << UsageFigure::Tint::Green;
        QTest::newRow("just below 0.75") << 0.7499 << UsageFigure::Tint::Green;
        QTest::newRow("0.75") << 0.75 << UsageFigure::Tint::Orange;
        QTest::newRow("just below 0.95") << 0.9499 << UsageFigure::Tint::Orange;
        QTest::newRow("0.95") << 0.95 << UsageFigure::Tint::Red;
        // The tint function also takes ratios above 1, as an overdrawn account gives.
        QTest::newRow("1.2") << 1.2 << UsageFigure::Tint::Red;
    }
    void tintThresholds()
    {
        QFETCH(double, ratio);
        QFETCH(UsageFigure::Tint, tint);
        QCOMPARE(UsageFigure::tintFor(ratio), tint);
    }
};

QTEST_GUILESS_MAIN(UsageFigureTest)
#include "UsageFigureTest.moc"

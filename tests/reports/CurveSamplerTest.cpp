/*
 * Checks the two curve samplers that turn a list of report points into a denser list for drawing.
 * Both return a flat list with a fixed number of steps per segment plus the closing point, so
 * input point n sits at index n times the steps, and the tests lean on that layout throughout. The
 * monotone curve must also stay between the two points of each segment, while the Catmull-Rom
 * curve is held only to passing through its points.
 */
#include "reports/CurveSampler.h"

#include <QTest>

using namespace pellor;

Q_DECLARE_METATYPE(QList<QPointF>)

class CurveSamplerTest : public QObject {
    Q_OBJECT
private slots:
    void monotoneStaysBetweenNeighbours_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::newRow("step up then flat") << QList<QPointF>{{0, 0}, {1, 0}, {2, 5}, {3, 5}, {4, 5}};
        QTest::newRow("rise and fall") << QList<QPointF>{{0, 1}, {1, 4}, {2, 2}, {3, 2}, {4, 0}};
        QTest::newRow("uneven spacing") << QList<QPointF>{{0, 0}, {0.2, 3}, {5, 3.5}, {5.1, 10}};
        // With 12 steps, neighbouring samples here lie 8.64e7 / 12 = 7.2e6 apart beside values of
        // 1.7e12, and x must still grow strictly.
        QTest::newRow("large x values") << QList<QPointF>{{1.7e12, 0}, {1.7e12 + 8.64e7, 10}, {1.7e12 + 1.728e8, 10}};
    }
    void monotoneStaysBetweenNeighbours()
    {
        QFETCH(QList<QPointF>, points);
        const QList<QPointF> curve = CurveSampler::monotone(points, 12);
        // Five points give 4 * 12 + 1 = 49 samples; the extra one is the last point, which begins
        // no segment.
        QCOMPARE(curve.size(), (points.size() - 1) * 12 + 1);
        QCOMPARE(curve.first(), points.first());
        QCOMPARE(curve.last(), points.last());
        for (int segment = 0; segment + 1 < points.size(); ++segment) {
            QCOMPARE(curve.at(segment * 12), points.at(segment)); // passes through every point
            // The slack of 1e-9 on both sides lets rounding through on flat segments, where low
            // and high would otherwise be equal.
            const double low = std::min(points[segment].y(), points[segment + 1].y()) - 1e-9;
            const double high = std::max(points[segment].y(), points[segment + 1].y()) + 1e-9;
            // Step 12 is also step 0 of the next segment, so a shared point is held to the ranges
            // on both of its sides.
            for (int step = 0; step <= 12; ++step) {
                const QPointF sample = curve.at(segment * 12 + step);
                QVERIFY2(sample.y() >= low && sample.y() <= high, "overshoot");
                if (step > 0)
                    QVERIFY(sample.x() > curve.at(segment * 12 + step - 1).x());
            }
        }
    }

    void catmullRomPassesThroughThePoints()
    {
        const QList<QPointF> points{{0, 1}, {1, 3}, {2, 2}, {4, 2.5}};
        const QList<QPointF> curve = CurveSampler::catmullRom(points, 8);
        QCOMPARE(curve.size(), 3 * 8 + 1);
        for (int index = 0; index < points.size(); ++index) {
            QVERIFY(qAbs(curve.at(index * 8).x() - points.at(index).x()) < 1e-9);
            QVERIFY(qAbs(curve.at(index * 8).y() - points.at(index).y()) < 1e-9);
        }
    }

    void shortSeriesStayAsTheyAre()
    {
        const QList<QPointF> two{{0, 0}, {1, 1}};
        QCOMPARE(CurveSampler::monotone(two, 10), two);
        QCOMPARE(CurveSampler::catmullRom(two, 10), two);
        QCOMPARE(CurveSampler::stepsFor(1), 1);
        QCOMPARE(CurveSampler::stepsFor(1000), 1);
        QCOMPARE(CurveSampler::stepsFor(7), 100);
    }
};

QTEST_GUILESS_MAIN(CurveSamplerTest)
#include "CurveSamplerTest.moc"

#include "ui/AnimatedLevel.h"
#include "ui/Animations.h"
#include "ui/KeyedLevels.h"
#include "ui/Motion.h"
#include "ui/RowHeightTransitions.h"
#include "ui/SpringCurve.h"

#include "support/SteppedAnimationClock.h"

#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace pellor;
using pellor::test::SteppedAnimationClock;

// Something with a number that animations move.
class Dial : public QObject {
    Q_OBJECT
    Q_PROPERTY(qreal value READ value WRITE setValue)

public:
    qreal value() const { return m_value; }
    void setValue(qreal value) { m_value = value; }

private:
    qreal m_value = 0;
};

namespace {

// Steps `clock` a frame at a time until `done` holds; a guard of frames
// well past the longest motion here keeps a fault from stepping for ever.
template <typename Done>
bool stepUntil(SteppedAnimationClock& clock, Done done)
{
    for (int frame = 0; frame < 120 && !done(); ++frame)
        clock.step();
    return done();
}

} // namespace

class MotionTest : public QObject {
    Q_OBJECT

private slots:
    void springsSettleAndOvershootAsTheirDampingSays_data()
    {
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        QTest::addColumn<bool>("overshoots");
        QTest::addColumn<double>("settleFrom");
        QTest::addColumn<double>("settleTo");
        QTest::newRow("composer")       << 0.26 << 0.88 << true  << 0.25 << 0.45;
        QTest::newRow("highlight scroll") << 0.30 << 0.78 << true << 0.30 << 0.55;
        QTest::newRow("critical")       << 0.40 << 1.00 << false << 0.45 << 0.70;
        QTest::newRow("overdamped")     << 0.30 << 1.50 << false << 0.30 << 1.20;
    }

    void springsSettleAndOvershootAsTheirDampingSays()
    {
        QFETCH(double, response);
        QFETCH(double, damping);
        QFETCH(bool, overshoots);
        QFETCH(double, settleFrom);
        QFETCH(double, settleTo);
        const SpringCurve spring(response, damping);
        QCOMPARE(spring.position(0), 0.0);
        double highest = 0;
        for (double t = 0; t <= spring.settleSeconds(); t += 0.001)
            highest = std::max(highest, spring.position(t));
        QCOMPARE(highest > 1.0005, overshoots);
        QVERIFY2(spring.settleSeconds() >= settleFrom && spring.settleSeconds() <= settleTo,
                 qPrintable(QString::number(spring.settleSeconds())));
        // After the settle time it never strays further than a thousandth.
        for (double t = spring.settleSeconds(); t < spring.settleSeconds() + 1; t += 0.005)
            QVERIFY(std::abs(1 - spring.position(t)) < 0.001);
    }

    void easingCurveFollowsTheSpringAndEndsAtRest()
    {
        const SpringCurve spring(0.3, 0.78);
        const QEasingCurve curve = spring.easingCurve();
        QCOMPARE(curve.valueForProgress(0), 0.0);
        QCOMPARE(curve.valueForProgress(1), 1.0);
        for (int step = 1; step < 100; ++step) {
            const double fraction = step / 100.0;
            const double expected = spring.position(fraction * spring.settleSeconds());
            QVERIFY2(std::abs(curve.valueForProgress(fraction) - expected) < 0.01,
                     qPrintable(QStringLiteral("at %1").arg(fraction)));
        }
    }

    void physicalSpringMatchesItsDamping()
    {
        // Mass 0.8, stiffness 240 and damping 28 is just past critical damping.
        const SpringCurve spring = SpringCurve::fromPhysics(0.8, 240, 28);
        QVERIFY(std::abs(spring.angularFrequency() - std::sqrt(300.0)) < 1e-9);
        QVERIFY(spring.dampingFraction() > 1.0 && spring.dampingFraction() < 1.02);
        QVERIFY(spring.settleSeconds() > 0.3 && spring.settleSeconds() < 0.8);
    }

    void motionsMapDurationsAndCurves()
    {
        QCOMPARE(Motion::easeInOut(0.2).durationMs, 200);
        QCOMPARE(Motion::easeInOut(0.2).curve.type(), QEasingCurve::InOutQuad);
        QCOMPARE(Motion::easeOut(0.12).curve.type(), QEasingCurve::OutQuad);
        const Motion spring = Motion::spring(0.26, 0.88);
        QCOMPARE(spring.durationMs, int(std::lround(SpringCurve(0.26, 0.88).settleSeconds() * 1000)));
        QCOMPARE(spring.curve.type(), QEasingCurve::Custom);
    }

    void laterChangeTakesOverFromWhereTheFirstStands()
    {
        Animations::setEnabled(true);
        SteppedAnimationClock clock;
        Dial dial;
        Animations::animate(&dial, "value", 100.0, Motion::easeInOut(0.3));
        QVERIFY(stepUntil(clock, [&] { return dial.value() > 20; }));
        const qreal midway = dial.value();
        QVERIFY(midway < 100);
        QPropertyAnimation* second = Animations::animate(&dial, "value", -50.0, Motion::spring(0.26, 0.88));
        QVERIFY(second);
        // It sets off from the value reached, not from either end.
        QVERIFY(std::abs(dial.value() - midway) < 15);
        QVERIFY(stepUntil(clock, [&] { return dial.value() == -50.0; }));
        // A finished animation goes once the event loop deletes what waits for it.
        QTRY_COMPARE(dial.findChildren<QPropertyAnimation*>().size(), 0);
    }

    void levelFollowsItsFlagAndJumpsWhenAnimationsAreOff()
    {
        Animations::setEnabled(true);
        SteppedAnimationClock clock;
        AnimatedLevel level(Motion::easeInOut(0.15), Motion::easeOut(0.2));
        QSignalSpy changes(&level, &AnimatedLevel::changed);
        level.setOn(true);
        QVERIFY(level.isOn());
        QVERIFY(stepUntil(clock, [&] { return level.level() == 1.0; }));
        QVERIFY(changes.count() > 1);
        level.setOn(false);
        QVERIFY(stepUntil(clock, [&] { return level.level() < 1.0; }));
        QVERIFY(level.level() > 0.0);
        level.setOn(true); // back before it got to 0
        QVERIFY(stepUntil(clock, [&] { return level.level() == 1.0; }));

        Animations::setEnabled(false);
        level.setOn(false);
        QCOMPARE(level.level(), 0.0);
        QCOMPARE(level.blend(10, 20), 10.0);
        level.setOn(true);
        QCOMPARE(level.blend(10, 20), 20.0);
    }

    // One level per row: each moves on its own, a key turned back on the way
    // returns from where it stands, and a key at rest and off is forgotten.
    void keyedLevelsMoveEachRowOnItsOwn()
    {
        Animations::setEnabled(true);
        SteppedAnimationClock clock;
        KeyedLevels levels(Motion::easeInOut(0.15));
        const QUuid a = QUuid::createUuid();
        const QUuid b = QUuid::createUuid();
        levels.setOnly(a);
        QVERIFY(stepUntil(clock, [&] { return levels.level(a) == 1.0; }));
        QCOMPARE(levels.level(b), 0.0);
        levels.setOnly(b);
        QVERIFY(stepUntil(clock, [&] { return levels.level(a) < 1.0 && levels.level(b) > 0.0; }));
        QVERIFY(levels.level(b) < 1.0);
        levels.setOn(a, true);
        QVERIFY(stepUntil(clock, [&] { return levels.level(a) == 1.0 && levels.level(b) == 1.0; }));
        QVERIFY(!levels.isMoving());
        levels.setOnly(std::nullopt);
        QVERIFY(stepUntil(clock, [&] { return !levels.isMoving(); }));
        QCOMPARE(levels.level(a), 0.0);
        QVERIFY(!levels.isOn(b));
        levels.jump(a, true);
        QCOMPARE(levels.level(a), 1.0);
        Animations::setEnabled(false);
    }

    // A row never laid out takes its height at once; a laid-out row moves
    // from what it shows, follows a target that changes on the way, and a
    // second move on the way sets off from where it stands.
    void rowHeightsMoveFromWhatTheyShow()
    {
        Animations::setEnabled(true);
        SteppedAnimationClock clock;
        RowHeightTransitions heights(Motion::easeInOut(0.2));
        const QUuid row = QUuid::createUuid();
        heights.moveTo(row, 300);
        QVERIFY(!heights.isMoving(row));
        QCOMPARE(heights.height(row, 100), 100);

        QSignalSpy steps(&heights, &RowHeightTransitions::stepped);
        heights.moveTo(row, 300);
        QVERIFY(heights.isMoving(row));
        QCOMPARE(heights.height(row, 300), 100);
        QVERIFY(stepUntil(clock, [&] { return heights.height(row, 300) > 120; }));
        const int midway = heights.height(row, 300);
        QVERIFY(midway < 300);
        heights.moveTo(row, 50);
        QCOMPARE(heights.height(row, 50), midway);
        QVERIFY(stepUntil(clock, [&] { return !heights.isMoving(row); }));
        QCOMPARE(heights.height(row, 50), 50);
        QVERIFY(steps.count() > 2);

        Animations::setEnabled(false);
        heights.moveTo(row, 400);
        QVERIFY(!heights.isMoving());
        QCOMPARE(heights.height(row, 400), 400);
    }

    void jumpIgnoresAnyMotionOnItsWay()
    {
        Animations::setEnabled(true);
        SteppedAnimationClock clock;
        AnimatedLevel level(Motion::easeInOut(0.3));
        level.setOn(true);
        level.jumpTo(false);
        QCOMPARE(level.level(), 0.0);
        // Frames past the end of the motion it would have made.
        for (int frame = 0; frame < 30; ++frame)
            clock.step();
        QCOMPARE(level.level(), 0.0);
        QVERIFY(!level.isOn());
        Animations::setEnabled(false);
    }
};

QTEST_MAIN(MotionTest)
#include "MotionTest.moc"

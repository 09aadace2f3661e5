/*
 * Checks that a started spinner steps only while its window is on screen, and that its step stays
 * put once it is stopped.
 */
#include "ui/Spinner.h"

#include <QTest>

using pellor::Spinner;

class SpinnerTest : public QObject {
    Q_OBJECT
private slots:
    void turnsOnlyWhileRunningAndVisible()
    {
        QWidget window;
        auto* spinner = new Spinner(&window, 20);
        QCOMPARE(spinner->sizeHint(), QSize(20, 20));
        spinner->start();
        QVERIFY(spinner->isRunning());
        QTest::qWait(3 * Spinner::stepIntervalMs);
        QCOMPARE(spinner->step(), 0);  // hidden: no timer

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(spinner->step() != 0);

        spinner->stop();
        // Read after stop(), so a tick that came just before it cannot upset the comparison.
        const int stopped = spinner->step();
        QTest::qWait(3 * Spinner::stepIntervalMs);
        QCOMPARE(spinner->step(), stopped);
    }
};

QTEST_MAIN(SpinnerTest)
#include "SpinnerTest.moc"

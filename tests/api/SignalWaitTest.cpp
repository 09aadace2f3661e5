#include "api/SignalWait.h"

#include <QTest>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <optional>

using namespace pellor;

namespace {

class Emitter : public QObject {
    Q_OBJECT
signals:
    void happened();
};

// Runs a wait to its end in the background and keeps what it answered.
struct RunningWait {
    std::optional<bool> answer;
    int resumed = 0;

    void start(const Emitter* emitter, std::chrono::milliseconds timeLimit)
    {
        [](RunningWait* self, const Emitter* emitter, std::chrono::milliseconds timeLimit) -> QCoro::Task<> {
            const bool signalled = co_await SignalWait::until(emitter, &Emitter::happened, timeLimit);
            ++self->resumed;
            self->answer = signalled;
        }(this, emitter, timeLimit);
    }
};

} // namespace

class SignalWaitTest : public QObject {
    Q_OBJECT

private slots:
    // Whichever of the signal and the time limit comes first ends the wait,
    // once: what the other one does later changes nothing.
    void endsOnceOnTheFirstOfSignalAndTimeLimit_data()
    {
        QTest::addColumn<int>("signalAfterMs"); // -1: never
        QTest::addColumn<int>("timeLimitMs");
        QTest::addColumn<bool>("signalled");
        QTest::newRow("signal first") << 0 << 300 << true;
        QTest::newRow("time limit first") << 200 << 20 << false;
        QTest::newRow("no signal") << -1 << 20 << false;
    }

    void endsOnceOnTheFirstOfSignalAndTimeLimit()
    {
        QFETCH(int, signalAfterMs);
        QFETCH(int, timeLimitMs);
        QFETCH(bool, signalled);
        Emitter emitter;
        RunningWait wait;
        wait.start(&emitter, std::chrono::milliseconds(timeLimitMs));
        if (signalAfterMs >= 0)
            QTimer::singleShot(signalAfterMs, &emitter, &Emitter::happened);

        QTRY_VERIFY_WITH_TIMEOUT(wait.answer.has_value(), 10000);
        QCOMPARE(*wait.answer, signalled);
        QTest::qWait(std::max(signalAfterMs, timeLimitMs) + 50);
        QCOMPARE(wait.resumed, 1);
    }

    // The signal's queued call is already posted when the time limit ends the
    // wait on the same turn of the event loop: that call runs after the
    // waiter has moved on, and must neither resume it again nor touch what
    // the wait kept.
    void signalPostedAsTheTimeLimitEnds()
    {
        Emitter emitter;
        RunningWait wait;
        wait.start(&emitter, std::chrono::milliseconds(50));
        QMetaObject::invokeMethod(&emitter, &Emitter::happened, Qt::QueuedConnection);
        // The event loop is held past the limit, as by a slow paint: the
        // posted emit and the time limit are both due on its next turn.
        QThread::msleep(150);

        QTRY_VERIFY(wait.answer.has_value());
        QTest::qWait(50);
        QCOMPARE(wait.resumed, 1);
        QCOMPARE(*wait.answer, false);
    }

    // An emitter gone before its signal ends the wait at its limit.
    void emitterGoneWhileWaiting()
    {
        auto emitter = std::make_unique<Emitter>();
        RunningWait wait;
        wait.start(emitter.get(), std::chrono::milliseconds(20));
        emitter.reset();
        QTRY_VERIFY(wait.answer.has_value());
        QCOMPARE(*wait.answer, false);
    }
};

QTEST_GUILESS_MAIN(SignalWaitTest)
#include "SignalWaitTest.moc"

#pragma once

// Qt's headers come first: moc, reading a file that includes this one,
// cannot parse <concepts> (which the latch's <coroutine> brings) before them.
#include <QObject>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "api/CompletionLatch.h"

#include <chrono>
#include <memory>

namespace pellor {

// Waits for one emission of a signal, or for a time limit, whichever comes
// first; true when the signal came.
//
// The signal reaches the wait through a queued call, so the waiter never
// resumes inside the emitter. That call can already be posted when the time
// limit ends the wait: everything it touches is therefore shared with the
// wait rather than kept in the waiting frame, and a late call finds the wait
// over and does nothing. The calls' receiver is deleted on a later turn, which
// drops any call still posted to it.
class SignalWait {
public:
    template<typename Sender, typename Signal>
    static QCoro::Task<bool> until(const Sender* sender, Signal signal, std::chrono::milliseconds timeLimit)
    {
        auto outcome = std::make_shared<Outcome>();
        std::unique_ptr<QObject, DeleteLater> receiver(new QObject);
        QObject::connect(sender, signal, receiver.get(), [outcome] { outcome->settle(true); }, Qt::QueuedConnection);
        auto* timer = new QTimer(receiver.get());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, receiver.get(), [outcome] { outcome->settle(false); });
        timer->start(timeLimit);
        co_await outcome->settled;
        co_return outcome->signalled;
    }

private:
    struct Outcome {
        CompletionLatch settled;
        bool signalled = false;

        void settle(bool bySignal)
        {
            if (settled.isOpen())
                return;
            signalled = bySignal;
            settled.open();
        }
    };

    struct DeleteLater {
        void operator()(QObject* object) const { object->deleteLater(); }
    };
};

} // namespace pellor

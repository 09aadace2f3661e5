#include "boards/TurnEnds.h"

#include <utility>

namespace pellor {

void TurnEnds::notify()
{
    QMetaObject::invokeMethod(this, [this] { wakeAll(); }, Qt::QueuedConnection);
}

void TurnEnds::wakeAll()
{
    // Those that wait again while woken wait for the next end.
    const QList<std::coroutine_handle<>> waiting = std::exchange(m_waiting, {});
    for (const std::coroutine_handle<> waiter : waiting)
        waiter.resume();
}

} // namespace pellor

#pragma once

#include <QList>
#include <QObject>

#include <coroutine>

namespace pellor {

// Wakes the item operations that wait for their turn (for a board's sync,
// or for another request of the same item) when a sync or a request ends;
// each then looks whether its turn has come. Shared with the waiting
// operations, so that it outlives the engine: the engine's end wakes them
// too, and they find nothing left to do. Each waiter is woken once per wait,
// from the event loop, never from inside the code that ended the sync.
class TurnEnds : public QObject {
public:
    using QObject::QObject;

    struct Awaiter {
        TurnEnds* ends;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { ends->m_waiting.append(waiter); }
        void await_resume() const noexcept {}
    };

    // Resumes the awaiting coroutine after the next end of a sync or request.
    Awaiter next() { return Awaiter{this}; }
    void notify();

private:
    void wakeAll();

    QList<std::coroutine_handle<>> m_waiting;
};

} // namespace pellor

#pragma once

#include <coroutine>
#include <vector>

namespace pellor {

// Lets several coroutines wait for one piece of work started by another (a
// token refresh, the first keychain read). Waiters resume, in the order they
// came, on the thread and stack that calls `open()`; a latch already open
// does not suspend.
class CompletionLatch {
public:
    bool isOpen() const { return m_open; }

    void open()
    {
        m_open = true;
        auto waiters = std::move(m_waiters);
        m_waiters.clear();
        for (auto handle : waiters)
            handle.resume();
    }

    struct Awaiter {
        CompletionLatch& latch;
        bool await_ready() const noexcept { return latch.m_open; }
        void await_suspend(std::coroutine_handle<> handle) { latch.m_waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return Awaiter{*this}; }

private:
    bool m_open = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace pellor

#pragma once

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace pellor::test {

// A hand-driven clock for the timers of whatever it is handed to: what they
// run comes due only when the test advances time, in the order it is due
// (in the order it was scheduled where two are due at once).
class ManualClock {
public:
    // Runs `due` once, `milliseconds` from now (the shape the timers of the
    // toast manager and the board engine take).
    using Scheduler = std::function<void(int milliseconds, std::function<void()> due)>;

    Scheduler scheduler()
    {
        return [this](int milliseconds, std::function<void()> due) {
            m_pending.push_back({m_now + milliseconds, m_sequence++, std::move(due)});
        };
    }

    void advance(int milliseconds)
    {
        const qint64 target = m_now + milliseconds;
        for (;;) {
            auto next = std::min_element(m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) {
                return a.dueAt != b.dueAt ? a.dueAt < b.dueAt : a.sequence < b.sequence;
            });
            if (next == m_pending.end() || next->dueAt > target)
                break;
            m_now = next->dueAt;
            auto due = std::move(next->due);
            m_pending.erase(next);
            due();
        }
        m_now = target;
    }

    // The time it has been advanced to, as a steady clock reads it.
    std::function<std::chrono::nanoseconds()> steadyClock() const
    {
        return [this] { return std::chrono::milliseconds(m_now); };
    }

    // How many runs are scheduled and not yet due.
    qsizetype pending() const { return qsizetype(m_pending.size()); }

private:
    struct Pending {
        qint64 dueAt;
        quint64 sequence;
        std::function<void()> due;
    };
    qint64 m_now = 0;
    quint64 m_sequence = 0;
    std::vector<Pending> m_pending;
};

} // namespace pellor::test

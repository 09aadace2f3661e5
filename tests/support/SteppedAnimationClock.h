#pragma once

// The animation clock of a test that looks at frames part-way: while it is
// installed, animations move only when the test steps it, one frame at a
// time, so a frame can be grabbed at a known point of a transition.

#include <QAbstractAnimation>
#include <QCoreApplication>

namespace pellor::test {

class SteppedAnimationClock : public QAnimationDriver {
public:
    static constexpr int frameMs = 16;

    SteppedAnimationClock() { install(); }
    ~SteppedAnimationClock() override { uninstall(); }

    qint64 elapsed() const override { return m_elapsed; }

    // One frame later: animations step; what they changed waits for the
    // event loop (a benchmark times that part as a frame of its own).
    void advanceFrame()
    {
        m_elapsed += frameMs;
        advance();
    }

    // One frame later: animations step, then what they changed is laid out.
    void step()
    {
        advanceFrame();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

protected:
    // Animations count their time from the moment the clock starts.
    void start() override
    {
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    qint64 m_elapsed = 0;
};

} // namespace pellor::test

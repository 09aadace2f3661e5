#pragma once

// A process a test starts that ends with the test however the test ends: at
// the end of its scope, but also when the test is killed (CTest ends a test
// that runs out of time with SIGKILL) or crashes, when no destructor runs.
// The kernel then sends it SIGTERM, which lets an X server clean up its lock.

#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>
#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace pellor::test {

class ChildProcess : public QProcess {
public:
    ChildProcess()
    {
        const pid_t test = ::getpid();
        setChildProcessModifier([test] {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            // The test may have died before the line above took hold.
            if (::getppid() != test)
                ::_exit(127);
        });
    }
    ~ChildProcess() override { stop(); }

    // Asks the process to end, and ends it if it does not.
    void stop()
    {
        if (state() == QProcess::NotRunning)
            return;
        terminate();
        if (!waitForFinished(10000)) {
            kill();
            waitForFinished(-1);
        }
    }

    // Waits for a whole line of output as long as the process runs, up to
    // `deadline`, and gives it without its line end (empty if none came).
    QByteArray waitForLine(QDeadlineTimer deadline)
    {
        while (!canReadLine() && state() == QProcess::Running && !deadline.hasExpired())
            waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        return canReadLine() ? readLine().trimmed() : QByteArray();
    }
};

} // namespace pellor::test

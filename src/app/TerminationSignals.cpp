/*
 * Carries a termination signal out of an async handler and into the Qt event loop. The handler and
 * the object share a file-level socket pair, since a plain signal handler is given no context
 * pointer. The constructor opens the pair, attaches the notifier and only then installs the
 * handlers, so a byte never goes out before someone can read it.
 */
#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pellor {

namespace {

// [0] is written by the handler, [1] read by the notifier.
int signalSockets[2] = {-1, -1};

void writeWakeUp(int)
{
    // write may change errno, and the signal can land between a system call and the interrupted
    // code's look at errno.
    const int savedErrno = errno;
    const char byte = 1;
    // Async-signal-safe; a full pipe means a wake-up is already pending.
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
    errno = savedErrno;
}

bool installHandler(int signal)
{
    struct sigaction action = {};
    action.sa_handler = writeWakeUp;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(signal, &action, nullptr) == 0;
}

void restoreDefault(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> quit, QObject* parent)
    : QObject(parent)
    , m_quit(std::move(quit))
{
    Q_ASSERT(signalSockets[0] < 0); // one per process
    // If this fails, no handler is installed and both signals keep the effect they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0)
        return;
    ::fcntl(signalSockets[0], F_SETFL, ::fcntl(signalSockets[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(signalSockets[1], F_SETFL, ::fcntl(signalSockets[1], F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::received);
    // Should either handler fail, the signals end the process as before.
    if (installHandler(SIGTERM))
        installHandler(SIGINT);
}

TerminationSignals::~TerminationSignals()
{
    // The handlers go before the sockets close; a late signal would otherwise write to a closed or
    // reused descriptor.
    restoreDefault(SIGTERM);
    restoreDefault(SIGINT);
    delete m_notifier;
    for (int& socket : signalSockets) {
        if (socket >= 0)
            ::close(socket);
        socket = -1;
    }
}

void TerminationSignals::received()
{
    // Both ends are non-blocking, so the loop stops once the socket is empty. Several pending
    // bytes lead to one quit call.
    char buffer[16];
    while (::read(signalSockets[1], buffer, sizeof buffer) > 0) {
    }
    if (m_quit)
        m_quit();
}

} // namespace pellor

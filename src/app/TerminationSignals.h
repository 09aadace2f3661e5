#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace pellor {

// Turns SIGTERM and SIGINT (a desktop logout, Ctrl+C in a terminal) into a
// call on the main thread, so the app quits as through its Quit command and
// flushes what it keeps (settings, queued keychain writes) on the way out.
// The signal handler only writes a byte to a socket pair; a notifier on the
// other end runs `quit` from the event loop. One instance per process.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(std::function<void()> quit, QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    void received();

    std::function<void()> m_quit;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace pellor

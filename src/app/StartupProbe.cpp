#include "app/StartupProbe.h"

#include "app/ContentViewModel.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QShowEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include <xcb/xcb.h>

namespace pellor {

namespace {

// The resident set as the kernel counts it, in KiB; 0 where unknown.
qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Returns once the X server has handled every request sent so far, the
// painted frame included. A round trip, not QGuiApplication::sync(), which
// would also run whatever work is queued behind the paint.
void waitForWindowSystem()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr) {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        return;
    }
    QGuiApplication::sync();
}

} // namespace

StartupProbe::StartupProbe(QWidget* window, ContentViewModel& model, QElapsedTimer clock, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_clock(clock)
    , m_traces(qEnvironmentVariableIsSet("PELLOR_STARTUP_TRACE"))
    , m_quits(qEnvironmentVariableIsSet("PELLOR_QUIT_AFTER_FIRST_PAINT"))
{
    window->installEventFilter(this);
    connect(&model, &ContentViewModel::initialLoadStarted, this, [this] { trace(QStringLiteral("load started")); });
    connect(&model, &ContentViewModel::firstBoardShown, this, [this] {
        m_loaded = true;
        trace(QStringLiteral("first board shown"));
    });
    connect(&model, &ContentViewModel::initialLoadFinished, this, [this] {
        m_loaded = true;
        trace(QStringLiteral("load finished"));
        if (m_window)
            m_window->update(); // the paint that shows the boards
    });
}

bool StartupProbe::isWanted()
{
    return qEnvironmentVariableIsSet("PELLOR_STARTUP_TRACE") || qEnvironmentVariableIsSet("PELLOR_QUIT_AFTER_FIRST_PAINT");
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
            if (!event->spontaneous())
                trace(QStringLiteral("shown 0x%1").arg(m_window->winId(), 0, 16));
            break;
        case QEvent::Hide:
            if (!event->spontaneous())
                trace(QStringLiteral("hidden"));
            break;
        case QEvent::Paint:
            if (m_loaded && !m_painted) {
                m_painted = true;
                // The backing store is flushed once this paint returns.
                QTimer::singleShot(0, this, &StartupProbe::firstPaintDone);
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void StartupProbe::firstPaintDone()
{
    trace(QStringLiteral("painted %1 ms rss %2 KiB").arg(m_clock.elapsed()).arg(residentKilobytes()));
    if (!m_quits)
        return;
    waitForWindowSystem();
    std::fflush(stderr);
    std::fflush(stdout);
    std::_Exit(0);
}

void StartupProbe::trace(const QString& line) const
{
    if (!m_traces)
        return;
    // The monotonic clock lets a timing script measure from its own exec.
    std::fprintf(stderr, "pellor-startup: %s (at %lld ms, monotonic %lld us)\n", qPrintable(line),
                 static_cast<long long>(m_clock.elapsed()), QDeadlineTimer::current().deadlineNSecs() / 1000);
    std::fflush(stderr);
}

} // namespace pellor

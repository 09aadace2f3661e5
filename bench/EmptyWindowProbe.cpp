// The yardstick of the start-up timing: an empty Qt Widgets window of the
// main window's size that ends the process as soon as its first paint has
// reached the window system, the way pellor does with
// PELLOR_QUIT_AFTER_FIRST_PAINT.
#include <QApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include <xcb/xcb.h>

namespace {

class EmptyWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), QColor(0x1e, 0x1f, 0x22));
        if (m_painted)
            return;
        m_painted = true;
        QTimer::singleShot(0, [] {
            // Stamped where pellor's probe stamps its first paint, once the
            // frame has gone out, and in the same words for the timing script.
            std::fprintf(stderr, "pellor-startup: painted (monotonic %lld us)\n",
                         QDeadlineTimer::current().deadlineNSecs() / 1000);
            // The same round trip as pellor's probe: the X server has the frame.
            auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
            if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr)
                std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
            std::fflush(stdout);
            std::_Exit(0);
        });
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    EmptyWindow window;
    window.resize(880, 680);
    window.show();
    return application.exec();
}

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QWidget;

namespace pellor {

class ContentViewModel;

// Tells how the main window came up, for the start-up benchmark and the
// start-up test. With PELLOR_STARTUP_TRACE set it prints one line on
// standard error per event: the window shown or hidden, the start-up load
// started and finished, and the first paint once the boards are in. With
// PELLOR_QUIT_AFTER_FIRST_PAINT set the process ends right after that paint
// has reached the window system. Without either it does nothing.
class StartupProbe : public QObject {
    Q_OBJECT

public:
    // `clock` runs since the process entered main.
    StartupProbe(QWidget* window, ContentViewModel& model, QElapsedTimer clock, QObject* parent = nullptr);

    static bool isWanted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void trace(const QString& line) const;
    void firstPaintDone();

    QPointer<QWidget> m_window;
    QElapsedTimer m_clock;
    bool m_traces;
    bool m_quits;
    bool m_loaded = false;
    bool m_painted = false;
};

} // namespace pellor

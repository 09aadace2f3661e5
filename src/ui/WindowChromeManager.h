#pragma once

#include <QObject>

class QWidget;

namespace pellor {

// Gives windows our own title-bar treatment: no system frame, content up to
// the top edge, our caption buttons drawn over it, and dragging and edge
// resizing handed to the window system. Once started it treats every normal,
// movable window as it is first shown, before it is mapped, so each window
// is mapped once with its final flags.
class WindowChromeManager : public QObject {
    Q_OBJECT

public:
    static WindowChromeManager& shared();

    // Treats the open windows and follows activations; a second call does nothing.
    void start();
    bool isStarted() const { return m_started; }

    // Applies the treatment to `window`, whatever kind of window it is. A
    // window treated already is left as it is, and so is a window already on
    // screen with a frame of its own: its flags never change while it is shown.
    static void configure(QWidget* window);
    static bool isConfigured(const QWidget* window);

    // Normal top-level windows at the normal level; dialogs, tool windows,
    // popups and always-on-top panels keep their own frame.
    static bool isEligible(const QWidget* window);

    // The height of the band along the top edge that the caption buttons use.
    static int defaultTitlebarHeight();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowChromeManager() = default;
    void treatEligibleWindows();

    bool m_started = false;
};

} // namespace pellor

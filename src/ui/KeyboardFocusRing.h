#pragma once

#include <QObject>
#include <QPointer>

class QFocusFrame;
class QWidget;

namespace pellor {

// Shows where keyboard focus is while the user works with the keyboard: a
// ring in the accent colour, painted by the app's style, around the control
// that Tab (or a shortcut) moved focus to. A mouse press ends keyboard use and
// hides the ring, so a click never leaves one behind. Lists draw their focused
// row themselves (see `isKeyboardDriven`) instead of a ring round the list.
// The ring is drawn only while its control shows whole within its parents,
// so a control on its way in (cut off by a parent that grows) gets its ring
// once it has arrived.
class KeyboardFocusRing : public QObject {
    Q_OBJECT

public:
    explicit KeyboardFocusRing(QObject* parent = nullptr);
    ~KeyboardFocusRing() override;

    // The ring of the running application, if its style installed one.
    static KeyboardFocusRing* current();
    // True while focus moves by keyboard: the last focus change came from Tab,
    // Backtab or a shortcut, and no mouse button was pressed since.
    static bool isKeyboardDriven();

    // True when `widget` has focus and got it from the keyboard: what a control
    // that draws its own ring asks before drawing it.
    static bool showsFocusOf(const QWidget* widget);
    // Keys acted where no focus event says so: a key that switched pages
    // and left the focus where it was, or moved it without Tab. From here on
    // the keyboard drives, and the focused control shows its ring.
    static void keysActed();
    // Set (true) on a control that draws its own ring, round the part that acts.
    static constexpr const char* ownRingProperty = "pellorOwnFocusRing";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* widget);
    void setKeyboardDriven(bool keyboard);

    QPointer<QFocusFrame> m_frame;
    QPointer<QWidget> m_focused;
    bool m_keyboard = false;
    // The focus left its last control because that one was hidden or disabled.
    bool m_handedOn = false;
    // The user's last key or button press was a key's.
    bool m_lastInputWasKey = false;
};

} // namespace pellor

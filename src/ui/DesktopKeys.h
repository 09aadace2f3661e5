#pragma once

#include <QObject>

namespace pellor {

// Two keys the desktop's own programs answer and the toolkit leaves alone
// here:
// - Return (or Enter) presses the focused button, as Space does. In a dialog
//   Return keeps its meaning of the default button, so dialogs are left alone.
// - Shift+F10 opens the focused control's context menu, as the menu key does.
// It also follows the Alt key, while whose press the menu bar shows its
// letters (see AppStyle).
class DesktopKeys : public QObject {
    Q_OBJECT

public:
    explicit DesktopKeys(QObject* parent = nullptr);
    ~DesktopKeys() override;

    // True while Alt is held down in one of the app's windows.
    static bool isAltHeld();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setAltHeld(bool held);

    bool m_altHeld = false;
};

} // namespace pellor

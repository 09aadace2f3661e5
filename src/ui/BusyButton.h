#pragma once

#include <QObject>

class QAbstractButton;
class QWidget;

namespace pellor {

// A button whose work is running: it looks disabled and takes no click, no
// key and no shortcut until the work is done, yet it keeps the keyboard
// focus. A button made disabled instead would hand its focus on to the next
// control, where the user's next key would act on a control they never went
// to, perhaps one scrolled out of sight.
class BusyButton : public QObject {
    Q_OBJECT

public:
    static void setBusy(QAbstractButton* button, bool busy);
    static bool isBusy(const QWidget* button);
    // Enabled and not busy: whether the button draws itself as one that acts.
    static bool looksEnabled(const QWidget* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit BusyButton(QAbstractButton* button);
};

} // namespace pellor

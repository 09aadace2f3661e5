#pragma once

#include <QObject>

class QWidget;

namespace pellor {

// Escape and Ctrl+W close an auxiliary window, as its close button does.
// Only keys that nothing inside the window took reach it: an editor that
// cancels with Escape keeps doing so.
class WindowCloseKeys : public QObject {
    Q_OBJECT

public:
    static void install(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace pellor

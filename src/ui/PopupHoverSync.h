#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace pellor {

// While a menu or popover is open it takes every pointer event, so the
// widgets below hear nothing of the pointer leaving them: a button hovered
// when its menu opened stays hovered after the menu closes, wherever the
// pointer went. This follows the widget the pointer is in, and once the last
// popup has closed it tells the widgets below where the pointer is now: a
// leave to those it left, an enter to those it came into and a move to the
// one it rests on. Each widget then updates its hover the way it always does.
class PopupHoverSync : public QObject {
    Q_OBJECT

public:
    // Watches the application's events; once is enough, later calls do nothing.
    static void install();

    // Tells the widgets below the pointer where it is (also after a popup closes).
    void resync();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PopupHoverSync(QObject* parent);

    // The innermost widget the pointer was last in, outside any popup.
    QPointer<QWidget> m_hovered;
    bool m_pending = false;
};

} // namespace pellor

#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QWidget;
class QWindow;

namespace pellor {

// Lets the user drag the window by a widget's background. Controls inside the
// widget take their clicks first; only a press that falls through to the
// widget itself can start the move, and only once the pointer has travelled
// the drag distance with the button still down. A click, however quick,
// never hands the window to the window system. Throughout the drag the point
// that was pressed stays under the pointer.
class WindowDragArea : public QObject {
    Q_OBJECT

public:
    explicit WindowDragArea(QWidget* area);

    static WindowDragArea* install(QWidget* area);

    // How many moves were handed to the window system (tests read it).
    int movesStarted() const { return m_movesStarted; }

    // What hands the window over; true when the window system took it.
    // Until it does, the window follows the pointer by the app's own moves.
    // `defaultSystemMove` unless replaced (tests watch it here).
    using SystemMove = std::function<bool(QWindow*)>;
    void setSystemMove(SystemMove move);
    // Hands over only where the app cannot place the window itself.
    static bool defaultSystemMove(QWindow* window);

signals:
    // A drag asked for a move, whether or not the window system took it.
    void moveRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void track(bool on);
    void startMove(const QPoint& pointer);
    void followPointer(const QPoint& pointer);

    QWidget* m_area;
    SystemMove m_systemMove;
    QPointer<QWidget> m_pressed;
    QPoint m_pressAt;
    // Where the press fell, from the window's top-left corner.
    QPoint m_grab;
    bool m_tracking = false;
    // Past the drag distance, with nothing handed over: the app moves the window until the release.
    bool m_following = false;
    int m_movesStarted = 0;
};

} // namespace pellor

#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace pellor {

// Lets the user resize a window without a system frame by its edges: near an
// edge the pointer shows the resize cursor and a press hands the resize to
// the window system. Watches the window's native handle, which sees every
// pointer event before the widgets inside do.
class WindowEdgeResizer : public QObject {
    Q_OBJECT

public:
    explicit WindowEdgeResizer(QWidget* window);

    // The edges within `grip` of a point inside a window of `size`.
    static Qt::Edges edgesAt(const QPointF& position, const QSize& size, int grip = gripWidth);
    static Qt::CursorShape cursorFor(Qt::Edges edges);

    static constexpr int gripWidth = 5;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachToHandle();
    void showCursorFor(Qt::Edges edges);

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    bool m_cursorSet = false;
};

} // namespace pellor

#pragma once

#include <QObject>

#include <array>

class QWidget;

namespace pellor {

// A hairline around a window that draws its own chrome, so a dark window
// keeps its edge over another dark window. Four one-pixel strips along the
// edges, kept above the content and out of the way of the mouse.
class WindowOutline : public QObject {
    Q_OBJECT

public:
    explicit WindowOutline(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* m_window;
    std::array<QWidget*, 4> m_edges {};
};

} // namespace pellor

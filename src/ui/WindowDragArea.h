#pragma once

#include <QObject>

class QWidget;

namespace pellor {

// Lets the user drag the window by a widget's background. Controls inside the
// widget take their clicks first; only a press that falls through to the
// widget itself starts the move.
class WindowDragArea : public QObject {
    Q_OBJECT

public:
    explicit WindowDragArea(QWidget* area);

    static WindowDragArea* install(QWidget* area);

    // How many moves were handed to the window system (tests read it).
    int movesStarted() const { return m_movesStarted; }

signals:
    // A press asked for a move, whether or not the window system took it.
    void moveRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_movesStarted = 0;
};

} // namespace pellor

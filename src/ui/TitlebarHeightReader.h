#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace pellor {

// Reports the height of the title band of the window that holds a widget.
// As the window is first shown it gives that window our chrome (before the
// window is mapped); each time the widget is shown it reports the height,
// and measures once more on the next turn of the event loop, reporting
// again only when the value changed.
class TitlebarHeightReader : public QObject {
    Q_OBJECT

public:
    explicit TitlebarHeightReader(QWidget* widget);

    // The band of a window we draw the chrome of is the default height; a
    // window with a system frame reports that frame's top, never less than
    // the default.
    static int measure(const QWidget* window);

signals:
    void heightChanged(int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void read();

    QPointer<QWidget> m_widget;
    int m_lastReported = -1;
};

} // namespace pellor

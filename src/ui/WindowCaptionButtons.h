#pragma once

#include <QWidget>

class QAbstractButton;

namespace pellor {

// The close, minimise and zoom buttons of a window without a system frame,
// kept in the top-left corner of the title band, over the content.
class WindowCaptionButtons : public QWidget {
    Q_OBJECT

public:
    explicit WindowCaptionButtons(QWidget* window);

    QAbstractButton* closeButton() const { return m_close; }
    QAbstractButton* minimizeButton() const { return m_minimize; }
    QAbstractButton* zoomButton() const { return m_zoom; }

    // The width the buttons take from the window's left edge, so content can
    // keep clear of them.
    static int reservedWidth();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QAbstractButton* m_close;
    QAbstractButton* m_minimize;
    QAbstractButton* m_zoom;
};

} // namespace pellor

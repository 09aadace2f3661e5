/*
 * Declares a widget that animates itself from its own timer, so its user only starts and stops it.
 */
#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QWidget>

namespace pellor {

// A small indeterminate progress wheel; it turns only while it is running
// and visible.
class Spinner : public QWidget {
    Q_OBJECT

public:
    explicit Spinner(QWidget* parent = nullptr, int diameter = 16);

    void start();
    void stop();
    bool isRunning() const { return m_running; }

    void setColor(const QColor& color);
    int step() const { return m_step; }

    QSize sizeHint() const override;

    static constexpr int spokes = 12;
    // Twelve steps of 80 ms make one turn in 960 ms.
    static constexpr int stepIntervalMs = 80;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTimer();

    QBasicTimer m_timer;
    // Invalid until setColor is called; painting then takes the palette's secondary label colour.
    QColor m_color;
    int m_diameter;
    // Kept by stop, so the wheel goes on from where it stood.
    int m_step = 0;
    bool m_running = false;
};

} // namespace pellor

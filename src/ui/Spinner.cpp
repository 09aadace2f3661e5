/*
 * Paints a wheel of fading spokes and turns it by one spoke at each timer tick. Starting,
 * stopping, showing and hiding all end in updateTimer, the one place that decides whether the
 * timer runs. A tick moves m_step on and asks for a repaint; painting only reads the state.
 */
#include "ui/Spinner.h"

#include "ui/Palette.h"

#include <QPainter>
#include <QTimerEvent>

namespace pellor {

Spinner::Spinner(QWidget* parent, int diameter)
    : QWidget(parent)
    , m_diameter(diameter)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Spinner::start()
{
    // Remembered even while hidden: showEvent then starts the timer.
    m_running = true;
    updateTimer();
}

void Spinner::stop()
{
    m_running = false;
    updateTimer();
}

void Spinner::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QSize Spinner::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void Spinner::updateTimer()
{
    if (m_running && isVisible())
        m_timer.start(stepIntervalMs, this);
    else
        m_timer.stop();
}

void Spinner::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    // Wraps from 11 to 0, which paintEvent counts on for its ages.
    m_step = (m_step + 1) % spokes;
    update();
}

void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void Spinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    const qreal outer = side / 2;
    const qreal inner = outer * 0.45;
    // At a side of 16 this is 1.6; small wheels keep at least 1.5.
    const qreal thickness = std::max<qreal>(1.5, side / 10);
    const QColor base = m_color.isValid() ? m_color : Palette::secondaryLabel();
    painter.translate(rect().center() + QPointF(0.5, 0.5));
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // The newest spoke is the strongest; the trail fades behind it.
        const int age = (m_step - spoke + spokes) % spokes;
        QColor color = base;
        // Age 0 keeps the full alpha, age 11 a fifth of it: 1 - 0.8 * 11 / 11 = 0.2.
        color.setAlphaF(base.alphaF() * float(1.0 - 0.8 * age / double(spokes - 1)));
        painter.setPen(QPen(color, thickness, Qt::SolidLine, Qt::RoundCap));
        painter.save();
        painter.rotate(spoke * 360.0 / spokes);
        // Stops half a thickness short, so the round cap ends at the outer radius.
        painter.drawLine(QPointF(0, -inner), QPointF(0, -(outer - thickness / 2)));
        painter.restore();
    }
}

} // namespace pellor

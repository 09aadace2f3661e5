/*
 * Draws a single line of text, shortened to the width the layout grants, and repaints or asks for
 * a new layout as its text and colour change.
 */
#include "feed/ElidedLabel.h"

#include <QPainter>

namespace pellor {

ElidedLabel::ElidedLabel(QWidget* parent)
    : QWidget(parent)
{
    // Ignored lets the layout make the label narrower than its text; the height stays at the size
    // hint's one line.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text)
{
    m_text = text;
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QSize ElidedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {1, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Until a valid colour is set, the palette's text colour is used.
    painter.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    // Line breaks were flattened by the caller; any left would not show on one line.
    const QString line = fontMetrics().elidedText(m_text, Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
}

} // namespace pellor

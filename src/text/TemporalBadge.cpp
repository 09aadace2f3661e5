/*
 * Measures a date badge once, on construction, then places its pill and text relative to a frame's
 * corner.
 */
#include "text/TemporalBadge.h"

#include <QFontMetricsF>
#include <QRectF>

namespace pellor {

TemporalBadge::TemporalBadge(const QString& text, const QFont& badgeFont)
    : m_text(text)
    , m_font(badgeFont)
{
    const QFontMetricsF metrics(m_font);
    // A text 30 points wide in a font with an ascent of 12 gives a pill of 38 by 13.5.
    m_size = QSizeF(metrics.horizontalAdvance(m_text) + 2 * horizontalPadding, metrics.ascent() + baselineLift);
    if (m_size.width() <= 0 || m_size.height() <= 0)
        m_size = QSizeF();
}

QRectF TemporalBadge::pillRect(const QPointF& origin) const
{
    // The pill starts 1 point below the frame's top, while the text starts right at it.
    return QRectF(QPointF(origin.x(), origin.y() + topPadding), m_size);
}

QPointF TemporalBadge::textOrigin(const QPointF& origin) const
{
    return QPointF(origin.x() + horizontalPadding, origin.y());
}

QFont TemporalBadge::badgeFont(const QFont& source, qreal pointSize)
{
    QFont font = source;
    font.setPointSizeF(pointSize);
    font.setBold(false);
    font.setItalic(false);
    return font;
}

} // namespace pellor

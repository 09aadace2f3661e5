#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

namespace pellor {

// The size and text placement of a date badge: a pill 4 points wider than its
// text on either side and 1.5 points taller than its font's ascent, resting on
// the baseline.
class TemporalBadge {
public:
    TemporalBadge(const QString& text, const QFont& badgeFont);

    const QString& text() const { return m_text; }
    const QFont& font() const { return m_font; }
    QSizeF intrinsicSize() const { return m_size; }

    // The pill's rectangle and the text origin (top-left) for a frame whose
    // top-left corner is `origin`.
    QRectF pillRect(const QPointF& origin) const;
    QPointF textOrigin(const QPointF& origin) const;

    // The badge face of a font: the given size, no bold, no italic.
    static QFont badgeFont(const QFont& source, qreal pointSize);

    static constexpr qreal horizontalPadding = 4.0;
    static constexpr qreal topPadding = 1.0;
    static constexpr qreal baselineLift = 1.5;
    static constexpr qreal cornerRadius = 5.0;

private:
    QString m_text;
    QFont m_font;
    QSizeF m_size;
};

} // namespace pellor

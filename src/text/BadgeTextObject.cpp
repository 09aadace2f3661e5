#include "text/BadgeTextObject.h"

#include "text/TemporalBadge.h"

#include <QPainter>
#include <QTextCharFormat>

namespace pellor {

BadgeTextObject::BadgeTextObject(QObject* parent)
    : QObject(parent)
{
}

QSizeF BadgeTextObject::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    const QTextCharFormat charFormat = format.toCharFormat();
    return TemporalBadge(format.stringProperty(BadgeText), charFormat.font()).intrinsicSize();
}

void BadgeTextObject::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format)
{
    const QTextCharFormat charFormat = format.toCharFormat();
    const TemporalBadge badge(format.stringProperty(BadgeText), charFormat.font());
    if (badge.intrinsicSize().isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(format.colorProperty(BadgeFill));
    painter->drawRoundedRect(badge.pillRect(rect.topLeft()), TemporalBadge::cornerRadius, TemporalBadge::cornerRadius);
    painter->setFont(badge.font());
    painter->setPen(format.colorProperty(BadgeTextColor));
    const QFontMetricsF metrics(badge.font());
    const QPointF origin = badge.textOrigin(rect.topLeft());
    // The text hangs from the top of the frame; its baseline lift is taken up
    // by the extra line height it asks for, so the baseline sits one ascent down.
    painter->drawText(QPointF(origin.x(), origin.y() + metrics.ascent()), badge.text());
    painter->restore();
}

} // namespace pellor

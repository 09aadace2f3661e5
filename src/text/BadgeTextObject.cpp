#include "text/BadgeTextObject.h"

#include "text/TemporalBadge.h"

#include <QPainter>
#include <QTextCharFormat>
#include <QTextDocument>

namespace pellor {

BadgeTextObject::BadgeTextObject(QObject* parent)
    : QObject(parent)
{
}

QFont BadgeTextObject::badgeFont(QTextDocument* document, const QTextFormat& format)
{
    // The format carries only the badge's size; the rest comes from the document.
    const QFont own = format.toCharFormat().font();
    return TemporalBadge::badgeFont(document ? own.resolve(document->defaultFont()) : own, own.pointSizeF());
}

QSizeF BadgeTextObject::intrinsicSize(QTextDocument* document, int, const QTextFormat& format)
{
    return TemporalBadge(format.stringProperty(BadgeText), badgeFont(document, format)).intrinsicSize();
}

void BadgeTextObject::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                                 const QTextFormat& format)
{
    const TemporalBadge badge(format.stringProperty(BadgeText), badgeFont(document, format));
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

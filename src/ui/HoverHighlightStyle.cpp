/*
 * Describes a highlight as a plain value: a factory sets the kind and the fields which that kind
 * uses, and the others keep their defaults. The kind then steers the answers, as the colour
 * functions return nothing for fills and borders, and paint draws nothing for a style that is
 * foreground only.
 */
#include "ui/HoverHighlightStyle.h"

#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace pellor {

HoverHighlightStyle HoverHighlightStyle::background(const QColor& color, qreal cornerRadius)
{
    HoverHighlightStyle style;
    style.m_kind = Kind::Background;
    style.m_color = color;
    style.m_cornerRadius = cornerRadius;
    return style;
}

HoverHighlightStyle HoverHighlightStyle::foreground(const QColor& normal, const QColor& hover,
                                                    const std::optional<QColor>& active, bool isActive)
{
    HoverHighlightStyle style;
    style.m_kind = Kind::Foreground;
    style.m_normal = normal;
    style.m_hover = hover;
    style.m_active = active;
    style.m_isActive = isActive;
    return style;
}

HoverHighlightStyle HoverHighlightStyle::combined(const QColor& background, qreal cornerRadius, const QColor& normal,
                                                  const QColor& hover, const std::optional<QColor>& active, bool isActive)
{
    HoverHighlightStyle style = foreground(normal, hover, active, isActive);
    // Has to replace the kind set by foreground(), or drawsShape() would be false and the
    // background never painted.
    style.m_kind = Kind::Combined;
    style.m_color = background;
    style.m_cornerRadius = cornerRadius;
    return style;
}

HoverHighlightStyle HoverHighlightStyle::border(const QColor& color, qreal cornerRadius, qreal lineWidth)
{
    HoverHighlightStyle style;
    style.m_kind = Kind::Border;
    style.m_color = color;
    style.m_cornerRadius = cornerRadius;
    style.m_lineWidth = lineWidth;
    return style;
}

std::optional<QColor> HoverHighlightStyle::foregroundColor(bool hovering) const
{
    if (m_kind != Kind::Foreground && m_kind != Kind::Combined)
        return std::nullopt;
    // An active view keeps its colour whether hovered or not; if it is active but no active colour
    // was given, the hover and normal colours apply.
    if (m_isActive && m_active)
        return *m_active;
    return hovering ? m_hover : m_normal;
}

std::optional<QColor> HoverHighlightStyle::foregroundColorAt(qreal hoverLevel) const
{
    if (m_kind != Kind::Foreground && m_kind != Kind::Combined)
        return std::nullopt;
    if (m_isActive && m_active)
        return *m_active;
    // Both ends return the exact colours, and a level outside 0 to 1 is held to the nearer end.
    if (hoverLevel <= 0)
        return m_normal;
    if (hoverLevel >= 1)
        return m_hover;
    return Palette::blended(m_normal, hoverLevel, m_hover);
}

QRectF HoverHighlightStyle::borderStrokeRect(const QRectF& bounds, qreal lineWidth)
{
    const qreal half = lineWidth / 2;
    return bounds.adjusted(half, half, -half, -half);
}

void HoverHighlightStyle::paint(QPainter& painter, const QRectF& bounds, qreal opacity) const
{
    if (!drawsShape() || opacity <= 0)
        return;
    // Pen, brush, opacity and render hint are given back to the caller unchanged by the restore
    // below.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplied with the painter's present opacity: 0.5 on the painter and 0.4 here give 0.2.
    painter.setOpacity(painter.opacity() * opacity);
    if (m_kind == Kind::Border) {
        // The stroke is centred on its path, so inset the path by half the
        // width to keep the whole border inside the view.
        const qreal radius = std::max<qreal>(0, m_cornerRadius - m_lineWidth / 2);
        painter.setPen(QPen(m_color, m_lineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(borderStrokeRect(bounds, m_lineWidth), radius, radius);
    } else {
        QPainterPath shape;
        shape.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
        painter.fillPath(shape, m_color);
    }
    painter.restore();
}

} // namespace pellor

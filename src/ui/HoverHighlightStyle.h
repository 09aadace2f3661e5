#pragma once

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

namespace pellor {

// What a hovered view looks like: a fill over it, a foreground colour, both,
// or a border drawn inside its edge.
class HoverHighlightStyle {
public:
    enum class Kind {
        Background,
        Foreground,
        Combined,
        Border,
    };

    static HoverHighlightStyle background(const QColor& color, qreal cornerRadius);
    static HoverHighlightStyle foreground(const QColor& normal, const QColor& hover,
                                          const std::optional<QColor>& active = std::nullopt, bool isActive = false);
    static HoverHighlightStyle combined(const QColor& background, qreal cornerRadius, const QColor& normal,
                                        const QColor& hover, const std::optional<QColor>& active = std::nullopt,
                                        bool isActive = false);
    static HoverHighlightStyle border(const QColor& color, qreal cornerRadius, qreal lineWidth);

    Kind kind() const { return m_kind; }

    // The view's foreground colour, or nothing when the style leaves it alone.
    // The active colour wins only when it is given and the view is active.
    std::optional<QColor> foregroundColor(bool hovering) const;
    // The same on the way between the two: `hoverLevel` runs from 0 to 1.
    std::optional<QColor> foregroundColorAt(qreal hoverLevel) const;

    // Whether anything is drawn over the view.
    bool drawsShape() const { return m_kind != Kind::Foreground; }
    // Paints the highlight shape over `bounds` at `opacity` (0 hides it).
    void paint(QPainter& painter, const QRectF& bounds, qreal opacity) const;
    // Where the border's stroke runs so all of it lies inside `bounds`.
    static QRectF borderStrokeRect(const QRectF& bounds, qreal lineWidth);

private:
    Kind m_kind = Kind::Background;
    QColor m_color;  // fill or border colour
    qreal m_cornerRadius = 0;
    qreal m_lineWidth = 0;
    QColor m_normal;
    QColor m_hover;
    std::optional<QColor> m_active;
    bool m_isActive = false;
};

} // namespace pellor

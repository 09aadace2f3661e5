/*
 * Paints a push button by hand, with a scale that follows presses and a ring that follows the
 * pointer. The pressed and released signals animate the scale, while enter, leave and hover events
 * all end in one hover flag. Colours are worked out again at each paint from the variant,
 * appearance, enabled look, pressed state and hover flag, so a repaint is enough to show a change.
 * Measuring and painting use the same label font, which keeps the hints in step with what is
 * drawn.
 */
#include "ui/ActionButton.h"

#include "ui/Animations.h"
#include "ui/BusyButton.h"
#include "ui/Palette.h"
#include "ui/PrimaryActionColor.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

namespace pellor {

ActionButton::ActionButton(const QString& text, ActionButtonStyle::Variant variant, QWidget* parent)
    : QAbstractButton(parent)
    , m_variant(variant)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt send the HoverEnter and HoverLeave events that event() relies on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // its natural size, like a label
    connect(this, &QAbstractButton::pressed, this, [this] {
        Animations::animate(this, "pressScale", ActionButtonStyle::pressedScale, ActionButtonStyle::pressAnimationMs,
                            QEasingCurve::OutQuad);
    });
    // Qt also emits released when a held pointer is dragged off the button, so the scale recovers
    // without a click.
    connect(this, &QAbstractButton::released, this, [this] {
        Animations::animate(this, "pressScale", 1.0, ActionButtonStyle::pressAnimationMs, QEasingCurve::OutQuad);
    });
}

void ActionButton::setVariant(ActionButtonStyle::Variant variant)
{
    // labelSize() doesn't read the variant, so a repaint will do and the layout need not be told.
    m_variant = variant;
    update();
}

ActionButtonStyle::Colors ActionButton::currentColors() const
{
    return ActionButtonStyle::colors(m_variant, Palette::appearance(),
                                     {BusyButton::looksEnabled(this), isDown(), m_hovering},
                                     PrimaryActionColor::resolve(this));
}

void ActionButton::setPressScale(qreal scale)
{
    m_pressScale = scale;
    update();
}

QFont ActionButton::labelFont() const
{
    QFont font = this->font();
    font.setPointSizeF(ActionButtonStyle::fontPointSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize ActionButton::labelSize() const
{
    const QFontMetrics metrics(labelFont());
    int width = metrics.horizontalAdvance(text()) + 2 * ActionButtonStyle::horizontalPadding;
    if (!icon().isNull())
        width += iconSize().width() + 6;
    return {width, std::max(metrics.height() + 8, ActionButtonStyle::minimumSize.height())};
}

QSize ActionButton::sizeHint() const
{
    // The height already respects the minimum, so in effect this adds only the minimum width.
    return labelSize().expandedTo(ActionButtonStyle::minimumSize);
}

QSize ActionButton::minimumSizeHint() const
{
    // Short of room, the style's minimum width gives way; the label never does.
    return labelSize();
}

void ActionButton::paintEvent(QPaintEvent*)
{
    const ActionButtonStyle::Colors colors = currentColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF bounds = rect();
    // Scales about the centre: at 0.9 on a 100 wide button, the left edge goes from 0 to -50, -45
    // and then 5. The clip below is set after this, so it shrinks with the drawing.
    painter.translate(bounds.center());
    painter.scale(m_pressScale, m_pressScale);
    painter.translate(-bounds.center());

    QPainterPath shape;
    shape.addRoundedRect(bounds, ActionButtonStyle::cornerRadius, ActionButtonStyle::cornerRadius);
    painter.setClipPath(shape);
    painter.fillPath(shape, colors.fill);

    // Label, centred on one line; a label longer than the button is clipped.
    painter.setFont(labelFont());
    painter.setPen(colors.text);
    const QRectF content = bounds.adjusted(ActionButtonStyle::horizontalPadding, 0, -ActionButtonStyle::horizontalPadding, 0);
    if (icon().isNull()) {
        painter.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, text());
    } else {
        const QSize iconSize = this->iconSize();
        const int textWidth = painter.fontMetrics().horizontalAdvance(text());
        // The gap counts only when there is text, so a lone icon sits in the middle. With a 16
        // wide icon, 40 wide text and the centre at 50, the total is 62, the icon starts at 19 and
        // the text at 41.
        const qreal total = iconSize.width() + (text().isEmpty() ? 0 : 6 + textWidth);
        const qreal left = content.center().x() - total / 2;
        const QRectF iconRect(left, bounds.center().y() - iconSize.height() / 2.0, iconSize.width(), iconSize.height());
        icon().paint(&painter, iconRect.toRect(), Qt::AlignCenter,
                     BusyButton::looksEnabled(this) ? QIcon::Normal : QIcon::Disabled);
        painter.drawText(QRectF(iconRect.right() + 6, bounds.top(), textWidth + 1, bounds.height()),
                         Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    }

    // A pen straddles its path, so moving in by half its width keeps the whole border inside the
    // bounds.
    const qreal inset = ActionButtonStyle::borderWidth / 2;
    painter.setPen(QPen(colors.border, ActionButtonStyle::borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), ActionButtonStyle::cornerRadius,
                            ActionButtonStyle::cornerRadius);

    if (m_hovering) {
        // Stroked on the edge and clipped, like the border it covers.
        painter.setPen(QPen(colors.hoverRing, ActionButtonStyle::hoverRingWidth));
        // The clip hides the outer half of this stroke: a pen 4 wide would show 2.
        painter.drawRoundedRect(bounds, ActionButtonStyle::cornerRadius, ActionButtonStyle::cornerRadius);
    }
}

void ActionButton::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void ActionButton::leaveEvent(QEvent* event)
{
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

bool ActionButton::event(QEvent* event)
{
    // A disabled button still shows its hover ring, so follow the hover
    // events that Qt sends to disabled widgets too.
    switch (event->type()) {
    case QEvent::HoverEnter:
        setHovering(true);
        break;
    case QEvent::HoverLeave:
        setHovering(false);
        break;
    default:
        break;
    }
    // The base class still gets each event, hover ones included, since its own handling depends on
    // them.
    return QAbstractButton::event(event);
}

void ActionButton::setHovering(bool hovering)
{
    // One pointer entry can arrive as both an enter and a hover event; the second stops here
    // without another repaint.
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    update();
}

} // namespace pellor

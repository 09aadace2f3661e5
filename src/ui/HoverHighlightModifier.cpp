/*
 * Lays a child over a widget and fades a highlight in and out on it. An event filter on the target
 * turns pointer events into the hover flag, a change of the flag starts an animation of
 * highlightOpacity, and setting that property recolours the target's palette and repaints the
 * overlay.
 */
#include "ui/HoverHighlightModifier.h"

#include "ui/Animations.h"

#include <QEvent>
#include <QPainter>

namespace pellor {

HoverHighlightModifier::HoverHighlightModifier(QWidget* target, const HoverHighlightStyle& style, Effect effect)
    : QWidget(target)
    , m_target(target)
    , m_style(style)
    , m_effect(std::move(effect))
{
    // Without this the overlay, lying on top, would take the clicks meant for the target.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    if (target) {
        // Makes Qt send the target the hover events that the filter listens for.
        target->setAttribute(Qt::WA_Hover);
        target->installEventFilter(this);
        setGeometry(target->rect());
        raise();
        show();
        applyForeground();
        // Called once with false, so the target starts in its resting look.
        if (m_effect)
            m_effect(target, false);
    }
}

HoverHighlightModifier* HoverHighlightModifier::install(QWidget* target, const HoverHighlightStyle& style, Effect effect)
{
    return new HoverHighlightModifier(target, style, std::move(effect));
}

void HoverHighlightModifier::setStyle(const HoverHighlightStyle& style)
{
    m_style = style;
    applyForeground();
    update();
}

void HoverHighlightModifier::setHighlightOpacity(qreal opacity)
{
    m_opacity = opacity;
    applyForeground();
    update();
}

bool HoverHighlightModifier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        switch (event->type()) {
        // One pointer move can bring both events; setHovering drops the second.
        case QEvent::Enter:
        case QEvent::HoverEnter:
            setHovering(true);
            break;
        case QEvent::Leave:
        case QEvent::HoverLeave:
        // Hiding ends the hover, so the widget does not come back highlighted.
        case QEvent::Hide:
            setHovering(false);
            break;
        case QEvent::Resize:
        case QEvent::Show:
            // No layout holds the overlay, so it has to follow the target's size here.
            setGeometry(m_target->rect());
            break;
        case QEvent::ChildAdded:
            raise();  // stay over children added later
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HoverHighlightModifier::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_style.paint(painter, rect(), m_opacity);
}

void HoverHighlightModifier::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    if (m_effect && m_target)
        m_effect(m_target, hovering);
    // The name must match the Q_PROPERTY in the header.
    Animations::animate(this, "highlightOpacity", hovering ? 1.0 : 0.0, Motion::hoverHighlight());
    emit hoveringChanged(hovering);
}

void HoverHighlightModifier::applyForeground()
{
    // The foreground colour moves with the same fade as the shape.
    const auto color = m_style.foregroundColorAt(m_opacity);
    // Fill and border styles give no colour, and the target's palette then stays untouched.
    if (!color || !m_target)
        return;
    QPalette palette = m_target->palette();
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, *color);
    m_target->setPalette(palette);
}

} // namespace pellor

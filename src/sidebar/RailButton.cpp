/*
 * Paints a square icon button with a selection tint and an optional badge. The setters change the
 * state, and paintEvent() layers it: tint, icon, then badge on top. The selected flag changes at
 * once, while the tint follows an animated level.
 */
#include "sidebar/RailButton.h"

#include "ui/AnimatedLevel.h"
#include "ui/HoverHighlightModifier.h"
#include "ui/Icons.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace pellor {

RailButton::RailButton(const QString& iconName, const QString& toolTip, QWidget* parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
    , m_selection(AnimatedLevel::repainting(this, Motion::easeInOut(0.24)))
{
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab, never focused by a click; Space presses it.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
    HoverHighlightModifier::install(this, HoverHighlightStyle::background(Palette::withAlpha(Palette::systemGray(), 0.3),
                                                                         cornerRadius));
}

QSize RailButton::sizeHint() const
{
    return {labelSize + 2 * padding, labelSize + 2 * padding};
}

void RailButton::setSelected(bool selected, bool animated)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    // The animated path runs the level towards its new end; the other puts it there immediately,
    // without a transition.
    if (animated)
        m_selection->setOn(selected);
    else
        m_selection->jumpTo(selected);
}

void RailButton::setBadgeText(const QString& text)
{
    if (m_badgeText == text)
        return;
    m_badgeText = text;
    update();
}

QFont RailButton::badgeFont() const
{
    QFont font = this->font();
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    return font;
}

QRect RailButton::badgeRect() const
{
    if (m_badgeText.isEmpty())
        return {};
    const QFontMetrics metrics(badgeFont());
    // The text height plus 1 px above and below. The width is never less than this, so a short
    // text gets a round badge and a longer one a capsule.
    const int height = metrics.height() + 2 * 2 - 2;
    const int width = std::max(height, metrics.horizontalAdvance(m_badgeText) + 2 * 5);
    // Its top trailing corner sits 8 px right of and above the icon's, so it
    // grows leftwards over the icon and stays inside the button, which clips.
    const QRect icon((this->width() - iconSize) / 2, (this->height() - iconSize) / 2, iconSize, iconSize);
    QRect badge(0, 0, width, height);
    badge.moveTopRight(icon.topRight() + QPoint(8, -8));
    // The right edge is brought inside first, then the left edge wins: a 50 px badge on a 40 px
    // button gives min(left, -10), which is raised to 0.
    badge.moveLeft(std::max(0, std::min(badge.left(), this->width() - width)));
    badge.moveTop(std::max(0, badge.top()));
    return badge;
}

void RailButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tint's opacity grows with the level, from nothing at 0 through 0.15 at one half to 0.3
    // at 1, so deselecting fades it out.
    if (m_selection->level() > 0) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(shape, Palette::withAlpha(Palette::accentColor(), 0.3 * m_selection->level()));
    }
    const QSize size(iconSize, iconSize);
    const QRect icon(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawPixmap(icon, Icons::pixmap(m_iconName, size, Palette::primaryText(), devicePixelRatioF()));

    if (m_badgeText.isEmpty())
        return;
    const QRect badge = badgeRect();
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(badge), badge.height() / 2.0, badge.height() / 2.0);
    painter.fillPath(capsule, Palette::systemRed());
    painter.setFont(badgeFont());
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, m_badgeText);
}

} // namespace pellor

/*
 * Draws one member as a rounded pill with an avatar and a name, and turns the pointer's coming and
 * going into signals that carry the member. The avatar is a child widget placed once at a fixed
 * spot, while the name and outline are painted here. Size hint and painting share the same spacing
 * constants and name font, so they have to change together. The highlight flag drives an animated
 * level, which painting reads to set the outline's width and colour.
 */
#include "text/MentionChip.h"

#include "text/AvatarView.h"
#include "text/MentionCompletion.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace pellor {

namespace {

constexpr int avatarSize = 24;
constexpr int gap = 8;
constexpr int vertical = 5;
constexpr int horizontal = 10;
constexpr qreal radius = 10;

} // namespace

MentionChip::MentionChip(const BoardUser& user, QWidget* parent)
    : QAbstractButton(parent)
    , m_user(user)
    , m_name(MentionCompletion::mentionName(user))
{
    setCursor(Qt::PointingHandCursor);
    // Clicking a chip must not pull the keyboard focus away from where the user is typing.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(m_name);
    auto* avatar = new AvatarView(avatarSize, AvatarView::Shape::Circle, this);
    avatar->setInitials(MentionCompletion::mentionInitials(user), 11);
    avatar->setAddress(user.avatarUrl.value_or(QString()));
    avatar->move(horizontal, vertical);
}

QFont MentionChip::nameFont() const
{
    QFont font = this->font();
    font.setPointSizeF(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize MentionChip::sizeHint() const
{
    const QFontMetrics metrics(nameFont());
    // A name 60 wide gives 10 + 24 + 8 + 60 + 10 = 112; with a font no taller than the avatar the
    // height is 5 + 24 + 5 = 34.
    return {horizontal + avatarSize + gap + metrics.horizontalAdvance(m_name) + horizontal,
            vertical + std::max(avatarSize, metrics.height()) + vertical};
}

void MentionChip::setHighlighted(bool highlighted)
{
    // Only a real change reaches the animated level; the row sets this on its chips at every
    // refresh.
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    m_highlight->setOn(highlighted);
}

void MentionChip::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    emit hovered(m_user);
}

void MentionChip::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    emit left(m_user);
}

void MentionChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal highlight = m_highlight->level();
    // The outline goes from 1 to 1.5 wide with the level. Insetting the shape by half of that
    // keeps the whole stroke inside the widget.
    const qreal stroke = 1.0 + 0.5 * highlight;
    const QRectF bounds = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.fillPath(shape, Palette::accentFill());
    painter.setPen(QPen(Palette::blended(Palette::accentStroke(), highlight, Palette::accentColor()), stroke));
    painter.drawPath(shape);
    painter.setFont(nameFont());
    painter.setPen(Palette::primaryText());
    // The text starts at 42 and leaves only half the right margin free, so at the hinted width the
    // name has 5 to spare.
    const QRect textRect(horizontal + avatarSize + gap, 0, width() - horizontal - avatarSize - gap - horizontal / 2,
                         height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_name);
}

} // namespace pellor

/*
 * Lays out a member's avatar beside the name and e-mail and paints the rounded card behind them.
 * showBelow is the way to open it: it creates the popover, puts a card in it, settles the width
 * and shows it at the given area. The card is a child of the popover, so both go away together on
 * closing.
 */
#include "text/MentionPopoverView.h"

#include "text/AvatarView.h"
#include "text/MentionCard.h"
#include "ui/ElidedLabel.h"
#include "ui/Palette.h"
#include "ui/Popover.h"
#include "ui/ToolTipText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace pellor {

namespace {

constexpr int inset = 16;
constexpr int spacing = 12;

// Builds one line of the card. The tooltip carries the full text, so a name or address that has
// been cut can still be read.
ElidedLabel* textLabel(const QString& text, qreal pointSize, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    auto* label = new ElidedLabel(parent);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setColor(color);
    label->setText(text);
    label->setToolTip(ToolTipText::plain(text));
    // The card grows with the text up to its widest; only what is still too
    // long is cut.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return label;
}

} // namespace

MentionPopoverView::MentionPopoverView(const BoardUser& user, QWidget* parent)
    : QWidget(parent)
    , m_user(user)
{
    // The limit also holds for a card created without showBelow, which fixes the width itself.
    setMaximumWidth(maximumWidth);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(spacing);

    auto* avatar = new AvatarView(avatarSize, AvatarView::Shape::RoundedSquare, this);
    avatar->setInitials(MentionCard::initials(user), 16);
    avatar->setAddress(user.avatarUrl.value_or(QString()));
    // Aligned to the top so that the picture keeps its place if the text column is taller.
    row->addWidget(avatar, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(textLabel(MentionCard::displayName(user), 15, QFont::DemiBold, Palette::primaryText(), this));
    column->addWidget(textLabel(user.email, 13, QFont::Normal, Palette::secondaryLabel(), this));
    // Takes up the spare height, so the two lines stay together at the top beside the 48-high
    // avatar.
    column->addStretch();
    // The column gets all the width the avatar leaves: at 260 that is 260 - 16 - 48 - 12 - 16 =
    // 168 for the text.
    row->addLayout(column, 1);
}

Popover* MentionPopoverView::showBelow(const BoardUser& user, QWidget* anchor, const QRect& area)
{
    auto* popover = new Popover(anchor);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    auto* card = new MentionPopoverView(user, popover);
    // The hint already reflects both texts, so it must be read after the card is built: 180
    // becomes 220, 240 stays and 300 becomes 260.
    card->setFixedWidth(std::clamp(card->sizeHint().width(), minimumWidth, maximumWidth));
    popover->setContentWidget(card);
    popover->showAnchored(anchor, area, Popover::Edge::Below);
    return popover;
}

void MentionPopoverView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-unit inset centres the 1-wide outline inside the widget, so its outer half is not
    // clipped at the edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, Palette::itemCardBackground());
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.drawPath(shape);
}

} // namespace pellor

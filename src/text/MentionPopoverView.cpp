#include "text/MentionPopoverView.h"

#include "text/AvatarView.h"
#include "text/MentionCard.h"
#include "ui/Palette.h"
#include "ui/ToolTipText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pellor {

namespace {

constexpr int inset = 16;
constexpr int spacing = 12;

QLabel* textLabel(const QString& text, qreal pointSize, QFont::Weight weight, const QColor& color, int width,
                  QWidget* parent)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // A long name or address is cut, never widening the card.
    label->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
    label->setToolTip(ToolTipText::plain(text));
    return label;
}

} // namespace

MentionPopoverView::MentionPopoverView(const BoardUser& user, QWidget* parent)
    : QWidget(parent)
    , m_user(user)
{
    setMaximumWidth(maximumWidth);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(spacing);

    auto* avatar = new AvatarView(avatarSize, AvatarView::Shape::RoundedSquare, this);
    avatar->setInitials(MentionCard::initials(user), 16);
    avatar->setAddress(user.avatarUrl.value_or(QString()));
    row->addWidget(avatar, 0, Qt::AlignTop);

    const int textWidth = maximumWidth - 2 * inset - avatarSize - spacing;
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(textLabel(MentionCard::displayName(user), 15, QFont::DemiBold, Palette::primaryText(),
                                textWidth, this));
    column->addWidget(textLabel(user.email, 13, QFont::Normal, Palette::secondaryLabel(), textWidth, this));
    column->addStretch();
    row->addLayout(column, 1);
}

void MentionPopoverView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, Palette::itemCardBackground());
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.drawPath(shape);
}

} // namespace pellor

/*
 * Draws a rounded card and lays out whatever its callers put on it. The shape given at
 * construction picks a horizontal or vertical layout, the margins and the corner radius that
 * painting reads back. The row factory fills such a card with a title and a control, while other
 * callers add their widgets through the content layout.
 */
#include "account/SectionCard.h"

#include "account/AccountFonts.h"
#include "account/AccountLabel.h"
#include "ui/Palette.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace pellor {

SectionCard::SectionCard(Shape shape, QWidget* parent)
    : QWidget(parent)
    , m_shape(shape)
{
    if (shape == Shape::Row) {
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(16, 14, 16, 14);
    } else {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(16, 16, 16, 16);
    }
    m_layout->setSpacing(16);
    // Maximum makes the size hint the upper bound, so spare height in a column never stretches the
    // card.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

SectionCard* SectionCard::row(const QString& title, QWidget* content, QWidget* parent)
{
    auto* card = new SectionCard(Shape::Row, parent);
    auto* label = new AccountLabel(title, AccountFonts::body(QFont::Medium), Palette::primaryText(), card);
    card->m_layout->addWidget(label);
    card->m_layout->addSpacing(32);
    card->m_layout->addWidget(content, 1, Qt::AlignRight | Qt::AlignVCenter);
    return card;
}

void SectionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The border lies inside the card's edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius(), cornerRadius());
    // Filled before the outline is drawn, so the fill does not cover the border's inner half.
    painter.fillPath(shape, Palette::subtleFill());
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.drawPath(shape);
}

} // namespace pellor

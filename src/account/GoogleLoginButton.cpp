/*
 * Draws a text button on a rounded accent fill and passes each click to the action given at
 * construction. The size hints and the painting both take their font from `labelFont`, so the
 * measured text is the drawn text.
 */
#include "account/GoogleLoginButton.h"

#include "ui/HoverHighlightModifier.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace pellor {

GoogleLoginButton::GoogleLoginButton(std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , m_action(std::move(action))
{
    setText(tr("Sign In"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // An empty action is allowed; the click then does nothing.
        if (m_action)
            m_action();
    });
    HoverHighlightModifier::install(this, HoverHighlightStyle::background(
                                              Palette::withAlpha(Palette::systemGray(), 0.3), cornerRadius));
}

QFont GoogleLoginButton::labelFont() const
{
    // Starts from the widget's own font, so the family follows the application while size and
    // weight stay fixed.
    QFont font = this->font();
    font.setPointSizeF(12);
    font.setWeight(QFont::Medium);
    return font;
}

QSize GoogleLoginButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // A label 50 wide and 15 high gives 78 by 31.
    return {metrics.horizontalAdvance(text()) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

QSize GoogleLoginButton::minimumSizeHint() const
{
    return sizeHint();
}

void GoogleLoginButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // The fill is denser while the button is held down.
    painter.fillPath(shape, Palette::withAlpha(Palette::accentColor(), isDown() ? 0.55 : 0.4));
    painter.setFont(labelFont());
    painter.setPen(Palette::primaryText());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace pellor

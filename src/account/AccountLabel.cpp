/*
 * Builds a label whose format is fixed to plain text before any text is set, and colours it
 * through its own palette.
 */
#include "account/AccountLabel.h"

namespace pellor {

AccountLabel::AccountLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    setColor(color);
    setText(text);
}

void AccountLabel::setColor(const QColor& color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    setPalette(palette);
}

} // namespace pellor

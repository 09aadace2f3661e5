/*
 * Makes fonts and plain-text labels for the feed's views, so that text from outside is never read
 * as markup.
 */
#include "feed/FeedText.h"

#include <QLabel>

namespace pellor {

QFont FeedText::font(const QWidget* widget, int pixelSize, QFont::Weight weight)
{
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QLabel* FeedText::label(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    // The palette is copied, changed and set back, so the label's other colours stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace pellor

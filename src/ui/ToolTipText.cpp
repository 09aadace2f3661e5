/*
 * Wraps markup-like text in escaped HTML, where pre-wrap keeps its spaces and line breaks.
 */
#include "ui/ToolTipText.h"

#include <QTextDocument>

namespace pellor {

QString ToolTipText::plain(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace pellor

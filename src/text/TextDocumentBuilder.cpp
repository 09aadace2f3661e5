#include "text/TextDocumentBuilder.h"

#include "text/BadgeTextObject.h"
#include "text/TemporalBadge.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace pellor {

namespace {

QTextCharFormat charFormat(const TextAttributes& a, const TextTheme& theme)
{
    QTextCharFormat format;
    QFont font = theme.baseFont;
    if (a.fontPointSize)
        font = TemporalBadge::badgeFont(theme.baseFont, *a.fontPointSize);
    format.setFont(font);
    if (!a.link.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(a.link);
        format.setForeground(theme.link);
        format.setFontUnderline(true);
    } else {
        format.setForeground(theme.color(a.color.value_or(ColorRole::Label)));
        format.setFontUnderline(a.underline);
    }
    if (a.baselineOffset && !a.badge) {
        // Qt takes the offset as a percentage of the font height.
        const qreal height = QFontMetricsF(font).height();
        if (height > 0)
            format.setBaselineOffset(*a.baselineOffset / height * 100.0);
    }
    if (a.badge) {
        format.setObjectType(BadgeTextObject::objectType);
        format.setProperty(BadgeTextObject::BadgeText, a.badge->text);
        format.setProperty(BadgeTextObject::BadgeFill, theme.badgeFill);
        format.setProperty(BadgeTextObject::BadgeTextColor, theme.primaryText);
    }
    return format;
}

} // namespace

void TextDocumentBuilder::build(const StyledText& text, const TextTheme& theme, QTextDocument* document)
{
    document->clear();
    document->setDefaultFont(theme.baseFont);
    document->setDocumentMargin(0);
    auto* handler = document->findChild<BadgeTextObject*>();
    if (!handler) {
        handler = new BadgeTextObject(document);
        document->documentLayout()->registerHandler(BadgeTextObject::objectType, handler);
    }

    QTextCursor cursor(document);
    cursor.beginEditBlock();
    bool blockStarted = false;
    for (const StyledText::Run& run : text.runs()) {
        const QTextCharFormat format = charFormat(run.attributes, theme);
        const QString piece = text.text().mid(run.start, run.length);
        qsizetype from = 0;
        while (from <= piece.size()) {
            if (!blockStarted) {
                QTextBlockFormat blockFormat;
                blockFormat.setLineHeight(run.attributes.lineSpacing.value_or(0), QTextBlockFormat::LineDistanceHeight);
                cursor.setBlockFormat(blockFormat);
                blockStarted = true;
            }
            const qsizetype newline = piece.indexOf(u'\n', from);
            const qsizetype to = newline < 0 ? piece.size() : newline;
            if (to > from)
                cursor.insertText(piece.mid(from, to - from), format);
            if (newline < 0)
                break;
            cursor.insertBlock(QTextBlockFormat(), format);
            blockStarted = false;
            from = newline + 1;
        }
    }
    cursor.endEditBlock();
}

} // namespace pellor

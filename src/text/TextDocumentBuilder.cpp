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
    // The document's default font is the base font; only a different size is
    // set, so Qt resolves as few fonts as it can.
    QFont font = theme.baseFont;
    if (a.fontPointSize && *a.fontPointSize != theme.baseFont.pointSizeF()) {
        font = TemporalBadge::badgeFont(theme.baseFont, *a.fontPointSize);
        format.setFontPointSize(*a.fontPointSize);
    }
    // Emphasis travels as intents; the look is decided here.
    if (a.intents.testFlag(InlineIntent::StrongEmphasis))
        format.setFontWeight(QFont::Bold);
    if (a.intents.testFlag(InlineIntent::Emphasis))
        format.setFontItalic(true);
    if (a.intents.testFlag(InlineIntent::Strikethrough))
        format.setFontStrikeOut(true);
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

    // Texts have a handful of distinct looks; make each format once.
    QList<QPair<TextAttributes, QTextCharFormat>> formats;
    const auto formatFor = [&](const TextAttributes& attributes) -> const QTextCharFormat& {
        for (const auto& [known, format] : std::as_const(formats)) {
            if (known == attributes)
                return format;
        }
        formats.append({attributes, charFormat(attributes, theme)});
        return formats.last().second;
    };

    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // Every line carries the same spacing; new blocks take the current block's format.
    QTextBlockFormat blockFormat;
    const TextAttributes first = text.attributesAt(0);
    blockFormat.setLineHeight(first.lineSpacing.value_or(0), QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(blockFormat);
    const QString& all = text.text();
    for (const StyledText::Run& run : text.runs())
        cursor.insertText(all.mid(run.start, run.length), formatFor(run.attributes));
    cursor.endEditBlock();
}

} // namespace pellor

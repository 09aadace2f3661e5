/*
 * Takes item text through a fixed chain: the Markdown is parsed, built into styled text, given its
 * list layout and colours, and then gets its date badges and mentions. The steps work on the same
 * styled text one after another, so their order matters.
 */
#include "text/RichTextRenderer.h"

#include "text/ListLayout.h"
#include "text/MarkdownAttributedText.h"
#include "text/MarkdownParser.h"
#include "text/MentionStyler.h"
#include "text/TemporalFormatter.h"

namespace pellor {

RichTextRenderer::Result RichTextRenderer::render(const QString& itemText, const QList<BoardUser>& members)
{
    return render(itemText, members, Options{});
}

RichTextRenderer::Result RichTextRenderer::render(const QString& itemText, const QList<BoardUser>& members,
                                                  const Options& options)
{
    const QString source = MarkdownAttributedText::prepareMarkdownSource(itemText);
    const ParsedMarkdown parsed = MarkdownParser::parse(source);

    BuiltText built = MarkdownAttributedText::buildAttributedText(parsed, options.basePointSize);
    ListLayout::applyListLayout(parsed, built, options.basePointSize);
    MarkdownAttributedText::applyBaseAttributes(built.text, options.basePointSize);
    MarkdownAttributedText::colorInlineCode(parsed, built);
    MarkdownAttributedText::recolorPlainRuns(parsed, built, ColorRole::Label, ColorRole::PrimaryText);

    // The badge pass skips runs by link and colour, so the colours must be set by now. It also
    // changes the text's length, so mention ranges taken before it would point at the wrong
    // offsets.
    TemporalFormatter(options.basePointSize, options.locale).applyTemporalBadges(built.text);

    Result result;
    result.mentionRanges = MentionStyler::applyMentions(built.text, members);
    result.text = std::move(built.text);
    return result;
}

} // namespace pellor

/*
 * Turns parsed markdown into styled text, along with a table that finds each parsed character in
 * it. The source is first prepared so that typed line breaks survive parsing; the parsed runs are
 * then joined, with separators between blocks, and the table is kept in agreement with the text.
 * The colouring steps look up their runs through that table, so they still hit the right
 * characters after the list pass has inserted its prefixes.
 */
#include "text/MarkdownAttributedText.h"

namespace pellor {

QString MarkdownAttributedText::prepareMarkdownSource(const QString& itemText)
{
    QString unified = itemText;
    // The pair goes first: replacing lone carriage returns before it would turn one "\r\n" into
    // two line feeds, which reads as a paragraph break.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');

    QString prepared;
    prepared.reserve(unified.size() + 16);
    qsizetype pending = 0;
    // Line feeds are counted and written only once the stretch ends. A single one needs the two
    // spaces, as the parser turns a plain one into a space: "a\nb\n\nc" becomes "a  \nb\n\nc".
    const auto flush = [&] {
        if (pending == 1)
            prepared += QStringLiteral("  \n");
        else if (pending > 1)
            prepared += QString(pending, u'\n');
        pending = 0;
    };
    for (const QChar c : std::as_const(unified)) {
        if (c == u'\n') {
            ++pending;
            continue;
        }
        flush();
        prepared += c;
    }
    // Line feeds at the very end have no character after them to trigger the flush.
    flush();
    return prepared;
}

std::optional<int> MarkdownAttributedText::leafIdentity(const ParsedRun& run)
{
    for (const BlockComponent& component : run.blocks) {
        if (component.isLeaf())
            return component.identity;
    }
    return std::nullopt;
}

std::optional<int> MarkdownAttributedText::paragraphIdentity(const ParsedRun& run)
{
    if (const BlockComponent* paragraph = run.firstOf(BlockComponent::Kind::Paragraph))
        return paragraph->identity;
    return std::nullopt;
}

// Outer lists count too, so an item of a nested list still shares a list with the item around it.
QSet<int> MarkdownAttributedText::listIdentities(const ParsedRun& run)
{
    QSet<int> identities;
    for (const BlockComponent& component : run.blocks) {
        if (component.isList())
            identities.insert(component.identity);
    }
    return identities;
}

namespace {

std::optional<int> innermostItem(const ParsedRun& run)
{
    if (const BlockComponent* item = run.firstOf(BlockComponent::Kind::ListItem))
        return item->identity;
    return std::nullopt;
}

} // namespace

BuiltText MarkdownAttributedText::buildAttributedText(const ParsedMarkdown& parsed, qreal basePointSize)
{
    BuiltText built;
    built.positionMap.reserve(parsed.length() + 1);
    built.positionMap.append(0);

    TextAttributes separatorAttributes;
    separatorAttributes.fontPointSize = basePointSize;
    separatorAttributes.color = ColorRole::Label;

    std::optional<int> previousLeaf;
    std::optional<int> previousItem;
    QSet<int> previousLists;
    bool seenLeaf = false;

    for (const ParsedRun& run : parsed.runs) {
        const std::optional<int> leaf = leafIdentity(run);
        const QSet<int> lists = listIdentities(run);
        const std::optional<int> item = innermostItem(run);
        if (leaf && seenLeaf && leaf != previousLeaf) {
            // Blocks of different lists (or outside lists) are set apart here;
            // items of one list get their breaks from the list pass. Two blocks of
            // one and the same item are set apart too, or they would run together.
            const bool sharesList = previousLists.intersects(lists);
            const bool sameItem = item && item == previousItem;
            if (!sharesList || sameItem) {
                // A run outside lists gets a blank line before it. A run in a list gets one line
                // feed, which the list pass finds there and does not double.
                built.text.append(lists.isEmpty() ? QStringLiteral("\n\n") : QStringLiteral("\n"),
                                  separatorAttributes);
                // The last entry stood for the end of the previous run and now has to point past
                // the separator, where the next run starts. For paragraphs "ab" and "c" the text
                // is "ab\n\nc" and the map 0, 1, 4, 5.
                built.positionMap.last() = built.text.length();
            }
        }

        TextAttributes attributes;
        attributes.link = run.link;
        attributes.intents = run.intents;
        const qsizetype start = built.text.length();
        built.text.append(run.text, attributes);
        for (qsizetype i = 1; i <= run.text.size(); ++i)
            built.positionMap.append(start + i);

        // Runs without a leaf block change nothing here, so the next block is compared with the
        // last leaf seen.
        if (leaf) {
            previousLeaf = leaf;
            previousLists = lists;
            previousItem = item;
            seenLeaf = true;
        }
    }
    return built;
}

void MarkdownAttributedText::applyBaseAttributes(StyledText& text, qreal basePointSize)
{
    // Colours and sizes set earlier stay. A line spacing of 0 counts as unset.
    text.modify(0, text.length(), [basePointSize](TextAttributes& attributes) {
        if (!attributes.fontPointSize)
            attributes.fontPointSize = basePointSize;
        if (!attributes.color)
            attributes.color = ColorRole::Label;
        if (!attributes.lineSpacing || *attributes.lineSpacing == 0)
            attributes.lineSpacing = lineSpacing;
    });
}

// The map entry after a run cannot serve as its end. With sibling items laid out as "  - a\n  -
// b", entry 1 is 10, where b stands, while a ends at 4 + 1 = 5.
qsizetype MarkdownAttributedText::outputEndOfRun(const BuiltText& built, qsizetype parsedStart,
                                                 qsizetype parsedLength)
{
    // A run's characters stay together in the output; only separators and list
    // prefixes are inserted, and those go before an entry, never inside a run's
    // own units. The run therefore ends parsedLength units after its start.
    return built.positionMap.value(parsedStart) + parsedLength;
}

void MarkdownAttributedText::colorInlineCode(const ParsedMarkdown& parsed, BuiltText& built)
{
    QList<TextRange> code;
    forEachRunRange(parsed, built, [&](const ParsedRun& run, qsizetype from, qsizetype length) {
        if (run.intents.testFlag(InlineIntent::Code) && length > 0)
            code.append(TextRange{from, length});
    });
    built.text.modifyEach(code, [](TextAttributes& a) { a.color = ColorRole::CodeAccent; });
}

void MarkdownAttributedText::recolorPlainRuns(const ParsedMarkdown& parsed, BuiltText& built, ColorRole match,
                                              ColorRole replacement)
{
    QList<TextRange> plain;
    forEachRunRange(parsed, built, [&](const ParsedRun& run, qsizetype from, qsizetype length) {
        if (run.intents.testFlag(InlineIntent::StrongEmphasis) || run.intents.testFlag(InlineIntent::Code))
            return;
        if (length > 0)
            plain.append(TextRange{from, length});
    });
    // The ranges cover only the runs' own characters, so separators and list prefixes keep their
    // colour, as does a run already coloured otherwise than `match`.
    built.text.modifyEach(plain, [&](TextAttributes& a) {
        if (a.color.value_or(match) == match)
            a.color = replacement;
    });
}

} // namespace pellor

/*
 * Answers simple questions about parsed runs: block kinds, lookup in a block chain, and the joined
 * text with its length.
 */
#include "text/ParsedMarkdown.h"

namespace pellor {

bool BlockComponent::isLeaf() const
{
    switch (kind) {
    case Kind::Paragraph:
    case Kind::Heading:
    case Kind::CodeBlock:
    case Kind::ThematicBreak:
    case Kind::TableHeaderRow:
    // Rows count as leaves, while their cells, like lists and quotes, do not.
    case Kind::TableRow:
    case Kind::HtmlBlock:
        return true;
    default:
        return false;
    }
}

// The chain is innermost first, so nested lists yield the inner one. The pointer refers into this
// run's own list.
const BlockComponent* ParsedRun::firstOf(BlockComponent::Kind kind) const
{
    for (const BlockComponent& component : blocks) {
        if (component.kind == kind)
            return &component;
    }
    return nullptr;
}

qsizetype ParsedMarkdown::length() const
{
    qsizetype total = 0;
    for (const ParsedRun& run : runs)
        total += run.text.size();
    return total;
}

QString ParsedMarkdown::plainText() const
{
    QString text;
    for (const ParsedRun& run : runs)
        text += run.text;
    return text;
}

} // namespace pellor

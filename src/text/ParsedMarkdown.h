#pragma once

#include "text/TextAttributes.h"

#include <QList>
#include <QString>

namespace pellor {

// One component of a run's block structure.
struct BlockComponent {
    enum class Kind {
        Paragraph,
        OrderedList,
        UnorderedList,
        ListItem,
        Heading,
        CodeBlock,
        BlockQuote,
        ThematicBreak,
        Table,
        TableHeaderRow,
        TableRow,
        TableCell,
        HtmlBlock,
    };

    Kind kind = Kind::Paragraph;
    int identity = 0;   // the same for every run of one block
    qint64 ordinal = 0; // list items only: the number the item carries

    bool isList() const { return kind == Kind::OrderedList || kind == Kind::UnorderedList; }
    bool isLeaf() const;
    friend bool operator==(const BlockComponent&, const BlockComponent&) = default;
};

// One run of the parsed text: its own characters, its block chain (innermost
// first), its inline marks and its link address.
struct ParsedRun {
    QString text;
    QList<BlockComponent> blocks;
    InlineIntents intents;
    QString link;
    bool hasIntents = false; // false: the parser gave no inline intent at all

    const BlockComponent* firstOf(BlockComponent::Kind kind) const;
};

// The parser's answer: the runs in order. Positions into it are UTF-16 offsets
// into the concatenation of the run texts.
struct ParsedMarkdown {
    QList<ParsedRun> runs;

    qsizetype length() const;
    QString plainText() const;
};

} // namespace pellor

Q_DECLARE_TYPEINFO(pellor::BlockComponent, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(pellor::ParsedRun, Q_RELOCATABLE_TYPE);

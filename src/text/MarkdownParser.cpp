#include "text/MarkdownParser.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <QByteArrayView>
#include <QList>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <memory>

namespace pellor {

namespace {

using Kind = BlockComponent::Kind;

struct ParserDeleter {
    void operator()(cmark_parser* parser) const { cmark_parser_free(parser); }
};
struct NodeDeleter {
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};

bool isType(cmark_node* node, const char* name)
{
    const char* type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

// Walks the tree, keeping the stack of open blocks and inline marks, and emits
// one run per piece of text.
class RunCollector {
public:
    ParsedMarkdown collect(cmark_node* root)
    {
        cmark_iter* iter = cmark_iter_new(root);
        cmark_event_type event;
        while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
            cmark_node* node = cmark_iter_get_node(iter);
            if (event == CMARK_EVENT_ENTER)
                enter(node);
            else
                exit(node);
        }
        cmark_iter_free(iter);
        return std::move(m_result);
    }

private:
    struct InlineFrame {
        InlineIntents intents;
        QString link;
    };

    void enter(cmark_node* node)
    {
        const cmark_node_type type = cmark_node_get_type(node);
        switch (type) {
        case CMARK_NODE_DOCUMENT:
            return;
        case CMARK_NODE_BLOCK_QUOTE:
            return pushBlock(Kind::BlockQuote);
        case CMARK_NODE_LIST:
            m_itemIndex.append(0);
            return pushBlock(cmark_node_get_list_type(node) == CMARK_ORDERED_LIST ? Kind::OrderedList
                                                                                  : Kind::UnorderedList,
                             0, node);
        case CMARK_NODE_ITEM: {
            cmark_node* list = cmark_node_parent(node);
            const int index = m_itemIndex.isEmpty() ? 0 : m_itemIndex.last()++;
            qint64 ordinal = index + 1;
            if (list && cmark_node_get_list_type(list) == CMARK_ORDERED_LIST)
                ordinal = qint64(cmark_node_get_list_start(list)) + index;
            return pushBlock(Kind::ListItem, ordinal);
        }
        case CMARK_NODE_PARAGRAPH:
            return pushBlock(Kind::Paragraph);
        case CMARK_NODE_HEADING:
            return pushBlock(Kind::Heading);
        case CMARK_NODE_CODE_BLOCK: {
            pushBlock(Kind::CodeBlock);
            QString literal = QString::fromUtf8(cmark_node_get_literal(node));
            if (literal.endsWith(u'\n'))
                literal.chop(1);
            addText(literal, {});
            popBlock();
            return;
        }
        case CMARK_NODE_HTML_BLOCK: {
            pushBlock(Kind::HtmlBlock);
            QString literal = QString::fromUtf8(cmark_node_get_literal(node));
            while (literal.endsWith(u'\n'))
                literal.chop(1);
            addText(literal, InlineIntent::BlockHTML);
            popBlock();
            return;
        }
        case CMARK_NODE_THEMATIC_BREAK:
            // A rule has no characters of its own; its identity still starts a new block.
            ++m_nextIdentity;
            return;
        case CMARK_NODE_TEXT:
            return addText(QString::fromUtf8(cmark_node_get_literal(node)), {});
        case CMARK_NODE_SOFTBREAK:
            return addText(QStringLiteral(" "), InlineIntent::SoftBreak);
        case CMARK_NODE_LINEBREAK:
            return addText(QStringLiteral("\n"), InlineIntent::LineBreak);
        case CMARK_NODE_CODE:
            return addText(QString::fromUtf8(cmark_node_get_literal(node)), InlineIntent::Code);
        case CMARK_NODE_HTML_INLINE:
            return addText(QString::fromUtf8(cmark_node_get_literal(node)), InlineIntent::InlineHTML);
        case CMARK_NODE_EMPH:
            return pushInline(InlineIntent::Emphasis, {});
        case CMARK_NODE_STRONG:
            return pushInline(InlineIntent::StrongEmphasis, {});
        case CMARK_NODE_LINK:
            return pushInline({}, QString::fromUtf8(cmark_node_get_url(node)));
        case CMARK_NODE_IMAGE:
            return pushInline({}, {});
        default:
            break;
        }
        if (isType(node, "strikethrough"))
            return pushInline(InlineIntent::Strikethrough, {});
        if (isType(node, "table"))
            return pushBlock(Kind::Table);
        if (isType(node, "table_header"))
            return pushBlock(Kind::TableHeaderRow);
        if (isType(node, "table_row"))
            return pushBlock(Kind::TableRow);
        if (isType(node, "table_cell")) {
            // Cells of one row stay apart by a tab, so "a | b" never reads "ab".
            if (cmark_node_previous(node))
                addText(QStringLiteral("\t"), {});
            return pushBlock(Kind::TableCell);
        }
        if (cmark_node_first_child(node) == nullptr && cmark_node_get_literal(node))
            addText(QString::fromUtf8(cmark_node_get_literal(node)), {});
        else if (cmark_node_first_child(node) != nullptr)
            m_opaque.insert(node);
    }

    void exit(cmark_node* node)
    {
        const cmark_node_type type = cmark_node_get_type(node);
        switch (type) {
        case CMARK_NODE_DOCUMENT:
            return;
        case CMARK_NODE_LIST:
            if (!m_itemIndex.isEmpty())
                m_itemIndex.removeLast();
            return popBlock();
        case CMARK_NODE_BLOCK_QUOTE:
        case CMARK_NODE_ITEM:
        case CMARK_NODE_PARAGRAPH:
        case CMARK_NODE_HEADING:
            return popBlock();
        case CMARK_NODE_EMPH:
        case CMARK_NODE_STRONG:
        case CMARK_NODE_LINK:
        case CMARK_NODE_IMAGE:
            return popInline();
        default:
            break;
        }
        if (isType(node, "strikethrough"))
            return popInline();
        if (isType(node, "table") || isType(node, "table_header") || isType(node, "table_row")
            || isType(node, "table_cell"))
            return popBlock();
        m_opaque.remove(node);
    }

    void pushBlock(Kind kind, qint64 ordinal = 0, cmark_node* = nullptr)
    {
        m_blocks.prepend(BlockComponent{kind, ++m_nextIdentity, ordinal});
    }

    void popBlock()
    {
        if (!m_blocks.isEmpty())
            m_blocks.removeFirst();
    }

    void pushInline(InlineIntents intents, const QString& link)
    {
        InlineFrame frame = m_inline.isEmpty() ? InlineFrame{} : m_inline.last();
        frame.intents |= intents;
        if (!link.isNull())
            frame.link = link;
        m_inline.append(frame);
    }

    void popInline()
    {
        if (!m_inline.isEmpty())
            m_inline.removeLast();
    }

    void addText(const QString& text, InlineIntents own)
    {
        if (text.isEmpty())
            return;
        const InlineFrame frame = m_inline.isEmpty() ? InlineFrame{} : m_inline.last();
        ParsedRun run;
        run.text = text;
        run.blocks = m_blocks;
        run.intents = frame.intents | own;
        run.hasIntents = run.intents != InlineIntents{};
        run.link = frame.link;
        // Neighbouring pieces with the same marks form one run, as one stretch of text.
        if (!m_result.runs.isEmpty()) {
            ParsedRun& last = m_result.runs.last();
            if (last.blocks == run.blocks && last.intents == run.intents && last.link == run.link) {
                last.text += text;
                return;
            }
        }
        m_result.runs.append(std::move(run));
    }

    ParsedMarkdown m_result;
    QList<BlockComponent> m_blocks; // innermost first
    QList<InlineFrame> m_inline;
    QList<int> m_itemIndex;
    QSet<cmark_node*> m_opaque;
    int m_nextIdentity = 0;
};

cmark_parser* newParser()
{
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char* name : {"strikethrough", "table"}) {
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    return parser;
}

// ---- Tables that cannot be ---------------------------------------------------------
//
// The table extension splits a candidate delimiter row and its header into
// cells at a cost that grows with the square of their cell count, before it
// compares the counts. A row of thousands of cells under a one-cell header
// (or the other way round) is never a table, as the counts must match; such a
// delimiter row gets a backslash before its first "-" or ":", which reads the
// same in a paragraph and in a table cell but is no delimiter row.

constexpr int cellsWorthChecking = 64;

struct Line {
    qsizetype begin = 0;
    qsizetype end = 0; // the line ending excluded
};

QList<Line> linesOf(const QByteArray& text)
{
    QList<Line> lines;
    qsizetype begin = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != '\n' && text.at(i) != '\r')
            continue;
        lines.append(Line{begin, i});
        if (text.at(i) == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
            ++i;
        begin = i + 1;
    }
    lines.append(Line{begin, text.size()});
    return lines;
}

// The line without the indentation and block-quote markers in front.
QByteArrayView rowContent(const QByteArray& text, const Line& line)
{
    qsizetype begin = line.begin;
    while (begin < line.end && (text.at(begin) == ' ' || text.at(begin) == '\t' || text.at(begin) == '>'))
        ++begin;
    qsizetype end = line.end;
    while (end > begin && (text.at(end - 1) == ' ' || text.at(end - 1) == '\t'))
        --end;
    return QByteArrayView(text.constData() + begin, end - begin);
}

// Cells of a row split at its unescaped pipes; pipes at either end open or close it.
int cellCount(QByteArrayView row)
{
    if (row.isEmpty())
        return 0;
    int pipes = 0;
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (row.at(i) == '\\')
            ++i;
        else if (row.at(i) == '|')
            ++pipes;
    }
    const bool leading = row.front() == '|';
    const bool trailing = row.size() > 1 && row.back() == '|' && row.at(row.size() - 2) != '\\';
    return pipes + 1 - (leading ? 1 : 0) - (trailing ? 1 : 0);
}

// The cells of a delimiter row with at least one pipe ("|---|:-:|"), or -1.
int delimiterCells(QByteArrayView row)
{
    if (!row.contains('|') || !row.contains('-'))
        return -1;
    for (const char c : row) {
        if (c != '|' && c != '-' && c != ':' && c != ' ' && c != '\t')
            return -1;
    }
    return cellCount(row);
}

// The first and last line (0-based) of a block.
struct LineSpan {
    qsizetype first = 0;
    qsizetype last = 0;
};

// Code and HTML blocks, where a backslash would show.
QList<LineSpan> literalBlocks(const QByteArray& text)
{
    QList<LineSpan> blocks;
    std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(CMARK_OPT_DEFAULT));
    if (!parser)
        return blocks;
    cmark_parser_feed(parser.get(), text.constData(), size_t(text.size()));
    std::unique_ptr<cmark_node, NodeDeleter> root(cmark_parser_finish(parser.get()));
    if (!root)
        return blocks;
    cmark_iter* iter = cmark_iter_new(root.get());
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        const cmark_node_type type = cmark_node_get_type(node);
        if (event == CMARK_EVENT_ENTER && (type == CMARK_NODE_CODE_BLOCK || type == CMARK_NODE_HTML_BLOCK))
            blocks.append(LineSpan{cmark_node_get_start_line(node) - 1, cmark_node_get_end_line(node) - 1});
    }
    cmark_iter_free(iter);
    return blocks;
}

void disarmMismatchedDelimiterRows(QByteArray& text)
{
    const QList<Line> lines = linesOf(text);
    QList<qsizetype> rows;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const int cells = delimiterCells(rowContent(text, lines[i]));
        if (cells < 0)
            continue;
        const int header = cellCount(rowContent(text, lines[i - 1]));
        if (header != cells && std::max(header, cells) >= cellsWorthChecking)
            rows.append(i);
    }
    if (rows.isEmpty())
        return;
    const QList<LineSpan> literal = literalBlocks(text);
    // From the last row up, so the earlier offsets hold.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        const bool inLiteral = std::any_of(literal.begin(), literal.end(),
                                           [&](const LineSpan& block) { return block.first <= *row && *row <= block.last; });
        if (inLiteral)
            continue;
        const Line& line = lines[*row];
        for (qsizetype at = line.begin; at < line.end; ++at) {
            if (text.at(at) == '-' || text.at(at) == ':') {
                text.insert(at, '\\');
                break;
            }
        }
    }
}

} // namespace

ParsedMarkdown MarkdownParser::parse(const QString& source)
{
    QByteArray utf8 = source.toUtf8();
    disarmMismatchedDelimiterRows(utf8);
    std::unique_ptr<cmark_parser, ParserDeleter> parser(newParser());
    if (!parser)
        return plain(source);
    cmark_parser_feed(parser.get(), utf8.constData(), size_t(utf8.size()));
    std::unique_ptr<cmark_node, NodeDeleter> root(cmark_parser_finish(parser.get()));
    if (!root)
        return plain(source);
    return RunCollector().collect(root.get());
}

ParsedMarkdown MarkdownParser::plain(const QString& source)
{
    ParsedMarkdown parsed;
    if (!source.isEmpty())
        parsed.runs.append(ParsedRun{source, {}, {}, {}, false});
    return parsed;
}

} // namespace pellor

#include "text/MarkdownParser.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <QByteArrayView>
#include <QHash>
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

// The document tree of `text` read by `parser` (which it takes), or none.
std::unique_ptr<cmark_node, NodeDeleter> parseTree(cmark_parser* parser, const QByteArray& text)
{
    const std::unique_ptr<cmark_parser, ParserDeleter> owned(parser);
    if (!owned)
        return nullptr;
    cmark_parser_feed(owned.get(), text.constData(), size_t(text.size()));
    return std::unique_ptr<cmark_node, NodeDeleter>(cmark_parser_finish(owned.get()));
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

// Where a line's text begins past the indentation and block-quote markers in front.
qsizetype pastQuoteMarkers(const QByteArray& text, const Line& line)
{
    qsizetype begin = line.begin;
    while (begin < line.end && (text.at(begin) == ' ' || text.at(begin) == '\t' || text.at(begin) == '>'))
        ++begin;
    return begin;
}

// The line from `begin` on, without the blanks at its end.
QByteArrayView rowContent(const QByteArray& text, const Line& line, qsizetype begin)
{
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

// The text's lines as the parser reads them without the table extension (a
// reading whose cost grows with the text alone): the code and HTML blocks,
// where a backslash would show, and where the text of each line begins. A
// paragraph's first line can stand behind list markers ("- ", "1. ") as well
// as indentation and quote markers; its other lines only behind the latter,
// as a list marker there would start a new item (or, "2. " in a paragraph,
// is text).
class PlainReading {
public:
    explicit PlainReading(const QByteArray& text)
    {
        const auto root = parseTree(cmark_parser_new(CMARK_OPT_DEFAULT), text);
        if (!root)
            return;
        cmark_iter* iter = cmark_iter_new(root.get());
        for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
            if (event != CMARK_EVENT_ENTER)
                continue;
            cmark_node* node = cmark_iter_get_node(iter);
            const cmark_node_type type = cmark_node_get_type(node);
            if (type == CMARK_NODE_CODE_BLOCK || type == CMARK_NODE_HTML_BLOCK)
                m_literal.append(LineSpan{cmark_node_get_start_line(node) - 1, cmark_node_get_end_line(node) - 1});
            else if (type == CMARK_NODE_PARAGRAPH)
                m_paragraphStarts.insert(cmark_node_get_start_line(node) - 1, cmark_node_get_start_column(node) - 1);
        }
        cmark_iter_free(iter);
    }

    bool isLiteral(qsizetype line) const
    {
        return std::any_of(m_literal.begin(), m_literal.end(),
                           [&](const LineSpan& block) { return block.first <= line && line <= block.last; });
    }
    bool startsParagraph(qsizetype line) const { return m_paragraphStarts.contains(line); }
    // Where the text of line `index` begins, as an offset into the text.
    qsizetype textStart(const QByteArray& text, const Line& line, qsizetype index) const
    {
        const auto paragraph = m_paragraphStarts.constFind(index);
        if (paragraph != m_paragraphStarts.cend())
            return std::min(line.begin + *paragraph, line.end);
        return pastQuoteMarkers(text, line);
    }

private:
    QList<LineSpan> m_literal;
    QHash<qsizetype, qsizetype> m_paragraphStarts; // line -> byte column of its text
};

void disarmMismatchedDelimiterRows(QByteArray& text)
{
    const QList<Line> lines = linesOf(text);
    // Read as they stand, a header behind a list marker counts one cell more
    // than its table has; the reading below settles those wide enough to matter.
    QList<qsizetype> rows;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const int cells = delimiterCells(rowContent(text, lines[i], pastQuoteMarkers(text, lines[i])));
        if (cells < 0)
            continue;
        const int header = cellCount(rowContent(text, lines[i - 1], pastQuoteMarkers(text, lines[i - 1])));
        if (std::max(header, cells) >= cellsWorthChecking)
            rows.append(i);
    }
    if (rows.isEmpty())
        return;
    const PlainReading reading(text);
    // From the last row up, so the earlier offsets hold.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        // A delimiter row opening a paragraph of its own has no header above it.
        if (reading.isLiteral(*row) || reading.startsParagraph(*row))
            continue;
        const Line& line = lines[*row];
        const qsizetype begin = reading.textStart(text, line, *row);
        const int cells = delimiterCells(rowContent(text, line, begin));
        const Line& above = lines[*row - 1];
        const int header = cellCount(rowContent(text, above, reading.textStart(text, above, *row - 1)));
        if (cells < 0 || header == cells)
            continue;
        for (qsizetype at = begin; at < line.end; ++at) {
            if (text.at(at) == '-' || text.at(at) == ':') {
                text.insert(at, '\\');
                break;
            }
        }
    }
}

// ---- Rows wider than their table ------------------------------------------------
//
// The extension splits every row of a table into cells at a cost that grows
// with the square of the row's cell count. A body row's cells beyond the
// table's columns are ignored, so they are folded into one (their pipes
// escaped) before the extension sees them. A table wider than
// maxTableColumns keeps its last columns together in its last cell, pipes
// and all, so no row costs more than that many cells; its text stays whole.

constexpr int maxTableColumns = 64;

// The unescaped pipes that end the cells of a row (an opening pipe ends none).
QList<qsizetype> cellEnds(QByteArrayView row)
{
    QList<qsizetype> ends;
    qsizetype i = 0;
    while (i < row.size() && (row.at(i) == ' ' || row.at(i) == '\t'))
        ++i;
    if (i < row.size() && row.at(i) == '|')
        ++i;
    for (; i < row.size(); ++i) {
        if (row.at(i) == '\\')
            ++i;
        else if (row.at(i) == '|')
            ends.append(i);
    }
    return ends;
}

bool blankFrom(QByteArrayView row, qsizetype from)
{
    for (qsizetype i = from; i < row.size(); ++i) {
        if (row.at(i) != ' ' && row.at(i) != '\t')
            return false;
    }
    return true;
}

int cellsOf(QByteArrayView row)
{
    const QList<qsizetype> ends = cellEnds(row);
    const qsizetype afterLast = ends.isEmpty() ? 0 : ends.last() + 1;
    return int(ends.size()) + (blankFrom(row, afterLast) ? 0 : 1);
}

// One change to the text: a backslash put in at `at`, or [at, end) taken out.
struct RowEdit {
    qsizetype at = 0;
    qsizetype end = -1; // -1: an insertion
};

// Escapes the pipes after the first `kept` cells, but a trailing one: the
// rest of the row reads as one last cell.
void foldCells(QByteArrayView row, qsizetype offset, int kept, QList<RowEdit>& edits)
{
    const QList<qsizetype> ends = cellEnds(row);
    qsizetype last = ends.size();
    if (last > 0 && blankFrom(row, ends.last() + 1))
        --last; // a closing pipe stays one
    for (qsizetype i = kept; i < last; ++i)
        edits.append(RowEdit{offset + ends.at(i)});
}

// A line without the cells after the first `kept` (delimiter rows only: they show nothing).
void cutCells(QByteArrayView row, qsizetype offset, int kept, QList<RowEdit>& edits)
{
    const QList<qsizetype> ends = cellEnds(row);
    if (ends.size() > kept)
        edits.append(RowEdit{offset + ends.at(kept - 1) + 1, offset + row.size()});
}

bool hasWideLine(const QByteArray& text, const QList<Line>& lines)
{
    return std::any_of(lines.begin(), lines.end(), [&](const Line& line) {
        return std::count(text.constData() + line.begin, text.constData() + line.end, '|') > maxTableColumns;
    });
}

// The text with every line cut after maxTableColumns cells (counted from
// where its text begins, past any list marker): cheap to parse, and its
// tables stand where the full text's do.
QByteArray withWideLinesCut(const QByteArray& text, const QList<Line>& lines)
{
    const PlainReading reading(text);
    QByteArray cut;
    cut.reserve(text.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        QByteArrayView row(text.constData() + line.begin, line.end - line.begin);
        const qsizetype start = reading.textStart(text, line, i) - line.begin;
        const QList<qsizetype> ends = cellEnds(row.sliced(start));
        if (ends.size() > maxTableColumns)
            row = row.first(start + ends.at(maxTableColumns - 1) + 1);
        cut += row;
        if (i + 1 < lines.size())
            cut += '\n';
    }
    return cut;
}

struct TableSpan {
    qsizetype headerLine = 0; // 0-based
    qsizetype lastLine = 0;
    qsizetype column = 0;     // 0-based byte column where the header's cells start
    int columns = 0;
    QList<QPair<qsizetype, qsizetype>> bodyRows; // line, byte column
};

QList<TableSpan> tablesIn(const QByteArray& text)
{
    QList<TableSpan> tables;
    const auto root = parseTree(newParser(), text);
    if (!root)
        return tables;
    cmark_iter* iter = cmark_iter_new(root.get());
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (event != CMARK_EVENT_ENTER || !isType(node, "table"))
            continue;
        TableSpan table;
        table.lastLine = cmark_node_get_end_line(node) - 1;
        table.column = cmark_node_get_start_column(node) - 1;
        table.columns = cmark_gfm_extensions_get_table_columns(node);
        for (cmark_node* row = cmark_node_first_child(node); row; row = cmark_node_next(row)) {
            if (isType(row, "table_row"))
                table.bodyRows.append({cmark_node_get_start_line(row) - 1, cmark_node_get_start_column(row) - 1});
        }
        // The delimiter row stands just before the first body row (or ends the table).
        const qsizetype delimiter = table.bodyRows.isEmpty() ? table.lastLine : table.bodyRows.first().first - 1;
        table.headerLine = delimiter - 1;
        tables.append(table);
    }
    cmark_iter_free(iter);
    return tables;
}

void boundTableRows(QByteArray& text)
{
    const QList<Line> lines = linesOf(text);
    if (!hasWideLine(text, lines))
        return;
    const auto rowAt = [&](qsizetype line, qsizetype column) {
        const Line& span = lines.at(line);
        const qsizetype begin = std::min(span.begin + column, span.end);
        return std::pair{QByteArrayView(text.constData() + begin, span.end - begin), begin};
    };
    QList<RowEdit> edits;
    for (const TableSpan& table : tablesIn(withWideLinesCut(text, lines))) {
        if (table.headerLine < 0 || table.lastLine >= lines.size())
            continue;
        const auto [header, headerAt] = rowAt(table.headerLine, table.column);
        const bool wide = cellsOf(header) > maxTableColumns;
        const int kept = wide ? maxTableColumns - 1 : table.columns;
        if (wide) {
            foldCells(header, headerAt, kept, edits);
            const auto [delimiter, delimiterAt] = rowAt(table.headerLine + 1, table.column);
            cutCells(delimiter, delimiterAt, maxTableColumns, edits);
        }
        for (const auto& [line, column] : table.bodyRows) {
            const auto [row, rowStart] = rowAt(line, column);
            foldCells(row, rowStart, kept, edits);
        }
    }
    // From the end backwards, so the earlier offsets hold.
    std::sort(edits.begin(), edits.end(), [](const RowEdit& a, const RowEdit& b) { return a.at > b.at; });
    for (const RowEdit& edit : std::as_const(edits)) {
        if (edit.end < 0)
            text.insert(edit.at, '\\');
        else
            text.remove(edit.at, edit.end - edit.at);
    }
}

} // namespace

ParsedMarkdown MarkdownParser::parse(const QString& source)
{
    QByteArray utf8 = source.toUtf8();
    disarmMismatchedDelimiterRows(utf8);
    boundTableRows(utf8);
    const auto root = parseTree(newParser(), utf8);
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

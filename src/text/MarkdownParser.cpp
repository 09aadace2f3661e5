#include "text/MarkdownParser.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <QSet>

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

} // namespace

ParsedMarkdown MarkdownParser::parse(const QString& source)
{
    const QByteArray utf8 = source.toUtf8();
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

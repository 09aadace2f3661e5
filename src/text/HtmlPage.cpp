/*
 * Parses HTML with gumbo and answers a few questions from the resulting tree. The constructor
 * builds the tree, the queries walk it in document order, and the destructor frees it. Queries
 * return copied strings, so their results outlive the page. plainText() stands apart: it parses a
 * fragment of its own and frees it before returning.
 */
#include "text/HtmlPage.h"

#include <gumbo.h>

#include <vector>

namespace pellor {

namespace {

// The options also carry gumbo's allocator functions, so parsing and freeing must start from the
// same ones.
GumboOptions parseOptions()
{
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; // errors are of no use here; do not collect them
    return options;
}

// The node's payload is a union, so the type must be checked before children are read. Text and
// comment nodes have none and give null.
const GumboVector* childrenOf(const GumboNode* node)
{
    switch (node->type) {
    case GUMBO_NODE_DOCUMENT:
        return &node->v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        return &node->v.element.children;
    default:
        return nullptr;
    }
}

// Visits every node below `root` in document order. Iterative: a page of
// thousands of nested tags must not exhaust the stack.
template <typename Visit>
void walk(const GumboNode* root, Visit visit)
{
    std::vector<const GumboNode*> pending{root};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        visit(node);
        if (const GumboVector* children = childrenOf(node)) {
            // Pushed last to first, because the stack hands back the newest entry: children a, b,
            // c go in as c, b, a and are visited as a, b, c.
            for (unsigned i = children->length; i > 0; --i)
                pending.push_back(static_cast<const GumboNode*>(children->data[i - 1]));
        }
    }
}

QString fromPiece(const char* data, size_t length)
{
    return QString::fromUtf8(data, qsizetype(length));
}

// The index of the attribute named `name` (names are lower case in the tree), or -1.
int attributeIndex(const GumboVector& attributes, const char* name)
{
    for (unsigned i = 0; i < attributes.length; ++i) {
        if (qstrcmp(static_cast<const GumboAttribute*>(attributes.data[i])->name, name) == 0)
            return int(i);
    }
    return -1;
}

// The index must come from attributeIndex() and not be -1; there is no range check here.
const GumboAttribute* attributeAt(const GumboVector& attributes, int index)
{
    return static_cast<const GumboAttribute*>(attributes.data[index]);
}

} // namespace

HtmlPage::HtmlPage(const QString& html)
    : m_source(html.toUtf8())
{
    const GumboOptions options = parseOptions();
    // Parses the member's bytes, not a temporary, since the tree keeps pointers into them.
    // m_source must stay unchanged while the tree lives.
    m_output = gumbo_parse_with_options(&options, m_source.constData(), size_t(m_source.size()));
}

HtmlPage::~HtmlPage()
{
    if (m_output) {
        const GumboOptions options = parseOptions();
        gumbo_destroy_output(&options, m_output);
    }
}

// Calls `visit` on element nodes until it returns true. walk() cannot stop early, so the remaining
// nodes are still passed over, but `visit` is not called again. Template nodes are not handed to
// it, though their children are.
template <typename Visit>
void HtmlPage::forEachElement(Visit visit) const
{
    if (!m_output)
        return;
    bool done = false;
    walk(m_output->document, [&](const GumboNode* node) {
        if (!done && node->type == GUMBO_NODE_ELEMENT)
            done = visit(node->v.element);
    });
}

std::optional<QString> HtmlPage::rawTitle() const
{
    std::optional<QString> title;
    forEachElement([&](const GumboElement& element) {
        if (element.tag != GUMBO_TAG_TITLE)
            return false;
        // These pieces are the tags as they stand in the source; one with zero length was not
        // written in the page.
        const GumboStringPiece& start = element.original_tag;
        const GumboStringPiece& end = element.original_end_tag;
        // A title the page never closes runs to the end of the page; like a
        // page without a title, it gives nothing.
        if (start.length == 0 || end.length == 0 || end.data < start.data + start.length)
            return false;
        // The check above puts the end tag at or after this point, so the subtraction cannot wrap
        // around. "<title>A &amp; B</title>" gives "A &amp; B".
        const char* from = start.data + start.length;
        title = fromPiece(from, size_t(end.data - from));
        return true;
    });
    return title;
}

std::optional<QString> HtmlPage::metaContent(const QString& attribute, const QString& value) const
{
    // attributeIndex() compares exactly and the tree's names are lower case, so the wanted name
    // must be too.
    const QByteArray name = attribute.toLower().toUtf8();
    std::optional<QString> content;
    forEachElement([&](const GumboElement& element) {
        if (element.tag != GUMBO_TAG_META)
            return false;
        const int named = attributeIndex(element.attributes, name.constData());
        const int contentIndex = attributeIndex(element.attributes, "content");
        // Order counts: a tag with content written before the naming attribute is passed over, and
        // the search goes on to the next meta tag.
        if (named < 0 || contentIndex < 0 || named > contentIndex)
            return false;
        const QString written = QString::fromUtf8(attributeAt(element.attributes, named)->value);
        if (written.compare(value, Qt::CaseInsensitive) != 0)
            return false;
        content = QString::fromUtf8(attributeAt(element.attributes, contentIndex)->value);
        return true;
    });
    return content;
}

QStringList HtmlPage::structuredDataScripts() const
{
    QStringList scripts;
    forEachElement([&](const GumboElement& element) {
        if (element.tag != GUMBO_TAG_SCRIPT)
            return false;
        const int type = attributeIndex(element.attributes, "type");
        if (type < 0)
            return false;
        const GumboAttribute* attribute = attributeAt(element.attributes, type);
        // The original value still has its quotes, unlike `value`, so this is where the quoting
        // style can be told.
        const GumboStringPiece& written = attribute->original_value;
        const bool doubleQuoted = written.length >= 2 && written.data[0] == '"';
        if (!doubleQuoted || qstricmp(attribute->value, "application/ld+json") != 0)
            return false;
        QString body;
        for (unsigned i = 0; i < element.children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(element.children.data[i]);
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE
                || child->type == GUMBO_NODE_CDATA)
                body += QString::fromUtf8(child->v.text.text);
        }
        scripts.append(body);
        // False keeps the walk going, so later scripts are collected too.
        return false;
    });
    return scripts;
}

QString HtmlPage::plainText(const QString& html)
{
    if (html.isEmpty())
        return html;
    // Read as the inside of a block, so white space at the ends is kept.
    GumboOptions options = parseOptions();
    options.fragment_context = GUMBO_TAG_DIV;
    const QByteArray source = html.toUtf8();
    GumboOutput* output = gumbo_parse_with_options(&options, source.constData(), size_t(source.size()));
    // Without a tree the text goes back as it came, references included.
    if (!output)
        return html;
    QByteArray text;
    text.reserve(source.size());
    // Joins the text nodes and leaves out the rest: "a &amp; <b>b</b>" becomes "a & b".
    walk(output->document, [&](const GumboNode* node) {
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA)
            text += node->v.text.text;
    });
    gumbo_destroy_output(&options, output);
    return QString::fromUtf8(text);
}

} // namespace pellor

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

struct GumboInternalNode;
struct GumboInternalOutput;

namespace pellor {

// A web page read by a real HTML parser (gumbo), for the few things the link
// titles need. The parse is linear in the page's length; unclosed or broken
// markup ends up in the tree the way a browser would build it.
class HtmlPage {
public:
    explicit HtmlPage(const QString& html);
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    // The source text between the first title element's start and end tags,
    // as written (references not decoded). Nothing without a title element
    // that the page closes itself.
    std::optional<QString> rawTitle() const;

    // The content attribute of the first meta tag whose `attribute` has
    // `value` (any letter case), when that attribute comes before content.
    std::optional<QString> metaContent(const QString& attribute, const QString& value) const;

    // The bodies of the script elements typed "application/ld+json" (written
    // in double quotes), in document order.
    QStringList structuredDataScripts() const;

    // Text as HTML read for its plain text: character references (named and
    // numeric) decoded, tags dropped.
    static QString plainText(const QString& html);

private:
    template <typename Visit>
    void forEachElement(Visit visit) const;

    QByteArray m_source; // the tree points into it
    GumboInternalOutput* m_output = nullptr;
};

} // namespace pellor

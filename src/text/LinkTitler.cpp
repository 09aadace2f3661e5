#include "text/LinkTitler.h"

#include "text/LinkDetector.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>

namespace pellor {

namespace {

const QSet<QString> deepLinkSchemes{"pellor", "obsidian"};
const QSet<QString> deepLinkTitleKeys{"deeplink_name", "deeplinkname", "name", "title"};

QString collapseWhitespace(QString text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return text.replace(whitespace, QStringLiteral(" ")).trimmed();
}

// What decides, once per text, whether an occurrence of a link is bare: the
// markdown links and the links the detector finds (both sorted, not overlapping).
struct LinkContext {
    QList<LinkDetector::Match> markdownLinks;
    QList<LinkDetector::Match> links;

    explicit LinkContext(const QString& text)
        : markdownLinks(LinkDetector::markdownLinkSpans(text))
        , links(LinkDetector::detect(text))
    {
    }
};

// The first of `spans` that ends after `position`.
QList<LinkDetector::Match>::const_iterator firstEndingAfter(const QList<LinkDetector::Match>& spans,
                                                            qsizetype position)
{
    return std::partition_point(spans.begin(), spans.end(),
                                [&](const LinkDetector::Match& span) { return span.end() <= position; });
}

// An occurrence is bare unless it is a markdown link's target ("](" right
// before it), lies inside a markdown link at all, or is only part of a longer
// link: "https://e" in "https://example.com" is no occurrence of "https://e".
bool isBareAt(const QString& text, qsizetype position, qsizetype length, const LinkContext& context)
{
    if (position >= 2 && QStringView(text).mid(position - 2, 2) == u"](")
        return false;
    const qsizetype end = position + length;
    const auto markdown = firstEndingAfter(context.markdownLinks, position);
    if (markdown != context.markdownLinks.end() && markdown->start <= position && end <= markdown->end())
        return false;
    for (auto link = firstEndingAfter(context.links, position);
         link != context.links.end() && link->start < end; ++link) {
        if (link->start < position || link->end() > end)
            return false;
    }
    return true;
}

bool containsBareLinkIn(const QString& link, const QString& text, const LinkContext& context)
{
    if (link.isEmpty())
        return false;
    qsizetype from = 0;
    while ((from = text.indexOf(link, from)) >= 0) {
        if (isBareAt(text, from, link.size(), context))
            return true;
        from += std::max<qsizetype>(link.size(), 1);
    }
    return false;
}

// Whether "&" at `at` starts what the markdown reader takes as a character
// reference. The reader takes longer numbers than the standard names (eight
// digits, decimal or hex), so every run of digits or letters up to a ";"
// counts here.
bool startsCharacterReference(QStringView text, qsizetype at)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const auto isHexDigit = [&](QChar c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); };
    const auto isLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    const auto isAlphanumeric = [&](QChar c) { return isLetter(c) || isDigit(c); };
    qsizetype i = at + 1;
    qsizetype start = i;
    if (i < text.size() && text[i] == u'#') {
        ++i;
        const bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
        if (hex)
            ++i;
        start = i;
        while (i < text.size() && (hex ? isHexDigit(text[i]) : isDigit(text[i])))
            ++i;
    } else {
        if (i >= text.size() || !isLetter(text[i]))
            return false;
        while (i < text.size() && isAlphanumeric(text[i]))
            ++i;
    }
    return i > start && i < text.size() && text[i] == u';';
}

// A text that starts a line with what markdown reads as a list item, a
// heading or a rule ("- ", "+ ", "1. ", "2) ", "#"), escaped so it reads as text.
QString escapedLineStart(const QString& text)
{
    if (text.startsWith(u'-') || text.startsWith(u'+') || text.startsWith(u'#'))
        return u'\\' + text;
    qsizetype digits = 0;
    while (digits < text.size() && text.at(digits).isDigit() && text.at(digits).unicode() < 128)
        ++digits;
    if (digits > 0 && digits < text.size() && (text.at(digits) == u'.' || text.at(digits) == u')'))
        return text.left(digits) + u'\\' + text.mid(digits);
    return text;
}

QString percentDecoded(const QString& text)
{
    const QString decoded = QUrl::fromPercentEncoding(text.toUtf8());
    return decoded.contains(QChar::ReplacementCharacter) && !text.contains(QChar::ReplacementCharacter) ? text : decoded;
}

QString readablePart(const QString& part)
{
    QString text = percentDecoded(part);
    text.replace(u'-', u' ').replace(u'_', u' ');
    return text.trimmed();
}

} // namespace

bool LinkTitler::containsBareLink(const QString& link, const QString& text)
{
    if (link.isEmpty())
        return false;
    return containsBareLinkIn(link, text, LinkContext(text));
}

QString LinkTitler::replacingFirstBareOccurrence(const QString& target, const QString& replacement, const QString& text)
{
    if (target.isEmpty())
        return text;
    const LinkContext context(text);
    qsizetype from = 0;
    while ((from = text.indexOf(target, from)) >= 0) {
        const bool onBoundaries = !text.at(from).isLowSurrogate()
            && (from + target.size() >= text.size() || !text.at(from + target.size()).isLowSurrogate());
        if (onBoundaries && isBareAt(text, from, target.size(), context)) {
            QString result = text;
            result.replace(from, target.size(), replacement);
            return result;
        }
        from += std::max<qsizetype>(target.size(), 1);
    }
    return text;
}

std::optional<QString> LinkTitler::withTitle(const QString& text, const QString& linkText, const QString& markdown)
{
    if (!containsBareLink(linkText, text))
        return std::nullopt;
    const QString titled = replacingFirstBareOccurrence(linkText, markdown, text);
    if (titled == text)
        return std::nullopt;
    return titled;
}

LinkTitler::ScanResult LinkTitler::scanLinks(const QString& text, const std::optional<Typing>& typing)
{
    const LinkContext context(text);
    const auto stillBare = [&](const QSet<QString>& links) {
        QSet<QString> kept;
        for (const QString& link : links) {
            if (containsBareLinkIn(link, text, context))
                kept.insert(link);
        }
        return kept;
    };
    m_observed = stillBare(m_observed);
    m_inFlight = stillBare(m_inFlight);
    m_keptBare = stillBare(m_keptBare);

    ScanResult result{text, {}, false};
    if (text.isEmpty())
        return result;
    // A link is complete once the user has typed past it (a space or a line
    // break after it, or after the punctuation that ends it) or brought it in
    // whole. One the caret still touches may be half typed: "https://e" of
    // "https://example.com", or "https://example" with the "." just typed.
    qsizetype wordStart = typing ? std::clamp<qsizetype>(typing->caret, 0, text.size()) : 0;
    while (wordStart > 0 && !text.at(wordStart - 1).isSpace())
        --wordStart; // the start of the word the caret ends
    const auto stillTyped = [&](const LinkDetector::Match& match) {
        if (!typing || typing->caret < match.start || match.end() < wordStart)
            return false;
        return !(typing->insertedStart <= match.start && match.end() <= typing->insertedEnd);
    };
    // Deep links are titled where they stand, in one pass from the start:
    // a paste of hundreds of them is one walk over the text, not one per link.
    QString converted;
    qsizetype copied = 0;
    for (const LinkDetector::Match& match : context.links) {
        const QString scheme = match.url.scheme().toLower();
        if (scheme.isEmpty())
            continue;
        if (!isBareAt(text, match.start, match.length, context))
            continue;
        const bool deepLink = deepLinkSchemes.contains(scheme);
        if (!deepLink && scheme != u"http" && scheme != u"https")
            continue;
        if (stillTyped(match)) {
            result.waitsForTyping = true;
            continue;
        }
        const QString linkText = text.mid(match.start, match.length);
        // A link that undo brought back bare stays as the history has it.
        if (m_keptBare.contains(linkText))
            continue;
        if (deepLink) {
            if (const std::optional<QString> markdown = deepLinkMarkdown(match.url)) {
                converted += QStringView(text).mid(copied, match.start - copied);
                converted += *markdown;
                copied = match.end();
            }
        } else {
            if (m_observed.contains(linkText) || m_inFlight.contains(linkText))
                continue;
            m_inFlight.insert(linkText);
            result.fetches.append(PendingFetch{linkText, match.url});
        }
    }
    if (copied > 0) {
        converted += QStringView(text).mid(copied);
        result.text = converted;
    }
    return result;
}

QString LinkTitler::applyFetchedMetadata(const std::optional<LinkMetadata>& metadata, const QString& linkText,
                                         const QString& boundText)
{
    QString result = boundText;
    if (metadata && !linkText.isEmpty() && !m_keptBare.contains(linkText) && containsBareLink(linkText, boundText)) {
        if (const std::optional<QString> markdown = markdownLink(*metadata))
            result = replacingFirstBareOccurrence(linkText, *markdown, boundText);
    }
    m_inFlight.remove(linkText);
    m_observed.insert(linkText);
    return result;
}

QStringList LinkTitler::awaitedIn(const QString& text) const
{
    const LinkContext context(text);
    QStringList awaited;
    for (const QString& link : m_inFlight) {
        if (!m_keptBare.contains(link) && containsBareLinkIn(link, text, context))
            awaited.append(link);
    }
    return awaited;
}

void LinkTitler::keepBareLinks(const QString& text)
{
    const LinkContext context(text);
    for (const LinkDetector::Match& match : context.links) {
        if (isBareAt(text, match.start, match.length, context))
            m_keptBare.insert(text.mid(match.start, match.length));
    }
}

void LinkTitler::clear()
{
    m_observed.clear();
    m_inFlight.clear();
    m_keptBare.clear();
}

std::optional<QString> LinkTitler::markdownLink(const LinkMetadata& metadata)
{
    QString title = metadata.title.trimmed();
    if (metadata.releaseYear) {
        const QString ending = QStringLiteral("(%1)").arg(*metadata.releaseYear);
        if (title.endsWith(ending)) {
            title.chop(ending.size());
            title = title.trimmed();
        }
    }
    title = escapedMarkdownText(collapseWhitespace(title));
    if (title.isEmpty())
        return std::nullopt;

    QString line = u'[' + title + QStringLiteral("](") + linkDestination(metadata.url) + u')';
    if (metadata.source == LinkMetadata::Source::Generic)
        return line;
    if (metadata.releaseYear)
        line += QStringLiteral(" - %1").arg(*metadata.releaseYear);
    if (const auto rating = metadata.ratingText())
        line += QStringLiteral(" (Rating: ") + *rating + u')';
    if (metadata.summary) {
        QString summary = *metadata.summary;
        summary.replace(u'\n', u' ');
        summary = summary.trimmed();
        if (!summary.isEmpty())
            line += QStringLiteral("\n> ") + escapedLineStart(escapedMarkdownText(summary));
    }
    return line;
}

QString LinkTitler::escapedMarkdownText(const QString& text)
{
    // Brackets would end the label, a trailing backslash would escape its
    // closing bracket, "<" starts an autolink or a tag (a second link, or one
    // in place of the typed address), and the rest start emphasis, code,
    // strike-through or a table cell. "&" only matters where it starts a
    // character reference, which would show as the character it names.
    static const QString markup = QStringLiteral("\\[]<>`*_~|");
    QString escaped;
    escaped.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (markup.contains(c) || (c == u'&' && startsCharacterReference(text, i)))
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

QString LinkTitler::linkDestination(const QUrl& url)
{
    // Brackets would close the destination early or leave it unbalanced, and
    // the reader drops a backslash before punctuation: both are escaped.
    // "&amp;" and its kind would be read as the character they name; the
    // reader decodes references before it drops backslashes, so only
    // writing the "&" as a reference of its own keeps them as typed.
    const QString address = url.toString(QUrl::FullyEncoded);
    QString written;
    written.reserve(address.size() + 8);
    for (qsizetype i = 0; i < address.size(); ++i) {
        const QChar c = address.at(i);
        if (c == u'(' || c == u')' || c == u'\\')
            written += u'\\';
        if (c == u'&' && startsCharacterReference(address, i))
            written += QStringLiteral("&amp;");
        else
            written += c;
    }
    return written;
}

std::optional<QString> LinkTitler::deepLinkTitle(const QUrl& url)
{
    if (!url.isValid())
        return std::nullopt;
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyEncoded);
    for (const auto& [name, value] : items) {
        if (!deepLinkTitleKeys.contains(percentDecoded(name).toLower()))
            continue;
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty()) {
            // Only percent escapes are decoded: a "+" stays a plus sign.
            QString decoded = percentDecoded(trimmed);
            decoded = decoded.trimmed();
            if (!decoded.isEmpty())
                return decoded;
        }
        break; // only the first title item counts
    }
    if (url.scheme().toLower() == u"obsidian") {
        if (auto title = obsidianNoteTitle(url))
            return title;
    }

    QStringList parts;
    const QString host = url.host(QUrl::FullyEncoded);
    if (!host.isEmpty())
        parts << host;
    for (const QString& segment : url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts))
        parts << segment;
    if (parts.isEmpty() && !url.fragment(QUrl::FullyEncoded).isEmpty())
        parts << url.fragment(QUrl::FullyEncoded);

    QStringList readable;
    for (const QString& part : std::as_const(parts)) {
        const QString text = readablePart(part);
        if (!text.isEmpty())
            readable << text;
    }
    if (readable.isEmpty())
        return std::nullopt;
    return readable.join(u' ');
}

std::optional<QString> LinkTitler::obsidianNoteTitle(const QUrl& url)
{
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyEncoded);
    for (const auto& [name, value] : items) {
        if (name.toLower() != u"file")
            continue;
        if (value.isNull())
            return std::nullopt;
        static const QRegularExpression encodedSlash(QStringLiteral("%2F"), QRegularExpression::CaseInsensitiveOption);
        QString v = percentDecoded(value);
        v.replace(encodedSlash, QStringLiteral("/"));
        const QStringList pieces = v.split(u'/', Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            v = pieces.last();
        v.replace(u'-', u' ').replace(u'_', u' ');
        v = v.trimmed();
        if (v.isEmpty())
            return std::nullopt;
        return v;
    }
    return std::nullopt;
}

std::optional<QString> LinkTitler::deepLinkMarkdown(const QUrl& url)
{
    const std::optional<QString> title = deepLinkTitle(url);
    if (!title)
        return std::nullopt;
    const QString label = escapedMarkdownText(collapseWhitespace(*title));
    if (label.isEmpty())
        return std::nullopt;
    return u'[' + label + QStringLiteral("](") + linkDestination(url) + u')';
}

} // namespace pellor

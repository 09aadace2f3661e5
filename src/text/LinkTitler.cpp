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

QString escapeBrackets(QString text)
{
    return text.replace(u'[', QStringLiteral("\\[")).replace(u']', QStringLiteral("\\]"));
}

// An occurrence is bare unless it is a markdown link's target ("](" right
// before it) or lies inside a markdown link at all.
bool isBareAt(const QString& text, qsizetype position, qsizetype length, const QList<LinkDetector::Match>& spans)
{
    if (position >= 2 && QStringView(text).mid(position - 2, 2) == u"](")
        return false;
    return std::none_of(spans.begin(), spans.end(), [&](const LinkDetector::Match& span) {
        return position >= span.start && position + length <= span.end();
    });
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
    const QList<LinkDetector::Match> spans = LinkDetector::markdownLinkSpans(text);
    qsizetype from = 0;
    while ((from = text.indexOf(link, from)) >= 0) {
        if (isBareAt(text, from, link.size(), spans))
            return true;
        from += std::max<qsizetype>(link.size(), 1);
    }
    return false;
}

QString LinkTitler::replacingFirstBareOccurrence(const QString& target, const QString& replacement, const QString& text)
{
    if (target.isEmpty())
        return text;
    const QList<LinkDetector::Match> spans = LinkDetector::markdownLinkSpans(text);
    qsizetype from = 0;
    while ((from = text.indexOf(target, from)) >= 0) {
        const bool onBoundaries = !text.at(from).isLowSurrogate()
            && (from + target.size() >= text.size() || !text.at(from + target.size()).isLowSurrogate());
        if (onBoundaries && isBareAt(text, from, target.size(), spans)) {
            QString result = text;
            result.replace(from, target.size(), replacement);
            return result;
        }
        from += std::max<qsizetype>(target.size(), 1);
    }
    return text;
}

LinkTitler::ScanResult LinkTitler::scanLinks(const QString& text)
{
    const auto stillBare = [&](const QSet<QString>& links) {
        QSet<QString> kept;
        for (const QString& link : links) {
            if (containsBareLink(link, text))
                kept.insert(link);
        }
        return kept;
    };
    m_observed = stillBare(m_observed);
    m_inFlight = stillBare(m_inFlight);

    ScanResult result{text, {}};
    if (text.isEmpty())
        return result;
    const QList<LinkDetector::Match> spans = LinkDetector::markdownLinkSpans(text);
    for (const LinkDetector::Match& match : LinkDetector::detect(text)) {
        const QString scheme = match.url.scheme().toLower();
        if (scheme.isEmpty())
            continue;
        if (!isBareAt(text, match.start, match.length, spans))
            continue;
        const QString linkText = text.mid(match.start, match.length);
        if (deepLinkSchemes.contains(scheme)) {
            result.text = convertDeepLink(linkText, match.url, result.text);
        } else if (scheme == u"http" || scheme == u"https") {
            if (m_observed.contains(linkText) || m_inFlight.contains(linkText))
                continue;
            m_inFlight.insert(linkText);
            result.fetches.append(PendingFetch{linkText, match.url});
        }
    }
    return result;
}

QString LinkTitler::applyFetchedMetadata(const std::optional<LinkMetadata>& metadata, const QString& linkText,
                                         const QString& boundText)
{
    QString result = boundText;
    if (metadata && !linkText.isEmpty() && containsBareLink(linkText, boundText)) {
        if (const std::optional<QString> markdown = markdownLink(*metadata))
            result = replacingFirstBareOccurrence(linkText, *markdown, boundText);
    }
    m_inFlight.remove(linkText);
    m_observed.insert(linkText);
    return result;
}

void LinkTitler::clear()
{
    m_observed.clear();
    m_inFlight.clear();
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
    title = escapeBrackets(collapseWhitespace(title));
    if (title.isEmpty())
        return std::nullopt;

    QString line = u'[' + title + QStringLiteral("](") + metadata.url.toString(QUrl::FullyEncoded) + u')';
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
            line += QStringLiteral("\n> ") + summary;
    }
    return line;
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

QString LinkTitler::convertDeepLink(const QString& linkText, const QUrl& url, const QString& text) const
{
    if (linkText.isEmpty() || !containsBareLink(linkText, text))
        return text;
    const std::optional<QString> title = deepLinkTitle(url);
    if (!title)
        return text;
    const QString label = escapeBrackets(collapseWhitespace(*title));
    if (label.isEmpty())
        return text;
    return replacingFirstBareOccurrence(
        linkText, u'[' + label + QStringLiteral("](") + url.toString(QUrl::FullyEncoded) + u')', text);
}

} // namespace pellor

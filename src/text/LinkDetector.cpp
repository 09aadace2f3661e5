#include "text/LinkDetector.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <map>

namespace pellor {

namespace {

// Top-level domains a bare "name.tld" is taken as a link for. File extensions
// that are also country codes (md, py, sh, rs, pl...) are left out on purpose,
// so "notes.md" stays text.
const QSet<QString>& knownTopLevelDomains()
{
    static const QSet<QString> domains{
        "com", "org", "net", "edu", "gov", "mil", "int", "info", "biz", "io",  "dev", "app", "ai",  "co",
        "me",  "tv",  "uk",  "us",  "de",  "fr",  "es",  "it",  "nl",  "be",  "ch", "at",  "se",  "no",
        "dk",  "fi",  "ie",  "eu",  "ca",  "au",  "nz",  "jp",  "cn",  "in",  "br", "mx",  "ru",  "cz",
        "gr",  "pt",  "hu",  "ro",  "tr",  "kr",  "za", "ly",  "gg",  "fm",  "xyz", "online", "site",
        "tech", "cloud", "blog", "news", "shop", "store", "page", "link", "live", "design", "studio",
    };
    return domains;
}

// The match without trailing punctuation and unbalanced closing brackets.
// The brackets are counted once and the counts follow each character cut, so
// a link followed by thousands of ")" costs one pass, not one per bracket.
qsizetype trimmedLength(const QString& text, qsizetype start, qsizetype length)
{
    static const QString brackets = QStringLiteral("()[]{}");
    qsizetype counts[6] = {};
    for (const QChar c : QStringView(text).mid(start, length)) {
        if (const qsizetype kind = brackets.indexOf(c); kind >= 0)
            ++counts[kind];
    }
    while (length > 0) {
        const QChar last = text.at(start + length - 1);
        if (QStringLiteral(".,;:!?'\"*_~").contains(last)) {
            --length;
            continue;
        }
        const qsizetype kind = brackets.indexOf(last);
        if (kind >= 0 && kind % 2 == 1 && counts[kind - 1] < counts[kind]) {
            --counts[kind];
            --length;
            continue;
        }
        break;
    }
    return length;
}

// The matches found so far, by start: whether a new one overlaps any of them
// is a look at its two neighbours.
class FoundSpans {
public:
    bool overlaps(qsizetype start, qsizetype end) const
    {
        auto next = m_spans.lower_bound(start);
        if (next != m_spans.end() && next->first < end)
            return true;
        return next != m_spans.begin() && std::prev(next)->second > start;
    }
    void add(qsizetype start, qsizetype end) { m_spans.emplace(start, end); }

private:
    std::map<qsizetype, qsizetype> m_spans;
};

} // namespace

QList<LinkDetector::Match> LinkDetector::detect(const QString& text)
{
    QList<Match> found;
    if (text.isEmpty())
        return found;
    FoundSpans taken;

    static const QRegularExpression scheme(
        QStringLiteral(R"((?<![\w.+-])[A-Za-z][A-Za-z0-9+.-]*://[^\s<>"`]+)"));
    static const QRegularExpression mailto(QStringLiteral(R"((?<![\w.+-])mailto:[^\s<>"`]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression www(QStringLiteral(R"((?<![\w.@/-])www\.[^\s<>"`]+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression email(
        QStringLiteral(R"((?<![\w.+%-])[A-Za-z0-9._%+-]+@(?:[A-Za-z0-9-]+\.)+[A-Za-z]{2,}(?![\w-]))"));
    static const QRegularExpression bare(QStringLiteral(
        R"((?<![\w.@/:-])((?:[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?\.)+([A-Za-z]{2,}))(?![\w-])(?::\d+)?(?:[/?#][^\s<>"`]*)?)"));

    const auto add = [&](const QRegularExpression& expression, auto makeUrl) {
        auto it = expression.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const qsizetype start = match.capturedStart();
            const qsizetype length = trimmedLength(text, start, match.capturedLength());
            if (length <= 0 || taken.overlaps(start, start + length))
                continue;
            const QString piece = text.mid(start, length);
            const QUrl url = makeUrl(piece, match);
            if (url.isValid() && !url.scheme().isEmpty()) {
                found.append(Match{start, length, url});
                taken.add(start, start + length);
            }
        }
    };

    add(scheme, [](const QString& piece, const QRegularExpressionMatch&) {
        const QUrl url(piece);
        // "http://" alone, or a scheme with nothing after it, is no link.
        const bool web = url.scheme().compare("http", Qt::CaseInsensitive) == 0
            || url.scheme().compare("https", Qt::CaseInsensitive) == 0;
        return (web && url.host().isEmpty()) || piece.endsWith(QStringLiteral("://")) ? QUrl() : url;
    });
    add(mailto, [](const QString& piece, const QRegularExpressionMatch&) { return QUrl(piece); });
    add(www, [](const QString& piece, const QRegularExpressionMatch&) {
        return QUrl(QStringLiteral("http://") + piece);
    });
    add(email, [](const QString& piece, const QRegularExpressionMatch&) {
        return QUrl(QStringLiteral("mailto:") + piece);
    });
    add(bare, [](const QString& piece, const QRegularExpressionMatch& match) {
        if (!knownTopLevelDomains().contains(match.captured(2).toLower()))
            return QUrl();
        return QUrl(QStringLiteral("http://") + piece);
    });

    std::sort(found.begin(), found.end(), [](const Match& a, const Match& b) { return a.start < b.start; });
    return found;
}

QList<LinkDetector::Match> LinkDetector::markdownLinkSpans(const QString& text)
{
    QList<Match> spans;
    // A destination may hold escaped brackets ("\)"), as titled links write them.
    static const QRegularExpression link(
        QStringLiteral(R"(\[(?:\\.|[^\]\\\n])*\]\((?:\\[^\s]|[^)\s\\])*(?:\s+"[^"]*")?\))"));
    auto it = link.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        spans.append(Match{match.capturedStart(), match.capturedLength(), QUrl()});
    }
    return spans;
}

} // namespace pellor

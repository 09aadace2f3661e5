/*
 * Turns a web address into a title and, for the movie site, a summary, year and rating. metadata()
 * looks in the cache, fetches the page up to a size limit, decodes it and has it parsed on a pool
 * thread against a deadline. When a web fetch or parse gives nothing, a title is made from the
 * address itself. Both kinds of answer go into the cache under the address asked for. The parsing
 * functions use no service state, which lets them run away from the service's thread.
 */
#include "text/LinkMetadataService.h"

#include "api/AppConfig.h"
#include "api/SignalWait.h"
#include "model/JsonDecodingError.h"
#include "model/JsonTape.h"
#include "text/HtmlPage.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QThreadPool>
#include <QTimer>

#include <qcorofuture.h>

#include <atomic>
#include <cmath>
#include <memory>

namespace pellor {

namespace {

const QSet<QString> movieTypes{"Movie", "TVSeries", "TVEpisode", "TVMiniSeries", "TVSeason"};

QString collapseWhitespace(const QString& text)
{
    // With Unicode properties on, \s also matches such characters as the no-break space, so those
    // collapse as well.
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QString result = text;
    return result.replace(whitespace, QStringLiteral(" ")).trimmed();
}

// Cuts between graphemes, so an emoji built of several code points stays whole. Text of exactly
// `count` graphemes is not cut: with a count of 3, "abc" reaches its end at the third boundary and
// comes back whole, while "abcd" gives "abc" and sets `cut`.
QString firstGraphemes(const QString& text, qsizetype count, bool* cut)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0 || next >= text.size()) {
            *cut = false;
            return text;
        }
        position = next;
        ++seen;
    }
    *cut = true;
    return text.left(position);
}

// Only white space starts a new word, so callers replace hyphens and underscores first. The rest
// of each word is lowered: "hELLO wORLD" becomes "Hello World".
QString capitalized(const QString& text)
{
    QString result = text;
    bool startOfWord = true;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            startOfWord = true;
            continue;
        }
        result[i] = startOfWord ? c.toUpper() : c.toLower();
        startOfWord = false;
    }
    return result;
}

std::optional<double> ratingNumber(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<QString> typeOf(const QJsonObject& object)
{
    const QJsonValue type = object.value("@type");
    if (type.isString())
        return type.toString();
    if (type.isArray()) {
        // A list counts by its first entry: ["Movie", "Thing"] is a "Movie". One entry that is not
        // a string rules out the whole list.
        const QJsonArray list = type.toArray();
        if (!list.isEmpty() && std::all_of(list.begin(), list.end(), [](const QJsonValue& v) { return v.isString(); }))
            return list.first().toString();
    }
    return std::nullopt;
}

std::optional<int> yearOf(const QJsonValue& value)
{
    if (value.isString())
        return LinkMetadataService::releaseYear(value.toString());
    if (value.isDouble()) {
        // The fraction is dropped, so 1999.7 gives 1999. The range is checked before the
        // conversion to int, which would be undefined for a huge number.
        const double whole = std::trunc(value.toDouble());
        if (whole >= 1870 && whole <= 2100)
            return int(whole);
    }
    return std::nullopt;
}

} // namespace

LinkMetadataService::LinkMetadataService(const QString& movieSiteDomain, QObject* parent)
    : QObject(parent)
    , m_movieSiteDomain(movieSiteDomain.trimmed().toLower())
{
}

LinkMetadataService& LinkMetadataService::shared()
{
    // The application owns the instance. If the application is destroyed, the pointer turns null
    // and the next call makes a new service instead of using a dead one.
    static QPointer<LinkMetadataService> instance;
    if (!instance)
        instance = new LinkMetadataService(AppConfig::load().movieSiteDomain, QCoreApplication::instance());
    return *instance;
}

bool LinkMetadataService::isMovieSite(const QString& host) const
{
    // Every host contains the empty string, so without the first test an unset domain would make
    // each page a movie page.
    return !m_movieSiteDomain.isEmpty() && host.toLower().contains(m_movieSiteDomain);
}

QCoro::Task<std::optional<LinkMetadata>> LinkMetadataService::metadata(QUrl url)
{
    // Title-only answers stored after a failed fetch are found here too, so such an address is not
    // fetched again while its entry stands.
    if (const auto cached = m_cache.constFind(url); cached != m_cache.cend())
        co_return *cached;

    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        co_return fallbackMetadata(url); // only web pages are fetched

    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    request.setRawHeader("User-Agent", "Mozilla/5.0 (Macintosh; Intel Mac OS X 13_3) Pellor/1.0");
    request.setTransferTimeout(timeoutMilliseconds);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    // deleteLater() frees the reply on every way out of the coroutine, and only once the event
    // loop runs again, so it is not destroyed in the middle of its own signal.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(m_network.get(request),
                                                                   [](QNetworkReply* r) { r->deleteLater(); });
    // Read as the body arrives and stop at the limit, so a huge page is never held.
    reply->setReadBufferSize(64 * 1024);
    // Shared between this coroutine and the readyRead handler. The handler has the reply as its
    // context, so it goes when the reply does.
    auto body = std::make_shared<QByteArray>();
    auto truncated = std::make_shared<bool>(false);
    QNetworkReply* raw = reply.get();
    connect(raw, &QNetworkReply::readyRead, raw, [raw, body, truncated] {
        if (*truncated)
            return;
        *body += raw->read(maxBodyBytes - body->size());
        if (body->size() >= maxBodyBytes) {
            *truncated = true;
            // The flag must be set before this call: abort() ends the reply with an error and may
            // resume the coroutine before it returns. With the flag up, the part already read is
            // used instead of being taken for a failed fetch.
            raw->abort();
        }
    });
    // The request's own timeout starts anew whenever bytes arrive, so a page that trickles in
    // could go on for long. This timer limits the transfer as a whole.
    QTimer::singleShot(timeoutMilliseconds, raw, [raw] { raw->abort(); });

    // A finished reply sends no further signal, so waiting on it would only run into the timeout.
    // The extra second lets the abort above end the wait first.
    if (!raw->isFinished())
        co_await SignalWait::until(raw, &QNetworkReply::finished, std::chrono::milliseconds(timeoutMilliseconds + 1000));
    // Picks up bytes still buffered when the reply finished. An aborted reply is closed and can no
    // longer be read.
    if (raw->isOpen() && !*truncated)
        *body += raw->read(maxBodyBytes - body->size());

    // The status is missing when no HTTP answer came at all, so it is checked for validity before
    // its number is used.
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool failed = raw->error() != QNetworkReply::NoError && !*truncated;
    if (failed || !status.isValid() || status.toInt() < 200 || status.toInt() > 399)
        co_return fallbackMetadata(url);

    const QString html = decodeBody(*body, *truncated);
    // Worked out here and passed on as a plain bool, so the pool thread needs no access to the
    // service.
    const bool movieSite = !url.host().isEmpty() && isMovieSite(url.host());
    std::optional<LinkMetadata> parsed = co_await parseOffThread(html, url, movieSite);
    if (!parsed)
        co_return fallbackMetadata(url);
    m_cache.insert(url, *parsed);
    co_return parsed;
}

namespace {

// The parse's answer or the deadline, whichever comes first.
struct ParseRace {
    QPromise<std::optional<LinkMetadata>> promise;
    std::atomic_bool settled = false;

    void settle(std::optional<LinkMetadata> result)
    {
        // The pool thread and the timer may both get here. The atomic exchange lets exactly one
        // through, so the promise is fulfilled once and the later answer is dropped.
        if (settled.exchange(true))
            return;
        promise.addResult(std::move(result));
        promise.finish();
    }
};

} // namespace

// Page parses run here, never on the window's thread. gumbo frees its tree
// recursively, a frame per level of nesting, and a page at the size limit
// can nest some 44,000 levels deep ("<b>" repeated), which overflows the
// usual thread stack; these threads get one that holds that many frames
// with room to spare, also in a sanitiser build.
QThreadPool& LinkMetadataService::parseThreads()
{
    // Made on first use and not deleted. The stack size is set before any work is queued, because
    // it applies only to threads created afterwards. Two pages parse at a time and others wait in
    // the queue.
    static QThreadPool* const pool = [] {
        auto* threads = new QThreadPool;
        threads->setStackSize(LinkMetadataService::parseStackBytes);
        threads->setMaxThreadCount(2);
        return threads;
    }();
    return *pool;
}

QCoro::Task<std::optional<LinkMetadata>> LinkMetadataService::parseOffThread(QString html, QUrl url, bool movieSite)
{
    // The worker, the timer and this coroutine can finish in any order, so they share the race and
    // the last one to let go frees it.
    auto race = std::make_shared<ParseRace>();
    QFuture<std::optional<LinkMetadata>> answer = race->promise.future();
    race->promise.start();
    // The deadline runs from when a thread takes the parse up, not from when
    // it was queued: behind other slow pages a page still gets its whole
    // time. A parse still running at the deadline is left to finish on its
    // own (gumbo cannot be stopped); its answer is dropped and the address
    // title stands.
    const int deadline = m_parseDeadlineMilliseconds;
    parseThreads().start([html = std::move(html), url = std::move(url), movieSite, race, deadline] {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            // A timer needs a running event loop, which the pool thread lacks, so it is started on
            // the application's thread. The queued call returns at once and the parse below begins
            // without waiting for it.
            QMetaObject::invokeMethod(
                app, [race, deadline] { QTimer::singleShot(deadline, [race] { race->settle(std::nullopt); }); },
                Qt::QueuedConnection);
        }
        race->settle(parsePage(html, url, movieSite));
    });
    // Suspends without blocking the calling thread, until either side settles the race.
    co_return co_await answer;
}

QString LinkMetadataService::decodeBody(QByteArray body, bool truncated)
{
    if (truncated) {
        // Drop a character cut in half at the limit rather than misreading the whole page.
        qsizetype lead = body.size() - 1;
        // Counts the trailing continuation bytes back to the lead byte. If the body ends in E2 82,
        // one is counted and the lead E2 needs 3 bytes; 3 is more than 1 + 1, so both bytes go. A
        // complete E2 82 AC counts two, and 3 is not more than 2 + 1, so it stays.
        qsizetype continuation = 0;
        while (lead >= 0 && continuation < 4 && (uchar(body.at(lead)) & 0xC0) == 0x80) {
            --lead;
            ++continuation;
        }
        if (lead >= 0) {
            const uchar first = uchar(body.at(lead));
            const qsizetype needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
            if (needed > continuation + 1)
                body.truncate(lead);
        }
    }
    // Stateless makes an unfinished sequence at the end an error instead of holding it for a
    // further call. Any error sends the whole body to Latin-1, which has a character for every
    // byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(body);
}

std::optional<LinkMetadata> LinkMetadataService::parseMetadata(const QString& html, const QUrl& url) const
{
    return parsePage(html, url, !url.host().isEmpty() && isMovieSite(url.host()));
}

std::optional<LinkMetadata> LinkMetadataService::parsePage(const QString& html, const QUrl& url, bool movieSite)
{
    // The page is built and destroyed inside this call, so the tree is also freed on the thread
    // that parsed it, where the deep stack is.
    const HtmlPage page(html);
    if (movieSite) {
        if (auto movie = parseMoviePage(page, url))
            return movie;
    }
    const std::optional<QString> title = page.rawTitle();
    if (!title)
        return std::nullopt;
    LinkMetadata metadata;
    metadata.url = url;
    metadata.title = decodeHTMLEntities(cleanTitle(*title));
    metadata.source = LinkMetadata::Source::Generic;
    return metadata;
}

std::optional<LinkMetadata> LinkMetadataService::parseMoviePage(const QString& html, const QUrl& url) const
{
    return parseMoviePage(HtmlPage(html), url);
}

// Prefers structured data: the first object with a known type and a string name decides
// everything. Failing that, the og:title or the title element gives the title, and meta tags give
// the summary, without a rating. Nothing comes back only when all of these titles are missing.
std::optional<LinkMetadata> LinkMetadataService::parseMoviePage(const HtmlPage& page, const QUrl& url)
{
    LinkMetadata metadata;
    metadata.url = url;
    metadata.source = LinkMetadata::Source::Imdb;

    for (const QJsonObject& object : structuredDataObjects(page)) {
        const std::optional<QString> type = typeOf(object);
        if (!type || !movieTypes.contains(*type) || !object.value("name").isString())
            continue;
        const QString name = object.value("name").toString();
        metadata.title = decodeHTMLEntities(cleanTitle(name));
        if (object.value("description").isString())
            metadata.summary = cleanDescription(object.value("description").toString());
        metadata.releaseYear = releaseYear(object);
        // The data's own date fields go first; a name such as "Dune (2021)" serves only when they
        // give no year.
        if (!metadata.releaseYear)
            metadata.releaseYear = releaseYear(name);
        if (object.value("aggregateRating").isObject()) {
            const QJsonObject rating = object.value("aggregateRating").toObject();
            metadata.ratingValue = ratingNumber(rating.value("ratingValue"));
            metadata.ratingScale = ratingNumber(rating.value("bestRating"));
        }
        return metadata;
    }

    std::optional<QString> raw = page.metaContent("property", "og:title");
    if (!raw) {
        const std::optional<QString> title = page.rawTitle();
        if (!title)
            return std::nullopt;
        raw = decodeHTMLEntities(cleanTitle(*title));
    }
    metadata.title = decodeHTMLEntities(cleanTitle(*raw));
    std::optional<QString> description = page.metaContent("property", "og:description");
    if (!description)
        description = page.metaContent("name", "description");
    if (description)
        metadata.summary = cleanDescription(*description);
    // An og:title is searched in full here, so a year beyond the 120-character cut is still found.
    metadata.releaseYear = releaseYear(*raw);
    return metadata;
}

QList<QJsonObject> LinkMetadataService::structuredDataObjects(const QString& html)
{
    return structuredDataObjects(HtmlPage(html));
}

QList<QJsonObject> LinkMetadataService::structuredDataObjects(const HtmlPage& page)
{
    QList<QJsonObject> objects;
    for (const QString& script : page.structuredDataScripts()) {
        const QString body = script.trimmed();
        if (body.isEmpty())
            continue;
        // Read as the service's answers are: Qt's reader would turn half a
        // surrogate pair into "?".
        QJsonValue document;
        try {
            document = JsonTape::parse(body.toUtf8())->toJsonValue(0);
        } catch (const JsonDecodingError&) {
            // A script that is not valid JSON is passed over, and the others on the page still
            // count.
            continue;
        }
        if (document.isObject()) {
            objects.append(document.toObject());
        } else if (document.isArray()) {
            const QJsonArray array = document.toArray();
            // An array is taken whole or not at all: one entry that is not an object, as in [{},
            // 3], drops the others with it.
            if (std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isObject(); })) {
                for (const QJsonValue& value : array)
                    objects.append(value.toObject());
            }
        }
    }
    return objects;
}

std::optional<QString> LinkMetadataService::metaContent(const QString& html, const QString& attribute,
                                                        const QString& value)
{
    // The tree has the content with its references decoded already.
    return HtmlPage(html).metaContent(attribute, value);
}

QString LinkMetadataService::cleanTitle(const QString& text)
{
    const QString collapsed = collapseWhitespace(text);
    bool cut = false;
    return firstGraphemes(collapsed, 120, &cut);
}

std::optional<QString> LinkMetadataService::cleanDescription(const QString& text)
{
    // References are decoded first, so a "&nbsp;" becomes a space that collapses with its
    // neighbours, and text made only of such spaces counts as empty.
    QString cleaned = collapseWhitespace(decodeHTMLEntities(text));
    if (cleaned.isEmpty())
        return std::nullopt;
    bool cut = false;
    cleaned = firstGraphemes(cleaned, 200, &cut);
    // The cut can fall just after a space; uncut text has been trimmed already.
    return cut ? cleaned.trimmed() : cleaned;
}

QString LinkMetadataService::decodeHTMLEntities(const QString& text)
{
    return HtmlPage::plainText(text);
}

std::optional<int> LinkMetadataService::releaseYear(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Any script's decimal digits make a year, as the page wrote it.
    static const QRegularExpression year(QStringLiteral("(\\d{4})"), QRegularExpression::UseUnicodePropertiesOption);
    // The first four digits in a row decide: "2021-10-22" gives 2021, and a first match outside
    // 1870 to 2100 gives nothing.
    const QRegularExpressionMatch match = year.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    int value = 0;
    // Goes by code point, since some scripts' digits take two UTF-16 units. The value builds up as
    // 2, 20, 202, 2021.
    for (const uint digit : match.captured(1).toUcs4())
        value = value * 10 + QChar::digitValue(char32_t(digit));
    if (value < 1870 || value > 2100)
        return std::nullopt;
    return value;
}

std::optional<int> LinkMetadataService::releaseYear(const QJsonObject& object)
{
    QList<QJsonValue> candidates;
    // The order is the order of preference. A missing key adds an undefined value, which yearOf()
    // turns down, so the search below moves on to the next candidate.
    for (const char* key : {"datePublished", "copyrightYear", "startDate", "releaseDate", "dateCreated", "year"})
        candidates.append(object.value(QLatin1String(key)));
    const QJsonValue released = object.value("releasedEvent");
    if (released.isObject()) {
        candidates.append(released.toObject().value("startDate"));
        candidates.append(released.toObject().value("endDate"));
    } else if (released.isArray()) {
        for (const QJsonValue& event : released.toArray()) {
            if (!event.isObject())
                continue;
            candidates.append(event.toObject().value("startDate"));
            candidates.append(event.toObject().value("endDate"));
        }
    }
    for (const QJsonValue& candidate : std::as_const(candidates)) {
        if (const auto year = yearOf(candidate))
            return year;
    }
    return std::nullopt;
}

// Makes a title from the address alone: the host foo.bar with the path /some-page/x gives "Foo Bar
// – Some Page". Only the first path segment that is not empty is used.
LinkMetadata LinkMetadataService::fallbackTitle(const QUrl& url) const
{
    static const QRegularExpression leadingLabel(QStringLiteral("^www\\."));
    const QString host = url.host();
    QString rest = host;
    rest.remove(leadingLabel);
    QStringList pieces;
    for (const QString& piece : rest.split(u'.', Qt::SkipEmptyParts))
        pieces << capitalized(piece);
    QString label = pieces.join(u' ');
    if (label.isEmpty())
        label = host;

    for (const QString& segment : url.path(QUrl::FullyDecoded).split(u'/')) {
        if (segment.isEmpty())
            continue;
        QString page = segment;
        page.replace(u'-', u' ').replace(u'_', u' ');
        if (!page.isEmpty())
            label += QStringLiteral(" \u2013 ") + capitalized(page);
        break;
    }

    LinkMetadata metadata;
    metadata.url = url;
    metadata.title = cleanTitle(label);
    metadata.source = isMovieSite(host) ? LinkMetadata::Source::Imdb : LinkMetadata::Source::Generic;
    return metadata;
}

std::optional<LinkMetadata> LinkMetadataService::fallbackMetadata(const QUrl& url)
{
    // Looks again because another call for the same address may have stored its answer while this
    // one was waiting; that answer must not be replaced by a bare address title.
    if (const auto cached = m_cache.constFind(url); cached != m_cache.cend())
        return *cached;
    // There is nothing to build a title from without a host, and this outcome is not cached.
    if (url.host().isEmpty())
        return std::nullopt;
    const LinkMetadata metadata = fallbackTitle(url);
    m_cache.insert(url, metadata);
    return metadata;
}

} // namespace pellor

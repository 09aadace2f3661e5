#include "support/PageServer.h"
#include "text/LinkMetadataService.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <qcorotask.h>

using namespace pellor;
using pellor::test::PageServer;

namespace {

// Waits in a nested event loop until the task is done, so this thread's timers and sockets go on
// working meanwhile. queuedPagesGetTheirWholeDeadline() depends on that for its timer.
std::optional<LinkMetadata> fetch(LinkMetadataService& service, const QUrl& url)
{
    return QCoro::waitFor(service.metadata(url));
}

// Each page carries a plain title element besides its structured data. A test that reads "Fallback
// page title" therefore knows that neither the JSON nor the meta tags in `head` gave a title.
QByteArray moviePage(const QByteArray& jsonLd, const QByteArray& head = {})
{
    return "<html><head>" + head + "<title>Fallback page title</title>"
           "<script type=\"application/ld+json\">" + jsonLd + "</script></head><body></body></html>";
}

} // namespace

class LinkMetadataServiceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void titleFromGenericPage();
    void secondCallComesFromTheCache();
    void failedPagesGetTheAddressTitle_data();
    void failedPagesGetTheAddressTitle();
    void bodyStopsAtTheLimit();
    void moviePages_data();
    void moviePages();
    void emptyMovieDomainMatchesNoHost();
    void addressOnlyTitles_data();
    void addressOnlyTitles();
    void titleCleaning_data();
    void titleCleaning();
    void ratingText_data();
    void ratingText();
    void structuredDataYears_data();
    void structuredDataYears();
    void decodingAtTheLimit();
    void pagesReadAsABrowserWould_data();
    void pagesReadAsABrowserWould();
    void largeBrokenPagesStillParse_data();
    void largeBrokenPagesStillParse();
    void deepPagesParseWithinTheirDeadline();
    void queuedPagesGetTheirWholeDeadline();
    void yearsInAnyDigits_data();
    void yearsInAnyDigits();
    void oneSharedInstance();

private:
    // One server serves every test, and its pages and request counts carry over from one to the
    // next. A new test needs paths of its own.
    PageServer m_server;
};

void LinkMetadataServiceTest::initTestCase()
{
    // Qt runs initTestCase() first and skips the other tests if it fails, so a server that cannot
    // listen gives one clear failure.
    QVERIFY(m_server.isListening());
}

void LinkMetadataServiceTest::titleFromGenericPage()
{
    m_server.page("generic", "<html><title>  A &amp; B\n</title></html>");
    m_server.page("empty-title", "<html><title></title></html>");
    // The server's host is not under this domain, so its pages are read as ordinary ones.
    LinkMetadataService service("imdb.com");

    const auto metadata = fetch(service, m_server.url("generic"));
    QVERIFY(metadata);
    QCOMPARE(metadata->title, "A & B");
    QCOMPARE(metadata->source, LinkMetadata::Source::Generic);
    QCOMPARE(metadata->url, m_server.url("generic"));
    QCOMPARE(metadata->summary, std::nullopt);
    QCOMPARE(m_server.lastUserAgent(), "Mozilla/5.0 (Macintosh; Intel Mac OS X 13_3) Pellor/1.0");
    QCOMPARE(m_server.lastAccept(), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");

    // An empty title element is still the page's answer, not the fallback.
    QCOMPARE(fetch(service, m_server.url("empty-title"))->title, "");
}

void LinkMetadataServiceTest::secondCallComesFromTheCache()
{
    m_server.page("cached", "<title>First</title>");
    m_server.page("cached-fallback", "nope", 500);
    LinkMetadataService service("imdb.com");

    QCOMPARE(fetch(service, m_server.url("cached"))->title, "First");
    // The page changes on the server between the two calls. The old title and a request count of 1
    // together show that the second answer came from memory.
    m_server.page("cached", "<title>Second</title>");
    QCOMPARE(fetch(service, m_server.url("cached"))->title, "First");
    QCOMPARE(m_server.requests("cached"), 1);

    // The title made from the address after a failure is remembered too, so a page that answers
    // 500 is asked for once and not again.
    fetch(service, m_server.url("cached-fallback"));
    fetch(service, m_server.url("cached-fallback"));
    QCOMPARE(m_server.requests("cached-fallback"), 1);
}

void LinkMetadataServiceTest::failedPagesGetTheAddressTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("title");

    // The dots of the host become spaces, and the path gives the part after the dash: "not-found"
    // turns into "Not Found". The next row shows that underscores are treated the same way.
    QTest::newRow("404") << "not-found" << 404 << "127 0 0 1 – Not Found";
    QTest::newRow("500") << "server_error" << 500 << "127 0 0 1 – Server Error";
    QTest::newRow("no title element") << "no-title" << 200 << "127 0 0 1 – No Title";
}

void LinkMetadataServiceTest::failedPagesGetTheAddressTitle()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, title);
    // The error pages do carry a title, so getting the address title shows that the body of a
    // failed page is not used.
    m_server.page(path, "<html><title>Error page</title>", status);
    // Serving the same path again replaces the page set just above, this time without a title
    // element.
    if (path == "no-title")
        m_server.page(path, "<html><body>nothing</body></html>", status);
    LinkMetadataService service("imdb.com");
    const auto metadata = fetch(service, m_server.url(path));
    QVERIFY(metadata);
    QCOMPARE(metadata->title, title);
    QCOMPARE(metadata->source, LinkMetadata::Source::Generic);
}

void LinkMetadataServiceTest::bodyStopsAtTheLimit()
{
    // A title that starts past the first 128 KiB is never read.
    QByteArray late(LinkMetadataService::maxBodyBytes, ' ');
    // The title begins exactly at byte maxBodyBytes, the first one that is not read. The megabyte
    // after it makes the page far larger than the limit.
    late += "<title>Too late</title>" + QByteArray(1 << 20, 'x');
    m_server.page("late-title", late);
    // A redirect that ends in an error status is a failed page.
    m_server.page("redirect", "", 302, "/server-down");
    m_server.page("server-down", "<title>Down</title>", 500);

    LinkMetadataService service("imdb.com");
    QCOMPARE(fetch(service, m_server.url("late-title"))->title, "127 0 0 1 – Late Title");
    // The title comes from the address that was asked for, not from the one it led to, which would
    // read "Server Down". The count below shows that the redirect was followed.
    QCOMPARE(fetch(service, m_server.url("redirect"))->title, "127 0 0 1 – Redirect");
    QCOMPARE(m_server.requests("server-down"), 1);
}

void LinkMetadataServiceTest::decodingAtTheLimit()
{
    // "é" cut in half at the limit: the half is dropped, the rest stays UTF-8.
    QByteArray body = "<title>Caf\xC3\xA9</title>";
    // The title takes 20 bytes, so 131072 - 20 - 1 = 131051 spaces follow, and the single byte
    // added next brings the body to exactly 131072.
    body += QByteArray(LinkMetadataService::maxBodyBytes - body.size() - 1, ' ');
    body += "\xC3";
    QCOMPARE(body.size(), LinkMetadataService::maxBodyBytes);
    // The flag says that the body was cut at the limit, which is why a half character at its end
    // is dropped.
    const QString text = LinkMetadataService::decodeBody(body, true);
    QVERIFY(text.startsWith(QString::fromUtf8("<title>Café</title>")));
    QVERIFY(!text.contains(QChar::ReplacementCharacter));
    // Text that is not UTF-8 at all is read as Latin-1.
    QCOMPARE(LinkMetadataService::decodeBody("Caf\xE9 bar", false), QString::fromUtf8("Café bar"));

    // Served with 1000 more bytes, the page is cut by the service itself right after the lone
    // "\xC3", the same bytes as decoded above.
    m_server.page("cut", body + QByteArray(1000, 'x'));
    LinkMetadataService service("imdb.com");
    QCOMPARE(fetch(service, m_server.url("cut"))->title, QString::fromUtf8("Café"));
}

void LinkMetadataServiceTest::moviePages_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("year"); // 0: none
    QTest::addColumn<QString>("rating");
    QTest::addColumn<QString>("summary");

    // The rating value is a string here and the best rating a number; both kinds are read.
    // Entities in the description are decoded as well.
    QTest::newRow("movie") << moviePage(R"j({"@type":"Movie","name":"The Matrix","datePublished":"1999-03-31",
        "description":"A hacker &amp; the truth.","aggregateRating":{"ratingValue":"8.7","bestRating":10}})j")
                           << "The Matrix" << 1999 << "8.7/10" << "A hacker & the truth.";
    // The top level may be a list, and so may "@type". The person is passed over and the series
    // after it is taken.
    QTest::newRow("type list") << moviePage(R"j([{"@type":"Person","name":"X"},{"@type":["TVSeries"],"name":"Show"}])j")
                               << "Show" << 0 << "" << "";
    // "8,4" does not read as a number, so there is no rating at all, rather than 8 or 84.
    QTest::newRow("decimal comma") << moviePage(R"j({"@type":"Movie","name":"M","aggregateRating":{"ratingValue":"8,4"}})j")
                                   << "M" << 0 << "" << "";
    // Without a date the year is taken from the name, and the title keeps its "(1995)".
    QTest::newRow("year from name") << moviePage(R"j({"@type":"Movie","name":"Heat (1995)"})j") << "Heat (1995)" << 1995 << "" << "";
    // Half a surrogate pair reads as U+FFFD, as in every other text that comes in.
    QTest::newRow("lone surrogate") << moviePage(R"j({"@type":"Movie","name":"Heat \ud800"})j")
                                    << QStringLiteral("Heat \uFFFD") << 0 << "" << "";
    QTest::newRow("surrogate pair") << moviePage(R"j({"@type":"Movie","name":"Heat \ud83d\udd25"})j")
                                    << QStringLiteral("Heat \U0001F525") << 0 << "" << "";
    // A person is not a film, so the og:title and the description meta tag step in. The numeric
    // reference becomes a dash, runs of spaces shrink to one, and the year is found in the title.
    QTest::newRow("person falls back to meta tags")
        << moviePage(R"j({"@type":"Person","name":"Someone"})j",
                     R"j(<meta property="og:title" content="Alien (1979) &#8211; Film"><meta name="description" content="  In   space. ">)j")
        << "Alien (1979) – Film" << 1979 << "" << "In space.";
    // Only a tag with `property` ahead of `content` is matched; this one is the other way round,
    // so the title element is used.
    QTest::newRow("content before property is not found")
        << moviePage("{}", R"j(<meta content="Wrong" property="og:title">)j") << "Fallback page title" << 0 << "" << "";
    // The JSON ends after a comma and does not parse. The block is passed over without failing the
    // page.
    QTest::newRow("broken json skipped") << moviePage(R"j({"@type":"Movie",)j") << "Fallback page title" << 0 << "" << "";
}

void LinkMetadataServiceTest::moviePages()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, title);
    QFETCH(int, year);
    QFETCH(QString, rating);
    QFETCH(QString, summary);

    // The path is built from the row's name, so "year from name" is served at
    // "movie-year-from-name" and no row touches another's page.
    const QString path = QStringLiteral("movie-%1").arg(QTest::currentDataTag()).replace(u' ', u'-');
    m_server.page(path, page);
    // Naming the local server's host as the movie domain sends its pages through the movie
    // reading.
    LinkMetadataService service("127.0.0.1");
    const auto metadata = fetch(service, m_server.url(path));
    QVERIFY(metadata);
    QCOMPARE(metadata->source, LinkMetadata::Source::Imdb);
    QCOMPARE(metadata->title, title);
    // The table writes 0 or an empty string for a value that is absent, and value_or() maps a
    // missing one to the same.
    QCOMPARE(metadata->releaseYear.value_or(0), year);
    QCOMPARE(metadata->ratingText().value_or(QString()), rating);
    QCOMPARE(metadata->summary.value_or(QString()), summary);
}

void LinkMetadataServiceTest::emptyMovieDomainMatchesNoHost()
{
    m_server.page("plain-movie", moviePage(R"j({"@type":"Movie","name":"The Matrix"})j"));
    LinkMetadataService service("");
    QVERIFY(!service.isMovieSite("127.0.0.1"));
    const auto metadata = fetch(service, m_server.url("plain-movie"));
    QCOMPARE(metadata->source, LinkMetadata::Source::Generic);
    // The structured data names "The Matrix", but an ordinary page is read by its title element
    // alone.
    QCOMPARE(metadata->title, "Fallback page title");
}

void LinkMetadataServiceTest::addressOnlyTitles_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("title"); // empty: nothing at all

    // The leading "www" is dropped, the other labels are capitalised and joined by spaces, and
    // hyphens and underscores in the path become spaces.
    QTest::newRow("labels and page") << "ftp://www.news.example.org/latest-updates_today" << "News Example Org – Latest Updates Today";
    QTest::newRow("no path") << "ftp://www.news.example.org" << "News Example Org";
    QTest::newRow("no host") << "mailto:ann@example.com" << "";
    QTest::newRow("file") << "file:///tmp/x.html" << "";
}

void LinkMetadataServiceTest::addressOnlyTitles()
{
    QFETCH(QString, url);
    QFETCH(QString, title);
    // Addresses other than http and https are never fetched; they get the address title.
    LinkMetadataService service("imdb.com");
    const auto metadata = fetch(service, QUrl(url));
    // Works both ways: an address without a host must give no metadata at all, not metadata with
    // an empty title.
    QCOMPARE(metadata.has_value(), !title.isEmpty());
    if (metadata)
        QCOMPARE(metadata->title, title);
}

void LinkMetadataServiceTest::titleCleaning_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("cleaned");

    QTest::newRow("whitespace") << "  a \n\t b  " << "a b";
    QTest::newRow("cut at 120") << QString(130, u'x') << QString(120, u'x');
    // Each of these emoji takes two UTF-16 units, so the expected 120 of them fill 240. Cutting at
    // 120 units would keep only 60.
    QTest::newRow("emoji count once") << QString("😀").repeated(121) << QString("😀").repeated(120);
}

void LinkMetadataServiceTest::titleCleaning()
{
    QFETCH(QString, raw);
    QFETCH(QString, cleaned);
    QCOMPARE(LinkMetadataService::cleanTitle(raw), cleaned);
    // Tags written as such are dropped, while escaped ones become visible text: "<i>" goes and
    // "&lt;b&gt;" reads as "<b>". A name that is not a known entity stays as written. The result
    // does not depend on the row.
    QCOMPARE(LinkMetadataService::decodeHTMLEntities("&lt;b&gt; &#169; &#x1F600; &bogus; <i>x</i>"),
             QString::fromUtf8("<b> © 😀 &bogus; x"));
}

void LinkMetadataServiceTest::ratingText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("scale"); // 0: absent
    QTest::addColumn<QString>("text");

    // A rating without a scale is shown as out of 10.
    QTest::newRow("no scale") << 8.5 << 0.0 << "8.5/10";
    QTest::newRow("whole") << 7.0 << 10.0 << "7/10";
    QTest::newRow("five") << 4.5 << 5.0 << "4.5/5";
    // Rounding to one decimal gives 8.0, and the ".0" stays because the value itself is not whole.
    // Compare the row for 7, which prints without decimals.
    QTest::newRow("nearly whole") << 7.9996 << 10.0 << "8.0/10";
}

void LinkMetadataServiceTest::ratingText()
{
    QFETCH(double, value);
    QFETCH(double, scale);
    QFETCH(QString, text);
    LinkMetadata metadata;
    metadata.ratingValue = value;
    // A scale of 0 in the table leaves the field unset, so the default is tested and not a scale
    // of zero.
    if (scale > 0)
        metadata.ratingScale = scale;
    QCOMPARE(metadata.ratingText().value_or(QString()), text);
    QCOMPARE(LinkMetadata{}.ratingText(), std::nullopt);
}

void LinkMetadataServiceTest::structuredDataYears_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("year");

    QTest::newRow("date published") << QByteArray(R"j({"datePublished":"2019-05-31"})j") << 2019;
    // A year out of range does not end the search: 1200 is turned down and the next key gives
    // 2001.
    QTest::newRow("too old goes on") << QByteArray(R"j({"datePublished":"1200-01-01","copyrightYear":2001})j") << 2001;
    // The entries of the list are tried in turn. "x" holds no year, so the second entry's end date
    // supplies it.
    QTest::newRow("released event list") << QByteArray(R"j({"releasedEvent":[{"startDate":"x"},{"endDate":"2010"}]})j") << 2010;
    QTest::newRow("number out of range") << QByteArray(R"j({"year":3000})j") << 0;
}

void LinkMetadataServiceTest::structuredDataYears()
{
    QFETCH(QByteArray, json);
    QFETCH(int, year);
    // This overload takes a JSON object; yearsInAnyDigits() covers the one that takes text.
    QCOMPARE(LinkMetadataService::releaseYear(QJsonDocument::fromJson(json).object()).value_or(0), year);
}

void LinkMetadataServiceTest::pagesReadAsABrowserWould_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("title"); // "fallback": the address title

    QTest::newRow("accented entities") << QByteArray("<title>&Eacute;t&eacute; &ecirc;tre</title>") << "Été être";
    QTest::newRow("symbols") << QByteArray("<title>I &hearts; &notin; &rarr; &euro;</title>") << "I ♥ ∉ → €";
    QTest::newRow("numeric") << QByteArray("<title>&#65;&#x42;&#X43;</title>") << "ABC";
    QTest::newRow("unknown name stays") << QByteArray("<title>&bogus; x</title>") << "&bogus; x";
    QTest::newRow("tags in the title dropped") << QByteArray("<title><b>Bold</b> move</title>") << "Bold move";
    // References are decoded once, into text. The tags they spell out must survive as characters,
    // unlike the real "<b>" in the row above.
    QTest::newRow("escaped markup is not rendered") << QByteArray("<title>&lt;script&gt;x&lt;/script&gt;</title>")
                                                    << "<script>x</script>";
    QTest::newRow("commented-out title skipped")
        << QByteArray("<!-- <title>Old</title> --><title>New</title>") << "New";
    QTest::newRow("title in a script is not one")
        << QByteArray("<script>var t = '<title>No</title>';</script><title>Yes</title>") << "Yes";
    QTest::newRow("upper-case tags") << QByteArray("<HTML><HEAD><TITLE>Shout</TITLE></HEAD></HTML>") << "Shout";
    // A title without its end tag does not count as one, so the address title is used.
    QTest::newRow("unclosed title") << QByteArray("<title>runs to the end") << "fallback";
    QTest::newRow("no title at all") << QByteArray("<p>hello</p>") << "fallback";
}

void LinkMetadataServiceTest::pagesReadAsABrowserWould()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, title);
    const QString path = QStringLiteral("browser-%1").arg(QTest::currentDataTag()).replace(u' ', u'-');
    m_server.page(path, page);
    LinkMetadataService service("imdb.com");
    const auto metadata = fetch(service, m_server.url(path));
    QVERIFY(metadata);
    QCOMPARE(metadata->source, LinkMetadata::Source::Generic);
    // The second half of the address title differs with each row's path, so only the host part and
    // the dash are compared.
    if (title == u"fallback")
        QVERIFY2(metadata->title.startsWith(QStringLiteral("127 0 0 1 \u2013 ")), qPrintable(metadata->title));
    else
        QCOMPARE(metadata->title, title);
}

void LinkMetadataServiceTest::largeBrokenPagesStillParse_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("title");

    // Repeats `unit` after `head` for as long as the page stays below the limit, so the result is
    // nearly full size but never over it.
    const auto filled = [](QByteArray head, const QByteArray& unit) {
        while (head.size() < LinkMetadataService::maxBodyBytes - unit.size())
            head += unit;
        return head;
    };
    QTest::newRow("unclosed structured data")
        << filled("<title>Heat</title>", R"(<script type="application/ld+json">{"@type":"Movie",)") << "Heat";
    // The head is empty, so no title element exists anywhere in this page, and the parser is
    // expected to give nothing.
    QTest::newRow("unclosed structured data before the title")
        << filled("", R"(<script type="application/ld+json">{"name":"x")") << "fallback";
    QTest::newRow("deep nesting") << filled("<title>Deep</title>", "<div><span>") << "Deep";
    QTest::newRow("many formatting tags") << filled("<title>Bold</title>", "<b id=x><i>") << "Bold";
    QTest::newRow("unclosed comments and meta")
        << filled("<title>Meta</title>", R"(<meta property="og:title" content="x)") << "Meta";
    QTest::newRow("entities everywhere") << filled("<title>&amp;&lt;</title>", "&amp;&hearts;&#x1F600;") << "&<";
}

void LinkMetadataServiceTest::largeBrokenPagesStillParse()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, title);
    QVERIFY(page.size() <= LinkMetadataService::maxBodyBytes);
    LinkMetadataService service("127.0.0.1");
    // Nothing is fetched here: the parser gets the text directly, and the address only tells it
    // whose page this is.
    const QUrl url = m_server.url(QStringLiteral("large"));
    // Both readings: as a page of the movie site (structured data, meta tags)
    // and as any other page.
    const auto movie = service.parseMetadata(QString::fromUtf8(page), url);
    const auto generic = LinkMetadataService("").parseMetadata(QString::fromUtf8(page), url);
    // parseMetadata() returns nothing for a page without a title. The address title is added
    // later, by metadata(), so it cannot be seen here.
    if (title == u"fallback") {
        QVERIFY(!generic);
        return;
    }
    QVERIFY(movie && generic);
    // The title is compared for the ordinary reading only. For the movie reading it is enough that
    // it finishes, finds something and marks the source.
    QCOMPARE(generic->title, title);
    QCOMPARE(movie->source, LinkMetadata::Source::Imdb);
}

void LinkMetadataServiceTest::deepPagesParseWithinTheirDeadline()
{
    // Fills the page with opening tags that are never closed, each nested in the one before. With
    // "<b>" and this title, (131072 - 22) / 3 gives 43683 levels.
    const auto nested = [](const QByteArray& title, const QByteArray& unit) {
        QByteArray page = "<title>" + title + "</title>";
        while (page.size() + unit.size() <= LinkMetadataService::maxBodyBytes)
            page += unit;
        return page;
    };
    // As deep as a page at the size limit nests: freeing the tree takes a
    // stack frame per level, on the parsing thread's own large stack.
    m_server.page("deepest", nested("Deepest", "<b>"));
    LinkMetadataService service("");
    service.setParseDeadline(60000); // however loaded the machine, this one is to finish
    const auto deepest = fetch(service, m_server.url("deepest"));
    QVERIFY(deepest);
    QCOMPARE(deepest->title, QStringLiteral("Deepest"));

    // A parse that outlasts its deadline gives the address title.
    m_server.page("slow", nested("Slow", "<div>"));
    LinkMetadataService hurried("");
    // One millisecond is far too short for a tree this deep, so the deadline passes while the
    // parse is still running.
    hurried.setParseDeadline(1);
    const auto slow = fetch(hurried, m_server.url("slow"));
    QVERIFY(slow);
    QVERIFY2(slow->title.startsWith(QStringLiteral("127 0 0 1 \u2013 ")), qPrintable(slow->title));
    // The parse given up on runs to its end on the shared threads: it must
    // not be left to hold them in the tests that follow.
    QVERIFY(LinkMetadataService::parseThreads().waitForDone(120000));
}

void LinkMetadataServiceTest::queuedPagesGetTheirWholeDeadline()
{
    // Slow pages keep every parsing thread busy for longer than the deadline;
    // a page queued behind them still gets its own title.
    m_server.page("queued", "<title>Queued</title>");
    LinkMetadataService service("");
    service.setParseDeadline(500);
    QThreadPool& threads = LinkMetadataService::parseThreads();
    QSemaphore busy;
    // One blocking task for each thread leaves none free, so the page's parse has to wait in the
    // queue.
    for (int i = 0; i < threads.maxThreadCount(); ++i)
        threads.start([&busy] { busy.acquire(); });
    // The threads are held for 1500 ms, three times the deadline. If the deadline counted from the
    // moment of queueing, it would pass before the parse began and the address title would come
    // back. One permit is released for each blocked task.
    QTimer::singleShot(1500, [&] { busy.release(threads.maxThreadCount()); });

    const auto queued = fetch(service, m_server.url("queued"));
    QVERIFY(queued);
    QCOMPARE(queued->title, QStringLiteral("Queued"));
    // The tasks hold `busy` by reference, so they must have ended before it goes out of scope.
    QVERIFY(threads.waitForDone(60000));
}

void LinkMetadataServiceTest::yearsInAnyDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("year"); // 0: none
    QTest::newRow("ascii") << "Heat (1995)" << 1995;
    // These are the digits 1, 9, 9 and 5 in another script. The digits are read by their value,
    // not as ASCII characters.
    QTest::newRow("arabic-indic") << QString::fromUtf8("Heat (\u0661\u0669\u0669\u0665)") << 1995;
    QTest::newRow("devanagari") << QString::fromUtf8("\u0968\u0966\u0967\u0966") << 2010;
    QTest::newRow("fullwidth") << QString::fromUtf8("\uFF12\uFF10\uFF10\uFF11") << 2001;
    QTest::newRow("inside a longer run") << "tt0113277" << 0; // "0113" is out of range; later runs are not tried
    QTest::newRow("out of range") << "year 1200" << 0;
    QTest::newRow("blank") << "   " << 0;
}

void LinkMetadataServiceTest::yearsInAnyDigits()
{
    QFETCH(QString, text);
    QFETCH(int, year);
    QCOMPARE(LinkMetadataService::releaseYear(text).value_or(0), year);
}

void LinkMetadataServiceTest::oneSharedInstance()
{
    LinkMetadataService& shared = LinkMetadataService::shared();
    QCOMPARE(&LinkMetadataService::shared(), &shared);
    // As a child of the application object, the shared service is destroyed with it. The parent
    // must be that object, not null.
    QCOMPARE(shared.parent(), QCoreApplication::instance());
}

// The guiless main creates a QCoreApplication, which the event loops and the shared instance need,
// but no display.
QTEST_GUILESS_MAIN(LinkMetadataServiceTest)
#include "LinkMetadataServiceTest.moc"

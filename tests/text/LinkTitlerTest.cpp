#include "text/LinkTitler.h"
#include "text/TypographicReplacements.h"

#include <QtTest>

using namespace pellor;

namespace {

LinkMetadata generic(const QString& url, const QString& title)
{
    LinkMetadata metadata;
    metadata.url = QUrl(url);
    metadata.title = title;
    return metadata;
}

} // namespace

class LinkTitlerTest : public QObject {
    Q_OBJECT

private slots:
    void markdownLink_data();
    void markdownLink();
    void bareOccurrences_data();
    void bareOccurrences();
    void deepLinkTitles_data();
    void deepLinkTitles();
    void webLinkGoesThroughAFetch();
    void sameLinkTwice();
    void linkEditedDuringFetchIsLeftAlone();
    void deepLinksConvertAtOnce();
    void otherSchemesAndMarkdownLinksAreLeftAlone();
};

void LinkTitlerTest::markdownLink_data()
{
    QTest::addColumn<LinkMetadata>("metadata");
    QTest::addColumn<QString>("markdown"); // empty: no link

    QTest::newRow("generic") << generic("https://x.org/a", "  A  page\n title ") << "[A page title](https://x.org/a)";
    QTest::newRow("brackets escaped") << generic("https://x.org", "[draft] notes") << "[\\[draft\\] notes](https://x.org)";
    QTest::newRow("blank title") << generic("https://x.org", "   ") << "";

    LinkMetadata movie = generic("https://www.imdb.com/title/tt0133093/", "The Matrix (1999)");
    movie.source = LinkMetadata::Source::Imdb;
    movie.releaseYear = 1999;
    movie.ratingValue = 8.7;
    movie.ratingScale = 10;
    movie.summary = "A hacker\nlearns the truth. ";
    QTest::newRow("movie") << movie
                           << "[The Matrix](https://www.imdb.com/title/tt0133093/) - 1999 (Rating: 8.7/10)\n"
                              "> A hacker learns the truth.";

    LinkMetadata bare = generic("https://www.imdb.com/title/tt1/", "Heat");
    bare.source = LinkMetadata::Source::Imdb;
    QTest::newRow("movie without extras") << bare << "[Heat](https://www.imdb.com/title/tt1/)";
}

void LinkTitlerTest::markdownLink()
{
    QFETCH(LinkMetadata, metadata);
    QFETCH(QString, markdown);
    QCOMPARE(LinkTitler::markdownLink(metadata).value_or(QString()), markdown);
}

void LinkTitlerTest::bareOccurrences_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bare");
    QTest::addColumn<QString>("replaced"); // the first bare "x.org" replaced by "X"

    QTest::newRow("plain") << "see x.org" << true << "see X";
    QTest::newRow("at start") << "x.org" << true << "X";
    QTest::newRow("target only") << "[a](x.org)" << false << "[a](x.org)";
    QTest::newRow("target then bare") << "[a](x.org) x.org" << true << "[a](x.org) X";
    QTest::newRow("inside a label") << "[see x.org](https://x.org)" << false << "[see x.org](https://x.org)";
    QTest::newRow("inside a target path") << "[a](https://y.org/?u=x.org)" << false << "[a](https://y.org/?u=x.org)";
    QTest::newRow("absent") << "nothing" << false << "nothing";
}

void LinkTitlerTest::bareOccurrences()
{
    QFETCH(QString, text);
    QFETCH(bool, bare);
    QFETCH(QString, replaced);
    QCOMPARE(LinkTitler::containsBareLink("x.org", text), bare);
    QCOMPARE(LinkTitler::replacingFirstBareOccurrence("x.org", "X", text), replaced);
    QVERIFY(!LinkTitler::containsBareLink(QString(), text));
}

void LinkTitlerTest::deepLinkTitles_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("title"); // empty: none

    QTest::newRow("title item") << "pellor://board/1?title=Weekly%20Plan" << "Weekly Plan";
    QTest::newRow("name item any case") << "pellor://x?NAME=Roadmap" << "Roadmap";
    QTest::newRow("deeplink_name") << "pellor://x?deeplink_name=Sprint" << "Sprint";
    QTest::newRow("plus kept") << "pellor://x?title=Hello+World" << "Hello+World";
    QTest::newRow("escaped plus and space") << "pellor://x?title=A%2BB%20C" << "A+B C";
    QTest::newRow("plus in a path part") << "pellor://board/a+b" << "board a+b";
    QTest::newRow("empty title falls back to path") << "pellor://board/big-plan?title=%20" << "board big plan";
    QTest::newRow("host and path") << "pellor://open-board/my_list" << "open board my list";
    QTest::newRow("obsidian note") << "obsidian://open?vault=v&file=Folder%2FMy-Note" << "My Note";
    QTest::newRow("obsidian extension kept") << "obsidian://open?file=a%2Fb.md" << "b.md";
    QTest::newRow("nothing to read") << "pellor://" << "";
}

void LinkTitlerTest::deepLinkTitles()
{
    QFETCH(QString, url);
    QFETCH(QString, title);
    QCOMPARE(LinkTitler::deepLinkTitle(QUrl(url)).value_or(QString()), title);
}

void LinkTitlerTest::webLinkGoesThroughAFetch()
{
    LinkTitler titler;
    const QString text = "read example.com now";
    const auto scan = titler.scanLinks(text);
    QCOMPARE(scan.text, text);
    QCOMPARE(scan.fetches.size(), 1);
    QCOMPARE(scan.fetches[0].linkText, "example.com");
    QCOMPARE(scan.fetches[0].url, QUrl("http://example.com"));
    QVERIFY(titler.inFlightLinks().contains("example.com"));
    QVERIFY(titler.scanLinks(text).fetches.isEmpty()); // in flight: not fetched twice

    const QString converted = titler.applyFetchedMetadata(generic("http://example.com", "Example... Domain"),
                                                          "example.com", text);
    QCOMPARE(converted, "read [Example... Domain](http://example.com) now");
    QCOMPARE(TypographicReplacements::normalize(converted), "read [Example… Domain](http://example.com) now");
    QVERIFY(titler.observedLinks().contains("example.com"));
    QVERIFY(!titler.inFlightLinks().contains("example.com"));

    // Once converted it is no longer bare and leaves both sets on the next scan.
    QVERIFY(titler.scanLinks(converted).fetches.isEmpty());
    QVERIFY(titler.observedLinks().isEmpty());
}

void LinkTitlerTest::sameLinkTwice()
{
    LinkTitler titler;
    const QString text = "https://x.org and https://x.org";
    const auto scan = titler.scanLinks(text);
    QCOMPARE(scan.fetches.size(), 1);
    const QString converted = titler.applyFetchedMetadata(generic("https://x.org", "X"), "https://x.org", text);
    QCOMPARE(converted, "[X](https://x.org) and https://x.org");
    QVERIFY(titler.scanLinks(converted).fetches.isEmpty()); // still bare, but observed

    // A fetch that gives nothing leaves the link bare and observed.
    LinkTitler other;
    other.scanLinks("https://y.org");
    QCOMPARE(other.applyFetchedMetadata(std::nullopt, "https://y.org", "https://y.org"), "https://y.org");
    QVERIFY(other.scanLinks("https://y.org").fetches.isEmpty());
}

void LinkTitlerTest::linkEditedDuringFetchIsLeftAlone()
{
    LinkTitler titler;
    titler.scanLinks("https://x.org/a");
    // The user deleted the link while its page was loading.
    QCOMPARE(titler.applyFetchedMetadata(generic("https://x.org/a", "A"), "https://x.org/a", "gone"), "gone");
    QVERIFY(titler.observedLinks().contains("https://x.org/a"));
}

void LinkTitlerTest::deepLinksConvertAtOnce()
{
    LinkTitler titler;
    const auto scan = titler.scanLinks("open pellor://board/7?title=Q3%20[draft] and obsidian://open?file=Notes%2FMy-Note");
    QCOMPARE(scan.text, "open [Q3 \\[draft\\]](pellor://board/7?title=Q3%20[draft]) and "
                        "[My Note](obsidian://open?file=Notes%2FMy-Note)");
    QVERIFY(scan.fetches.isEmpty());
    QVERIFY(titler.observedLinks().isEmpty());
}

void LinkTitlerTest::otherSchemesAndMarkdownLinksAreLeftAlone()
{
    LinkTitler titler;
    const QString text = "mail ann@x.org or ftp://files.x.org; [see x.org](https://x.org)";
    const auto scan = titler.scanLinks(text);
    QCOMPARE(scan.text, text);
    QVERIFY(scan.fetches.isEmpty());
}

QTEST_GUILESS_MAIN(LinkTitlerTest)
#include "LinkTitlerTest.moc"

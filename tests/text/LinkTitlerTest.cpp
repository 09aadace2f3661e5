/*
 * Tests how bare links in an item's text are turned into titled Markdown links. Most checks go in
 * a circle: a link is written by the titler, sometimes passed through the typing rules, and read
 * back by the Markdown parser, which must find the same title, the same address and no formatting
 * that the title brought along. The later tests follow the titler's state: scanLinks() lists web
 * links to fetch and marks them in flight, and applyFetchedMetadata() puts the result into the
 * text as it is by then and moves the link to the observed ones.
 */
#include "text/LinkTitler.h"
#include "text/MarkdownParser.h"
#include "text/TypographicReplacements.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace pellor;

namespace {

// Leaves the source at its default, which markdownLink() treats as an ordinary page. Tests that
// need a movie set the source themselves.
LinkMetadata generic(const QString& url, const QString& title)
{
    LinkMetadata metadata;
    metadata.url = QUrl(url);
    metadata.title = title;
    return metadata;
}

// The link label and the text around it, as the reader takes the item.
struct ReadBack {
    QStringList links; // each address once, in order
    QString label;
    QString rest;
    InlineIntents marks;
};

ReadBack readBack(const QString& item)
{
    ReadBack read;
    for (const ParsedRun& run : MarkdownParser::parse(item).runs) {
        // The parser may split one link into several runs, so an address already seen is not added
        // again. Two different addresses still give two entries.
        if (!run.link.isEmpty() && !read.links.contains(run.link))
            read.links << run.link;
        (run.link.isEmpty() ? read.rest : read.label) += run.text;
        // Collects the formatting of all runs, inside and outside the link, so a test can rule out
        // a kind of markup for the whole item at once.
        read.marks |= run.intents;
    }
    return read;
}

// The kinds of formatting that text from a page must not switch on.
const InlineIntents markup = InlineIntent::InlineHTML | InlineIntent::Code | InlineIntent::Emphasis
    | InlineIntent::StrongEmphasis | InlineIntent::Strikethrough;

// A text of 1 to 24 characters drawn from `alphabet`.
QString randomText(QRandomGenerator& random, const QString& alphabet)
{
    QString text;
    // bounded(24) gives 0 to 23, so the length runs from 1 to 24 and the text is never empty.
    const int length = 1 + int(random.bounded(24));
    for (int i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(int(alphabet.size())));
    return text;
}

} // namespace

class LinkTitlerTest : public QObject {
    Q_OBJECT

private slots:
    void markdownLink_data();
    void markdownLink();
    void titleStaysText_data();
    void titleStaysText();
    void titlesReadBackAsWritten_data();
    void titlesReadBackAsWritten();
    void summaryStaysOneQuotedLine_data();
    void summaryStaysOneQuotedLine();
    void targetsReadBackAsTyped_data();
    void targetsReadBackAsTyped();
    void bareOccurrences_data();
    void bareOccurrences();
    void deepLinkTitles_data();
    void deepLinkTitles();
    void webLinkGoesThroughAFetch();
    void sameLinkTwice();
    void linkEditedDuringFetchIsLeftAlone();
    void deepLinksConvertAtOnce();
    void linkStillTypedWaits();
    void otherSchemesAndMarkdownLinksAreLeftAlone();
};

void LinkTitlerTest::markdownLink_data()
{
    QTest::addColumn<LinkMetadata>("metadata");
    QTest::addColumn<QString>("markdown"); // empty: no link

    QTest::newRow("generic") << generic("https://x.org/a", "  A  page\n title ") << "[A page title](https://x.org/a)";
    QTest::newRow("brackets escaped") << generic("https://x.org", "[draft] notes") << "[\\[draft\\] notes](https://x.org)";
    // Without a readable title there is nothing to use as a label, so no link is made.
    QTest::newRow("blank title") << generic("https://x.org", "   ") << "";

    // The title repeats the release year. The label drops "(1999)" because the year is written
    // after the link.
    LinkMetadata movie = generic("https://www.imdb.com/title/tt0133093/", "The Matrix (1999)");
    movie.source = LinkMetadata::Source::Imdb;
    movie.releaseYear = 1999;
    movie.ratingValue = 8.7;
    movie.ratingScale = 10;
    // The line break inside the summary becomes a space; left in, it would carry the rest of the
    // summary off the quoted line.
    movie.summary = "A hacker\nlearns the truth. ";
    QTest::newRow("movie") << movie
                           << "[The Matrix](https://www.imdb.com/title/tt0133093/) - 1999 (Rating: 8.7/10)\n"
                              "> A hacker learns the truth.";

    // With no year, rating or summary, the movie gets no separators, brackets or quoted line, only
    // the link.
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

void LinkTitlerTest::titleStaysText_data()
{
    QTest::addColumn<QString>("title");

    QTest::newRow("angle-bracket autolink") << "<https://evil.example/>";
    // A title holds plain text by now, so a reference spelled out in it has to show as its
    // characters and must not be decoded a second time.
    QTest::newRow("written references") << "&lt;https://evil.example/&gt; &#65; &amp;";
    QTest::newRow("mailto") << "Write to <mailto:a@evil.example> today";
    // An unescaped backslash at the end would escape the bracket that closes the label, and the
    // link would fall apart.
    QTest::newRow("trailing backslash") << "C:\\Temp\\";
    QTest::newRow("stars") << "**Bold** and *claim* 2*3*4";
    QTest::newRow("underscores") << "snake_case __init__ _x_";
    QTest::newRow("backticks") << "Use `code` or ``two``";
    // Brackets in the title could close the label early or form a link of their own to another
    // address.
    QTest::newRow("brackets") << "[draft] ][ [x](https://evil.example)";
    QTest::newRow("tags") << "<b>Bold</b> <img src=x>";
    QTest::newRow("strike and pipes") << "~~gone~~ | A | B";
    // These must also come through normalize() unchanged, since it runs over the item before it is
    // parsed.
    QTest::newRow("arrows") << "a <- b <= c >= d -> e";
    QTest::newRow("plain ampersand") << "Tom & Jerry; R&D";
    // Leading zeros do not change a numeric reference: this one would read as "A" if its ampersand
    // were left active.
    QTest::newRow("zero-padded decimal reference") << "Price &#00000065; here";
    QTest::newRow("zero-padded hex reference") << "Price &#x00000041; here";
    QTest::newRow("long references") << "&#000000000065; &#x0000000041; &amp &copy;";
}

void LinkTitlerTest::titleStaysText()
{
    // The item's one link goes to the address that was typed, and its label
    // reads as the page's title, after the typing rules ran over it.
    QFETCH(QString, title);
    const QString address = "https://typed.example/page";
    const std::optional<QString> markdown = LinkTitler::markdownLink(generic(address, title));
    QVERIFY(markdown);
    // The words around the link show whether it spills into its surroundings. With the link taken
    // out, "see " and " now" leave two spaces between them.
    const QString item = TypographicReplacements::normalize("see " + *markdown + " now");
    QString label;
    QString rest;
    for (const ParsedRun& run : MarkdownParser::parse(item).runs) {
        // A run is either outside a link or goes to the typed address, so an address inside the
        // title cannot become a second target.
        QVERIFY2(run.link.isEmpty() || run.link == address, qPrintable(run.link));
        const InlineIntents markup = InlineIntent::InlineHTML | InlineIntent::Code | InlineIntent::Emphasis
            | InlineIntent::StrongEmphasis | InlineIntent::Strikethrough;
        QVERIFY2(!(run.intents & markup), qPrintable(run.text));
        (run.link.isEmpty() ? rest : label) += run.text;
    }
    QCOMPARE(label, title);
    QCOMPARE(rest, "see  now");
}

void LinkTitlerTest::titlesReadBackAsWritten_data()
{
    QTest::addColumn<QString>("alphabet");
    QTest::addColumn<quint32>("seed");

    // The zeros make up most of this alphabet, so padded and broken references come up often.
    QTest::newRow("references") << "&#00000000065;xXaF " << 35u;
    QTest::newRow("markup") << "\\[]()<>`*_~|!#-+=.:&a1 " << 36u;
    QTest::newRow("line starts") << "-+#>=*_1.) a" << 37u;
}

void LinkTitlerTest::titlesReadBackAsWritten()
{
    // Whatever a page calls itself, the label reads as that title (its
    // spaces collapsed) and the item holds one link, to the page.
    QFETCH(QString, alphabet);
    QFETCH(quint32, seed);
    // The seed is fixed for each row, so a title that fails comes up again on the next run.
    QRandomGenerator random(seed);
    const QString address = "https://typed.example/page";
    for (int round = 0; round < 400; ++round) {
        const QString title = randomText(random, alphabet);
        // simplified() trims the ends and turns each run of whitespace into one space, which is
        // how the label is expected to read.
        const QString expected = title.simplified();
        const std::optional<QString> markdown = LinkTitler::markdownLink(generic(address, title));
        // A title drawn entirely from spaces must give no link. That can happen in these
        // alphabets, so the round is then skipped.
        QCOMPARE(markdown.has_value(), !expected.isEmpty());
        if (!markdown)
            continue;
        const ReadBack read = readBack("see " + *markdown + " now");
        // The message prints the drawn title beside what was read, as the title appears nowhere in
        // the table.
        QVERIFY2(read.label == expected, qPrintable(title + "  read as  " + read.label));
        QCOMPARE(read.links, QStringList{address});
        QCOMPARE(read.rest, "see  now");
        QVERIFY2(!(read.marks & markup), qPrintable(title));
    }
}

void LinkTitlerTest::summaryStaysOneQuotedLine_data()
{
    QTest::addColumn<QString>("summary");

    // The summary follows the quote mark, where a line-start marker would still open a block
    // inside the quote. The rows below try the other kinds.
    QTest::newRow("list item") << "- a list it is not";
    QTest::newRow("plus item") << "+ nor this";
    QTest::newRow("ordered item") << "1. First of all";
    QTest::newRow("ordered with bracket") << "2) Second";
    // Nine digits are the most that CommonMark accepts in a list number, so this is the longest
    // one that could still start a list.
    QTest::newRow("long number") << "123456789. Big";
    QTest::newRow("heading") << "# Not a heading";
    QTest::newRow("heading without space") << "#hashtag";
    QTest::newRow("rule") << "---";
    QTest::newRow("spaced rule") << "- - -";
    QTest::newRow("stars") << "***";
    QTest::newRow("quote") << "> deeper";
    QTest::newRow("fence") << "```";
    QTest::newRow("table row") << "| a | b |";
    QTest::newRow("reference") << "&#00000065; marks the spot";
}

void LinkTitlerTest::summaryStaysOneQuotedLine()
{
    // The movie's summary shows as written, on one quoted line under the link.
    QFETCH(QString, summary);
    // No year or rating is set, so the link makes up the whole first line and all text outside it
    // comes from the summary.
    LinkMetadata movie = generic("https://www.imdb.com/title/tt1/", "Heat");
    movie.source = LinkMetadata::Source::Imdb;
    movie.summary = summary;
    const std::optional<QString> markdown = LinkTitler::markdownLink(movie);
    QVERIFY(markdown);
    QString quoted;
    for (const ParsedRun& run : MarkdownParser::parse(*markdown).runs) {
        if (!run.link.isEmpty())
            continue;
        QVERIFY2(run.firstOf(BlockComponent::Kind::BlockQuote), qPrintable(run.text));
        // Looks at every block around the run. A list, heading or rule inside the quote fails
        // here, even when the text itself reads correctly.
        for (const BlockComponent& block : run.blocks) {
            const bool plain = block.kind == BlockComponent::Kind::BlockQuote
                || block.kind == BlockComponent::Kind::Paragraph;
            QVERIFY2(plain, qPrintable(*markdown));
        }
        QVERIFY(!(run.intents & markup));
        quoted += run.text;
    }
    // Joins the runs before comparing, since escaped characters may split the summary into
    // several.
    QCOMPARE(quoted, summary);
}

void LinkTitlerTest::targetsReadBackAsTyped_data()
{
    QTest::addColumn<QString>("address");

    // A closing bracket without a partner would end the link's target early and leave "b)" in the
    // text.
    QTest::newRow("closing bracket inside") << "https://x.example/a)b";
    QTest::newRow("opening bracket inside") << "https://x.example/a(b";
    QTest::newRow("balanced brackets") << "https://en.wikipedia.org/wiki/Heat_(1995_film)";
    QTest::newRow("brackets in the query") << "https://x.example/?q=(a))(";
    // The target must keep "&amp;" and "&copy;" letter for letter. Decoded by the reader, they
    // would lead to a different address.
    QTest::newRow("written references") << "https://x.example/?a=1&amp;b=2&copy;c";
    QTest::newRow("numeric reference") << "https://x.example/p&#00000065;q";
    QTest::newRow("plain ampersands") << "https://x.example/?a=1&b=2";
    QTest::newRow("app link with a bracket") << "pellor://board/x?name=A)B";
    QTest::newRow("note link with brackets") << "obsidian://open?vault=v&file=Plan%20(old)";
}

void LinkTitlerTest::targetsReadBackAsTyped()
{
    // Typed in a sentence and titled, then through the typing rules and the
    // reader: one link, to exactly the typed address.
    QFETCH(QString, address);
    LinkTitler titler;
    const QString typed = "see " + address + " now";
    const LinkTitler::ScanResult scan = titler.scanLinks(typed);
    QString item = scan.text;
    // Unchanged text means a web link that waits for its page, so the fetch is played out by hand.
    // App links come back from the scan already titled and skip this.
    if (item == typed) {
        QCOMPARE(scan.fetches.size(), 1);
        QCOMPARE(scan.fetches[0].linkText, address);
        item = titler.applyFetchedMetadata(generic(address, "Title"), address, typed);
    }
    // Makes sure that a link was written at all, since the later checks on the scan would also
    // hold for some untouched texts.
    QVERIFY(item != typed);
    item = TypographicReplacements::normalize(item);
    // Titled once: the address is no longer bare.
    const LinkTitler::ScanResult again = titler.scanLinks(item);
    QCOMPARE(again.text, item);
    QVERIFY(again.fetches.isEmpty());

    const ReadBack read = readBack(item);
    QCOMPARE(read.links, QStringList{address});
    QCOMPARE(read.rest, "see  now");
}

void LinkTitlerTest::bareOccurrences_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bare");
    QTest::addColumn<QString>("replaced"); // the first bare "x.org" replaced by "X"

    QTest::newRow("plain") << "see x.org" << true << "see X";
    QTest::newRow("at start") << "x.org" << true << "X";
    QTest::newRow("target only") << "[a](x.org)" << false << "[a](x.org)";
    // The target of the first link is passed over, and the bare occurrence after it is the one
    // replaced.
    QTest::newRow("target then bare") << "[a](x.org) x.org" << true << "[a](x.org) X";
    // An address inside a label already belongs to a link, and replacing it would nest one link in
    // another.
    QTest::newRow("inside a label") << "[see x.org](https://x.org)" << false << "[see x.org](https://x.org)";
    QTest::newRow("inside a target path") << "[a](https://y.org/?u=x.org)" << false << "[a](https://y.org/?u=x.org)";
    QTest::newRow("absent") << "nothing" << false << "nothing";
    // Only the whole link counts: the start or the end of a longer one does not.
    QTest::newRow("longer host") << "see x.org.uk" << false << "see x.org.uk";
    QTest::newRow("longer path") << "see x.org/a" << false << "see x.org/a";
    QTest::newRow("end of a longer host") << "see ax.org" << false << "see ax.org";
    QTest::newRow("part of a longer address") << "https://x.org" << false << "https://x.org";
    QTest::newRow("full stop after") << "see x.org." << true << "see X.";
    // The first "x.org" is only the start of a longer link, so the search has to go on to the
    // second.
    QTest::newRow("longer, then whole") << "x.org/a and x.org" << true << "x.org/a and X";
}

void LinkTitlerTest::bareOccurrences()
{
    QFETCH(QString, text);
    QFETCH(bool, bare);
    QFETCH(QString, replaced);
    QCOMPARE(LinkTitler::containsBareLink("x.org", text), bare);
    QCOMPARE(LinkTitler::replacingFirstBareOccurrence("x.org", "X", text), replaced);
    // An empty link text is never found, whatever the text; it would otherwise match at every
    // position.
    QVERIFY(!LinkTitler::containsBareLink(QString(), text));
}

void LinkTitlerTest::deepLinkTitles_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("title"); // empty: none

    QTest::newRow("title item") << "pellor://board/1?title=Weekly%20Plan" << "Weekly Plan";
    // The item's name is matched without regard to case, and its value keeps its own.
    QTest::newRow("name item any case") << "pellor://x?NAME=Roadmap" << "Roadmap";
    QTest::newRow("deeplink_name") << "pellor://x?deeplink_name=Sprint" << "Sprint";
    // A plus is not read as a space, as form encoding would have it. Only percent escapes are
    // decoded, so "%2B" in the next row gives a plus too.
    QTest::newRow("plus kept") << "pellor://x?title=Hello+World" << "Hello+World";
    QTest::newRow("escaped plus and space") << "pellor://x?title=A%2BB%20C" << "A+B C";
    QTest::newRow("plus in a path part") << "pellor://board/a+b" << "board a+b";
    // The title decodes to a single space and counts as missing, so the host and the path are
    // used, with hyphens turned into spaces.
    QTest::newRow("empty title falls back to path") << "pellor://board/big-plan?title=%20" << "board big plan";
    QTest::newRow("host and path") << "pellor://open-board/my_list" << "open board my list";
    // The name comes from the `file` item and not from the vault. "%2F" is decoded first, then
    // only the part after the last slash is kept, with its hyphen as a space.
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
    // A web link leaves the text as it is and is handed back as a fetch. The caller loads the page
    // and returns with the result.
    const auto scan = titler.scanLinks(text);
    QCOMPARE(scan.text, text);
    QCOMPARE(scan.fetches.size(), 1);
    // The fetch carries the text as typed, which finds the link again later, and the full address
    // to load, here with http added.
    QCOMPARE(scan.fetches[0].linkText, "example.com");
    QCOMPARE(scan.fetches[0].url, QUrl("http://example.com"));
    QVERIFY(titler.inFlightLinks().contains("example.com"));
    QVERIFY(titler.scanLinks(text).fetches.isEmpty()); // in flight: not fetched twice

    const QString converted = titler.applyFetchedMetadata(generic("http://example.com", "Example... Domain"),
                                                          "example.com", text);
    // The target is the full address from the metadata, not the shorter text that was typed.
    QCOMPARE(converted, "read [Example... Domain](http://example.com) now");
    // The typing rules still apply inside the label: three dots become one ellipsis character,
    // while the address stays as it is.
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
    // The same link text twice in an item asks for one page only.
    QCOMPARE(scan.fetches.size(), 1);
    const QString converted = titler.applyFetchedMetadata(generic("https://x.org", "X"), "https://x.org", text);
    // One result titles one occurrence, the first. The second stays bare, and the observed set
    // keeps it from being fetched.
    QCOMPARE(converted, "[X](https://x.org) and https://x.org");
    QVERIFY(titler.scanLinks(converted).fetches.isEmpty()); // still bare, but observed

    // A fetch that gives nothing leaves the link bare and observed.
    LinkTitler other;
    // Only the side effect matters here: the scan marks the link as in flight, as it would be
    // before any result arrives.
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
    // The title is decoded to "Q3 [draft]" and its brackets are escaped for the label, while the
    // target keeps the address as typed.
    QCOMPARE(scan.text, "open [Q3 \\[draft\\]](pellor://board/7?title=Q3%20[draft]) and "
                        "[My Note](obsidian://open?file=Notes%2FMy-Note)");
    QVERIFY(scan.fetches.isEmpty());
    // A deep link is finished within the scan, so it is not recorded as observed.
    QVERIFY(titler.observedLinks().isEmpty());
}

void LinkTitlerTest::linkStillTypedWaits()
{
    // Typed key by key, "https://e" is a link already: with the caret at its
    // end it waits, and a scan once typing pauses (no caret) takes it.
    LinkTitler titler;
    const QString half = "see https://e";
    // The three numbers are the caret and the start and end of the last change. The text has 13
    // characters, so this is {13, 12, 13}: one key typed, with the caret right at the end of the
    // link.
    auto scan = titler.scanLinks(half, LinkTitler::Typing{half.size(), half.size() - 1, half.size()});
    QVERIFY(scan.fetches.isEmpty());
    QVERIFY(scan.waitsForTyping);
    // A waiting link is not marked as in flight; otherwise the later scan would take it for one
    // already being fetched.
    QVERIFY(titler.inFlightLinks().isEmpty());

    // Typed past its end (a space, punctuation, a line break): complete.
    for (const QString& after : {QString(" "), QString(", "), QString("\n")}) {
        // Each round needs a fresh titler, because the link would still be in flight from the
        // round before and not be fetched again.
        LinkTitler typed;
        const QString text = "see https://example.com" + after;
        scan = typed.scanLinks(text, LinkTitler::Typing{text.size(), text.size() - 1, text.size()});
        QCOMPARE(scan.fetches.size(), 1);
        QCOMPARE(scan.fetches[0].linkText, "https://example.com");
        QVERIFY(!scan.waitsForTyping);
    }

    // Pasted whole: complete at once, the caret at its end or not.
    const QString pasted = "see https://example.com";
    // The change runs from 4 to 23 and so covers the whole link, which tells a paste from a single
    // key even with the caret at the end.
    scan = titler.scanLinks(pasted, LinkTitler::Typing{pasted.size(), 4, pasted.size()});
    QCOMPARE(scan.fetches.size(), 1);

    // Deep links wait the same way, then convert.
    LinkTitler deep;
    const QString link = "open pellor://board?title=Pl";
    scan = deep.scanLinks(link, LinkTitler::Typing{link.size(), link.size() - 1, link.size()});
    QCOMPARE(scan.text, link);
    QVERIFY(scan.waitsForTyping);
    // Without a Typing argument no link waits, so the same titler now converts the one it held
    // back.
    QCOMPARE(deep.scanLinks(link).text, "open [Pl](pellor://board?title=Pl)");
}

void LinkTitlerTest::otherSchemesAndMarkdownLinksAreLeftAlone()
{
    LinkTitler titler;
    // "x.org" appears here in a mail address, an ftp host, a label and a target. None of these is
    // a bare web or deep link, so nothing is converted or fetched.
    const QString text = "mail ann@x.org or ftp://files.x.org; [see x.org](https://x.org)";
    const auto scan = titler.scanLinks(text);
    QCOMPARE(scan.text, text);
    QVERIFY(scan.fetches.isEmpty());
}

QTEST_GUILESS_MAIN(LinkTitlerTest)
#include "LinkTitlerTest.moc"

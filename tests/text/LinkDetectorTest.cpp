/*
 * Tests how links are found in plain text and how whole Markdown links are located. The table
 * pairs a text with the links expected in it, each written as the matched text and the address it
 * stands for, so one string comparison covers both position and address. The Markdown test checks
 * the spans alone.
 */
#include "text/LinkDetector.h"

#include <QtTest>

using namespace pellor;

class LinkDetectorTest : public QObject {
    Q_OBJECT

private slots:
    void detect_data();
    void detect();
    void markdownLinkSpans();
};

void LinkDetectorTest::detect_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found"); // "text as written => url"

    QTest::newRow("https") << "see https://example.com/a?b=1 now" << QStringList{"https://example.com/a?b=1 => https://example.com/a?b=1"};
    // The match keeps the text as typed, while the address has its scheme and host in lower case,
    // as QUrl writes them.
    QTest::newRow("http upper scheme") << "HTTP://Example.com" << QStringList{"HTTP://Example.com => http://example.com"};
    QTest::newRow("deep link") << "open pellor://board/42?title=Plan" << QStringList{"pellor://board/42?title=Plan => pellor://board/42?title=Plan"};
    QTest::newRow("www") << "www.example.org/x" << QStringList{"www.example.org/x => http://www.example.org/x"};
    // The full stop ends the sentence and stays outside the match; a host without a scheme gets
    // http.
    QTest::newRow("bare domain") << "go to example.com." << QStringList{"example.com => http://example.com"};
    QTest::newRow("bare domain with path") << "docs.qt.io/qt-6/index.html" << QStringList{"docs.qt.io/qt-6/index.html => http://docs.qt.io/qt-6/index.html"};
    QTest::newRow("file name is no domain") << "edit notes.md and main.cpp" << QStringList{};
    QTest::newRow("abbreviation") << "e.g. this" << QStringList{};
    QTest::newRow("version") << "v1.2.3" << QStringList{};
    QTest::newRow("email") << "mail ann@example.com!" << QStringList{"ann@example.com => mailto:ann@example.com"};
    QTest::newRow("mailto") << "mailto:bob@x.org" << QStringList{"mailto:bob@x.org => mailto:bob@x.org"};
    QTest::newRow("trailing punctuation") << "(https://x.org/a), https://y.org/b." << QStringList{"https://x.org/a => https://x.org/a", "https://y.org/b => https://y.org/b"};
    // The last bracket stays because its partner is inside the address; in the row above, the
    // bracket was opened before the link and is left out.
    QTest::newRow("balanced parentheses") << "https://en.wikipedia.org/wiki/Heat_(film) ok" << QStringList{"https://en.wikipedia.org/wiki/Heat_(film) => https://en.wikipedia.org/wiki/Heat_(film)"};
    QTest::newRow("markdown target") << "[a](https://x.org)" << QStringList{"https://x.org => https://x.org"};
    QTest::newRow("scheme alone") << "http:// and https://" << QStringList{};
    QTest::newRow("two links") << "a.com b.org" << QStringList{"a.com => http://a.com", "b.org => http://b.org"};
    // The first closing bracket pairs with the one before "b"; the 5000 after it have no partner
    // and all stay outside.
    QTest::newRow("thousands of closing brackets")
        << "see https://x.org/a(b)" + QString(5000, u')') << QStringList{"https://x.org/a(b) => https://x.org/a(b)"};
}

void LinkDetectorTest::detect()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    QStringList actual;
    for (const LinkDetector::Match& match : LinkDetector::detect(text))
        actual << text.mid(match.start, match.length) + " => " + match.url.toString();
    QCOMPARE(actual, found);
}

void LinkDetectorTest::markdownLinkSpans()
{
    // In the C++ literal "\\]" is a backslash and a bracket: an escaped bracket, which must not
    // end the label.
    const QString text = "x [a \\] b](https://y.org) z [c](d)";
    const QList<LinkDetector::Match> spans = LinkDetector::markdownLinkSpans(text);
    QCOMPARE(spans.size(), 2);
    QCOMPARE(text.mid(spans[0].start, spans[0].length), "[a \\] b](https://y.org)");
    QCOMPARE(text.mid(spans[1].start, spans[1].length), "[c](d)");
}

QTEST_GUILESS_MAIN(LinkDetectorTest)
#include "LinkDetectorTest.moc"

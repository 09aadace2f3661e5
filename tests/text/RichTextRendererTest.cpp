/*
 * Checks how Markdown source becomes styled text, a text document and a parse result. The first
 * tests call RichTextRenderer::render and compare the flat text or the attributes of its runs; one
 * goes on to build a QTextDocument from that text and measures a badge in it. The table tests stop
 * one stage earlier, at MarkdownParser, and compare its plain text. Offsets count UTF-16 units, so
 * one position serves the text, its attributes and the document alike. The tests share no state,
 * as each renders or parses its own source.
 */
#include "text/BadgeTextObject.h"
#include "text/MarkdownParser.h"
#include "text/RichTextRenderer.h"
#include "text/TemporalFormatter.h"
#include "text/TextDocumentBuilder.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using namespace pellor;

namespace {

// Makes a user with a fresh random id, so two members stay distinct even with equal addresses.
// Without a name the display name is left unset, which is how the mention test gets a member known
// by address alone.
BoardUser member(const QString& email, const QString& name = {})
{
    BoardUser user;
    user.userId = QUuid::createUuid();
    user.email = email;
    if (!name.isEmpty())
        user.displayName = name;
    return user;
}

// The colour role of every unit, one letter each: L label, P primary,
// C code, S secondary (mention); "." for units without one.
QString colourMap(const StyledText& text)
{
    // The map is as long as the text when the runs cover it without gaps, so a missing run shows
    // up as a shorter string.
    QString map;
    for (const StyledText::Run& run : text.runs()) {
        QChar letter = u'.';
        if (run.attributes.color) {
            switch (*run.attributes.color) {
            case ColorRole::Label: letter = u'L'; break;
            case ColorRole::PrimaryText: letter = u'P'; break;
            case ColorRole::CodeAccent: letter = u'C'; break;
            case ColorRole::SecondaryText: letter = u'S'; break;
            // K marks the link role.
            case ColorRole::Link: letter = u'K'; break;
            }
        }
        // One letter per UTF-16 unit, not per visible character: an emoji in primary text gives
        // "PP".
        map += QString(run.length, letter);
    }
    return map;
}

} // namespace

// Qt Test pairs a slot with the one of the same name plus "_data": it fills the table first, then
// calls the test once per row. Rename both together, or the test loses its rows and QFETCH fails.
class RichTextRendererTest : public QObject {
    Q_OBJECT

private slots:
    void outputText_data();
    void outputText();
    void coloursFollowTheRuns_data();
    void coloursFollowTheRuns();
    void linksKeepTheirAddress();
    void everyStretchGetsBaseFontAndLineSpacing();
    void datesBecomeBadges_data();
    void datesBecomeBadges();
    void badgeFontFollowsTheText();
    void mentionsNameMembers();
    void documentLaysOutBlocksAndBadges();
    void rowsWhoseCellsCannotMatchAreText();
    void rowsReadAsTheirTableHasThem_data();
    void rowsReadAsTheirTableHasThem();
};

void RichTextRendererTest::outputText_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << "" << "";
    QTest::newRow("plain") << "Buy milk" << "Buy milk";
    QTest::newRow("line break") << "one\ntwo" << "one\ntwo";
    QTest::newRow("empty line") << "one\n\ntwo" << "one\n\ntwo";
    // However many empty lines stand between two paragraphs, the output has one: four breaks in
    // the source become two.
    QTest::newRow("several empty lines") << "one\n\n\n\ntwo" << "one\n\ntwo";
    QTest::newRow("crlf") << "one\r\ntwo\r\n\r\nthree" << "one\ntwo\n\nthree";
    QTest::newRow("lone cr") << "one\rtwo" << "one\ntwo";
    QTest::newRow("leading and trailing break") << "\none\n" << "one";
    QTest::newRow("strong and emphasis") << "a **b** *c* ~~d~~" << "a b c d";
    // A list marker is written into the text itself, indented by two spaces at the first level and
    // by two more for each level below it, so "- inner" in the nested row gets four.
    QTest::newRow("bullets") << "- one\n- two" << "  - one\n  - two";
    QTest::newRow("numbered") << "1. one\n2. two" << "  1. one\n  2. two";
    QTest::newRow("numbered from three") << "3. one\n4. two" << "  3. one\n  4. two";
    QTest::newRow("loose list") << "- one\n\n- two" << "  - one\n  - two";
    QTest::newRow("nested") << "- one\n  - inner\n- two" << "  - one\n    - inner\n  - two";
    QTest::newRow("nested numbered") << "1. one\n   1. inner\n2. two" << "  1. one\n    1. inner\n  2. two";
    QTest::newRow("paragraph then list") << "Intro\n- one\n- two" << "Intro\n  - one\n  - two";
    // A list follows its paragraph after a single break even where the source has an empty line
    // between them. The next row shows that the way out of a list differs: a paragraph after it
    // keeps the empty line.
    QTest::newRow("paragraph, empty line, list") << "Intro\n\n- one" << "Intro\n  - one";
    QTest::newRow("list then paragraph") << "- one\n\nAfter" << "  - one\n\nAfter";
    QTest::newRow("bullets then numbers") << "- a\n1. b\n2. c" << "  - a\n  1. b\n  2. c";
    // Only the first line of an item has a marker. Further lines and paragraphs of the item start
    // at the margin, after a single break.
    QTest::newRow("line inside item") << "- one\n  more\n- two" << "  - one\nmore\n  - two";
    QTest::newRow("two paragraphs in an item") << "- one\n\n  more\n- two" << "  - one\nmore\n  - two";
    QTest::newRow("heading after paragraph") << "Para\n# Title" << "Para\n\nTitle";
    QTest::newRow("heading between paragraphs") << "Para\n\n## Title\n\nEnd" << "Para\n\nTitle\n\nEnd";
    // The expected code line ends in two spaces that the source does not have; an editor that
    // trims spaces inside the literal would break this row.
    QTest::newRow("code block between paragraphs") << "Para\n\n```\nlet x\n```\n\nEnd"
                                                   << "Para\n\nlet x  \n\nEnd";
    QTest::newRow("quote") << "> quoted\n\nafter" << "quoted\n\nafter";
    QTest::newRow("thematic break") << "above\n\n---\n\nbelow" << "above\n\nbelow";
    // Cells are separated by a tab and rows by an empty line. The parser's own plain text,
    // compared further down, puts nothing between rows.
    QTest::newRow("table") << "| a | b |\n|---|---|\n| 1 | 2 |" << "a\tb\n\n1\t2";
    QTest::newRow("link") << "see [docs](https://example.com)" << "see docs";
    QTest::newRow("code span") << "run `make` now" << "run make now";
    QTest::newRow("emoji then strong") << "😀 **bold** and `code`" << "😀 bold and code";
    QTest::newRow("unclosed markup stays literal") << "**[*[" << "**[*[";
}

void RichTextRendererTest::outputText()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    QCOMPARE(RichTextRenderer::render(source).text.text(), expected);
}

// Each expected string has one letter per unit of the rendered text, not of the source: "**ab**
// cd" renders as "ab cd", so two label letters are followed by three primary ones.
void RichTextRendererTest::coloursFollowTheRuns_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("colours");

    QTest::newRow("strong then plain") << "**ab** cd" << "LLPPP";
    QTest::newRow("code") << "a `b` c" << "PPCPP";
    // The emoji takes two units; exactly the spans after it are coloured.
    QTest::newRow("emoji before spans") << "😀 **b** `c`" << "PPPLPC";
    // Markers keep the label colour; only the code span is red.
    QTest::newRow("code in list item") << "- a `b`" << "LLLLPPC";
    // The two line breaks between the paragraphs are units of their own and carry the label
    // colour.
    QTest::newRow("separators keep label") << "a\n\nb" << "PLLP";
}

void RichTextRendererTest::coloursFollowTheRuns()
{
    QFETCH(QString, source);
    QFETCH(QString, colours);
    QCOMPARE(colourMap(RichTextRenderer::render(source).text), colours);
}

void RichTextRendererTest::linksKeepTheirAddress()
{
    const StyledText text = RichTextRenderer::render("see [docs](https://example.com) now").text;
    // The shown text is "see docs now", with "docs" at units 4 to 7. Units 3 and 8 are the spaces
    // on either side, so the checks below catch a link that spreads by one unit in either
    // direction.
    QCOMPARE(text.attributesAt(4).link, "https://example.com");
    QCOMPARE(text.attributesAt(3).link, QString());
    QCOMPARE(text.attributesAt(8).link, QString());
}

// The source mixes list markers, strong text, code and a paragraph break, so the runs that the
// renderer adds itself are checked along with those that come from the source.
void RichTextRendererTest::everyStretchGetsBaseFontAndLineSpacing()
{
    const StyledText text = RichTextRenderer::render("- a\n- **b** `c`\n\nend").text;
    for (const StyledText::Run& run : text.runs()) {
        // A missing size reads as 0 and fails the comparison, instead of the test reading an empty
        // optional.
        QCOMPARE(run.attributes.fontPointSize.value_or(0), 16.0);
        QCOMPARE(run.attributes.lineSpacing.value_or(0), 4.0);
        QVERIFY(run.attributes.color.has_value());
    }
}

void RichTextRendererTest::datesBecomeBadges_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("badges");

    const QChar ts(0x2009);
    QTest::newRow("dotted") << "due 12.03.2025" << QStringList{"Mar 12, 2025"};
    // The day comes first in the source, so 12/03 is March 12. U+202F is the narrow no-break space
    // that the US English time format puts before PM; an ordinary space would not match.
    QTest::newRow("date and time") << "12/03/2025 14:30" << QStringList{"Mar 12, 2025", "2:30\u202FPM"};
    QTest::newRow("twice") << "12.03.2025 or 12.03.2025" << QStringList{"Mar 12, 2025", "Mar 12, 2025"};
    QTest::newRow("in code") << "`12.03.2025`" << QStringList{};
    QTest::newRow("in link") << "[12.03.2025](https://x.org)" << QStringList{};
    // February has no day 31, so the digits stay plain text.
    QTest::newRow("impossible day") << "31/02/2025" << QStringList{};
    QTest::newRow("after at sign") << "@12.03.2025" << QStringList{"Mar 12, 2025"};
}

void RichTextRendererTest::datesBecomeBadges()
{
    QFETCH(QString, source);
    QFETCH(QStringList, badges);
    RichTextRenderer::Options options;
    // Month names, field order and the 12-hour clock come from the locale. Fixing it keeps the
    // expected strings independent of the machine's settings.
    options.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    const StyledText text = RichTextRenderer::render(source, {}, options).text;
    QStringList found;
    for (const StyledText::Run& run : text.runs()) {
        if (run.attributes.badge) {
            // A badge takes exactly one object character with a thin space on each side. Those
            // spaces also keep the reads at start - 1 and start + 1 inside the text when the
            // source is nothing but a date.
            QCOMPARE(run.length, 1);
            QCOMPARE(text.text().at(run.start), TemporalFormatter::objectCharacter);
            QCOMPARE(text.text().at(run.start - 1), TemporalFormatter::thinSpace);
            QCOMPARE(text.text().at(run.start + 1), TemporalFormatter::thinSpace);
            found << run.attributes.badge->text;
        }
    }
    // Badges are collected in text order with repeats kept, so the same date written twice must
    // give two entries.
    QCOMPARE(found, badges);
    if (badges.isEmpty())
        QVERIFY(!text.text().contains(TemporalFormatter::objectCharacter));
}

void RichTextRendererTest::badgeFontFollowsTheText()
{
    // The badge size follows the text at 16 × 0.8 = 12.8, but does not shrink in proportion for
    // small text: 10 × 0.8 would be 8, and the result is 9.
    QCOMPARE(TemporalFormatter::badgeFontSize(16), 12.8);
    QCOMPARE(TemporalFormatter::badgeFontSize(10), 9.0);
    RichTextRenderer::Options options;
    options.basePointSize = 10;
    const StyledText text = RichTextRenderer::render("on 2025-03-12", {}, options).text;
    const qsizetype at = text.text().indexOf(TemporalFormatter::objectCharacter);
    // Greater than zero, not just found: indexOf gives -1 without a badge, and the checks below
    // also read the unit before it.
    QVERIFY(at > 0);
    QCOMPARE(text.attributesAt(at).badge->fontPointSize, 9.0);
    // The thin space in front of the badge takes the badge's size, not the base size of 10, and is
    // raised by 1.5.
    QCOMPARE(text.attributesAt(at - 1).fontPointSize.value_or(0), 9.0);
    QCOMPARE(text.attributesAt(at - 1).baselineOffset.value_or(0), 1.5);
}

void RichTextRendererTest::mentionsNameMembers()
{
    const BoardUser ann = member("Ann.Lee@example.com", "Ann Lee");
    const BoardUser bob = member("bob@example.com");
    const auto result = RichTextRenderer::render("Ask @ann.lee and @BOB, not mail@bob or @carol", {ann, bob});
    // QCOMPARE leaves the test when it fails, so the indexing below is not reached with fewer than
    // two ranges.
    QCOMPARE(result.mentionRanges.size(), 2);
    QCOMPARE(result.mentionRanges[0].handle, "ann.lee");
    QCOMPARE(result.mentionRanges[0].user, ann);
    // The range includes the at sign, while the handle leaves it out and is in lower case.
    QCOMPARE(result.text.text().mid(result.mentionRanges[0].location, result.mentionRanges[0].length), "@ann.lee");
    QCOMPARE(result.mentionRanges[1].handle, "bob");
    // One past the start is the "B" after the at sign, so the style must cover the name as well.
    const TextAttributes attributes = result.text.attributesAt(result.mentionRanges[1].location + 1);
    QCOMPARE(attributes.color, ColorRole::SecondaryText);
    QVERIFY(attributes.underline);
    QVERIFY(attributes.link.isEmpty());
}

void RichTextRendererTest::documentLaysOutBlocksAndBadges()
{
    const StyledText text = RichTextRenderer::render("Meet on 12.03.2025\n\n- a\n- b").text;
    QTextDocument document;
    TextDocumentBuilder::build(text, TextTheme{}, &document);
    document.setTextWidth(280);
    QCOMPARE(document.blockCount(), 3); // "Meet on ...", "  - a", "  - b"
    QCOMPARE(document.firstBlock().blockFormat().lineHeight(), 4.0);
    // QTextDocument separates blocks with U+2029 where the styled text has a line break. Once
    // these are swapped the two strings must match unit for unit, which is what allows an offset
    // found in the text to be used as a document position below.
    QCOMPARE(document.toRawText().replace(QChar::ParagraphSeparator, u'\n'), text.text());
    QVERIFY(document.documentLayout()->documentSize().height() > 0);

    const qsizetype at = text.text().indexOf(TemporalFormatter::objectCharacter);
    QTextCursor cursor(&document);
    // charFormat() describes the character before the cursor, so the cursor has to stand one past
    // the badge to read the badge's format.
    cursor.setPosition(int(at + 1));
    const QTextCharFormat format = cursor.charFormat();
    QCOMPARE(format.objectType(), BadgeTextObject::objectType);
    // The handler is called directly here, so its size can be checked without painting.
    BadgeTextObject handler;
    const QSizeF size = handler.intrinsicSize(&document, int(at), format);
    const QFontMetricsF metrics(BadgeTextObject::badgeFont(&document, format));
    // The default base size of 16 gives 16 × 0.8 = 12.8, while the family stays that of the
    // theme's base font.
    QCOMPARE(BadgeTextObject::badgeFont(&document, format).pointSizeF(), 12.8);
    QCOMPARE(BadgeTextObject::badgeFont(&document, format).family(), TextTheme{}.baseFont.family());
    // The badge is 8 wider than its text. Its height is the ascent plus 1.5, without the font's
    // descent.
    QCOMPARE(size.width(), metrics.horizontalAdvance(format.stringProperty(BadgeTextObject::BadgeText)) + 8.0);
    QCOMPARE(size.height(), metrics.ascent() + 1.5);
}

// The document and font checks need a GUI application, which this main creates. The test functions
// defined further down still run, because the class above already declares their slots.
QTEST_MAIN(RichTextRendererTest)
#include "RichTextRendererTest.moc"

void RichTextRendererTest::rowsWhoseCellsCannotMatchAreText()
{
    // A delimiter row far wider than its header (or the other way round) can
    // never start a table: it reads as the text it is, wherever it stands.
    const QString wide = QString("|-").repeated(100);
    // The parser returns a flat list of runs; a table is recognised by at least one run having a
    // table among its enclosing blocks.
    const auto isTable = [](const ParsedMarkdown& parsed) {
        return std::any_of(parsed.runs.begin(), parsed.runs.end(),
                           [](const ParsedRun& run) { return run.firstOf(BlockComponent::Kind::Table); });
    };
    const ParsedMarkdown paragraph = MarkdownParser::parse("|a\n" + wide);
    QVERIFY(!isTable(paragraph));
    QCOMPARE(paragraph.plainText(), "|a " + wide); // the line break is a soft one
    // The first eight units are "|-|-|-|-", four cells against a hundred.
    QCOMPARE(MarkdownParser::parse(wide.mid(0, 8) + "\n" + wide).plainText(), wide.mid(0, 8) + " " + wide);
    const ParsedMarkdown code = MarkdownParser::parse("```\n|a\n" + wide + "\n```");
    // Inside a fence the line break is kept as it is, where a paragraph turns it into a space.
    QCOMPARE(code.plainText(), "|a\n" + wide);
    const ParsedMarkdown quoted = MarkdownParser::parse("> |a\n> " + wide);
    QCOMPARE(quoted.plainText(), "|a " + wide);

    // As wide a table whose rows match stays a table.
    const QString header = "|" + QString("a|").repeated(100);
    // The header string serves as the body row too. The delimiter row ends in a dash, so the added
    // pipe closes its hundredth cell.
    QVERIFY(isTable(MarkdownParser::parse(header + "\n" + wide + "|\n" + header)));
}

void RichTextRendererTest::rowsReadAsTheirTableHasThem_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("text"); // cells apart by tabs, rows one after the other

    const QString extra = QString(" x |").repeated(100);
    // The body row is nothing but pipes. Its one kept cell is empty, so only the header's "a"
    // remains.
    QTest::newRow("one cell over thousands") << "|a\n|-\n" + QString("|").repeated(10000) << "a";
    // With no separator between rows, "a\tb" and "c\td" join as "a\tbc\td"; the hundred extra
    // cells leave no trace.
    QTest::newRow("extra cells ignored") << "| a | b |\n|---|---|\n| c | d |" + extra << "a\tbc\td";
    QTest::newRow("extra cells with code") << "| a |\n|---|\n| c | `y|z` |" + extra << "ac";
    QTest::newRow("escaped pipe in a kept cell") << "| a | b |\n|---|---|\n| c \\| d | e |" + extra << "a\tbc | d\te";
    // The short row still counts as two columns: its missing cell is empty but keeps its tab,
    // giving "c\t" before "d\te".
    QTest::newRow("short row beside a wide one") << "| a | b |\n|---|---|\n| c |\n| d | e |" + extra << "a\tbc\td\te";
    QTest::newRow("in a list item") << "- | a |\n  |---|\n  | b |" + extra << "ab";
    QTest::newRow("in a quote") << "> | a |\n> |---|\n> | b |" + extra << "ab";
    QTest::newRow("quote after a table") << "| a |\n|---|\n| b |\n\n> q |" + extra << "abq |" + extra;
    QTest::newRow("no table at all") << "a | b\nc |" + extra << "a | b c |" + extra;

    // Wider than any card: the last columns stay together in the last cell.
    QStringList header;
    QStringList row;
    for (int column = 1; column <= 100; ++column) {
        header << QStringLiteral("h%1").arg(column);
        row << QStringLiteral("c%1").arg(column);
    }
    // Builds the expected row for more than 64 columns: 63 cells separated by tabs, then a 64th
    // holding the rest with their pipes. For 65 columns that last cell reads "h64|h65".
    const auto cells = [](const QStringList& all) { return all.mid(0, 63).join(u'\t') + u'\t' + all.mid(63).join(u'|'); };
    QTest::newRow("hundred columns") << "|" + header.join(u'|') + "|\n" + QString("|-").repeated(100) + "|\n|" + row.join(u'|') + "|"
                                     << cells(header) + cells(row);

    // A table whose header stands on a list item's first line: the marker is
    // the item's, not a cell, whatever the width.
    const auto listed = [&](const QString& marker, int columns) {
        // The rows below the marker are indented by its width, two for "- " and three for "1. ",
        // which keeps them inside the item.
        const QString indent(marker.size(), u' ');
        return marker + "|" + header.mid(0, columns).join(u'|') + "|\n" + indent + QString("|-").repeated(columns) + "|\n"
            + indent + "|" + row.mid(0, columns).join(u'|') + "|";
    };
    // These widths lead up to the limit. If the item's marker were counted as a cell, 64 columns
    // would already have their last two merged.
    for (int columns : {62, 63, 64}) {
        QTest::addRow("%d columns in a list item", columns)
            << listed(QStringLiteral("- "), columns) << header.mid(0, columns).join(u'\t') + row.mid(0, columns).join(u'\t');
    }
    QTest::newRow("65 columns in a list item")
        << listed(QStringLiteral("- "), 65) << cells(header.mid(0, 65)) + cells(row.mid(0, 65));
    QTest::newRow("64 columns in a numbered item") << listed(QStringLiteral("1. "), 64)
                                                   << header.mid(0, 64).join(u'\t') + row.mid(0, 64).join(u'\t');
    // "2." cannot start a list inside a paragraph: there it is the header's first cell.
    QTest::newRow("numbered line in a paragraph")
        << "Intro\n2. |" + header.mid(0, 63).join(u'|') + "|\n" + QString("|-").repeated(64) + "|\n|" + row.mid(0, 64).join(u'|') + "|"
        << "Intro2.\t" + header.mid(0, 63).join(u'\t') + row.mid(0, 64).join(u'\t');
    QTest::newRow("hundred columns in a list item") << listed(QStringLiteral("- "), 100) << cells(header) + cells(row);
    // The quote sign goes in front of each line, so marker, indent and table must all be found
    // behind it.
    QTest::newRow("hundred columns in a quoted list item") << "> " + listed(QStringLiteral("- "), 100).replace(u'\n', QStringLiteral("\n> "))
                                                           << cells(header) + cells(row);
}

void RichTextRendererTest::rowsReadAsTheirTableHasThem()
{
    // However many cells a row has, its table reads it as the grammar says:
    // cells past the table's columns are not part of it.
    QFETCH(QString, markdown);
    QFETCH(QString, text);
    QCOMPARE(MarkdownParser::parse(markdown).plainText(), text);
}

/*
 * Tests the emoji search, the palette that shows its results, and the Markdown cheat sheet. The
 * search runs over a table of queries, each with one character that must turn up and one that must
 * not. The palette is driven through its search field, with a signal spy catching the pick.
 */
#include "text/EmojiCatalog.h"
#include "text/EmojiPalette.h"
#include "text/MarkdownCheatsheetView.h"
#include "text/MarkdownRenderer.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace pellor;

class EmojiPaletteTest : public QObject {
    Q_OBJECT

private slots:
    void catalogueIsSearchableByName_data();
    void catalogueIsSearchableByName();
    void paletteReportsThePick();
    void cheatsheetDividesItsRows();
};

void EmojiPaletteTest::catalogueIsSearchableByName_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("absent");
    QTest::newRow("one word") << "rocket" << "🚀" << "😀";
    QTest::newRow("words in any order, any case") << "Face GRINNING" << "😀" << "🚀";
    QTest::newRow("blank lists everything") << "  " << "🚀" << "";
    QTest::newRow("nothing matches") << "zzzz" << "" << "😀";
}

void EmojiPaletteTest::catalogueIsSearchableByName()
{
    QFETCH(QString, query);
    QFETCH(QString, found);
    QFETCH(QString, absent);
    QStringList characters;
    for (const EmojiCatalog::Emoji& emoji : EmojiCatalog::search(query))
        characters << emoji.character;
    // An empty `found` turns the check round: "zzzz" passes only if the search gives no emoji at
    // all.
    if (!found.isEmpty())
        QVERIFY(characters.contains(found));
    else
        QVERIFY(characters.isEmpty());
    if (!absent.isEmpty())
        QVERIFY(!characters.contains(absent));
    // Skin tones and flag letters only make sense inside sequences.
    QVERIFY(!characters.contains(QStringLiteral("🏽")));
}

void EmojiPaletteTest::paletteReportsThePick()
{
    EmojiPalette palette;
    QSignalSpy picked(&palette, &EmojiPalette::emojiPicked);
    palette.setQuery(QStringLiteral("rocket"));
    // The whole list is compared, so Return has just one emoji to pick.
    QCOMPARE(palette.shownEmoji(), QStringList{QStringLiteral("🚀")});
    QTest::keyClick(palette.searchField(), Qt::Key_Return);
    // A failed QCOMPARE leaves the function, so first() below never runs on an empty list.
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.first().first().toString(), QStringLiteral("🚀"));
}

void EmojiPaletteTest::cheatsheetDividesItsRows()
{
    MarkdownCheatsheetView sheet;
    QCOMPARE(sheet.dividerCount(), 5);
    QCOMPARE(sheet.width(), MarkdownCheatsheetView::panelWidth);
    auto* link = sheet.findChild<MarkdownRenderer*>(QStringLiteral("link"));
    QVERIFY(link);
    QCOMPARE(link->text(), QStringLiteral("[name](https://example.com)"));
    // One entry gives no divider: they stand between rows, not after each one.
    MarkdownCheatsheetView single({MarkdownCheatsheetView::defaultEntries().first()});
    QCOMPARE(single.dividerCount(), 0);
}

QTEST_MAIN(EmojiPaletteTest)
#include "EmojiPaletteTest.moc"

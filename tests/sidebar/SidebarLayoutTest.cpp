/*
 * Checks the functions of SidebarLayout, which take a list of entries, stored entries or
 * identifiers and give back a new list, the choices for a row, or nothing when the request is
 * refused. Lists go in through entriesFrom and come out through textOf, so a table row shows input
 * and result in the same notation. That text hides identifiers, so the tests at the end work with
 * those directly.
 */
#include "SidebarFixtures.h"

#include "sidebar/SidebarLayout.h"

#include <QTest>

using namespace pellor;
using namespace pellor::test;

// The arrangement rules of one sidebar group, without storage or a window.
class SidebarLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void repairKeepsDividersBetweenBoards_data()
    {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("repaired");
        QTest::newRow("empty") << "" << "";
        // No divider may stand first, last or beside another, so with no board at all none can
        // stay.
        QTest::newRow("only dividers") << "|, |blue" << "";
        QTest::newRow("leading and trailing") << "|, A, |blue, |green, B, |" << "A, |blue, B";
        QTest::newRow("first of a run stays") << "A, |teal, |, |pink, B" << "A, |teal, B";
        QTest::newRow("already sound") << "A, |, B, C" << "A, |, B, C";
    }
    void repairKeepsDividersBetweenBoards()
    {
        QFETCH(QString, entries);
        QFETCH(QString, repaired);
        QCOMPARE(textOf(SidebarLayout::normalizedEntries(entriesFrom(entries))), repaired);
    }

    void resolvesSavedLayoutAgainstBoards_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("boards");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("appended");
        QTest::newRow("kept as saved") << "B, |blue, A" << "A, B" << "B, |blue, A" << false;
        QTest::newRow("new board at the end") << "B, A" << "A, B, C" << "B, A, C" << true;
        // resolve does not repair: blue and green stay side by side here, and a later pass of
        // normalizedEntries would leave only blue.
        QTest::newRow("archived board leaves its dividers") << "A, |blue, B, |green, C" << "A, C"
                                                             << "A, |blue, |green, C" << false;
        QTest::newRow("a board listed twice shows once") << "A, B, A" << "A, B" << "A, B" << false;
        // B's place is skipped and C is added at the end, which puts it right behind the divider.
        // The flag is true because the saved layout did not hold C.
        QTest::newRow("divider takes the new board") << "A, |, B" << "A, C" << "A, |, C" << true;
    }
    void resolvesSavedLayoutAgainstBoards()
    {
        QFETCH(QString, saved);
        QFETCH(QString, boards);
        QFETCH(QString, shown);
        QFETCH(bool, appended);
        QList<SidebarEntryStorage> layout;
        for (const SidebarEntry& entry : entriesFrom(saved))
            layout.append(entry.toStorage());
        const SidebarLayout::Loaded loaded = SidebarLayout::resolve(layout, letterBoards(boards));
        QCOMPARE(textOf(loaded.entries), shown);
        QCOMPARE(loaded.appendedBoards, appended);
    }

    void legacyOrderComesFirst()
    {
        const QList<QUuid> order{letterId("B"), QUuid::createUuid(), letterId("A")};
        QCOMPARE(textOf(SidebarLayout::fromLegacyOrder(order, letterBoards("A, B, C"))), QStringLiteral("B, A, C"));
    }

    void reorder_data()
    {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("dragged");
        // A gap counts boards only, skipping dividers, in the order before the move: gap n lies
        // above board n. With A, B, C, gap 2 lies above C, so A ends up between B and C.
        QTest::addColumn<int>("gap");
        QTest::addColumn<QString>("result"); // empty: refused
        QTest::newRow("A onto C's gap") << "A, B, C" << "A" << 2 << "B, A, C";
        QTest::newRow("C onto A's gap") << "A, B, C" << "C" << 0 << "C, A, B";
        QTest::newRow("own gap keeps the order") << "A, B, C" << "B" << 1 << "A, B, C";
        QTest::newRow("next board's gap keeps the order") << "A, B, C" << "A" << 1 << "A, B, C";
        QTest::newRow("lands below the divider above the target") << "A, |blue, B, C" << "C" << 1 << "A, |blue, C, B";
        // Gap 1 is above B. Taking A out leaves "|, B", putting it back above B gives "|, A, B",
        // and the repair drops the leading divider.
        QTest::newRow("divider left first is repaired away") << "A, |, B" << "A" << 1 << "A, B";
        QTest::newRow("trailing divider is repaired away") << "A, B, |, C" << "C" << 1 << "A, C, B";
        QTest::newRow("board of the other group refused") << "A, B" << "X" << 0 << "";
        // Two boards have gaps 0 and 1; there is no gap below the last board.
        QTest::newRow("gap past the last board refused") << "A, B" << "A" << 2 << "";
    }
    void reorder()
    {
        QFETCH(QString, entries);
        QFETCH(QString, dragged);
        QFETCH(int, gap);
        QFETCH(QString, result);
        const auto moved = SidebarLayout::movingBoard(entriesFrom(entries), letterId(dragged), gap);
        // A refused move holds no list and becomes empty text, which no accepted row of the table
        // expects.
        QCOMPARE(moved ? textOf(*moved) : QString(), result);
    }

    void dividerChoicesOfEachRow_data()
    {
        QTest::addColumn<QString>("entries");
        // Here the position counts rows, dividers included, so in "A, |, B, C" position 2 is B. A
        // side is not offered where the new divider would come first, last or next to another.
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("above");
        QTest::addColumn<bool>("below");
        QTest::newRow("only board") << "A" << 0 << false << false;
        QTest::newRow("first of three") << "A, B, C" << 0 << false << true;
        QTest::newRow("middle of three") << "A, B, C" << 1 << true << true;
        QTest::newRow("last of three") << "A, B, C" << 2 << true << false;
        QTest::newRow("below a divider") << "A, |, B, C" << 2 << false << true;
        QTest::newRow("between two dividers") << "A, |, B, |, C" << 2 << false << false;
        QTest::newRow("a divider offers none") << "A, |, B" << 1 << false << false;
    }
    void dividerChoicesOfEachRow()
    {
        QFETCH(QString, entries);
        QFETCH(int, position);
        QFETCH(bool, above);
        QFETCH(bool, below);
        const SidebarLayout::DividerChoices choices = SidebarLayout::dividerChoices(entriesFrom(entries), position);
        QCOMPARE(choices.above, above);
        QCOMPARE(choices.below, below);
    }

    void dividerEdits()
    {
        const QList<SidebarEntry> ab = entriesFrom("A, B");
        const SidebarDivider fresh{QUuid::createUuid(), SidebarDividerColor::subtleGray};
        // The true asks for the divider below the row, so row 0 puts it between A and B.
        QCOMPARE(textOf(SidebarLayout::insertingDivider(ab, 0, true, fresh).value()), QStringLiteral("A, |, B"));
        // A divider is already below A, so a second one is refused. The next call names row 5 in a
        // list of two.
        QVERIFY(!SidebarLayout::insertingDivider(entriesFrom("A, |, B"), 0, true, fresh));
        QVERIFY(!SidebarLayout::insertingDivider(ab, 5, false, fresh));

        const QList<SidebarEntry> withDivider = entriesFrom("A, |blue, B");
        QCOMPARE(textOf(SidebarLayout::recolouringDivider(withDivider, 1, SidebarDividerColor::green).value()),
                 QStringLiteral("A, |green, B"));
        // Row 0 is a board, which has no colour to change.
        QVERIFY(!SidebarLayout::recolouringDivider(withDivider, 0, SidebarDividerColor::green));

        const QUuid dividerId = withDivider.at(1).id();
        QCOMPARE(textOf(SidebarLayout::removingEntry(withDivider, 1, dividerId).value()), QStringLiteral("A, B"));
        // A row built before the list changed names what it saw; another entry there stays.
        QVERIFY(!SidebarLayout::removingEntry(withDivider, 2, dividerId));
    }

    void entryEquality()
    {
        const SidebarDivider blue{QUuid::createUuid(), SidebarDividerColor::blue};
        SidebarDivider green = blue;
        green.color = SidebarDividerColor::green;
        // Equality of dividers includes the colour, so a recoloured one counts as changed though
        // its identifier stays.
        QVERIFY(SidebarEntry::divider(blue) != SidebarEntry::divider(green));
        QCOMPARE(SidebarEntry::divider(blue).id(), SidebarEntry::divider(green).id());

        Board renamed = letterBoard("A");
        renamed.name = QStringLiteral("Renamed");
        // Boards are equal by identifier alone, so comparing entries does not notice a new name.
        // The kind counts as well: a board with a divider's identifier is still a different entry.
        QVERIFY(SidebarEntry::board(letterBoard("A")) == SidebarEntry::board(renamed));
        Board sameIdAsDivider = renamed;
        sameIdAsDivider.id = blue.id;
        QVERIFY(SidebarEntry::board(sameIdAsDivider) != SidebarEntry::divider(blue));
    }
};

QTEST_GUILESS_MAIN(SidebarLayoutTest)
#include "SidebarLayoutTest.moc"

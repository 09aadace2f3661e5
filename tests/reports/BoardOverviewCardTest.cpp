/*
 * Checks how the counts of one board turn into what its overview card shows: item count,
 * percentage, accent colour, status bar and legend. boardWith() builds a board from three counts,
 * and progress() reduces it to the OverallBoardProgress from which the bar, the legend and the
 * accent are worked out. The bar leaves out a status without items, while the legend keeps a row
 * for it. Deleted items are left out before any figure is made.
 */
#include "boards/EngineHarness.h"

#include "reports/BoardOverviewCard.h"
#include "reports/BoardOverviewLegend.h"
#include "reports/BoardOverviewStatusBar.h"
#include "ui/StatusColors.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

Board boardWith(int done, int inProgress, int todo)
{
    Board board = EngineHarness::makeBoard(QStringLiteral("Counts"), false);
    const auto add = [&board](ItemStatus status, int count) {
        for (int index = 0; index < count; ++index) {
            Item item = EngineHarness::makeItem(board.id, QStringLiteral("x"));
            item.status = status;
            board.items.append(item);
        }
    };
    add(ItemStatus::done, done);
    add(ItemStatus::inProgress, inProgress);
    add(ItemStatus::todo, todo);
    return board;
}

} // namespace

class BoardOverviewCardTest : public QObject {
    Q_OBJECT
private slots:
    void figuresAndAccent_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QColor>("accent");
        const QColor yellowGreen = QColor::fromHsvF(0.18f, 0.65f, 0.8f);
        // The rows fix the steps of the accent: red up to 20%, orange at 25%, yellow-green at 50%
        // and 67%, green at 75%, purple at 100%. The values 25, 50, 75 and 100 sit right on a step
        // and already get the new colour. One of eight is 12.5%, shown as 13%. An empty board
        // reads 0% and must not divide by its total of zero.
        QTest::newRow("empty board") << 0 << 0 << "0 items" << "0%" << Palette::systemRed();
        QTest::newRow("one of five") << 1 << 5 << "5 items" << "20%" << Palette::systemRed();
        QTest::newRow("one of four") << 1 << 4 << "4 items" << "25%" << StatusColors::systemOrange();
        QTest::newRow("one of eight rounds away from zero") << 1 << 8 << "8 items" << "13%" << Palette::systemRed();
        QTest::newRow("two of four") << 2 << 4 << "4 items" << "50%" << yellowGreen;
        QTest::newRow("two of three") << 2 << 3 << "3 items" << "67%" << yellowGreen;
        QTest::newRow("three of four") << 3 << 4 << "4 items" << "75%" << StatusColors::systemGreen();
        QTest::newRow("all done") << 4 << 4 << "4 items" << "100%" << StatusColors::systemPurple();
        QTest::newRow("one item") << 0 << 1 << "1 item" << "0%" << Palette::systemRed();
        QTest::newRow("two items") << 0 << 2 << "2 items" << "0%" << Palette::systemRed();
    }
    void figuresAndAccent()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(QString, count);
        QFETCH(QString, percent);
        QFETCH(QColor, accent);
        const BoardOverviewCard card(boardWith(done, 0, total - done));
        QCOMPARE(card.itemCountText(), count);
        QCOMPARE(card.percentText(), percent);
        QCOMPARE(BoardOverviewCard::accentColor(card.board().progress()), Palette::withAlpha(accent, 0.75));
    }

    void deletedItemsCountNowhere()
    {
        Board board = boardWith(1, 1, 0);
        // The finished item is deleted and the one in progress is archived. Were the deleted one
        // still counted, the card would read "2 items" and 50%. An archived item does count, hence
        // "1 item" and 0%.
        board.items[0].deletedAt = QDateTime::currentDateTimeUtc();
        board.items[1].archivedAt = QDateTime::currentDateTimeUtc();
        const BoardOverviewCard card(board);
        QCOMPARE(card.itemCountText(), QStringLiteral("1 item"));
        QCOMPARE(card.percentText(), QStringLiteral("0%"));
    }

    void segmentsShareTheBar()
    {
        const OverallBoardProgress progress = boardWith(2, 1, 1).progress();
        const QList<BoardOverviewStatusBar::Segment> segments = BoardOverviewStatusBar::segments(progress);
        QCOMPARE(segments.size(), 3);
        QCOMPARE(segments.at(0).label, QStringLiteral("Done"));
        QCOMPARE(segments.at(0).fraction, 0.5);
        QCOMPARE(segments.at(1).label, QStringLiteral("In Progress"));
        QCOMPARE(segments.at(1).fraction, 0.25);
        QCOMPARE(segments.at(2).label, QStringLiteral("Todo"));
        QCOMPARE(segments.at(2).color, StatusColors::todo());

        // A status without items has no segment; the others fill the bar.
        const auto two = BoardOverviewStatusBar::segments(boardWith(1, 0, 3).progress());
        QCOMPARE(two.size(), 2);
        QCOMPARE(two.at(0).fraction + two.at(1).fraction, 1.0);
        // A progress without any items gives no segments at all, so no share is worked out from a
        // total of zero.
        QVERIFY(BoardOverviewStatusBar::segments({}).isEmpty());
        QCOMPARE(BoardOverviewStatusBar(boardWith(2, 1, 1).progress()).accessibleName(),
                 QStringLiteral("Done 50 percent, In Progress 25 percent, Todo 25 percent"));
    }

    void legendListsAllThreeCounts()
    {
        const auto rows = BoardOverviewLegend::rows(boardWith(2, 0, 1).progress());
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).label, QStringLiteral("Done"));
        QCOMPARE(rows.at(0).count, 2);
        QCOMPARE(rows.at(1).count, 0);
        QCOMPARE(rows.at(2).count, 1);
        QCOMPARE(rows.at(1).color, StatusColors::inProgress());
    }

    void statusColoursAreTheDarkenedSystemColours()
    {
        // Both sides go through Palette::blended(), so what is fixed here is the base colour and
        // the mixing amount of each status, not a finished RGB value.
        QCOMPARE(StatusColors::done(), Palette::blended(StatusColors::systemGreen(), 0.38, Qt::black));
        QCOMPARE(StatusColors::inProgress(), Palette::blended(StatusColors::systemOrange(), 0.26, Qt::black));
        QCOMPARE(StatusColors::todo(), Palette::blended(Palette::systemBlue(), 0.18, Qt::black));
    }
};

QTEST_MAIN(BoardOverviewCardTest)
#include "BoardOverviewCardTest.moc"

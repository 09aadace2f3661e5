/*
 * Fills an EngineHarness's store, calls loadBoards on its view model and compares the list,
 * selection, signals and toasts with what was stored. The second argument of loadBoards says
 * whether the user is signed in; with false, cloud boards stay off the list. Each test builds its
 * own harness, so nothing passes from one to the next. Where a test needs a second load, it
 * changes the store, the settings or the list in memory between the two, to show what a reload
 * keeps.
 */
#include "EngineHarness.h"

#include <QSignalSpy>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

// Filling the board list from the store, with no network.
class BoardLoadingTest : public QObject {
    Q_OBJECT

private:
    // Keeps the order of the list, so comparing the result checks order as well as content.
    static QStringList names(const QList<Board>& boards)
    {
        QStringList result;
        for (const Board& board : boards)
            result.append(board.name);
        return result;
    }

private slots:
    void cloudBoardsAreLeftOutWhileSignedOut()
    {
        EngineHarness harness;
        harness.storeBoard(QStringLiteral("Local"), false);
        harness.storeBoard(QStringLiteral("Cloud 1"), true);
        // The last argument stores this board as inactive, which makes it the one board
        // archivedBoards() gives below.
        harness.storeBoard(QStringLiteral("Cloud 2"), true, false);

        QVERIFY(harness.vm().loadBoards(harness.context(), false));
        QCOMPARE(names(harness.vm().boards()), QStringList{"Local"});

        QVERIFY(harness.vm().loadBoards(harness.context(), true));
        // Archived boards count here too: one local and two cloud boards make 3, and
        // archivedBoards() picks from those.
        QCOMPARE(harness.vm().boards().size(), 3);
        QCOMPARE(names(harness.vm().archivedBoards()), QStringList{"Cloud 2"});
    }

    void onlyCloudBoardsWhileSignedOutGiveAnEmptyList()
    {
        EngineHarness harness;
        harness.storeBoard(QStringLiteral("Cloud"), true);
        QVERIFY(harness.vm().loadBoards(harness.context(), false));
        QVERIFY(harness.vm().boards().isEmpty());
        // With no board to select, selectedBoard() still returns one, here named Placeholder, so
        // its fields can be read without a check.
        QCOMPARE(harness.vm().selectedBoard().name, QStringLiteral("Placeholder"));
    }

    void anUnreadableStoreIsNotAnEmptyOne()
    {
        EngineHarness harness;
        harness.storeBoard(QStringLiteral("Local"), false);
        QVERIFY(harness.vm().loadBoards(harness.context(), true));

        // With 0 statements allowed, the next load fails at its first access to the store. The spy
        // comes after the first load, so that load's signals are not counted.
        harness.context().failAfterStatements(0);
        QSignalSpy changes(&harness.vm(), &BoardViewModel::boardsChanged);
        QCOMPARE(harness.vm().loadBoards(harness.context(), true), false);
        QCOMPARE(changes.size(), 0);
        // A failed load keeps the earlier list. Emptying it would look the same as a user who has
        // no boards.
        QCOMPARE(names(harness.vm().boards()), QStringList{"Local"});
    }

    void itemsComeNewestFirstWithoutDeletedOnes()
    {
        EngineHarness harness;
        const Board board = harness.storeBoard(QStringLiteral("Local"), false);
        // The times 10, 30, 20 are stored out of order, so neither the order of insertion nor its
        // reverse gives the expected 30, 20, 10.
        harness.storeItem(board.id, QStringLiteral("oldest"), true, 10);
        harness.storeItem(board.id, QStringLiteral("newest"), true, 30);
        harness.storeItem(board.id, QStringLiteral("middle"), true, 20);
        // At 40 this would head the list if deleted items were let through.
        Item deleted = EngineHarness::makeItem(board.id, QStringLiteral("deleted"), false, 40);
        deleted.deletedAt = deleted.updatedAt;
        harness.context().insert(LocalItem::fromItem(deleted));

        QVERIFY(harness.vm().loadBoards(harness.context(), true));
        QStringList contents;
        for (const Item& item : harness.vm().boards().first().items)
            contents.append(item.content);
        QCOMPARE(contents, (QStringList{"newest", "middle", "oldest"}));

        QCoro::waitFor(harness.vm().selectBoard(board, harness.context()));
        QCOMPARE(harness.vm().selectedBoard().items.size(), 3);
        QVERIFY(harness.storedItem(deleted.id).has_value()); // it waits in the store for the next sync
    }

    void membersSurviveAReload()
    {
        EngineHarness harness;
        const Board stored = harness.storeBoard(QStringLiteral("Cloud"), true);
        QVERIFY(harness.vm().loadBoards(harness.context(), true));
        QVERIFY(harness.vm().boards().first().users.isEmpty());

        Board withMembers = harness.vm().boards().first();
        BoardUser member;
        member.userId = QUuid::createUuid();
        member.email = QStringLiteral("bob@example.com");
        member.boardId = stored.id;
        withMembers.users = {member};
        withMembers.boardOwner = member;
        harness.vm().upsertBoard(withMembers);

        QVERIFY(harness.vm().loadBoards(harness.context(), true));
        QCOMPARE(harness.vm().boards().first().users, QList<BoardUser>{member});
        // A load carries over only users from the list in memory. The owner was set in the same
        // upsert and is empty again.
        QVERIFY(!harness.vm().boards().first().boardOwner.has_value());
    }

    void theStoredHighlightsArriveWithTheBoards()
    {
        EngineHarness harness;
        const Board board = harness.storeBoard(QStringLiteral("Cloud"), true);
        harness.settings->set(QSet<QUuid>{board.id}, LocalStoreKeys::highlightedBoards());
        QVERIFY(harness.vm().highlightedBoards().isEmpty()); // creation reads no highlights
        QVERIFY(harness.vm().loadBoards(harness.context(), true));
        QCOMPARE(harness.vm().highlightedBoards(), QSet<QUuid>{board.id});
        QVERIFY(harness.vm().shouldHighlightRefresh());
    }

    void loadingItemsOfAnUnknownBoardGivesNothing()
    {
        EngineHarness harness;
        harness.storeBoard(QStringLiteral("Local"), false);
        QVERIFY(harness.vm().loadBoards(harness.context(), true));
        QSignalSpy changes(&harness.vm(), &BoardViewModel::boardsChanged);
        // The answer is an empty optional, not an empty list, so a caller can tell an unknown
        // board from one without items.
        QVERIFY(!harness.vm().loadItems(QUuid::createUuid(), harness.context()).has_value());
        QCOMPARE(changes.size(), 0);
    }

    void creatingALocalBoard()
    {
        EngineHarness harness;
        const Board board = *harness.vm().createLocalBoard(QStringLiteral("Ideas"), harness.context()).board;

        QCOMPARE(harness.toastText(), QStringLiteral("Created board \"Ideas\""));
        QCOMPARE(harness.toastType(), std::optional(ToastType::Success));
        const QList<TrackedEvent> created = harness.eventsNamed(AnalyticsEvent::boardCreated);
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.first().properties, (QVariantMap{{"storage", "local"}}));
        QCOMPARE(names(harness.vm().boards()), QStringList{"Ideas"});
        QVERIFY(harness.boardStored(board.id));
        QVERIFY(!board.syncWithServer);
        QVERIFY(!board.info.has_value());

        // After the restart the list can only come from the store, and a local board shows even
        // when signed out.
        harness.restartEngine();
        QVERIFY(harness.vm().loadBoards(harness.context(), false));
        QCOMPARE(names(harness.vm().boards()), QStringList{"Ideas"});
    }
};

// Needs no GUI, only the event loop that QCoro::waitFor runs on. The moc include must follow
// because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(BoardLoadingTest)
#include "BoardLoadingTest.moc"

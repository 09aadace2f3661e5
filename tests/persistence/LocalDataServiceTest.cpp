/*
 * Exercises LocalDataService on a store opened in a scratch folder that is new for each test. Rows
 * go in through ModelContext or the service, an operation runs, and the rows are read back. The
 * plain tests cover boards, items and what a sync brings in; the later ones follow a change made
 * here until the service holds it, with its base, its unanswered writes, its mark of having left a
 * board and merges that wait. Statement failures are provoked through the context to see that a
 * failed change leaves no trace.
 */
#include "persistence/LocalDataService.h"
#include "persistence/ModelContainer.h"
#include "persistence/UnansweredWrite.h"

#include "model/UuidText.h"
#include "model/WireDate.h"

#include "support/AwkwardTexts.h"
#include "support/ScratchFolder.h"
#include "support/StoredJson.h"

#include <QTest>

#include <memory>

using namespace pellor;
using pellor::test::ScratchFolder;

namespace {

// Counts from a fixed instant in whole seconds, so the tests do not depend on the clock and
// nothing is lost where a date is kept only to the second.
QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(1'700'000'000 + seconds, Qt::UTC);
}

LocalBoard makeBoard(const QString& name, bool cloud)
{
    return LocalBoard::fromBoard(Board::makeNew(name, cloud));
}

// Builds an item without storing it; the caller inserts it where the test needs a row. The board
// id need not belong to a stored board, which is why many tests pass a random one. By default the
// item is not synced.
LocalItem makeItem(const QUuid& boardId, qint64 revision = 0, qint64 updatedSeconds = 0, bool didSync = false)
{
    LocalItem item;
    item.id = QUuid::createUuid();
    item.content = QStringLiteral("item r%1").arg(revision);
    item.boardId = boardId;
    item.createdBy = QUuid::createUuid();
    item.createdAt = at(0);
    item.updatedAt = at(updatedSeconds);
    item.revision = revision;
    item.didSync = didSync;
    return item;
}

// The service's copy of an item, different in content, status, order, revision and update time, so
// a test can see which side a field came from. The item need not be stored: tests also use this to
// make items the store has not met.
RemoteItem remoteFor(const LocalItem& item)
{
    RemoteItem remote = item.toRemoteItem();
    remote.content = QStringLiteral("from the service");
    remote.status = QStringLiteral("IN_PROGRESS");
    remote.order = 99;
    // One above the item's revision: an item made with revision 3 comes back from the service with
    // 4.
    remote.revision = item.revision + 1;
    remote.updatedAt = QStringLiteral("2030-01-01T00:00:00Z");
    return remote;
}

// A set, because the order in which rows are fetched is of no interest to the tests that compare
// ids.
QSet<QUuid> idsOf(const QList<LocalItem>& items)
{
    QSet<QUuid> ids;
    for (const LocalItem& item : items)
        ids.insert(item.id);
    return ids;
}

// Everything in the store, in a form that compares whole.
QStringList snapshot(ModelContext& context)
{
    // A row shows a board's id, name and revision, or an item's id, board, content, revision, sync
    // mark and update time. A test whose operation touches some other column has to add it here to
    // see it.
    QStringList rows;
    for (const LocalBoard& board : context.fetchBoards())
        rows.append(QStringLiteral("board %1 %2 %3").arg(board.id.toString(), board.name).arg(board.revision));
    for (const LocalItem& item : context.fetchItems(StorePredicate::all())) {
        rows.append(QStringLiteral("item %1 %2 %3 %4 %5 %6")
                        .arg(item.id.toString(), item.boardId.toString(), item.content)
                        .arg(item.revision)
                        .arg(item.didSync)
                        .arg(item.updatedAt.toMSecsSinceEpoch()));
    }
    // Sorted, so that two equal stores compare equal even when the rows come back in another
    // order.
    rows.sort();
    return rows;
}

} // namespace

class LocalDataServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchFolder> m_dir;
    // Declared after the folder and so destroyed before it: the store is closed while its file is
    // still there. cleanup() keeps the same order.
    std::unique_ptr<ModelContainer> m_container;
    // Only usable between init() and cleanup(), as there is no container outside them.
    ModelContext& context() { return m_container->mainContext(); }

    // Rewrites one member of the first object in an item's stored JSON text.
    void storeWithMember(const QUuid& id, const QString& column, const char* name, const QByteArray& json)
    {
        // Changes the stored text behind the service's back, so that a test can plant a value the
        // service would not write itself.
        QByteArray text;
        {
            // The column name is put into the statement because SQL cannot bind a name; the id is
            // bound. The inner block ends the reader before the update below touches the same row.
            RowReader row = context().select(QStringLiteral("SELECT %1 FROM LocalItem WHERE id = ?").arg(column),
                                             {uuidText(id)});
            // On failure this returns from the helper only, and the test itself carries on, so its
            // own checks have to notice the missing change.
            QVERIFY(row.next());
            text = row.text(0).toUtf8();
        }
        context().run(QStringLiteral("UPDATE LocalItem SET %1 = ? WHERE id = ?").arg(column),
                      {QString::fromUtf8(test::withRawMember(text, name, json)), uuidText(id)});
    }

    // `text` in each place the store keeps a text reads back as `stored`.
    void storesEverywhereAs(const QString& text, const QString& stored)
    {
        // Goes through the places one after another: the board's name, the item's content and
        // author, then the base and the unanswered write of a pending change. Input and expected
        // text differ only where the store has to replace something.
        const LocalBoard board = makeBoard(text, true);
        context().insert(board);
        // value(0) gives an empty board when nothing was found, so a missing row fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE(context().fetchBoards(StorePredicate::boardById(board.id)).value(0).name, stored);

        LocalItem row = makeItem(board.id, 4, 0, false);
        row.content = text;
        row.author = text;
        context().insert(row);
        const LocalItem inserted = context().fetchItems(StorePredicate::itemById(row.id)).value(0);
        QCOMPARE(inserted.content, stored);
        QCOMPARE(inserted.author, std::optional<QString>(stored));

        // The row and its base need different contents, or the checks below could not tell which
        // one was read. The text under test goes into the base, the second argument of the rebase.
        LocalItem keptHere = row;
        keptHere.content = QStringLiteral("kept here");
        LocalDataService::rebaseLocalItem(keptHere, row, context());
        // The suffix sets the sent copy apart from the base. The same copy is noted as sent and as
        // held, so both places are read back.
        LocalItem sent = keptHere;
        sent.content = text + QStringLiteral(" sent");
        LocalDataService::noteUnansweredWrite({{ItemFields::Field::content}, sent, sent}, context());
        const LocalDataService::PendingChange change = *LocalDataService::fetchPendingChange(row.id, context());
        QCOMPARE(change.row.content, QStringLiteral("kept here"));
        QCOMPARE(change.base->content, stored);
        QCOMPARE(change.writes.size(), 1);
        QCOMPARE(change.writes.first().sent.content, stored + QStringLiteral(" sent"));
        QCOMPARE(change.writes.first().held->content, stored + QStringLiteral(" sent"));
    }

private slots:
    void init()
    {
        // Runs before each test function and each row of its table, so no row sees what another
        // has stored.
        m_dir = std::make_unique<ScratchFolder>();
        m_container = std::make_unique<ModelContainer>(m_dir->filePath(QStringLiteral("default.store")));
    }
    void cleanup()
    {
        m_container.reset();
        m_dir.reset();
    }

    void boardFetchesLeaveOutMarkedBoards()
    {
        const LocalBoard local = makeBoard(QStringLiteral("Local"), false);
        const LocalBoard cloud = makeBoard(QStringLiteral("Cloud"), true);
        // A deletion mark is a date on a row that is still stored. The fetches for display skip
        // such a board, while localBoardExists still finds it.
        LocalBoard marked = makeBoard(QStringLiteral("Marked"), true);
        marked.deletedAt = at(5);
        context().insert(local);
        context().insert(cloud);
        context().insert(marked);

        QSet<QUuid> all;
        for (const Board& board : LocalDataService::fetchBoards(context())) {
            all.insert(board.id);
            QVERIFY(board.items.isEmpty());
        }
        QCOMPARE(all, QSet<QUuid>({local.id, cloud.id}));
        const QList<Board> clouds = LocalDataService::fetchCloudBoards(context());
        QCOMPARE(clouds.size(), 1);
        QCOMPARE(clouds.first().id, cloud.id);
        QVERIFY(LocalDataService::localBoardExists(marked.id, context()));
        QVERIFY(!LocalDataService::localBoardExists(QUuid::createUuid(), context()));
    }

    void updateLocalBoardKeepsIdentityAndMark()
    {
        LocalBoard stored = makeBoard(QStringLiteral("Before"), true);
        stored.deletedAt = at(1);
        context().insert(stored);

        // A Board goes in, and its name, active state and revision reach the row. The deletion
        // mark set above has to outlast the update, since updating is not a way to bring a marked
        // board back.
        Board changed = stored.toBoard();
        changed.name = QStringLiteral("After");
        changed.info = std::nullopt;
        changed.isActive = false;
        changed.revision = 8;
        LocalDataService::updateLocalBoard(changed, context());
        // No row has this id. An update does not turn into an insert, so the call leaves the store
        // as it is.
        LocalDataService::updateLocalBoard(Board::makeNew(QStringLiteral("Stranger"), false), context());

        const QList<LocalBoard> boards = context().fetchBoards();
        QCOMPARE(boards.size(), 1); // the unknown board was not inserted
        QCOMPARE(boards.first().name, QStringLiteral("After"));
        QVERIFY(!boards.first().isActive);
        QCOMPARE(boards.first().revision, 8);
        QCOMPARE(boards.first().deletedAt, std::optional<QDateTime>(at(1)));
    }

    void deleteLocalBoardTakesItsItemsButDeleteBoardRecordDoesNot()
    {
        const LocalBoard first = makeBoard(QStringLiteral("First"), false);
        const LocalBoard second = makeBoard(QStringLiteral("Second"), false);
        context().insert(first);
        context().insert(second);
        const LocalItem firstItem = makeItem(first.id);
        const LocalItem secondItem = makeItem(second.id);
        context().insert(firstItem);
        // A second item on the first board, so the deletion has to take more than one row. Of
        // three items stored, one is left afterwards.
        context().insert(makeItem(first.id));
        context().insert(secondItem);

        LocalDataService::deleteLocalBoard(first.id, context());
        QVERIFY(!LocalDataService::localBoardExists(first.id, context()));
        QVERIFY(!LocalDataService::fetchLocalItem(firstItem.id, context()));
        QCOMPARE(context().countItems(StorePredicate::all()), 1);

        // Takes only the row of the board. Its item stays behind and can still be fetched by id,
        // although its board no longer exists.
        LocalDataService::deleteBoardRecord(second.id, context());
        QVERIFY(!LocalDataService::localBoardExists(second.id, context()));
        QVERIFY(LocalDataService::fetchLocalItem(secondItem.id, context())); // left behind on purpose
    }

    void deleteCloudBoardsLeavesLocalBoardsAlone()
    {
        const LocalBoard local = makeBoard(QStringLiteral("Local"), false);
        const LocalBoard cloud = makeBoard(QStringLiteral("Cloud"), true);
        // A marked cloud board is left out by fetchCloudBoards, yet this deletion has to take it
        // with its items too.
        LocalBoard markedCloud = makeBoard(QStringLiteral("Marked"), true);
        markedCloud.deletedAt = at(2);
        for (const LocalBoard& board : {local, cloud, markedCloud}) {
            context().insert(board);
            context().insert(makeItem(board.id));
        }
        // The callback is for failures alone; a deletion that succeeds returns true and stays
        // silent.
        QStringList reported;
        QVERIFY(LocalDataService::deleteCloudBoards(context(), [&](const QString& message) { reported.append(message); }));
        QVERIFY(reported.isEmpty());
        const QList<LocalBoard> boards = context().fetchBoards();
        QCOMPARE(boards.size(), 1);
        QCOMPARE(boards.first().id, local.id);
        QCOMPARE(context().countItems(StorePredicate::all()), 1);
        QCOMPARE(context().fetchItems(StorePredicate::all()).first().boardId, local.id);
    }

    // An item moved from a local board onto a cloud board keeps its source
    // row until the service has it: when the cloud board goes from this
    // computer first, the source is back on its board, as it was.
    void aBoardsRemovalGivesBackTheItemsMovedOntoIt_data()
    {
        QTest::addColumn<bool>("signOut");          // deleteCloudBoards, else deleteLocalBoard
        QTest::addColumn<QString>("meanwhile");    // what became of the move before the removal
        QTest::addColumn<bool>("givenBack");
        // Four fates of the move for each of the two ways a cloud board goes, so both ways have to
        // follow the same rule: the source returns only while the service lacks the copy and the
        // source's board still exists.
        for (const bool signOut : {false, true}) {
            const char* how = signOut ? "sign-out" : "board removed";
            QTest::addRow("%s: the service never took the copy", how) << signOut << "nothing" << true;
            QTest::addRow("%s: the copy was edited here since", how) << signOut << "edited" << true;
            QTest::addRow("%s: the service took the copy", how) << signOut << "synced" << false;
            QTest::addRow("%s: the source's board is gone", how) << signOut << "home gone" << false;
        }
    }

    void aBoardsRemovalGivesBackTheItemsMovedOntoIt()
    {
        QFETCH(bool, signOut);
        QFETCH(QString, meanwhile);
        QFETCH(bool, givenBack);
        const LocalBoard home = makeBoard(QStringLiteral("Home"), false);
        const LocalBoard cloud = makeBoard(QStringLiteral("Cloud"), true);
        context().insert(home);
        context().insert(cloud);
        // Revision 3 and the archive date are values the test can recognise: they must be on the
        // source again when it comes back.
        LocalItem source = makeItem(home.id, 3, 5);
        source.content = QStringLiteral("water the ferns");
        source.archivedAt = at(9);
        // The copy is a new item for the service, so it has its own id and revision 0. Apart from
        // those and its board it equals the source.
        LocalItem copy = source;
        copy.id = QUuid::createUuid();
        copy.boardId = cloud.id;
        copy.revision = 0;
        // The source has no row of its own here. storeNewItem is handed it along with the copy and
        // the note of the copy's upload, and runs inside a transaction so that these go in
        // together.
        context().transaction([&] {
            LocalDataService::storeNewItem(copy, UnansweredWrite{ItemFields::all(), copy, copy}, source, context());
        });
        const QString edit = QStringLiteral("water the ferns twice");
        if (meanwhile == QLatin1String("edited")) {
            Item edited = copy.toItem();
            edited.content = edit;
            // An edit made on the copy while it waits. If the source came back as it was before
            // the move, this text would be lost.
            LocalDataService::applyItemChange(copy.toItem(), edited, std::nullopt, context());
        } else if (meanwhile == QLatin1String("synced")) {
            // Once the copy counts as synced, the service holds the content and the source is let
            // go; bringing it back would make two of one item.
            LocalDataService::markItemsSynced(cloud.id, {copy.id}, context());
        } else if (meanwhile == QLatin1String("home gone")) {
            // With the home board gone there is nowhere to put the source back, so the later
            // removal has to report no board.
            LocalDataService::deleteLocalBoard(home.id, context());
        }

        // The ids of the boards that got items back. Sign-out reports success as its result and
        // hands the ids out through a pointer; the removal of one board returns them directly.
        QSet<QUuid> tookBack;
        if (signOut)
            QVERIFY(LocalDataService::deleteCloudBoards(context(), {}, &tookBack));
        else
            tookBack = LocalDataService::deleteLocalBoard(cloud.id, context());

        // The copy goes with its board in all four cases, whether or not the source returns.
        QVERIFY(!LocalDataService::fetchLocalItem(copy.id, context()));
        const std::optional<LocalItem> back = LocalDataService::fetchLocalItem(source.id, context());
        QCOMPARE(back.has_value(), givenBack);
        QCOMPARE(tookBack, givenBack ? QSet<QUuid>{home.id} : QSet<QUuid>{});
        if (givenBack) {
            // As the copy holds it now: nothing typed since is lost.
            QCOMPARE(back->boardId, home.id);
            QCOMPARE(back->content, meanwhile == QLatin1String("edited") ? edit : source.content);
            // The source's own revision, 3, and not the copy's 0: only the text is taken over from
            // the copy.
            QCOMPARE(back->revision, source.revision);
            QCOMPARE(back->archivedAt, source.archivedAt);
            QCOMPARE(back->createdAt, source.createdAt);
        }
    }

    void deleteCloudBoardsReportsFailureAndDeletesNothing()
    {
        for (int index = 0; index < 3; ++index) {
            const LocalBoard cloud = makeBoard(QStringLiteral("Cloud %1").arg(index), true);
            context().insert(cloud);
            context().insert(makeItem(cloud.id));
        }
        const QStringList before = snapshot(context());
        QStringList reported;
        context().failAfterStatements(4); // the second board's own deletion fails, after its items went
        // Here a failure comes back as false with a single message, not as an exception, unlike
        // deleteLocalBoard, which lets StoreError through.
        QVERIFY(!LocalDataService::deleteCloudBoards(context(), [&](const QString& message) { reported.append(message); }));
        QCOMPARE(reported.size(), 1);
        QVERIFY(!reported.first().isEmpty());
        // The first board was already deleted when the second one failed. It is back as well, so
        // one transaction spans all boards and not one each.
        QCOMPARE(snapshot(context()), before);
    }

    void fetchLocalItemsNewestFirstFromRevision()
    {
        const QUuid boardId = QUuid::createUuid();
        QList<LocalItem> items;
        // Gives update times of 0, 4, 8, 1, 5, 9, 2 and 6 seconds for revisions 0 to 7. They are
        // all different and not in the order of insertion, so the fetch has to sort by them.
        for (qint64 revision = 0; revision < 8; ++revision)
            items.append(makeItem(boardId, revision, /*updatedSeconds*/ (revision * 37) % 11));
        for (const LocalItem& item : items)
            context().insert(item);
        // Its revision 9 would pass the lower bound used below, so only the board id can keep it
        // out.
        context().insert(makeItem(QUuid::createUuid(), 9)); // another board's

        const QList<LocalItem> all = LocalDataService::fetchLocalItems(boardId, 0, context());
        QCOMPARE(all.size(), 8);
        for (qsizetype index = 1; index < all.size(); ++index)
            QVERIFY(all[index - 1].updatedAt >= all[index].updatedAt);

        // The bound is inclusive: of revisions 0 to 7, a fetch from 5 gives 5, 6 and 7.
        const QList<LocalItem> recent = LocalDataService::fetchLocalItems(boardId, 5, context());
        QCOMPARE(recent.size(), 3);
        for (const LocalItem& item : recent)
            QVERIFY(item.revision >= 5);
    }

    void fetchUnsyncedItemsOfOneBoard()
    {
        const QUuid boardId = QUuid::createUuid();
        const LocalItem unsynced = makeItem(boardId, 1, 0, false);
        // Of the three rows one is unsynced on this board, one is synced and one is on another
        // board, so each condition of the fetch has a row that it alone keeps out.
        context().insert(unsynced);
        context().insert(makeItem(boardId, 2, 0, true));
        context().insert(makeItem(QUuid::createUuid(), 3, 0, false));
        QCOMPARE(idsOf(LocalDataService::fetchUnsyncedItems(boardId, context())), QSet<QUuid>({unsynced.id}));
    }

    void failedReadsGiveEmptyResults()
    {
        const QUuid boardId = QUuid::createUuid();
        const LocalItem item = makeItem(boardId);
        context().insert(item);
        // With 0 the very next statement fails. It is set again before each call, so each read
        // meets a failure of its own.
        context().failAfterStatements(0);
        // The reads of items answer a failure with an empty result, so a caller cannot tell it
        // from an empty board. fetchBoards, checked last, throws instead.
        QVERIFY(LocalDataService::fetchLocalItems(boardId, 0, context()).isEmpty());
        context().failAfterStatements(0);
        QVERIFY(LocalDataService::fetchUnsyncedItems(boardId, context()).isEmpty());
        context().failAfterStatements(0);
        QVERIFY(!LocalDataService::fetchLocalItem(item.id, context()));
        context().failAfterStatements(0);
        QVERIFY_THROWS_EXCEPTION(StoreError, LocalDataService::fetchBoards(context()));
    }

    void updateLocalItemKeepsCreationDate()
    {
        const LocalItem stored = makeItem(QUuid::createUuid(), 1);
        context().insert(stored);
        Item changed = stored.toItem();
        changed.content = QStringLiteral("edited");
        // A different creation date goes in and has to be ignored: the row keeps the one it was
        // stored with, while the other fields changed here are taken.
        changed.createdAt = at(999);
        changed.assignee = QUuid::createUuid();
        changed.archivedAt = at(50);
        changed.didSync = true;
        LocalDataService::updateLocalItem(changed, context());
        // An item with an id the store does not know. Like an unknown board, it is not inserted,
        // so the count stays at one.
        Item stranger = makeItem(stored.boardId).toItem();
        LocalDataService::updateLocalItem(stranger, context());

        QCOMPARE(context().countItems(StorePredicate::all()), 1);
        const LocalItem back = *LocalDataService::fetchLocalItem(stored.id, context());
        QCOMPARE(back.content, QStringLiteral("edited"));
        QCOMPARE(back.createdAt, stored.createdAt);
        QCOMPARE(back.assignee, changed.assignee);
        QCOMPARE(back.archivedAt, std::optional<QDateTime>(at(50)));
        QVERIFY(back.didSync);

        changed.assignee = std::nullopt; // absent values are taken too
        // The update replaces the optional fields whole: an absent assignee clears the stored one
        // and does not mean that it should stay as it is.
        LocalDataService::updateLocalItem(changed, context());
        QVERIFY(!LocalDataService::fetchLocalItem(stored.id, context())->assignee);
    }

    void deleteItems()
    {
        const QUuid boardId = QUuid::createUuid();
        QList<LocalItem> items;
        for (int index = 0; index < 4; ++index) {
            items.append(makeItem(boardId, index));
            context().insert(items.last());
        }
        LocalDataService::deleteLocalItem(items[0].id, context());
        // Unknown ids are passed over, alone or in the middle of a list, and an empty list does
        // nothing. Items 0, 1 and 2 go, so only item 3 is left.
        LocalDataService::deleteLocalItem(QUuid::createUuid(), context());
        LocalDataService::deleteLocalItems({items[1].id, QUuid::createUuid(), items[2].id}, context());
        LocalDataService::deleteLocalItems({}, context());
        QCOMPARE(idsOf(context().fetchItems(StorePredicate::all())), QSet<QUuid>({items[3].id}));
    }

    void applyRemoteItemsInsertsNewItemsUnsynced()
    {
        // Only a pattern for the service's copy and not inserted, so the store meets this id for
        // the first time.
        const LocalItem template_ = makeItem(QUuid::createUuid(), 3, 0, true);
        RemoteItem remote = remoteFor(template_);
        // A new item takes over the deletion date of the service. For an item already stored this
        // date is left alone, as applyRemoteItemsUpdatesStoredItem shows.
        remote.deletedAt = QStringLiteral("2029-01-01T00:00:00Z");
        LocalDataService::applyRemoteItems({remote}, context());
        const LocalItem stored = *LocalDataService::fetchLocalItem(remote.id, context());
        QCOMPARE(stored.content, QStringLiteral("from the service"));
        QCOMPARE(stored.status, ItemStatus::inProgress);
        QCOMPARE(stored.revision, 4);
        QCOMPARE(stored.deletedAt, WireDate::parse(u"2029-01-01T00:00:00Z"));
        // Although it came from the service, the row is not marked synced: the mark is the
        // business of applySyncedRemoteItems and markItemsSynced.
        QVERIFY(!stored.didSync);

        LocalDataService::applyRemoteItems({}, context());
        QCOMPARE(context().countItems(StorePredicate::all()), 1);
    }

    void applyRemoteItemsUpdatesStoredItem_data()
    {
        QTest::addColumn<QString>("remoteUpdatedAt");
        QTest::addColumn<std::optional<QString>>("remoteArchivedAt");
        QTest::addColumn<bool>("takesRemoteUpdate");
        QTest::addColumn<std::optional<QDateTime>>("expectedArchived");
        QTest::newRow("valid dates") << "2030-01-01T00:00:00Z" << std::optional<QString>("2030-02-01T00:00:00Z") << true
                                     << WireDate::parse(u"2030-02-01T00:00:00Z");
        // The two dates are treated differently when they cannot be read: the update time then
        // stays as stored, while the archive date is cleared, just as when it is absent.
        QTest::newRow("update date not parsable") << "not a date" << std::optional<QString>() << false
                                                  << std::optional<QDateTime>();
        // WireDate refuses fractions of a second, so this otherwise ordinary date counts as
        // unreadable and the stored update time stays.
        QTest::newRow("fractional seconds") << "2030-01-01T00:00:00.5Z" << std::optional<QString>("garbage") << false
                                            << std::optional<QDateTime>();
    }
    void applyRemoteItemsUpdatesStoredItem()
    {
        QFETCH(QString, remoteUpdatedAt);
        QFETCH(std::optional<QString>, remoteArchivedAt);
        QFETCH(bool, takesRemoteUpdate);
        QFETCH(std::optional<QDateTime>, expectedArchived);

        // The row has a value in each field that the answer might clear or overwrite, so the
        // checks can tell a field that was kept from one that was empty anyway.
        LocalItem stored = makeItem(QUuid::createUuid(), 3, 10, true);
        stored.deletedAt = at(20);
        stored.archivedAt = at(30);
        stored.assignee = QUuid::createUuid();
        context().insert(stored);

        RemoteItem remote = remoteFor(stored);
        // These two differ from the stored row and must have no effect: the creation date stays,
        // and the missing deletion date does not lift the mark made here.
        remote.createdAt = QStringLiteral("2031-01-01T00:00:00Z");
        remote.deletedAt = std::nullopt;
        remote.assignee = std::nullopt;
        remote.author = QStringLiteral("new author");
        remote.updatedAt = remoteUpdatedAt;
        remote.archivedAt = remoteArchivedAt;
        remote.status = QStringLiteral("done"); // not a wire value
        LocalDataService::applyRemoteItems({remote}, context());

        const LocalItem back = *LocalDataService::fetchLocalItem(stored.id, context());
        QCOMPARE(context().countItems(StorePredicate::all()), 1);
        QCOMPARE(back.content, QStringLiteral("from the service"));
        QCOMPARE(back.status, ItemStatus::todo);
        QCOMPARE(back.order, 99);
        QCOMPARE(back.revision, 4);
        QCOMPARE(back.assignee, std::optional<QUuid>());
        QCOMPARE(back.author, std::optional<QString>(QStringLiteral("new author")));
        QCOMPARE(back.archivedAt, expectedArchived);
        // What the service never changes here.
        QCOMPARE(back.createdAt, stored.createdAt);
        QCOMPARE(back.deletedAt, stored.deletedAt);
        // The row was synced before and still is: applying an answer does not touch the mark of a
        // stored item.
        QVERIFY(back.didSync);
        QCOMPARE(back.updatedAt, takesRemoteUpdate ? *WireDate::parse(remoteUpdatedAt) : stored.updatedAt);
    }

    // New and stored items of the board come out synced; an item the answer
    // moved to another board keeps its mark as applyRemoteItems would.
    void applySyncedRemoteItemsMarksOnlyItemsOfTheBoard()
    {
        const QUuid boardId = QUuid::createUuid();
        const LocalItem stored = makeItem(boardId, 1);
        const LocalItem movedAway = makeItem(boardId, 1);
        context().insert(stored);
        context().insert(movedAway);
        // This one is not stored, so the call has to insert it and mark it in one go.
        const RemoteItem fresh = remoteFor(makeItem(boardId, 1));
        RemoteItem moved = remoteFor(movedAway);
        // The answer puts a stored item on another board. The call speaks for one board only, so
        // the item is updated but keeps its unsynced mark.
        moved.boardId = QUuid::createUuid();
        const RemoteItem freshElsewhere = remoteFor(makeItem(QUuid::createUuid(), 1));

        // Four cases in one answer: stored here, new here, stored but moved away, and new on
        // another board. The first two come out synced.
        LocalDataService::applySyncedRemoteItems(boardId, {remoteFor(stored), fresh, moved, freshElsewhere}, context());
        QVERIFY(LocalDataService::fetchLocalItem(stored.id, context())->didSync);
        QVERIFY(LocalDataService::fetchLocalItem(fresh.id, context())->didSync);
        QVERIFY(!LocalDataService::fetchLocalItem(moved.id, context())->didSync);
        QVERIFY(!LocalDataService::fetchLocalItem(freshElsewhere.id, context())->didSync);
        QCOMPARE(LocalDataService::fetchLocalItem(stored.id, context())->content, QStringLiteral("from the service"));
    }

    void markItemsSyncedMarksOnlyTheGivenItems()
    {
        const QUuid boardId = QUuid::createUuid();
        const LocalItem uploaded = makeItem(boardId, 1);
        // Stands for an item edited while an upload was running. It is not among the ids given, so
        // it stays unsynced and its edit is still due for upload.
        const LocalItem changedDuringSync = makeItem(boardId, 1);
        const LocalItem otherBoard = makeItem(QUuid::createUuid(), 1);
        for (const LocalItem& item : {uploaded, changedDuringSync, otherBoard})
            context().insert(item);

        // One id of this board, one of another board and one that is not stored. Only the first
        // gets the mark, as the board id narrows the list.
        LocalDataService::markItemsSynced(boardId, {uploaded.id, otherBoard.id, QUuid::createUuid()}, context());
        QVERIFY(LocalDataService::fetchLocalItem(uploaded.id, context())->didSync);
        QVERIFY(!LocalDataService::fetchLocalItem(changedDuringSync.id, context())->didSync);
        QVERIFY(!LocalDataService::fetchLocalItem(otherBoard.id, context())->didSync); // not of this board
    }

    // Far more ids than one statement takes: every given item of the board is
    // marked, the others are not.
    void markItemsSyncedMarksLargeSets()
    {
        const QUuid boardId = QUuid::createUuid();
        QSet<QUuid> given;
        QSet<QUuid> notGiven;
        // One transaction around the loop, so the rows are committed once and not 1200 times.
        context().transaction([&] {
            for (int index = 0; index < 1'200; ++index) {
                // One item in seven, 172 in all, lands on some other board, and one in five, 240,
                // is left out of the ids given below.
                const LocalItem item = makeItem(index % 7 == 0 ? QUuid::createUuid() : boardId);
                context().insert(item);
                if (index % 5 == 4)
                    notGiven.insert(item.id);
                else
                    given.insert(item.id);
            }
        });
        for (int index = 0; index < 10; ++index)
            given.insert(QUuid::createUuid()); // not stored at all

        LocalDataService::markItemsSynced(boardId, given, context());
        // Worked out from the stored rows: on the board and among the ids given. By the pattern
        // above these are 822 items, which leaves out both other groups and the unknown ids.
        QSet<QUuid> expected;
        for (const LocalItem& item : context().fetchItems(StorePredicate::itemsOfBoard(boardId))) {
            if (given.contains(item.id))
                expected.insert(item.id);
        }
        // Keeps the test honest: with a short list it would pass without the ids being spread over
        // several statements.
        QVERIFY(expected.size() > 500);
        const QList<LocalItem> marked = context().fetchItems(StorePredicate::all());
        QSet<QUuid> markedIds;
        for (const LocalItem& item : marked) {
            if (item.didSync)
                markedIds.insert(item.id);
        }
        QCOMPARE(markedIds, expected);
    }

    // An item changed here keeps the copy both sides last agreed on until the
    // service holds the change: a change kept for upload starts it from the
    // synced item and leaves it there; an answered change of some fields
    // moves it by those fields, onto the answer's revision, while another
    // change waits; once the service holds every field, the item is in step
    // and keeps neither base nor unanswered writes.
    void aChangeWaitingForUploadKeepsItsBase()
    {
        const QUuid boardId = QUuid::createUuid();
        LocalItem synced = makeItem(boardId, 4, 0, true);
        synced.content = QStringLiteral("agreed");
        context().insert(synced);
        const Item agreed = synced.toItem();
        // Reads the pending change afresh at each use, so the checks see the store and not an
        // earlier copy. The item has to be stored, as the result is dereferenced unasked.
        const auto change = [&] { return *LocalDataService::fetchPendingChange(synced.id, context()); };

        Item edited = agreed;
        edited.content = QStringLiteral("edited offline");
        // No answer is given, which means the change is kept here for upload. The row loses its
        // synced mark and the state before the edit becomes the base.
        LocalDataService::applyItemChange(agreed, edited, std::nullopt, context());
        QVERIFY(!change().row.didSync);
        QCOMPARE(change().base->content, QStringLiteral("agreed"));
        Item again = edited;
        again.order = 7;
        // A second edit before the upload. The base must not move to the first edit, which the
        // service has not seen: its content stays "agreed" and its order 0.
        LocalDataService::applyItemChange(edited, again, std::nullopt, context());
        QCOMPARE(change().base->content, QStringLiteral("agreed"));
        QCOMPARE(change().base->order, 0);
        LocalItem sent = LocalItem::fromItem(again);
        sent.status = ItemStatus::done;
        // A status change went out and no answer came. The note holds the fields sent, the copy
        // sent and what this computer held.
        LocalDataService::noteUnansweredWrite({{ItemFields::Field::status}, sent, LocalItem::fromItem(again)}, context());
        QCOMPARE(change().writes.size(), 1);

        Item archived = again;
        archived.archivedAt = at(60);
        // The service answered for the archive and assignee fields alone, with revision 5. The
        // edits of content and order are still waiting.
        const LocalDataService::ItemChangeAnswer partial{
            boardId, 5, at(61), {ItemFields::Field::archivedAt, ItemFields::Field::assignee}};
        LocalDataService::applyItemChange(again, archived, partial, context());
        QCOMPARE(change().row.revision, 5);
        QVERIFY(!change().row.didSync);
        QCOMPARE(change().row.content, QStringLiteral("edited offline"));
        // The base moves on by what was answered: it takes the revision and the archive date but
        // keeps the old content, so the waiting edit can still be told from it.
        QCOMPARE(change().base->revision, 5);
        QCOMPARE(change().base->content, QStringLiteral("agreed"));
        QVERIFY(change().base->archivedAt.has_value());

        const Item whole = change().row.toItem();
        const LocalDataService::ItemChangeAnswer answer{boardId, 6, at(62), ItemFields::everyRequestField()};
        // Before and after are the same item, so nothing changes here. The answer covers every
        // request field, and that alone brings the item in step and clears the base and the
        // writes.
        LocalDataService::applyItemChange(whole, whole, answer, context());
        QVERIFY(change().row.didSync);
        QCOMPARE(change().row.revision, 6);
        QVERIFY(!change().base.has_value());
        QVERIFY(change().writes.isEmpty());

        // An upload the service took settles whatever was noted before it.
        LocalDataService::noteUnansweredWrite({{ItemFields::Field::status}, sent, sent}, context());
        // The item is already in step, so the leftover note is the only thing this can settle.
        // Left in place, it would stand for a request whose outcome is no longer open.
        LocalDataService::markItemsSynced(boardId, {synced.id}, context());
        QVERIFY(change().writes.isEmpty());
    }

    // A sync notes each upload before its request leaves, once however often
    // it goes up; a request that surely never left takes back only the notes
    // it made, never an earlier one like it.
    void anUploadIsNotedOnceAndTakenBackAlone()
    {
        const QUuid boardId = QUuid::createUuid();
        LocalItem row = makeItem(boardId, 4, 0, false);
        row.content = QStringLiteral("kept offline");
        context().insert(row);
        // An upload sends the whole row, so all fields count as sent, and the copy sent equals the
        // copy held.
        const UnansweredWrite upload{ItemFields::all(), row, row};
        LocalItem sentEarlier = row;
        sentEarlier.status = ItemStatus::done;
        // An earlier request about the status alone. It has to outlast all that follows, both the
        // noting and the taking back of the upload.
        LocalDataService::noteUnansweredWrite({{ItemFields::Field::status}, sentEarlier, row}, context());

        // The result names the items that got a new note. A caller can thus tell which notes it
        // made and may take back.
        QCOMPARE(LocalDataService::noteUnansweredWrites({upload}, context()), QSet<QUuid>{row.id});
        // Stored: read back, it still knows the upload.
        QVERIFY(LocalDataService::unansweredWrites(row.id, context()).last().sameAs(upload));
        // The same upload again (an earlier request of it got no answer).
        QVERIFY(LocalDataService::noteUnansweredWrites({upload}, context()).isEmpty());
        // The status note and the upload. The repeated upload matched the stored one and added
        // nothing, which is why the call above returned no id.
        QCOMPARE(LocalDataService::unansweredWrites(row.id, context()).size(), 2);
        // Nothing stored under an id, nothing noted.
        LocalItem gone = row;
        gone.id = QUuid::createUuid();
        QVERIFY(LocalDataService::noteUnansweredWrites({{ItemFields::all(), gone, gone}}, context()).isEmpty());

        // Takes out the note that matches the upload. The status note differs in its fields and
        // stays, so that request still counts as unanswered.
        LocalDataService::forgetUnansweredWrites({upload}, context());
        const QList<UnansweredWrite> left = LocalDataService::unansweredWrites(row.id, context());
        QCOMPARE(left.size(), 1);
        QVERIFY(left.first().fields == ItemFields{ItemFields::Field::status});
    }

    // A change whose item a sync found gone from its board waits, out of that
    // board's uploads, through later changes made here, until the service
    // takes a change of it where it is stored or a sync rebases it.
    void aChangeOfAnItemGoneFromItsBoardWaitsToBeFound()
    {
        const QUuid boardId = QUuid::createUuid();
        LocalItem synced = makeItem(boardId, 4, 0, true);
        context().insert(synced);
        const auto change = [&] { return *LocalDataService::fetchPendingChange(synced.id, context()); };
        // What a sync of this board would send. An item can have a pending change and still be
        // missing here, which is the state this test is about.
        const auto uploads = [&] { return idsOf(LocalDataService::fetchItemsToUpload(boardId, context())); };
        Item edited = synced.toItem();
        edited.content = QStringLiteral("edited offline");
        LocalDataService::applyItemChange(synced.toItem(), edited, std::nullopt, context());
        QCOMPARE(uploads(), QSet<QUuid>{synced.id});

        // The mark is only set when the board named is the one the row is stored on, so a late
        // result about some other board does not take the change out of the uploads.
        LocalDataService::markLeftItsBoard(synced.id, QUuid::createUuid(), context()); // not where it is stored
        QVERIFY(!change().leftItsBoard());
        LocalDataService::markLeftItsBoard(synced.id, boardId, context());
        QVERIFY(change().leftItsBoard());
        // The base is kept while the change waits, for a later rebase to start from.
        QCOMPARE(change().base->content, synced.content);
        QVERIFY(uploads().isEmpty());

        Item again = edited;
        again.order = 7;
        // Editing the item again must not put it back among the uploads of a board that no longer
        // has it.
        LocalDataService::applyItemChange(edited, again, std::nullopt, context());
        QVERIFY(change().leftItsBoard());
        QCOMPARE(change().base->content, synced.content);
        QVERIFY(uploads().isEmpty());

        const LocalDataService::ItemChangeAnswer answer{boardId, 9, at(62), ItemFields::everyRequestField()};
        // An answer for all request fields shows that the service has the item after all: the row
        // is in step and the mark goes.
        LocalDataService::applyItemChange(again, again, answer, context());
        QVERIFY(change().row.didSync);
        QVERIFY(!change().leftItsBoard());

        // Found on another board: the sync's rebase settles the wait.
        Item later = change().row.toItem();
        // From here the wait is set up a second time, to see the other way out of it.
        later.content = QStringLiteral("edited offline again");
        LocalDataService::applyItemChange(change().row.toItem(), later, std::nullopt, context());
        LocalDataService::markLeftItsBoard(synced.id, boardId, context());
        QVERIFY(change().leftItsBoard());
        LocalItem found = change().row;
        found.boardId = QUuid::createUuid();
        found.revision = 2;
        // The row found and its base are the same copy on a new board, so nothing of the waiting
        // edit is open against it and the mark is lifted.
        LocalDataService::rebaseLocalItem(found, found, context());
        QVERIFY(!change().leftItsBoard());
        // The stored field has to be empty as well, not just the question answered with no.
        QVERIFY(!change().leftBoard.has_value());
    }

    // A merge waiting on a board is settled by the item merged into, once
    // that is in step with the service: made when it holds the text this
    // computer gave it, or the merged item's text where the merge put it
    // (words added after it, or paragraphs around it, keep it there), and
    // then the merged item's deletion goes up; else the merged item is
    // back, waiting for upload. A mark kept by an older version has no
    // text, and goes by where the merged item's text is alone.
    void aWaitingMergeIsSettledByWhereTheMergedTextIs_data()
    {
        QTest::addColumn<QString>("merged"); // the text of the item merged away
        QTest::addColumn<QString>("given");  // what this computer gave the item merged into; empty: none kept
        QTest::addColumn<QString>("holds");  // what the item merged into holds now
        QTest::addColumn<bool>("made");
        const QString groceries = QStringLiteral("Groceries\n\neggs");
        // Turns the plain texts into QString, while "given" stays a QString because a null one
        // stands for no text kept.
        const auto row = [](const char* name, const char* merged, const QString& given, const char* holds, bool made) {
            QTest::newRow(name) << QString::fromUtf8(merged) << given << QString::fromUtf8(holds) << made;
        };
        // The target still holds exactly the text this computer gave it, the simplest proof that
        // the merge arrived.
        row("as given", "eggs", groceries, "Groceries\n\neggs", true);
        // The word "eggs" is gone, but the user removed it here and the service holds just that
        // text. An exact match therefore counts without a look at the merged item's text.
        row("as given, which the user rewrote here", "eggs", QStringLiteral("Groceries, all bought"),
            "Groceries, all bought", true);
        // The text no longer matches as a whole. "eggs" still opens a paragraph and is followed by
        // a comma, so it stands as a word of its own where the merge put it.
        row("words added after it", "eggs", groceries, "Groceries\n\neggs, a dozen", true);
        row("a paragraph added after it", "eggs", groceries, "Groceries\n\neggs\n\nand milk", true);
        row("a paragraph added before it", "eggs", groceries, "Groceries\n\nbread\n\neggs", true);
        // A line with only spaces and tabs counts as blank, so it still separates two paragraphs.
        row("after a line of spaces", "eggs", groceries, "Groceries\n \t\neggs", true);
        row("after CR LF line breaks", "eggs", groceries, "Groceries\r\n\r\neggs", true);
        // The merged text is compared without the white space around it, so "  eggs" with its line
        // break matches a plain "eggs".
        row("alone", "  eggs\n", groceries, "eggs", true);
        // The blank line inside the merged text does not split it: both paragraphs have to be
        // found together and in order.
        row("of several paragraphs", "eggs\n\nmilk", groceries, "Groceries\n\neggs\n\nmilk", true);
        row("inside another member's sentence", "eggs", groceries, "Groceries: no eggs needed", false);
        // "eggs" opens the paragraph here too, but the word goes on, so this is a different text
        // and the merge does not count as made.
        row("starting a longer word", "eggs", groceries, "Groceries\n\neggshells", false);
        // One line break does not start a new paragraph, so the text is not where a merge would
        // have put it.
        row("after a single line break", "eggs", groceries, "Groceries\neggs", false);
        row("gone from another member's text", "eggs", groceries, "Groceries for Friday", false);
        // With no text kept, the whole-text comparison falls away and only the place of the merged
        // text decides, in both directions.
        row("by an older version, where the merge put it", "eggs", QString(), "Groceries\n\neggs", true);
        row("by an older version, inside a sentence", "eggs", QString(), "Groceries: no eggs needed", false);
    }

    void aWaitingMergeIsSettledByWhereTheMergedTextIs()
    {
        QFETCH(QString, merged);
        QFETCH(QString, given);
        QFETCH(QString, holds);
        QFETCH(bool, made);
        const QUuid boardId = QUuid::createUuid();
        // The target is synced from the start, so the merge can be settled at once; with a target
        // still waiting for upload it would have to stay open.
        LocalItem target = makeItem(boardId, 4, 0, true);
        target.content = holds;
        context().insert(target);
        LocalItem source = makeItem(boardId, 3, 0, true);
        source.content = merged;
        context().insert(source);
        Item deleted = source.toItem();
        deleted.deletedAt = at(60);
        // The order follows a real merge: the item is first deleted here, which makes a pending
        // change, and that change is then held back until the target is settled.
        LocalDataService::applyItemChange(source.toItem(), deleted, std::nullopt, context());
        LocalDataService::holdForMerge(source.id, target.id, given, context());
        QVERIFY(LocalDataService::fetchItemsToUpload(boardId, context()).isEmpty()); // held

        // The empty second argument names no items to leave alone.
        const LocalDataService::SettledMerges settled = LocalDataService::settleMerges(boardId, {}, context());

        // Either the deletion is released or the item is brought back, so exactly one of the two
        // lists has an entry.
        QCOMPARE(settled.released, made ? QList<QUuid>{source.id} : QList<QUuid>());
        QCOMPARE(settled.broughtBack.size(), made ? 0 : 1);
        const LocalDataService::PendingChange change = *LocalDataService::fetchPendingChange(source.id, context());
        // A deletion that goes up keeps its mark, marked settled: it stands wherever the item is moved meanwhile.
        QCOMPARE(change.mergedInto.has_value(), made);
        QCOMPARE(change.mergedInto.has_value() && change.mergedInto->settled, made);
        // This tells the two outcomes apart in the row: a merge that was made leaves the item
        // deleted, one that was not takes the deletion back.
        QCOMPARE(change.row.deletedAt.has_value(), made);
        // The item goes up in both cases, once as a deletion and once as the item brought back, so
        // it is no longer held.
        QCOMPARE(idsOf(LocalDataService::fetchItemsToUpload(boardId, context())), QSet<QUuid>{source.id});
    }

    // An item merges wait for, merged in turn into another item, hands them
    // on: they wait for that one and its merged text, and go back to the
    // item they were handed from when its merge is taken back or gives way
    // (someone else's text won over it), waiting for it again. One left
    // alone keeps the merge it was handed from waiting with it.
    void aMergeHandedOnGoesBackWithTheItemItWasHandedFrom()
    {
        const QUuid boardId = QUuid::createUuid();
        // Stores an item that is in step with the service, so that each pending change seen later
        // was made by the test.
        const auto synced = [&](const QString& content) {
            LocalItem item = makeItem(boardId, 2, 0, true);
            item.content = content;
            context().insert(item);
            return item;
        };
        const LocalItem ferry = synced(QStringLiteral("book the ferry"));
        const LocalItem trip = synced(QStringLiteral("plan the trip"));
        const LocalItem bags = synced(QStringLiteral("pack the bags"));
        // Each merge appends the other text after a blank line, so the last target ends up with
        // three paragraphs and the ferry's text is in it by way of the trip's.
        const QString tripMerged = QStringLiteral("plan the trip\n\nbook the ferry");
        const QString bagsMerged = QStringLiteral("pack the bags\n\n") + tripMerged;
        const auto change = [&](const LocalItem& item) {
            return *LocalDataService::fetchPendingChange(item.id, context());
        };
        // Starts from the row as it is stored now, not from the copy made at the beginning, since
        // earlier steps have changed it.
        const auto rewrite = [&](const LocalItem& item, const QString& content) {
            Item changed = change(item).row.toItem();
            changed.content = content;
            LocalDataService::applyItemChange(change(item).row.toItem(), changed, std::nullopt, context());
        };
        // A merge as seen from the item that goes: its deletion is stored and then held until the
        // target, with this text, is settled.
        const auto mergeAway = [&](const LocalItem& item, const LocalItem& into, const QString& text) {
            Item deleted = change(item).row.toItem();
            deleted.deletedAt = at(60);
            LocalDataService::applyItemChange(change(item).row.toItem(), deleted, std::nullopt, context());
            LocalDataService::holdForMerge(item.id, into.id, text, context());
        };
        // Plays the service's part: it has this item alive, with the given content and a revision
        // ten above the stored one, and the row comes in step with that.
        const auto inStep = [&](const LocalItem& item, const QString& content) {
            RemoteItem copy = change(item).row.toRemoteItem();
            copy.content = content;
            copy.deletedAt.reset();
            copy.revision += 10;
            LocalDataService::storeServiceCopies({copy}, context());
        };
        // First merge: the trip takes in the ferry's text, and the ferry's deletion waits for the
        // trip.
        rewrite(trip, tripMerged);
        mergeAway(ferry, trip, tripMerged);

        rewrite(bags, bagsMerged);
        mergeAway(trip, bags, bagsMerged);
        // The trip is now merged away itself, so the ferry can no longer wait for it. Its mark
        // moves to the bags and their text, and the result names the items handed on.
        QCOMPARE(LocalDataService::handOverMerges(trip.id, bags.id, bagsMerged, context()), QList<QUuid>{ferry.id});
        const auto waitsFor = [&](const LocalItem& item, const LocalItem& target, const QString& text) {
            const std::optional<LocalDataService::PendingChange::MergeMark> mark = change(item).mergedInto;
            return mark && mark->target == target.id && mark->text == text;
        };
        QVERIFY(waitsFor(ferry, bags, bagsMerged));
        // The mark remembers the trip and its text, the wait to return to if the second merge does
        // not hold.
        QCOMPARE(change(ferry).mergedInto->earlier.size(), 1);

        // Taken back: as it was.
        QCOMPARE(LocalDataService::handBackMerges(trip.id, bags.id, context()), QList<QUuid>{ferry.id});
        QVERIFY(waitsFor(ferry, trip, tripMerged));
        QVERIFY(change(ferry).mergedInto->earlier.isEmpty());
        // The ferry is back with the trip and nothing is left to hand back, so a second call finds
        // no items.
        QVERIFY(LocalDataService::handBackMerges(trip.id, bags.id, context()).isEmpty());

        // Handed on again; the user edits the text merged into last.
        LocalDataService::handOverMerges(trip.id, bags.id, bagsMerged, context());
        const QString bagsEdited = bagsMerged + QStringLiteral(" by Friday");
        rewrite(bags, bagsEdited);
        // The edit changes the text this computer gave the target, so both marks that wait for the
        // bags have to follow it. Otherwise the later comparison would use the old text.
        LocalDataService::noteEditOfMergedText(bags.id, bagsEdited, context());
        QVERIFY(waitsFor(ferry, bags, bagsEdited));
        QVERIFY(waitsFor(trip, bags, bagsEdited));
        QCOMPARE(change(ferry).mergedInto->earlier.size(), 1);

        // Someone else's text wins over the later merge.
        inStep(bags, QStringLiteral("pack the bags for Friday"));
        // Names only the ferry, yet the trip must wait as well: settling the trip alone would
        // change what the ferry's mark has to return to.
        const auto leavingFerryAlone = [&](const QUuid& itemId) { return itemId == ferry.id; };
        const LocalDataService::SettledMerges leftAlone
            = LocalDataService::settleMerges(boardId, leavingFerryAlone, context());
        QVERIFY(leftAlone.released.isEmpty() && leftAlone.broughtBack.isEmpty());
        QVERIFY(waitsFor(trip, bags, bagsEdited));

        // With nobody left alone, the trip's merge gives way. The trip comes back undeleted and
        // the ferry returns to it, with the text of the first merge.
        const LocalDataService::SettledMerges gaveWay = LocalDataService::settleMerges(boardId, {}, context());
        QVERIFY(gaveWay.released.isEmpty());
        QCOMPARE(gaveWay.broughtBack.size(), 1);
        QCOMPARE(gaveWay.broughtBack.first().id, trip.id);
        QVERIFY(!change(trip).row.deletedAt.has_value());
        QVERIFY(waitsFor(ferry, trip, tripMerged));
        // Only the later merge failed. The ferry stays deleted here, because the first merge may
        // still turn out to be made.
        QVERIFY(change(ferry).row.deletedAt.has_value());

        // It waits for the item back until the service has it.
        const LocalDataService::SettledMerges waiting = LocalDataService::settleMerges(boardId, {}, context());
        QVERIFY(waiting.released.isEmpty() && waiting.broughtBack.isEmpty());
        inStep(trip, tripMerged);
        // The trip is in step and holds the text given at the first merge, so that one is made and
        // the ferry's deletion is released.
        QCOMPARE(LocalDataService::settleMerges(boardId, {}, context()).released, QList<QUuid>{ferry.id});
        // The trip is synced and the bags are too, so the deletion of the ferry is all that is
        // left to send.
        QCOMPARE(idsOf(LocalDataService::fetchItemsToUpload(boardId, context())), QSet<QUuid>{ferry.id});
    }

    // Every text the store keeps reads back exactly as written, whatever it
    // opens with: a board's name, an item's text and author, the copy both
    // sides agreed on and a request whose answer was lost.
    void textsReadBackAsWritten_data() { test::addAwkwardTextRows(QStringLiteral("water the plants")); }

    void textsReadBackAsWritten()
    {
        QFETCH(QString, text);
        // The same text is input and expectation, so any change on the way through the store
        // shows.
        storesEverywhereAs(text, text);
    }

    // Half a surrogate pair goes into the store as U+FFFD, as an answer of
    // the service reads it, and never as "?".
    void halfASurrogatePairIsStoredAsAReplacement_data() { test::addLoneSurrogateRows(QStringLiteral("water the plants")); }

    void halfASurrogatePairIsStoredAsAReplacement()
    {
        QFETCH(QString, text);
        QFETCH(QString, wellFormed);
        // Both texts come from the row: what goes in, and what the store has to give back in its
        // place.
        storesEverywhereAs(text, wellFormed);
    }

    // A note whose list of fields is not clean tells no more than a note of
    // the older form: every field counts as sent, and what this computer
    // held after it is not known.
    void aNoteWhoseFieldsAreNotCleanIsReadAsTheOlderForm_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<bool>("known");
        // The only list that is read as it stands: not empty, and each name in it is known.
        QTest::newRow("the status") << QByteArray(R"(["status"])") << true;
        QTest::newRow("empty") << QByteArray("[]") << false;
        QTest::newRow("only a name this version does not know") << QByteArray(R"(["title"])") << false;
        // One unknown name spoils the whole list. Keeping only the status would claim that nothing
        // else had been sent, which the note does not bear out.
        QTest::newRow("a known name beside an unknown one") << QByteArray(R"(["status","title"])") << false;
        QTest::newRow("a name, not a list") << QByteArray(R"("status")") << false;
    }

    void aNoteWhoseFieldsAreNotCleanIsReadAsTheOlderForm()
    {
        QFETCH(QByteArray, fields);
        QFETCH(bool, known);
        LocalItem row = makeItem(QUuid::createUuid(), 4, 0, false);
        context().insert(row);
        LocalItem sent = row;
        sent.status = ItemStatus::done;
        // The service writes a proper note first, and then only its list of fields is replaced.
        // The copy sent stays intact, so the status still reads done in each row.
        LocalDataService::noteUnansweredWrite({{ItemFields::Field::status}, sent, row}, context());
        storeWithMember(row.id, QStringLiteral("unansweredWrites"), "fields", fields);

        const QList<UnansweredWrite> writes = LocalDataService::unansweredWrites(row.id, context());
        QCOMPARE(writes.size(), 1);
        QCOMPARE(writes.first().sent.status, ItemStatus::done);
        // Falling back to all fields is the careful reading: a field wrongly taken as sent is
        // looked at again, while one wrongly taken as unsent would be overlooked.
        QVERIFY(writes.first().fields == (known ? ItemFields{ItemFields::Field::status} : ItemFields::all()));
        QCOMPARE(writes.first().held.has_value(), known);
    }

    // A failure halfway through a change, or at its commit, leaves the store
    // exactly as it was and reaches the caller.
    void failedChangeLeavesStoreUntouched_data()
    {
        QTest::addColumn<QString>("operation");
        // How many statements succeed before one fails. The commit counts as one: with three items
        // to apply, 2 fails the third item and 3 fails the commit.
        QTest::addColumn<int>("failAfter");
        QTest::newRow("apply remote, third item") << "applyRemoteItems" << 2;
        QTest::newRow("apply remote, commit") << "applyRemoteItems" << 3;
        QTest::newRow("delete items, second id") << "deleteLocalItems" << 1;
        QTest::newRow("delete items, commit") << "deleteLocalItems" << 2;
        // The items of the board go in the first statement and the board in the second, so a
        // failure here would leave a board without its items if nothing were rolled back.
        QTest::newRow("delete board, board record") << "deleteLocalBoard" << 1;
        QTest::newRow("delete board, commit") << "deleteLocalBoard" << 2;
        // Two ids are marked in a single statement, so the commit is already the second.
        QTest::newRow("mark synced, commit") << "markItemsSynced" << 1;
        QTest::newRow("update item, write") << "updateLocalItem" << 1;
        QTest::newRow("update board, commit") << "updateLocalBoard" << 2;
    }
    void failedChangeLeavesStoreUntouched()
    {
        QFETCH(QString, operation);
        QFETCH(int, failAfter);

        const LocalBoard board = makeBoard(QStringLiteral("Board"), true);
        context().insert(board);
        QList<LocalItem> items;
        for (int index = 0; index < 3; ++index) {
            items.append(makeItem(board.id, index));
            context().insert(items.last());
        }
        // Two items the store has and one it does not, so the failing run mixes updates with an
        // insert.
        QList<RemoteItem> remote{remoteFor(items[0]), remoteFor(items[1]), remoteFor(makeItem(board.id, 7))};
        const QStringList before = snapshot(context());

        context().failAfterStatements(failAfter);
        // The lambda makes one expression of the whole choice, as the macro needs. The error must
        // come out of the service to the caller; a quiet return would fail the test.
        QVERIFY_THROWS_EXCEPTION(StoreError, [&] {
            if (operation == QLatin1String("applyRemoteItems"))
                LocalDataService::applyRemoteItems(remote, context());
            else if (operation == QLatin1String("deleteLocalItems"))
                LocalDataService::deleteLocalItems({items[0].id, items[1].id}, context());
            else if (operation == QLatin1String("deleteLocalBoard"))
                LocalDataService::deleteLocalBoard(board.id, context());
            else if (operation == QLatin1String("markItemsSynced"))
                LocalDataService::markItemsSynced(board.id, {items[0].id, items[1].id}, context());
            else if (operation == QLatin1String("updateLocalItem")) {
                Item changed = items[0].toItem();
                changed.content = QStringLiteral("changed");
                LocalDataService::updateLocalItem(changed, context());
            } else if (operation == QLatin1String("updateLocalBoard")) {
                Board changed = board.toBoard();
                changed.name = QStringLiteral("changed");
                LocalDataService::updateLocalBoard(changed, context());
            } else {
                // Leaves only the lambda. Nothing is thrown then, so the check around it fails as
                // well.
                QFAIL("unknown operation");
            }
        }());
        // A transaction left open would take in whatever the context does next, so the service has
        // to end it before the error reaches the caller.
        QVERIFY(!context().inTransaction());
        QCOMPARE(snapshot(context()), before);
    }
};

QTEST_GUILESS_MAIN(LocalDataServiceTest)
#include "LocalDataServiceTest.moc"

#include "support/RefusingVfs.h"
#include "support/ScratchFolder.h"
#include "support/TaskOutcome.h"

#include "persistence/BackgroundStore.h"
#include "persistence/FullDisk.h"
#include "persistence/LocalDataService.h"
#include "persistence/ModelContainer.h"
#include "persistence/StorePredicate.h"
#include "persistence/StoreSchema.h"

#include "model/UuidText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <functional>
#include <mutex>

using namespace pellor;
using pellor::test::ScratchFolder;

namespace {

LocalBoard sampleBoard()
{
    LocalBoard board = LocalBoard::fromBoard(Board::makeNew(QStringLiteral("Home"), false));
    board.info = QStringLiteral("Things around the house");
    board.revision = 4;
    return board;
}

LocalItem sampleItem(const QUuid& boardId)
{
    LocalItem item;
    item.id = QUuid::createUuid();
    item.content = QStringLiteral("Fix the *gate*; it's \"stuck\" ' --");
    item.status = ItemStatus::done;
    item.boardId = boardId;
    item.createdBy = QUuid::createUuid();
    item.author = QStringLiteral("ada@example.com");
    item.createdAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    item.order = -3;
    item.updatedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'500'000, Qt::UTC);
    item.archivedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'600'000, Qt::UTC);
    item.revision = std::numeric_limits<qint64>::max();
    item.didSync = true;
    return item;
}

// The disk says it has no entry left for a new file while the test file
// layer refuses new files.
struct FileEntriesLikeTheVfs {
    FileEntriesLikeTheVfs()
    {
        ModelContainer::setFileEntriesCheck([](const QString&) { return test::RefusingVfs::refusesNewFiles(); });
    }
    ~FileEntriesLikeTheVfs() { ModelContainer::setFileEntriesCheck({}); }
    FileEntriesLikeTheVfs(const FileEntriesLikeTheVfs&) = delete;
    FileEntriesLikeTheVfs& operator=(const FileEntriesLikeTheVfs&) = delete;
};

// Reads one pragma through a connection of its own, as another program would.
QVariant pragma(const QString& path, const QString& name)
{
    QVariant value;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        database.setDatabaseName(path);
        database.open();
        QSqlQuery query(database);
        query.exec(QStringLiteral("PRAGMA ") + name);
        if (query.next())
            value = query.value(0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return value;
}

// The item table as stores of the first schemas made it; 1.1 added the
// column of unanswered writes.
QString olderItemTable(bool withUnansweredWrites)
{
    return QStringLiteral(
               "CREATE TABLE LocalItem (id TEXT NOT NULL PRIMARY KEY, content TEXT NOT NULL, status TEXT NOT NULL, "
               "boardId TEXT NOT NULL, createdBy TEXT NOT NULL, assignee TEXT, author TEXT, createdAt INTEGER NOT NULL, "
               "\"order\" INTEGER NOT NULL, updatedAt INTEGER NOT NULL, deletedAt INTEGER, archivedAt INTEGER, "
               "revision INTEGER NOT NULL DEFAULT 0, didSync INTEGER NOT NULL DEFAULT 0%1)")
        .arg(withUnansweredWrites ? QStringLiteral(", unansweredWrites TEXT") : QString());
}

// A store file open here and on the background connection.
struct TwoConnections {
    ScratchFolder dir;
    ModelContainer container{dir.filePath(QStringLiteral("default.store"))};
    BackgroundStore background{container.path()};
};

} // namespace

class ModelContainerTest : public QObject {
    Q_OBJECT
private slots:
    void newFileRecordsSchemaVersionAndWal()
    {
        ScratchFolder dir;
        const QString path = dir.filePath(QStringLiteral("nested/folder/default.store"));
        {
            ModelContainer container(path);
            QCOMPARE(container.mainContext().countBoards(StorePredicate::all()), 0);
            // The check that the store takes changes leaves the version as it is.
            container.mainContext().checkWritable();
        }
        QCOMPARE(pragma(path, QStringLiteral("user_version")).toInt(), StoreSchema::userVersion);
        QCOMPARE(pragma(path, QStringLiteral("journal_mode")).toString(), QStringLiteral("wal"));
    }

    void dataSurvivesReopeningTheFile()
    {
        ScratchFolder dir;
        const QString path = dir.filePath(QStringLiteral("default.store"));
        const LocalBoard board = sampleBoard();
        const LocalItem item = sampleItem(board.id);
        {
            ModelContainer container(path);
            container.mainContext().insert(board);
            container.mainContext().insert(item);
        }
        ModelContainer reopened(path);
        const QList<LocalBoard> boards = reopened.mainContext().fetchBoards();
        QCOMPARE(boards.size(), 1);
        QCOMPARE(boards.first().id, board.id);
        QCOMPARE(boards.first().name, board.name);
        QCOMPARE(boards.first().info, board.info);
        QCOMPARE(boards.first().createdAt, board.createdAt);
        QCOMPARE(boards.first().revision, 4);
        const QList<LocalItem> items = reopened.mainContext().fetchItems(StorePredicate::itemsOfBoard(board.id));
        QCOMPARE(items.size(), 1);
        const LocalItem& back = items.first();
        QCOMPARE(back.id, item.id);
        QCOMPARE(back.content, item.content);
        QCOMPARE(back.status, ItemStatus::done);
        QCOMPARE(back.createdBy, item.createdBy);
        QCOMPARE(back.assignee, std::optional<QUuid>());
        QCOMPARE(back.author, item.author);
        QCOMPARE(back.createdAt, item.createdAt);
        QCOMPARE(back.order, -3);
        QCOMPARE(back.updatedAt, item.updatedAt);
        QCOMPARE(back.deletedAt, std::optional<QDateTime>());
        QCOMPARE(back.archivedAt, item.archivedAt);
        QCOMPARE(back.revision, std::numeric_limits<qint64>::max());
        QVERIFY(back.didSync);
    }

    void insertingAStoredIdReplacesTheRecord()
    {
        ScratchFolder dir;
        ModelContainer container(dir.filePath(QStringLiteral("default.store")));
        ModelContext& context = container.mainContext();
        LocalBoard board = sampleBoard();
        context.insert(board);
        board.name = QStringLiteral("Renamed");
        context.insert(board);
        const QList<LocalBoard> boards = context.fetchBoards();
        QCOMPARE(boards.size(), 1);
        QCOMPARE(boards.first().name, QStringLiteral("Renamed"));
    }

    void twoContainersOnOneFileSeeEachOther()
    {
        ScratchFolder dir;
        const QString path = dir.filePath(QStringLiteral("default.store"));
        ModelContainer first(path);
        ModelContainer second(path);
        first.mainContext().insert(sampleBoard());
        QCOMPARE(second.mainContext().countBoards(StorePredicate::all()), 1);
    }

    // Work handed to the background connection runs on its thread, in its
    // own transaction: what it commits is seen here, what it throws reaches
    // the caller with nothing written, and a failure injected here for
    // tests applies to it.
    void backgroundWorkCommitsOrRollsBack()
    {
        TwoConnections files;
        ModelContext& context = files.container.mainContext();
        BackgroundStore& background = files.background;

        QThread* ranOn = nullptr;
        const LocalBoard kept = sampleBoard();
        const int boards = QCoro::waitFor(background.perform<int>(context, [&](ModelContext& store) {
            ranOn = QThread::currentThread();
            store.transaction([&] { store.insert(kept); });
            return int(store.countBoards(StorePredicate::all()));
        }));
        QCOMPARE(boards, 1);
        QVERIFY(ranOn && ranOn != QThread::currentThread());
        QCOMPARE(context.fetchBoards().first().id, kept.id);

        const auto thrown = test::awaitOutcome(background.perform<int>(context, [&](ModelContext& store) {
            store.transaction([&] {
                store.insert(sampleItem(kept.id));
                throw std::runtime_error("stop");
            });
            return 0;
        }));
        QVERIFY(thrown.error<std::runtime_error>());
        QCOMPARE(context.countItems(StorePredicate::all()), 0);

        context.failAfterStatements(1);
        const auto injected = test::awaitOutcome(background.perform<int>(context, [&](ModelContext& store) {
            store.transaction([&] {
                store.insert(sampleItem(kept.id));
                store.insert(sampleItem(kept.id));
            });
            return 0;
        }));
        QVERIFY(injected.error<StoreError>());
        QCOMPARE(context.countItems(StorePredicate::all()), 0);
        // Taken over by the work above: this side writes again.
        context.insert(sampleItem(kept.id));
        QCOMPARE(context.countItems(StorePredicate::all()), 1);
    }

    // A write made here while the background holds the write lock waits for
    // its commit and then lands; neither side fails or loses a row.
    void aWriteHereWaitsForTheBackgroundTransaction()
    {
        TwoConnections files;
        ModelContext& context = files.container.mainContext();
        BackgroundStore& background = files.background;
        const LocalBoard board = sampleBoard();
        context.insert(board);

        std::atomic<bool> holdsTheLock = false;
        QCoro::Task<int> work = background.perform<int>(context, [&](ModelContext& store) {
            store.transaction([&] {
                store.insert(sampleItem(board.id));
                holdsTheLock = true;
                QThread::msleep(150);
                store.insert(sampleItem(board.id));
            });
            return 0;
        });
        while (!holdsTheLock)
            QThread::msleep(1);
        context.insert(sampleItem(board.id));
        QCOMPARE(context.countItems(StorePredicate::all()), 3);
        QCOMPARE(QCoro::waitFor(std::move(work)), 0);
    }

    void fileOfANewerSchemaIsRefused()
    {
        ScratchFolder dir;
        const QString path = dir.filePath(QStringLiteral("default.store"));
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
            database.setDatabaseName(path);
            QVERIFY(database.open());
            QVERIFY(QSqlQuery(database).exec(QStringLiteral("PRAGMA user_version = 20000")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("newer"));
        QVERIFY_THROWS_EXCEPTION(StoreError, ModelContainer container(path));
    }

    // A store written before items remembered their unanswered changes opens
    // with every item intact and remembers them from then on, across reopening.
    void storeOfTheFirstSchemaIsUpgraded()
    {
        ScratchFolder dir;
        const QString path = dir.filePath(QStringLiteral("default.store"));
        const QUuid itemId = QUuid::createUuid();
        const QUuid boardId = QUuid::createUuid();
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            database.setDatabaseName(path);
            QVERIFY(database.open());
            QSqlQuery query(database);
            QVERIFY(query.exec(olderItemTable(false)));
            QVERIFY(query.exec(QStringLiteral(
                "INSERT INTO LocalItem VALUES ('%1', 'paint the porch', 'DONE', '%2', '%3', NULL, NULL, "
                "1700000000000, 2, 1700000100000, NULL, NULL, 7, 0)")
                                   .arg(uuidText(itemId), uuidText(boardId), uuidText(QUuid::createUuid()))));
            QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = 10000")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));

        LocalItem sent;
        {
            ModelContainer container(path);
            ModelContext& context = container.mainContext();
            const std::optional<LocalItem> stored = LocalDataService::fetchLocalItem(itemId, context);
            QVERIFY(stored.has_value());
            QCOMPARE(stored->content, QStringLiteral("paint the porch"));
            QCOMPARE(stored->status, ItemStatus::done);
            QCOMPARE(stored->revision, 7);
            QVERIFY(!stored->didSync);
            QVERIFY(LocalDataService::unansweredWrites(itemId, context).isEmpty());

            sent = *stored;
            sent.content = QStringLiteral("paint the porch white");
            LocalDataService::noteUnansweredWrite(UnansweredWrite{{ItemFields::Field::content}, sent, sent}, context);
            LocalItem later = *stored;
            later.updatedAt = stored->updatedAt.addSecs(1); // keeps the row's own fields apart from the note
            context.update(later);
        }
        QCOMPARE(pragma(path, QStringLiteral("user_version")).toInt(), StoreSchema::userVersion);

        ModelContainer reopened(path);
        const QList<UnansweredWrite> writes = LocalDataService::unansweredWrites(itemId, reopened.mainContext());
        QCOMPARE(writes.size(), 1);
        QCOMPARE(writes.first().fields, ItemFields{ItemFields::Field::content});
        QCOMPARE(writes.first().sent.content, QStringLiteral("paint the porch white"));
        QCOMPARE(writes.first().sent.boardId, boardId);
        LocalDataService::forgetUnansweredWrites(itemId, reopened.mainContext());
        QVERIFY(LocalDataService::unansweredWrites(itemId, reopened.mainContext()).isEmpty());
    }

    // A store of 1.1 noted whole items as sent. Opened, it keeps every item,
    // and each note becomes a change of every field, sent as noted; what this
    // computer held after it is not known (the row may hold a later change);
    // items waiting for upload have no base yet.
    void storeOfTheSecondSchemaIsUpgradedInPlace()
    {
        ScratchFolder dir;
        const QString path = dir.filePath(QStringLiteral("default.store"));
        const QUuid boardId = QUuid::createUuid();
        LocalItem row = sampleItem(boardId);
        row.status = ItemStatus::todo;
        row.revision = 7;
        row.didSync = false;
        LocalItem sent = row;
        sent.status = ItemStatus::done;
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            database.setDatabaseName(path);
            QVERIFY(database.open());
            QSqlQuery query(database);
            QVERIFY(query.exec(olderItemTable(true)));
            QVERIFY(query.prepare(QStringLiteral(
                "INSERT INTO LocalItem VALUES (?, ?, 'TODO', ?, ?, NULL, NULL, 1700000000000, 2, 1700000100000, NULL, "
                "NULL, 7, 0, ?)")));
            query.addBindValue(uuidText(row.id));
            query.addBindValue(row.content);
            query.addBindValue(uuidText(boardId));
            query.addBindValue(uuidText(row.createdBy));
            query.addBindValue(QString::fromUtf8(
                QJsonDocument(QJsonArray{sent.toRemoteItem().toJson(), QJsonObject{{"not", "a write"}}})
                    .toJson(QJsonDocument::Compact)));
            QVERIFY(query.exec());
            QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = 10100")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));

        {
            ModelContainer container(path);
            ModelContext& context = container.mainContext();
            const std::optional<LocalDataService::PendingChange> change
                = LocalDataService::fetchPendingChange(row.id, context);
            QVERIFY(change.has_value());
            QCOMPARE(change->row.content, row.content);
            QCOMPARE(change->row.status, ItemStatus::todo);
            QVERIFY(!change->base.has_value());
            QCOMPARE(change->writes.size(), 1);
            QCOMPARE(change->writes.first().fields, ItemFields::all());
            QCOMPARE(change->writes.first().sent.status, ItemStatus::done);
            QVERIFY(!change->writes.first().held.has_value());
        }
        QCOMPARE(pragma(path, QStringLiteral("user_version")).toInt(), StoreSchema::userVersion);
        // Rewritten in the new form: it reads the same once the row changes.
        ModelContainer reopened(path);
        LocalItem later = *LocalDataService::fetchLocalItem(row.id, reopened.mainContext());
        later.status = ItemStatus::inProgress;
        reopened.mainContext().update(later);
        const QList<UnansweredWrite> writes = LocalDataService::unansweredWrites(row.id, reopened.mainContext());
        QCOMPARE(writes.size(), 1);
        QCOMPARE(writes.first().sent.status, ItemStatus::done);
        QVERIFY(!writes.first().held.has_value());
    }

    // The store the last release of schema 1.1 wrote for a user who edited an
    // item, lost the answer (the service applied it), then edited it again
    // offline (see fixtures/store-1.1.0). Upgraded, the row keeps the later
    // edit and both notes stay, each with what was held after it unknown.
    void storeTheLastReleaseWroteIsUpgraded()
    {
        ScratchFolder dir;
        const QString path = dir.filePath(QStringLiteral("default.store"));
        QVERIFY(QFile::copy(QStringLiteral(PELLOR_FIXTURES_DIR "/store-1.1.0/default.store"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(pragma(path, QStringLiteral("user_version")).toInt(), 1'01'00);

        QUuid itemId;
        {
            ModelContainer container(path);
            ModelContext& context = container.mainContext();
            for (const LocalItem& item : context.fetchItems(StorePredicate::all())) {
                if (item.content.startsWith(QStringLiteral("water the plants")))
                    itemId = item.id;
            }
            QVERIFY(!itemId.isNull());
            const std::optional<LocalDataService::PendingChange> change
                = LocalDataService::fetchPendingChange(itemId, context);
            QVERIFY(change.has_value());
            QCOMPARE(change->row.content, QStringLiteral("water the plants on Tuesday"));
            QVERIFY(!change->row.didSync);
            QVERIFY(!change->base.has_value());
            QCOMPARE(change->writes.size(), 2);
            QCOMPARE(change->writes.at(0).sent.content, QStringLiteral("water the plants on Monday"));
            QCOMPARE(change->writes.at(1).sent.content, QStringLiteral("water the plants on Tuesday"));
            for (const UnansweredWrite& write : change->writes) {
                QCOMPARE(write.fields, ItemFields::all());
                QVERIFY(!write.held.has_value());
            }
        }
        QCOMPARE(pragma(path, QStringLiteral("user_version")).toInt(), StoreSchema::userVersion);
    }

    // A store of schema 1.2 gains the table of unconfirmed moves, and a merge
    // it held back, marked without the merged text, is still read as one.
    void storeOfTheThirdSchemaIsUpgraded()
    {
        ScratchFolder dir;
        const QString path = dir.filePath(QStringLiteral("default.store"));
        const QUuid boardId = QUuid::createUuid();
        const QUuid mergedInto = QUuid::createUuid();
        LocalItem merged = sampleItem(boardId);
        merged.deletedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'200'000, Qt::UTC);
        merged.didSync = false;
        {
            ModelContainer container(path);
            ModelContext& context = container.mainContext();
            context.insert(merged);
            context.run(QStringLiteral("UPDATE LocalItem SET syncBase = ? WHERE id = ?"),
                        {QStringLiteral("{\"mergedInto\":\"%1\"}").arg(uuidText(mergedInto)), uuidText(merged.id)});
            context.run(QStringLiteral("DROP TABLE PendingMove"));
            context.run(QStringLiteral("PRAGMA user_version = 10200"));
        }

        ModelContainer container(path);
        ModelContext& context = container.mainContext();
        QCOMPARE(pragma(path, QStringLiteral("user_version")).toInt(), StoreSchema::userVersion);
        const std::optional<LocalDataService::PendingChange> change
            = LocalDataService::fetchPendingChange(merged.id, context);
        QVERIFY(change && change->mergedInto);
        QCOMPARE(change->mergedInto->target, mergedInto);
        QVERIFY(change->mergedInto->text.isEmpty());
        const PendingMove move{QUuid::createUuid(), boardId, QUuid::createUuid(), std::nullopt, std::nullopt};
        LocalDataService::notePendingMove(move, context);
        QCOMPARE(LocalDataService::fetchPendingMove(move.itemId, context), std::optional<PendingMove>(move));
    }

    // A store of schema 1.3 keeps its unconfirmed moves, which do not know
    // where the target board's changes stood; moves written down now do.
    void storeOfTheFourthSchemaIsUpgraded()
    {
        ScratchFolder dir;
        const QString path = dir.filePath(QStringLiteral("default.store"));
        const PendingMove older{QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid(), std::nullopt, std::nullopt};
        {
            ModelContainer container(path);
            ModelContext& context = container.mainContext();
            context.run(QStringLiteral("DROP TABLE PendingMove"));
            context.run(QStringLiteral("CREATE TABLE PendingMove (itemId TEXT NOT NULL PRIMARY KEY, sourceBoardId TEXT "
                                       "NOT NULL, targetBoardId TEXT NOT NULL, copyId TEXT)"));
            context.run(QStringLiteral("INSERT INTO PendingMove VALUES (?, ?, ?, NULL)"),
                        {uuidText(older.itemId), uuidText(older.sourceBoardId), uuidText(older.targetBoardId)});
            context.run(QStringLiteral("PRAGMA user_version = 10300"));
        }

        ModelContainer container(path);
        ModelContext& context = container.mainContext();
        QCOMPARE(pragma(path, QStringLiteral("user_version")).toInt(), StoreSchema::userVersion);
        QCOMPARE(LocalDataService::fetchPendingMove(older.itemId, context), std::optional<PendingMove>(older));
        const PendingMove newer{QUuid::createUuid(), older.sourceBoardId, older.targetBoardId, std::nullopt, 42};
        LocalDataService::notePendingMove(newer, context);
        QCOMPARE(LocalDataService::fetchPendingMove(newer.itemId, context), std::optional<PendingMove>(newer));
    }

    // A full disk or a store the user may not write still opens, so what it
    // holds can be seen; only the changes are refused, and told. A store
    // left open keeps its log, as after a killed run; one closed cleanly
    // keeps none, and on a full disk its shared index and its log cannot be
    // made again, nor on a disk with room for data but no entry left for a
    // file. What the attempt to write made beside such a store goes again.
    void storeThatCannotBeWrittenStillOpens_data()
    {
        QTest::addColumn<int>("refusal");
        QTest::addColumn<bool>("closedCleanly");
        for (const bool closed : {false, true}) {
            const QByteArray left = closed ? "closed cleanly" : "left open";
            QTest::newRow("full disk, " + left) << int(test::RefusingVfs::Refusal::diskFull) << closed;
            QTest::newRow("read-only store, " + left) << int(test::RefusingVfs::Refusal::readOnly) << closed;
        }
        // Left open, the store needs no new file, and writes go on.
        QTest::newRow("no file entries, closed cleanly") << int(test::RefusingVfs::Refusal::noFileEntries) << true;
    }

    void storeThatCannotBeWrittenStillOpens()
    {
        QFETCH(int, refusal);
        QFETCH(bool, closedCleanly);
        test::RefusingVfs::Allowing allowing;
        const FileEntriesLikeTheVfs entries;
        ScratchFolder dir;
        const QString path = dir.filePath(QStringLiteral("default.store"));
        const LocalBoard board = sampleBoard();
        auto earlier = std::make_unique<ModelContainer>(path);
        earlier->mainContext().insert(board);
        earlier->mainContext().insert(sampleItem(board.id));
        if (closedCleanly) {
            earlier.reset();
            QVERIFY(!QFile::exists(path + QStringLiteral("-shm")));
        }
        const auto besideTheStore = [&] {
            return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        };
        const QStringList before = besideTheStore();

        test::RefusingVfs::refuse(test::RefusingVfs::Refusal(refusal));
        const bool noRoom = refusal != int(test::RefusingVfs::Refusal::readOnly);
        // Told as a full disk, with what to do: where the store is open for
        // changes, room is all it takes; where it could only be opened for
        // reading, a new start too.
        const QString toldOfRoom = closedCleanly ? QStringLiteral("The store could not save the change: the disk is "
                                                                  "full; free some space on it and start Pellor again")
                                                 : QStringLiteral("The store could not save the change: the disk is "
                                                                  "full; free some space on it and try again");
        // What a change was refused with; a full disk's words are marked as such.
        const auto refusalOf = [&](const std::function<void()>& change) {
            try {
                change();
            } catch (const StoreError& error) {
                return error.isFullDisk() ? error.message() : QStringLiteral("not told as a full disk: ") + error.message();
            }
            return QStringLiteral("a change was saved");
        };
        {
            ModelContainer reopened(path);
            ModelContext& context = reopened.mainContext();
            QCOMPARE(context.fetchBoards().size(), 1);
            QCOMPARE(context.countItems(StorePredicate::itemsOfBoard(board.id)), 1);
            const QString single = refusalOf([&] { context.insert(sampleItem(board.id)); });
            const QString together = refusalOf([&] { context.transaction([&] { context.insert(sampleItem(board.id)); }); });
            // The check that changes nothing is refused the same way.
            const QString checked = refusalOf([&] { context.checkWritable(); });
            // The store writer's connection opens the same way.
            ModelContainer writer(path, ModelContainer::Commits::syncedHere);
            const QString written = refusalOf([&] { writer.mainContext().insert(sampleItem(board.id)); });
            QCOMPARE(writer.mainContext().countItems(StorePredicate::all()), 1);
            if (noRoom) {
                QCOMPARE(single, toldOfRoom);
                QCOMPARE(together, toldOfRoom);
                QCOMPARE(checked, toldOfRoom);
                QCOMPARE(written, toldOfRoom);
            } else {
                // Plain words, never SQLite's raw ones, and told as the
                // change refused: the store was read.
                const QString toldReadOnly = QStringLiteral("not told as a full disk: The store could not save the "
                                                            "change: its file can only be read; allow writing to it "
                                                            "and its folder, then try again");
                QCOMPARE(single, toldReadOnly);
                QCOMPARE(together, toldReadOnly);
                QCOMPARE(checked, toldReadOnly);
                QCOMPARE(written, toldReadOnly);
            }
            if (noRoom && closedCleanly)
                QCOMPARE(besideTheStore(), before);
            if (noRoom && !closedCleanly) {
                // Room made meanwhile lets the next change through.
                test::RefusingVfs::allow();
                context.checkWritable();
                context.insert(sampleItem(board.id));
                writer.mainContext().insert(sampleItem(board.id));
                QCOMPARE(context.countItems(StorePredicate::all()), 3);
            }
        }
        if (noRoom && closedCleanly)
            QCOMPARE(besideTheStore(), before);
    }

    // The store is a link to a file in another folder: the log put on the
    // disk after each commit is the one beside that file, where SQLite keeps it.
    void linkedStoreFlushesTheLogBesideItsFile()
    {
        ScratchFolder target;
        ScratchFolder linkFolder;
        const QString storeFile = target.filePath(QStringLiteral("default.store"));
        const QString link = linkFolder.filePath(QStringLiteral("default.store"));
        QVERIFY(QFile::link(storeFile, link));
        std::mutex mutex;
        QList<QByteArray> flushed;
        {
            ModelContainer container(link, ModelContainer::Commits::flushedElsewhere, [&](const QByteArray& logPath) {
                const std::lock_guard lock(mutex);
                flushed.append(logPath);
                return 0;
            });
            container.mainContext().insert(sampleBoard());
        }
        const std::lock_guard lock(mutex);
        QVERIFY(!flushed.isEmpty());
        for (const QByteArray& logPath : std::as_const(flushed))
            QCOMPARE(QFile::decodeName(logPath), QFileInfo(storeFile).canonicalFilePath() + QStringLiteral("-wal"));
    }

    // The store is a link to a file in another folder, where a run that was
    // killed left a log holding the latest items; the disk is full. SQLite
    // opens the file the link leads to, and its log: the store opens for
    // reading with every item, and leaves both files as they were.
    void linkedStoreWithALogOpensWhole()
    {
        test::RefusingVfs::Allowing allowing;
        ScratchFolder target;
        ScratchFolder linkFolder;
        const QString storeFile = target.filePath(QStringLiteral("default.store"));
        const QString link = linkFolder.filePath(QStringLiteral("default.store"));
        const LocalBoard board = sampleBoard();
        {
            ScratchFolder running;
            const QString runningPath = running.filePath(QStringLiteral("default.store"));
            ModelContainer writing(runningPath);
            writing.mainContext().insert(board);
            for (int index = 0; index < 40; ++index)
                writing.mainContext().insert(sampleItem(board.id));
            // A reader keeps what follows in the log, out of the store file.
            ModelContainer reader(runningPath);
            reader.mainContext().readTransaction([&] {
                QCOMPARE(reader.mainContext().countItems(StorePredicate::all()), 40);
                for (int index = 0; index < 10; ++index)
                    writing.mainContext().insert(sampleItem(board.id));
                for (const QString& suffix : {QString(), QStringLiteral("-wal")})
                    QVERIFY(QFile::copy(runningPath + suffix, storeFile + suffix));
            });
        }
        const qint64 logSize = QFileInfo(storeFile + QStringLiteral("-wal")).size();
        QVERIFY(logSize > 0);
        QVERIFY(QFile::link(storeFile, link));

        test::RefusingVfs::refuse(test::RefusingVfs::Refusal::diskFull);
        {
            ModelContainer reopened(link);
            QCOMPARE(reopened.mainContext().countItems(StorePredicate::itemsOfBoard(board.id)), 50);
            QVERIFY_THROWS_EXCEPTION(StoreError, reopened.mainContext().insert(sampleItem(board.id)));
        }
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("default.store"), QStringLiteral("default.store-wal")}));
        QCOMPARE(QFileInfo(storeFile + QStringLiteral("-wal")).size(), logSize);
        QCOMPARE(QDir(linkFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList({QStringLiteral("default.store")}));

        // With room again, the log is taken in.
        test::RefusingVfs::allow();
        ModelContainer withRoom(link);
        QCOMPARE(withRoom.mainContext().countItems(StorePredicate::itemsOfBoard(board.id)), 50);
        withRoom.mainContext().insert(sampleItem(board.id));
    }

    void unopenablePathIsReported()
    {
        ScratchFolder dir;
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(StoreError, ModelContainer container(blocker.fileName() + QStringLiteral("/default.store")));
    }

    void transactionCommitsTogetherOrNotAtAll()
    {
        ScratchFolder dir;
        ModelContainer container(dir.filePath(QStringLiteral("default.store")));
        ModelContext& context = container.mainContext();
        const LocalBoard kept = sampleBoard();
        context.transaction([&] {
            context.insert(kept);
            context.insert(sampleItem(kept.id));
        });
        QCOMPARE(context.countItems(StorePredicate::all()), 1);

        QVERIFY_THROWS_EXCEPTION(std::runtime_error, context.transaction([&] {
            context.insert(sampleBoard());
            context.transaction([&] { context.insert(sampleItem(kept.id)); }); // the inner part joins the outer
            throw std::runtime_error("stop");
        }));
        QCOMPARE(context.countBoards(StorePredicate::all()), 1);
        QCOMPARE(context.countItems(StorePredicate::all()), 1);
        QVERIFY(!context.inTransaction());

        // A failure swallowed inside still keeps the outer part from committing.
        QVERIFY_THROWS_EXCEPTION(StoreError, context.transaction([&] {
            context.insert(sampleBoard());
            try {
                context.transaction([] { throw StoreError(QStringLiteral("inner")); });
            } catch (const StoreError&) {
            }
        }));
        QCOMPARE(context.countBoards(StorePredicate::all()), 1);
    }

    // Rows are read through SQLite itself; every kind of text and every
    // absent value comes back as it was written.
    void textsAndAbsentValuesComeBack_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("withOptionals");
        QTest::newRow("empty, nothing optional") << QStringLiteral("") << false;
        QTest::newRow("accents and emoji") << QStringLiteral("Caf\u00e9 \U0001F680 \u4e2d\u6587 \u00df") << true;
        QTest::newRow("long markdown") << QStringLiteral("- [ ] line\n").repeated(20000) << true;
        QTest::newRow("quotes and SQL") << QStringLiteral("'); DROP TABLE LocalItem; --") << false;
    }
    void textsAndAbsentValuesComeBack()
    {
        QFETCH(QString, content);
        QFETCH(bool, withOptionals);
        ScratchFolder dir;
        ModelContainer container(dir.filePath(QStringLiteral("default.store")));
        ModelContext& context = container.mainContext();
        LocalItem item = sampleItem(QUuid::createUuid());
        item.content = content;
        item.assignee = withOptionals ? std::optional<QUuid>(QUuid::createUuid()) : std::nullopt;
        item.author = withOptionals ? std::optional<QString>(QStringLiteral("\u00c5sa")) : std::nullopt;
        item.deletedAt = withOptionals ? std::optional<QDateTime>(item.updatedAt) : std::nullopt;
        item.archivedAt = withOptionals ? std::optional<QDateTime>(item.createdAt) : std::nullopt;
        context.insert(item);

        const QList<LocalItem> items = context.fetchItems(StorePredicate::itemById(item.id));
        QCOMPARE(items.size(), 1);
        const LocalItem& back = items.first();
        QCOMPARE(back.content, content);
        QCOMPARE(back.assignee, item.assignee);
        QCOMPARE(back.author, item.author);
        QCOMPARE(back.deletedAt, item.deletedAt);
        QCOMPARE(back.archivedAt, item.archivedAt);
        QCOMPARE(back.boardId, item.boardId);
    }

    // Values written by something other than this store read safely.
    void unexpectedStoredValuesReadSafely()
    {
        ScratchFolder dir;
        ModelContainer container(dir.filePath(QStringLiteral("default.store")));
        ModelContext& context = container.mainContext();
        const LocalItem item = sampleItem(QUuid::createUuid());
        context.insert(item);
        context.run(QStringLiteral("UPDATE LocalItem SET status = ?, createdBy = ? WHERE id = ?"),
                    {QStringLiteral("ARCHIVED"), QStringLiteral("not-a-uuid"), uuidText(item.id)});
        const QList<LocalItem> items = context.fetchItems(StorePredicate::all());
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().status, ItemStatus::todo);
        QVERIFY(items.first().createdBy.isNull());
        QCOMPARE(items.first().id, item.id);
    }

    // Reads share the writer's connection: inside a transaction they see its
    // writes, and a rollback takes them away again.
    void readsSeeTheOpenTransaction()
    {
        ScratchFolder dir;
        ModelContainer container(dir.filePath(QStringLiteral("default.store")));
        ModelContext& context = container.mainContext();
        const LocalBoard board = sampleBoard();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, context.transaction([&] {
            context.insert(board);
            context.insert(sampleItem(board.id));
            QCOMPARE(context.fetchBoards().size(), 1);
            QCOMPARE(context.fetchItems(StorePredicate::itemsOfBoard(board.id)).size(), 1);
            throw std::runtime_error("undo");
        }));
        QCOMPARE(context.fetchBoards().size(), 0);
        QCOMPARE(context.fetchItems(StorePredicate::all()).size(), 0);
    }

    void itemsOfOneBoardComeNewestFirst()
    {
        ScratchFolder dir;
        ModelContainer container(dir.filePath(QStringLiteral("default.store")));
        ModelContext& context = container.mainContext();
        const QUuid boardId = QUuid::createUuid();
        const QList<qint64> updates{300, 100, 500, 200};
        for (qint64 update : updates) {
            LocalItem item = sampleItem(boardId);
            item.updatedAt = QDateTime::fromMSecsSinceEpoch(update * 1000, Qt::UTC);
            context.insert(item);
        }
        context.insert(sampleItem(QUuid::createUuid())); // another board's
        // The same statement twice: the second read starts from the first row again.
        for (int round = 0; round < 2; ++round) {
            const QList<LocalItem> items = context.fetchItems(StorePredicate::itemsOfBoardFromRevision(boardId, 0),
                                                              ModelContext::ItemOrder::newestUpdateFirst);
            QList<qint64> seen;
            for (const LocalItem& item : items)
                seen.append(item.updatedAt.toMSecsSinceEpoch() / 1000);
            QCOMPARE(seen, (QList<qint64>{500, 300, 200, 100}));
        }
    }

    // Statements read straight from SQLite are let go with the context, so
    // the file closes cleanly and SQLite folds its log back in.
    void closingAfterReadsLeavesNoLogBehind()
    {
        ScratchFolder dir;
        const QString path = dir.filePath(QStringLiteral("default.store"));
        {
            ModelContainer container(path);
            ModelContext& context = container.mainContext();
            const LocalBoard board = sampleBoard();
            context.insert(board);
            context.insert(sampleItem(board.id));
            QCOMPARE(context.fetchBoards().size(), 1);
            QCOMPARE(context.fetchItems(StorePredicate::all()).size(), 1);
            QVERIFY(QFile::exists(path + QStringLiteral("-wal")));
        }
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    }

    // SQLite's reason and the driver's are told apart, not run together.
    void fileThatIsNotAStoreIsRefusedWithAReadableReason()
    {
        ScratchFolder dir;
        const QString path = dir.filePath(QStringLiteral("default.store"));
        QFile garbage(path);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(8192, 'x'));
        garbage.close();
        try {
            ModelContainer container(path);
            QFAIL("a file that is not a database opened");
        } catch (const StoreError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("file is not a database (")), qPrintable(error.message()));
        }
    }
};

QTEST_GUILESS_MAIN(ModelContainerTest)
#include "ModelContainerTest.moc"

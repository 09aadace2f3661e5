#include "persistence/ModelContainer.h"
#include "persistence/StoreSchema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace pellor;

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

} // namespace

class ModelContainerTest : public QObject {
    Q_OBJECT
private slots:
    void newFileRecordsSchemaVersionAndWal()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nested/folder/default.store"));
        {
            ModelContainer container(path);
            QCOMPARE(container.mainContext().countBoards(StorePredicate::all()), 0);
        }
        QCOMPARE(pragma(path, QStringLiteral("user_version")).toInt(), StoreSchema::userVersion);
        QCOMPARE(pragma(path, QStringLiteral("journal_mode")).toString(), QStringLiteral("wal"));
    }

    void dataSurvivesReopeningTheFile()
    {
        QTemporaryDir dir;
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
        QTemporaryDir dir;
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
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("default.store"));
        ModelContainer first(path);
        ModelContainer second(path);
        first.mainContext().insert(sampleBoard());
        QCOMPARE(second.mainContext().countBoards(StorePredicate::all()), 1);
    }

    void fileOfANewerSchemaIsRefused()
    {
        QTemporaryDir dir;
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

    void unopenablePathIsReported()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(StoreError, ModelContainer container(blocker.fileName() + QStringLiteral("/default.store")));
    }

    void transactionCommitsTogetherOrNotAtAll()
    {
        QTemporaryDir dir;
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
};

QTEST_GUILESS_MAIN(ModelContainerTest)
#include "ModelContainerTest.moc"

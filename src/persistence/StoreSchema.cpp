#include "persistence/StoreSchema.h"

#include "persistence/LocalDataService.h"
#include "persistence/ModelContext.h"
#include "persistence/StoreError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace pellor {

namespace {

// Dates are whole milliseconds since the Unix epoch, UTC; identifiers are
// their upper-case 36-character text; flags are 0 or 1.
const char* const createStatements[] = {
    R"(CREATE TABLE IF NOT EXISTS LocalBoard (
        id TEXT NOT NULL PRIMARY KEY,
        name TEXT NOT NULL,
        createdAt INTEGER NOT NULL,
        syncWithServer INTEGER NOT NULL DEFAULT 0,
        updatedAt INTEGER NOT NULL,
        deletedAt INTEGER,
        createdBy TEXT NOT NULL DEFAULT 'n/a',
        info TEXT,
        isActive INTEGER NOT NULL DEFAULT 1,
        revision INTEGER NOT NULL DEFAULT 0
    ))",
    R"(CREATE TABLE IF NOT EXISTS LocalItem (
        id TEXT NOT NULL PRIMARY KEY,
        content TEXT NOT NULL,
        status TEXT NOT NULL,
        boardId TEXT NOT NULL,
        createdBy TEXT NOT NULL,
        assignee TEXT,
        author TEXT,
        createdAt INTEGER NOT NULL,
        "order" INTEGER NOT NULL,
        updatedAt INTEGER NOT NULL,
        deletedAt INTEGER,
        archivedAt INTEGER,
        revision INTEGER NOT NULL DEFAULT 0,
        didSync INTEGER NOT NULL DEFAULT 0,
        unansweredWrites TEXT,
        syncBase TEXT
    ))",
    // Moves of items off a cloud board that the service has not confirmed
    // yet (LocalDataService): the item, the boards, and for a move onto a
    // local board the copy made there.
    R"(CREATE TABLE IF NOT EXISTS PendingMove (
        itemId TEXT NOT NULL PRIMARY KEY,
        sourceBoardId TEXT NOT NULL,
        targetBoardId TEXT NOT NULL,
        copyId TEXT,
        targetCheckpoint INTEGER
    ))",
    // A board's items, newest update first.
    "CREATE INDEX IF NOT EXISTS LocalItem_board_updatedAt ON LocalItem (boardId, updatedAt)",
    // A board's unsynced items, for the upload of a sync.
    "CREATE INDEX IF NOT EXISTS LocalItem_board_didSync ON LocalItem (boardId, didSync)",
};

void run(QSqlDatabase& database, const QString& statement)
{
    QSqlQuery query(database);
    // A full disk is told by the failure itself: the rollback after it
    // leaves the connection with a failure of its own.
    if (!query.exec(statement))
        throw StoreError::fromConnection(ModelContext::handleOf(database), QStringLiteral("The store could not be set up"),
                                         StoreError::describe(query.lastError()));
}

bool hasColumn(QSqlDatabase& database, const QString& table, const QString& column)
{
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        throw StoreError(QStringLiteral("The store could not be read: %1").arg(StoreError::describe(query.lastError())));
    while (query.next()) {
        if (query.value(1).toString() == column)
            return true;
    }
    return false;
}

int storedVersion(QSqlDatabase& database)
{
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        throw StoreError(QStringLiteral("The store's version could not be read: %1").arg(StoreError::describe(query.lastError())));
    return query.value(0).toInt();
}

} // namespace

void StoreSchema::apply(QSqlDatabase& database)
{
    const int version = storedVersion(database);
    if (version > userVersion)
        throw StoreError(QStringLiteral("The store was written by a newer version of Pellor (schema %1).").arg(version));
    if (version == userVersion)
        return;
    // Stores of 1.1 keep their notes of unanswered changes in the older form
    // until they are rewritten below; the version moves on with them.
    const bool rewritesNotes = version == 1'01'00;
    run(database, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const char* statement : createStatements)
            run(database, QString::fromUtf8(statement));
        // Stores of 1.0 lack the changes sent without an answer; their items
        // start with none.
        if (!hasColumn(database, QStringLiteral("LocalItem"), QStringLiteral("unansweredWrites")))
            run(database, QStringLiteral("ALTER TABLE LocalItem ADD COLUMN unansweredWrites TEXT"));
        // Items waiting for upload in older stores have no base: a sync
        // settles a field both sides hold differently for the service.
        if (!hasColumn(database, QStringLiteral("LocalItem"), QStringLiteral("syncBase")))
            run(database, QStringLiteral("ALTER TABLE LocalItem ADD COLUMN syncBase TEXT"));
        // Moves written down by 1.3 do not know where the target board's
        // changes stood: they are settled from its checkpoint as it is then.
        if (!hasColumn(database, QStringLiteral("PendingMove"), QStringLiteral("targetCheckpoint")))
            run(database, QStringLiteral("ALTER TABLE PendingMove ADD COLUMN targetCheckpoint INTEGER"));
        if (!rewritesNotes)
            run(database, QStringLiteral("PRAGMA user_version = %1").arg(userVersion));
        run(database, QStringLiteral("COMMIT"));
    } catch (const StoreError&) {
        QSqlQuery(database).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    if (rewritesNotes) {
        ModelContext context(database.connectionName());
        try {
            context.transaction([&] {
                LocalDataService::upgradeUnansweredWrites(context);
                context.run(QStringLiteral("PRAGMA user_version = %1").arg(userVersion));
            });
        } catch (const StoreError& error) {
            throw StoreError(QStringLiteral("The store could not be set up: %1").arg(error.message()));
        }
    }
}

bool StoreSchema::isSetUp(QSqlDatabase& database)
{
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next())
        throw StoreError(QStringLiteral("The store could not be read: %1").arg(StoreError::describe(query.lastError())));
    return query.value(0).toInt() > 0;
}

QString StoreSchema::boardColumns()
{
    return QStringLiteral("id, name, createdAt, syncWithServer, updatedAt, deletedAt, createdBy, info, isActive, revision");
}

QString StoreSchema::itemColumns()
{
    return QStringLiteral("id, content, status, boardId, createdBy, assignee, author, createdAt, \"order\", updatedAt, "
                          "deletedAt, archivedAt, revision, didSync");
}

} // namespace pellor

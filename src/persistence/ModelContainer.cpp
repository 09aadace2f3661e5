#include "persistence/ModelContainer.h"

#include "persistence/StoreSchema.h"
#include "persistence/StoreWriterTurns.h"
#include "persistence/WalFlusher.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>

namespace pellor {

namespace {

QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("pellor-store-%1").arg(counter.fetchAndAddRelaxed(1));
}

void runPragma(QSqlDatabase& database, const QString& pragma)
{
    QSqlQuery query(database);
    if (!query.exec(pragma))
        throw StoreError(QStringLiteral("The store could not be set up: %1").arg(StoreError::describe(query.lastError())));
}

} // namespace

ModelContainer::ModelContainer(const QString& path, Commits commits, WalFlusher::FlushLog flushLog)
    : m_path(path)
    , m_connectionName(nextConnectionName())
{
    const QFileInfo file(path);
    if (!QDir().mkpath(file.absolutePath()))
        throw StoreError(QStringLiteral("The store's folder could not be created: %1").arg(file.absolutePath()));
    bool noRoom = false;
    try {
        openWritable(commits, std::move(flushLog));
    } catch (...) {
        m_flusher.reset();
        noRoom = failedForRoom();
        QSqlDatabase::removeDatabase(m_connectionName);
        if (!noRoom)
            throw;
    }
    if (noRoom) {
        // A store closed cleanly keeps no log, and its shared index must be
        // made anew: on a full disk that fails. Everything is in the store
        // file itself then, so it is shown as it is, and changes are refused.
        openReadingOnly();
        return;
    }
    m_context = std::make_unique<ModelContext>(m_connectionName);
}

void ModelContainer::openWritable(Commits commits, WalFlusher::FlushLog flushLog)
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    database.setDatabaseName(m_path);
    if (!database.open())
        throw StoreError(QStringLiteral("The store could not be opened: %1").arg(StoreError::describe(database.lastError())));
    // A connection that finds the store taken by another (a sync storing
    // its answer) waits for it, and gets its turn as soon as it frees.
    sqlite3* connection = ModelContext::handleOf(database);
    if (connection)
        StoreWriterTurns::install(connection);
    runPragma(database, QStringLiteral("PRAGMA journal_mode = WAL"));
    // A log grown long under heavy writing does not keep its size once it
    // starts over. Not in one commit, though: cutting a long log takes a
    // while, and holds the other connection's commits off; the flusher and
    // the store writer cut it down in short steps instead.
    const bool flushedElsewhere = commits == Commits::flushedElsewhere && connection;
    runPragma(database, QStringLiteral("PRAGMA journal_size_limit = -1"));
    if (flushedElsewhere) {
        // Never torn either way; lasting through a power cut once the
        // flusher has the log on disk, a moment later.
        runPragma(database, QStringLiteral("PRAGMA synchronous = NORMAL"));
        // The window's connection opens first: a log a killed run left
        // would otherwise stay and grow with each such run, as only a
        // clean close folds the log in whole. A fold the disk has no
        // room for waits for a later one: the log still holds it all.
        QSqlQuery(database).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        m_flusher = std::make_unique<WalFlusher>(m_path, std::move(flushLog));
        m_flusher->install(connection);
    } else {
        runPragma(database, QStringLiteral("PRAGMA synchronous = FULL"));
        if (connection)
            WalFlusher::foldAfterOwnCommits(connection);
    }
    StoreSchema::apply(database);
}

bool ModelContainer::failedForRoom() const
{
    const QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    sqlite3* connection = ModelContext::handleOf(database);
    if (!connection)
        return false;
    const int code = sqlite3_extended_errcode(connection);
    const int error = sqlite3_system_errno(connection);
    return code == SQLITE_FULL || code == SQLITE_IOERR_SHMSIZE || error == ENOSPC || error == EDQUOT;
}

void ModelContainer::openReadingOnly()
{
    const QString noRoom = noRoomMessage(QFileInfo(m_path).absolutePath());
    // The store file alone is read, as it was left: only right when no log
    // holds changes that are not in it yet.
    if (QFileInfo(m_path + QStringLiteral("-wal")).size() > 0 || !QFileInfo::exists(m_path))
        throw StoreError(noRoom);
    try {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        database.setDatabaseName(QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded)
                                 + QStringLiteral("?immutable=1"));
        if (!database.open())
            throw StoreError(noRoom);
        StoreSchema::apply(database);
    } catch (const StoreError&) {
        QSqlDatabase::removeDatabase(m_connectionName);
        throw StoreError(noRoom);
    }
    m_context = std::make_unique<ModelContext>(m_connectionName);
    m_context->refuseWrites(QStringLiteral("the disk is full"));
}

QString ModelContainer::noRoomMessage(const QString& folder)
{
    return QStringLiteral("The disk that holds %1 is full, so the store could not be opened. Nothing in it is lost: "
                          "free some space on that disk and start Pellor again.")
        .arg(QDir::toNativeSeparators(folder));
}

ModelContainer::~ModelContainer()
{
    m_context.reset(); // its statements and handle must go before the connection
    m_flusher.reset(); // flushes the last commits; the connection is then the last to close
    {
        QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString ModelContainer::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/net.pellor/default.store");
}

} // namespace pellor

#include "persistence/ModelContainer.h"

#include "persistence/StoreSchema.h"
#include "persistence/StoreWriterTurns.h"
#include "persistence/WalFlusher.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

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
    try {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        database.setDatabaseName(path);
        if (!database.open())
            throw StoreError(QStringLiteral("The store could not be opened: %1").arg(StoreError::describe(database.lastError())));
        // A connection that finds the store taken by another (a sync storing
        // its answer) waits for it, and gets its turn as soon as it frees.
        const QVariant handle = database.driver()->handle();
        sqlite3* connection = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
            ? *static_cast<sqlite3* const*>(handle.constData())
            : nullptr;
        if (connection)
            StoreWriterTurns::install(connection);
        runPragma(database, QStringLiteral("PRAGMA journal_mode = WAL"));
        // A log grown long under heavy writing does not keep its size once
        // it starts over.
        runPragma(database, QStringLiteral("PRAGMA journal_size_limit = %1").arg(logSizeLimit));
        if (commits == Commits::flushedElsewhere && connection) {
            // Never torn either way; lasting through a power cut once the
            // flusher has the log on disk, a moment later.
            runPragma(database, QStringLiteral("PRAGMA synchronous = NORMAL"));
            // The window's connection opens first: a log a killed run left
            // would otherwise stay and grow with each such run, as only a
            // clean close folds the log in whole. A fold the disk has no
            // room for waits for a later one: the log still holds it all.
            QSqlQuery(database).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            m_flusher = std::make_unique<WalFlusher>(path, std::move(flushLog));
            m_flusher->install(connection);
        } else {
            runPragma(database, QStringLiteral("PRAGMA synchronous = FULL"));
            if (connection)
                WalFlusher::foldAfterOwnCommits(connection);
        }
        StoreSchema::apply(database);
    } catch (...) {
        m_flusher.reset();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw;
    }
    m_context = std::make_unique<ModelContext>(m_connectionName);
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

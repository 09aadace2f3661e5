#include "persistence/ModelContainer.h"

#include "persistence/FullDisk.h"
#include "persistence/StoreSchema.h"
#include "persistence/StoreWriterTurns.h"
#include "persistence/WalFlusher.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <sqlite3.h>
#include <sys/statvfs.h>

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

// The file SQLite opens: it follows a link, and keeps the log and the
// shared index beside the file the link leads to.
QString storeFileOf(const QString& path)
{
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

// The store file and the files a connection makes beside it.
const QStringList& storeFileSuffixes()
{
    static const QStringList suffixes{QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                      QStringLiteral("-journal")};
    return suffixes;
}

std::function<bool(const QString&)>& fileEntriesCheck()
{
    static std::function<bool(const QString&)> check;
    return check;
}

} // namespace

ModelContainer::ModelContainer(const QString& path, Commits commits, WalFlusher::FlushLog flushLog)
    : m_path(path)
    , m_connectionName(nextConnectionName())
{
    // SQLite would make a new, empty store where a link leads nowhere, and
    // the folders on the way with it: the user's boards would seem gone.
    if (const QString brokenLink = brokenLinkOn(path); !brokenLink.isEmpty())
        throw StoreError(brokenLink);
    const QFileInfo file(path);
    if (!QDir().mkpath(file.absolutePath()))
        throw StoreError(QStringLiteral("The store's folder could not be created: %1").arg(file.absolutePath()));
    // What lies beside the store before the attempt to open it for writing:
    // an attempt the disk has no room for takes away only what it made.
    const QString storeFile = storeFileOf(path);
    QStringList present;
    for (const QString& suffix : storeFileSuffixes()) {
        const QFileInfo beside(storeFile + suffix);
        if (beside.exists() || beside.isSymLink()) // a link leading nowhere is the user's too
            present.append(suffix);
    }
    bool noRoom = false;
    // Lets go of the connection that failed, noting whether it failed for
    // lack of room: as the failure says (a set-up says so itself), or else
    // as the connection and the disk tell.
    const auto letGo = [this, &noRoom](bool toldFullDisk) {
        m_flusher.reset();
        noRoom = toldFullDisk || failedForRoom();
        QSqlDatabase::removeDatabase(m_connectionName);
    };
    try {
        openWritable(commits, std::move(flushLog));
    } catch (const StoreError& error) {
        letGo(error.isFullDisk());
        if (!noRoom)
            throw;
    } catch (...) {
        letGo(false);
        if (!noRoom)
            throw;
    }
    if (noRoom) {
        // A store closed cleanly keeps no log, and its shared index must be
        // made anew: on a full disk that fails, as any new file does on a
        // disk with no entry left for one. Everything is in the store file
        // and its log then, so it is shown as it is, and changes are refused.
        for (const QString& suffix : storeFileSuffixes()) {
            if (!present.contains(suffix))
                QFile::remove(storeFile + suffix);
        }
        openReadingOnly();
        return;
    }
    m_context = std::make_unique<ModelContext>(m_connectionName, m_path);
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
        // The log it puts on the disk lies beside the file a link leads to.
        m_flusher = std::make_unique<WalFlusher>(storeFileOf(m_path), std::move(flushLog));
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
    const QString folder = QFileInfo(storeFileOf(m_path)).absolutePath();
    const QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    sqlite3* connection = ModelContext::handleOf(database);
    // A store file that could not even be made leaves no connection to ask.
    if (!connection)
        return lacksFileEntries(folder);
    const int code = sqlite3_extended_errcode(connection);
    if (FullDisk::causedLastFailure(connection) || FullDisk::isNoRoom(sqlite3_system_errno(connection)))
        return true;
    // A log or shared index the disk has no entry for fails to open like
    // any file that cannot be opened, and the system's reason is lost on
    // the way (SQLite tries again for reading, which finds no file): the
    // disk itself is asked.
    return (code & 0xff) == SQLITE_CANTOPEN && lacksFileEntries(folder);
}

bool ModelContainer::lacksFileEntries(const QString& folder)
{
    if (const auto& check = fileEntriesCheck())
        return check(folder);
    struct statvfs disk {};
    if (statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return false;
    // Some file systems make entries as they are needed, and count none.
    return disk.f_files > 0 && disk.f_favail == 0;
}

void ModelContainer::setFileEntriesCheck(std::function<bool(const QString& folder)> lacksEntries)
{
    fileEntriesCheck() = std::move(lacksEntries);
}

void ModelContainer::openReadingOnly()
{
    const QString folder = QFileInfo(m_path).absolutePath();
    const QString noRoom = FullDisk::storeNotOpened(folder, FullDisk::Store::existed);
    const QString storeFile = storeFileOf(m_path);
    const QString notMadeYet = FullDisk::storeNotOpened(folder, FullDisk::Store::notMadeYet);
    // The failed open took back any store file it made: none here means
    // this is a first start, with nothing yet to show or to lose.
    if (!QFileInfo::exists(storeFile))
        throw StoreError(notMadeYet);
    bool setUp = true;
    try {
        // A log a killed run left holds changes the store file lacks yet.
        if (QFileInfo(storeFile + QStringLiteral("-wal")).size() > 0) {
            openLogReadingOnly(storeFile);
        } else {
            // The store file alone holds it all, and is read as it was left.
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
            database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
            database.setDatabaseName(QUrl::fromLocalFile(storeFile).toString(QUrl::FullyEncoded)
                                     + QStringLiteral("?immutable=1"));
            if (!database.open())
                throw StoreError(noRoom);
        }
        QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
        setUp = StoreSchema::isSetUp(database);
        if (setUp)
            StoreSchema::apply(database);
    } catch (const StoreError&) {
        QSqlDatabase::removeDatabase(m_connectionName);
        throw StoreError(noRoom);
    }
    // A store file an earlier start made but had no room to set up holds
    // nothing yet: this is a first start still, with nothing to lose.
    if (!setUp) {
        QSqlDatabase::removeDatabase(m_connectionName);
        throw StoreError(notMadeYet);
    }
    m_context = std::make_unique<ModelContext>(m_connectionName, m_path);
    m_context->refuseWrites(StoreError::fullDisk(FullDisk::Remedy::startAgain));
}

void ModelContainer::openLogReadingOnly(const QString& storeFile)
{
    // Opened for writing, as the locks below need, though nothing is written.
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    database.setDatabaseName(storeFile);
    sqlite3* connection = database.open() ? ModelContext::handleOf(database) : nullptr;
    if (!connection)
        throw StoreError(StoreError::describe(database.lastError()));
    // No change, and no fold of the log when the connection closes: the
    // log stays as the killed run left it, for the next start with room.
    sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    runPragma(database, QStringLiteral("PRAGMA query_only = 1"));
    // Holding the store alone lets the log's index live in memory rather
    // than in a shared file the disk has no room for. Nothing else in this
    // process opens the store meanwhile: changes are refused anyway.
    runPragma(database, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
}

QString ModelContainer::brokenLinkOn(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // From the root down: the first link leading nowhere is the one to mend.
    for (qsizetype slash = absolute.indexOf(u'/', 1); ; slash = absolute.indexOf(u'/', slash + 1)) {
        const QString step = slash < 0 ? absolute : absolute.left(slash);
        const QFileInfo entry(step);
        // A store not made yet is made where its link leads, in a folder
        // that is there: only a folder that is not leaves it nowhere to go.
        const bool leadsNowhere = entry.isSymLink() && !entry.exists()
            && (slash >= 0 || !QFileInfo(entry.symLinkTarget()).dir().exists());
        if (leadsNowhere) {
            const QString target = QDir::toNativeSeparators(entry.symLinkTarget());
            const QString link = QDir::toNativeSeparators(step);
            const QString what = slash < 0 ? QStringLiteral("The store %1").arg(link)
                                           : QStringLiteral("The folder %1, which holds the store,").arg(link);
            return QStringLiteral("%1 is a link to %2, which is not there, so the store could not be opened. Pellor "
                                  "left the link as it is and made nothing in its place: bring back what the link "
                                  "leads to (connect its disk, say) and start Pellor again.")
                .arg(what, target);
        }
        if (!entry.exists() || slash < 0)
            return {}; // nothing further down is there, links or not
    }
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

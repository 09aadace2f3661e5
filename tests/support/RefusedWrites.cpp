#include "RefusedWrites.h"

#include "RefusingVfs.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

#include <mutex>

namespace pellor::test {

struct RefusedWrites::State {
    QString file; // the store's file, as its connections name it
    sqlite3* main = nullptr;
    std::weak_ptr<const void> mainAlive;
    Refusal refusal = Refusal::none;
    int refuseAt = 0;
    int commits = 0;
    int refused = 0;
    std::function<void(int)> beforeCommit;
    // Per write: the commit it was, and its statements that change the store.
    QList<int> writeCommits;
    QList<QStringList> changes;
};

namespace {

// What one connection is doing, as its hooks see it.
struct Connection {
    QString file;
    QStringList changes;     // the changing statements of the transaction under way
    bool changed = false;    // whether a row or the schema was written to
    bool committing = false; // between its commit hook and the end of the commit
    bool refusing = false;   // the commit under way is refused
    int commit = 0;          // its number
    int pagesWrittenBefore = 0;
};

// Hooks stay on connections that may close at any time, on any thread: what
// they reach lives as long as the process.
struct Registry {
    std::mutex mutex;
    QHash<sqlite3*, Connection> connections;
    std::shared_ptr<RefusedWrites::State> watching;
};

Registry& registry()
{
    static Registry* const shared = new Registry;
    return *shared;
}

QString fileOf(const char* name)
{
    if (!name || !*name)
        return {};
    const QFileInfo info(QString::fromUtf8(name));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// "INSERT INTO LocalItem", "UPDATE LocalItem", "PRAGMA user_version", ...
QString statementName(const char* sql)
{
    static const QRegularExpression head(
        QStringLiteral("^\\s*(INSERT(?: OR \\w+)? INTO \\S+|UPDATE \\S+|DELETE FROM \\S+|PRAGMA \\w+|\\S+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(sql ? sql : "");
    const QRegularExpressionMatch match = head.match(text);
    return match.hasMatch() ? match.captured(1) : text.left(40);
}

// The pages the connection has put on the disk so far.
int pagesWritten(sqlite3* database)
{
    int current = 0;
    int highest = 0;
    sqlite3_db_status(database, SQLITE_DBSTATUS_CACHE_WRITE, &current, &highest, 0);
    return current;
}

// The watch that counts this connection's writes; none when nobody watches its store.
RefusedWrites::State* watcherOf(Registry& shared, const Connection& connection)
{
    RefusedWrites::State* state = shared.watching.get();
    return state && !connection.file.isEmpty() && state->file == connection.file ? state : nullptr;
}

int writesOf(const RefusedWrites::State& state)
{
    return int(state.writeCommits.size());
}

bool refuses(const RefusedWrites::State& state, int write)
{
    switch (state.refusal) {
    case RefusedWrites::Refusal::none: return false;
    case RefusedWrites::Refusal::alone: return write == state.refuseAt;
    case RefusedWrites::Refusal::fromThereOn: return write >= state.refuseAt;
    }
    return false;
}

void countWrite(RefusedWrites::State& state, Connection& connection)
{
    state.writeCommits.append(connection.commit);
    state.changes.append(connection.changes);
}

int onCommit(void* argument)
{
    auto* const database = static_cast<sqlite3*>(argument);
    Registry& shared = registry();
    std::function<void(int)> beforeCommit;
    int number = 0;
    bool refuse = false;
    {
        const std::lock_guard lock(shared.mutex);
        const auto found = shared.connections.find(database);
        if (found == shared.connections.end())
            return 0;
        Connection& connection = *found;
        RefusedWrites::State* state = watcherOf(shared, connection);
        // The end of the last commit went unseen (its statement was never
        // reset): it went through.
        if (std::exchange(connection.committing, false) && state
            && pagesWritten(database) > connection.pagesWrittenBefore)
            countWrite(*state, connection);
        // No row and no table written to: nothing for the disk.
        if (!state || !std::exchange(connection.changed, false)) {
            connection.changes.clear();
            return 0;
        }
        number = ++state->commits;
        // Write n, should this commit turn out to be one.
        refuse = refuses(*state, writesOf(*state) + 1);
        connection.committing = true;
        connection.refusing = refuse;
        connection.commit = number;
        connection.pagesWrittenBefore = pagesWritten(database);
        beforeCommit = state->beforeCommit;
    }
    if (beforeCommit)
        beforeCommit(number);
    if (refuse)
        RefusingVfs::refuse(RefusingVfs::Refusal::diskFull);
    return 0;
}

// The commit failed, refused or not: SQLite rolled its transaction back.
void onRollback(void* argument)
{
    auto* const database = static_cast<sqlite3*>(argument);
    Registry& shared = registry();
    bool allowAgain = false;
    {
        const std::lock_guard lock(shared.mutex);
        const auto found = shared.connections.find(database);
        if (found == shared.connections.end())
            return;
        Connection& connection = *found;
        const bool refused = std::exchange(connection.refusing, false);
        if (std::exchange(connection.committing, false) && refused) {
            if (RefusedWrites::State* state = watcherOf(shared, connection)) {
                // It had something for the disk: the disk refused it.
                countWrite(*state, connection);
                ++state->refused;
                allowAgain = state->refusal == RefusedWrites::Refusal::alone;
            }
        }
        connection.changes.clear();
        connection.changed = false;
    }
    if (allowAgain)
        RefusingVfs::allow();
}

int onTrace(unsigned type, void* context, void* statement, void*)
{
    auto* const database = static_cast<sqlite3*>(context);
    Registry& shared = registry();
    bool allowAgain = false;
    {
        const std::lock_guard lock(shared.mutex);
        const auto found = shared.connections.find(database);
        if (found == shared.connections.end())
            return 0;
        Connection& connection = *found;
        if (type == SQLITE_TRACE_STMT) {
            auto* const prepared = static_cast<sqlite3_stmt*>(statement);
            const QString name = statementName(sqlite3_sql(prepared));
            if (sqlite3_stmt_readonly(prepared) || name.startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive))
                return 0;
            connection.changes.append(name);
            // Rows written to are told by the update hook; anything else that
            // writes (a pragma that sets, a table made) writes to the store.
            static const QRegularExpression rows(QStringLiteral("^(INSERT|UPDATE|DELETE|REPLACE)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
            if (!rows.match(name).hasMatch())
                connection.changed = true;
            return 0;
        }
        // A statement ended. Inside a transaction that goes on, nothing is settled.
        if (!sqlite3_get_autocommit(database))
            return 0;
        if (std::exchange(connection.committing, false)) {
            // The commit went through. Whether it was a write shows now.
            const bool refused = std::exchange(connection.refusing, false);
            RefusedWrites::State* state = watcherOf(shared, connection);
            if (state && pagesWritten(database) > connection.pagesWrittenBefore)
                countWrite(*state, connection);
            else if (state && refused)
                allowAgain = state->refusal == RefusedWrites::Refusal::alone; // armed again for the next commit
        }
        connection.changes.clear();
        connection.changed = false;
    }
    if (allowAgain)
        RefusingVfs::allow();
    return 0;
}

void onRowWritten(void* argument, int, const char*, const char*, sqlite3_int64)
{
    auto* const database = static_cast<sqlite3*>(argument);
    Registry& shared = registry();
    const std::lock_guard lock(shared.mutex);
    const auto found = shared.connections.find(database);
    if (found != shared.connections.end())
        found->changed = true;
}

void watch(sqlite3* database)
{
    const QString file = fileOf(sqlite3_db_filename(database, "main"));
    {
        Registry& shared = registry();
        const std::lock_guard lock(shared.mutex);
        Connection connection;
        connection.file = file;
        shared.connections.insert(database, connection);
    }
    sqlite3_commit_hook(database, onCommit, database);
    sqlite3_rollback_hook(database, onRollback, database);
    sqlite3_update_hook(database, onRowWritten, database);
    sqlite3_trace_v2(database, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, onTrace, database);
}

int onOpen(sqlite3* database, const char**, const sqlite3_api_routines*)
{
    watch(database);
    return SQLITE_OK;
}

} // namespace

void RefusedWrites::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RefusingVfs::install();
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&onOpen));
    });
}

RefusedWrites::RefusedWrites(sqlite3* connection, const QString& storeFile, std::weak_ptr<const void> connectionAlive)
    : m_state(std::make_shared<State>())
{
    install();
    m_state->file = fileOf(storeFile.toUtf8().constData());
    m_state->main = connection;
    m_state->mainAlive = std::move(connectionAlive);
    Q_ASSERT(!m_state->file.isEmpty());
    // Opened before `install`, or watched by an earlier watch: watched anew.
    watch(m_state->main);
    Registry& shared = registry();
    const std::lock_guard lock(shared.mutex);
    Q_ASSERT(!shared.watching);
    shared.watching = m_state;
}

RefusedWrites::~RefusedWrites()
{
    Registry& shared = registry();
    {
        const std::lock_guard lock(shared.mutex);
        if (shared.watching == m_state)
            shared.watching.reset();
        // The other connections keep their hooks, which do nothing now: they
        // may have closed, and nothing tells when.
        if (!m_state->mainAlive.expired())
            shared.connections.remove(m_state->main);
    }
    if (!m_state->mainAlive.expired()) {
        sqlite3_commit_hook(m_state->main, nullptr, nullptr);
        sqlite3_rollback_hook(m_state->main, nullptr, nullptr);
        sqlite3_update_hook(m_state->main, nullptr, nullptr);
        sqlite3_trace_v2(m_state->main, 0, nullptr, nullptr);
    }
    if (m_state->refusal == Refusal::alone)
        RefusingVfs::allow();
}

void RefusedWrites::refuse(int write, Refusal refusal)
{
    const std::lock_guard lock(registry().mutex);
    m_state->refuseAt = write;
    m_state->refusal = refusal;
}

void RefusedWrites::allow()
{
    {
        const std::lock_guard lock(registry().mutex);
        m_state->refusal = Refusal::none;
    }
    RefusingVfs::allow();
}

void RefusedWrites::beforeEachCommit(std::function<void(int)> hook)
{
    const std::lock_guard lock(registry().mutex);
    m_state->beforeCommit = std::move(hook);
}

int RefusedWrites::writes() const
{
    const std::lock_guard lock(registry().mutex);
    return writesOf(*m_state);
}

int RefusedWrites::refused() const
{
    const std::lock_guard lock(registry().mutex);
    return m_state->refused;
}

int RefusedWrites::commitOf(int write) const
{
    const std::lock_guard lock(registry().mutex);
    return m_state->writeCommits.value(write - 1);
}

QString RefusedWrites::describe(int write) const
{
    const std::lock_guard lock(registry().mutex);
    if (write < 1 || write > m_state->changes.size())
        return {};
    return m_state->changes.at(write - 1).join(QStringLiteral(", "));
}

QString RefusedWrites::describeAll() const
{
    QStringList lines;
    for (int write = 1; write <= writes(); ++write)
        lines.append(QStringLiteral("write %1: %2").arg(write).arg(describe(write)));
    return lines.join(u'\n');
}

} // namespace pellor::test

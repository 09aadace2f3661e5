/*
 * Turns boards and items into rows and back over the one SQLite connection that the Qt driver
 * opened. Fetches, counts and changes go through `read`, which prepares a statement once for each
 * SQL text and keeps it until the destructor; changes pass `run` first, which stops them when
 * writes are refused. Transactions nest by counting in `m_depth`: the outermost begin and end
 * reach SQLite, and a failed inner part dooms the whole. Each begin that succeeds needs exactly
 * one commit or abandon. Values are matched to columns by position, so the column lists, the value
 * lists and the row readers must change together.
 */
#include "persistence/ModelContext.h"

#include "persistence/RowReader.h"
#include "persistence/StoreSchema.h"
#include "persistence/StoreWriterTurns.h"

#include "model/UuidText.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace pellor {

namespace {

// Stored as milliseconds since 1970 in UTC: one second past the epoch becomes 1000. The time zone
// of the date is not kept.
QVariant dateValue(const QDateTime& date)
{
    return date.toMSecsSinceEpoch();
}

QVariant dateValue(const std::optional<QDateTime>& date)
{
    // No date is a null value rather than 0, which would read as the start of 1970.
    return date ? QVariant(date->toMSecsSinceEpoch()) : QVariant();
}

QVariant textValue(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

QVariant idValue(const std::optional<QUuid>& id)
{
    return id ? QVariant(uuidText(*id)) : QVariant();
}

// The order must be that of `StoreSchema::boardColumns()`, with the id first: `update` takes the
// first value off and puts it last.
QVariantList boardValues(const LocalBoard& board)
{
    return {
        uuidText(board.id),       board.name,           dateValue(board.createdAt),
        int(board.syncWithServer), dateValue(board.updatedAt), dateValue(board.deletedAt),
        board.createdBy,          textValue(board.info), int(board.isActive),
        board.revision,
    };
}

// Same rule as for boards: the order of `StoreSchema::itemColumns()`, id first.
QVariantList itemValues(const LocalItem& item)
{
    return {
        uuidText(item.id),          item.content,           itemStatusText(item.status),
        uuidText(item.boardId),     uuidText(item.createdBy), idValue(item.assignee),
        textValue(item.author),     dateValue(item.createdAt), item.order,
        dateValue(item.updatedAt),  dateValue(item.deletedAt), dateValue(item.archivedAt),
        item.revision,              int(item.didSync),
    };
}

LocalBoard readBoard(const RowReader& row)
{
    LocalBoard board;
    // The numbers are positions in `boardValues`: `info` is the eighth value there, so it is read
    // at 7. A column added in the middle shifts the numbers after it.
    board.id = row.id(0);
    board.name = row.text(1);
    board.createdAt = row.date(2);
    board.syncWithServer = row.integer(3) != 0;
    board.updatedAt = row.date(4);
    board.deletedAt = row.optionalDate(5);
    board.createdBy = row.text(6);
    board.info = row.optionalText(7);
    board.isActive = row.integer(8) != 0;
    board.revision = row.integer(9);
    return board;
}

// Only this store writes the column; anything unexpected reads like an
// unknown status from the service.
ItemStatus readStatus(QLatin1StringView text)
{
    // Compares with the very texts `itemValues` writes, so a status comes back as it was stored. A
    // QString is made just for a text that matches none of them.
    for (const ItemStatus status : {ItemStatus::todo, ItemStatus::inProgress, ItemStatus::done}) {
        if (text == itemStatusText(status))
            return status;
    }
    return LocalItem::statusFromRemote(QString(text));
}

// Item and LocalItem hold the same fields under the same names.
template <typename Record>
Record readItem(const RowReader& row)
{
    Record item;
    item.id = row.id(0);
    item.content = row.text(1);
    item.status = readStatus(row.latin1(2));
    item.boardId = row.id(3);
    item.createdBy = row.id(4);
    item.assignee = row.optionalId(5);
    item.author = row.optionalText(6);
    item.createdAt = row.date(7);
    item.order = row.integer(8);
    item.updatedAt = row.date(9);
    // `readItems` tests this same position, 10, to skip deleted rows; the two must move together.
    item.deletedAt = row.optionalDate(10);
    item.archivedAt = row.optionalDate(11);
    item.revision = row.integer(12);
    item.didSync = row.integer(13) != 0;
    return item;
}

QString whereClause(const StorePredicate& predicate)
{
    // The condition goes into the SQL as it stands, and its values are bound to its marks in
    // order. An empty condition means every row, for a delete as well as for a fetch.
    return predicate.condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + predicate.condition;
}

// "a = excluded.a, b = excluded.b, …" for every column but the id.
QString replaceAssignments(const QString& columns)
{
    QStringList assignments;
    // The split needs exactly a comma and one space between columns; with other spacing "id" would
    // not be recognised. "id, name, info" gives "name = excluded.name, info = excluded.info".
    for (const QString& column : columns.split(QStringLiteral(", "))) {
        if (column != QStringLiteral("id"))
            assignments.append(QStringLiteral("%1 = excluded.%1").arg(column));
    }
    return assignments.join(QStringLiteral(", "));
}

// "a = ?, b = ?, …" for every column but the id.
QString updateAssignments(const QString& columns)
{
    // Keeps the order of the columns, so the values without their id still line up: "id, name,
    // info" gives "name = ?, info = ?".
    QStringList assignments;
    for (const QString& column : columns.split(QStringLiteral(", "))) {
        if (column != QStringLiteral("id"))
            assignments.append(QStringLiteral("%1 = ?").arg(column));
    }
    return assignments.join(QStringLiteral(", "));
}

QString placeholders(const QString& columns)
{
    QStringList marks;
    // One mark for each column, the id included: "id, name, info" gives "?, ?, ?".
    for (qsizetype index = 0, count = columns.split(QStringLiteral(", ")).size(); index < count; ++index)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

} // namespace

// Passing false takes the named connection as it is, without opening it; `handle` checks on first
// use that it is open.
ModelContext::ModelContext(const QString& connectionName, QString storeFile)
    : m_database(QSqlDatabase::database(connectionName, false))
    , m_storeFile(std::move(storeFile))
{
}

ModelContext::~ModelContext()
{
    // The connection closes after this; SQLite refuses to close under live statements.
    for (sqlite3_stmt* statement : std::as_const(m_rowStatements))
        sqlite3_finalize(statement);
}

QList<LocalBoard> ModelContext::fetchBoards(const StorePredicate& predicate)
{
    // Counted here and not in `read`, because `run` and `select` count for themselves and would
    // otherwise count twice.
    consumeInjectedFailure();
    RowReader rows = read(QStringLiteral("SELECT %1 FROM LocalBoard%2").arg(StoreSchema::boardColumns(), whereClause(predicate)),
                          predicate.values);
    QList<LocalBoard> boards;
    while (rows.next())
        boards.append(readBoard(rows));
    return boards;
}

QList<LocalItem> ModelContext::fetchItems(const StorePredicate& predicate, ItemOrder order)
{
    return readItems<LocalItem>(predicate, order, false);
}

QList<Item> ModelContext::fetchShownItems(const StorePredicate& predicate, ItemOrder order)
{
    return readItems<Item>(predicate, order, true);
}

template <typename Record>
QList<Record> ModelContext::readItems(const StorePredicate& predicate, ItemOrder order, bool skipsDeleted)
{
    consumeInjectedFailure();
    // Without the sort SQLite promises no order, so callers that need one must ask for it or sort
    // the rows themselves.
    const QString sort = order == ItemOrder::newestUpdateFirst ? QStringLiteral(" ORDER BY updatedAt DESC") : QString();
    // One `arg` call with all three parts fills them in a single pass, so a "%1" inside the
    // condition is not taken for a placeholder.
    RowReader rows = read(QStringLiteral("SELECT %1 FROM LocalItem%2%3").arg(StoreSchema::itemColumns(), whereClause(predicate), sort),
                          predicate.values);
    QList<Record> items;
    while (rows.next()) {
        // Deleted rows are passed over before a record is built, and the condition stays as the
        // caller gave it. `countItems` with the same predicate still counts them, so the two can
        // differ.
        if (skipsDeleted && !rows.isNull(10))
            continue;
        items.append(readItem<Record>(rows));
    }
    return items;
}

qint64 ModelContext::countBoards(const StorePredicate& predicate)
{
    consumeInjectedFailure();
    return countRows(QStringLiteral("LocalBoard"), predicate);
}

qint64 ModelContext::countItems(const StorePredicate& predicate)
{
    consumeInjectedFailure();
    return countRows(QStringLiteral("LocalItem"), predicate);
}

qint64 ModelContext::countRows(const QString& table, const StorePredicate& predicate)
{
    RowReader rows = read(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(table, whereClause(predicate)), predicate.values);
    return rows.next() ? rows.integer(0) : 0;
}

void ModelContext::insert(const LocalBoard& board)
{
    // An id already stored has its other columns overwritten in place; the row is not deleted and
    // made anew. The text is built once, so each call finds the same prepared statement.
    static const QString sql = QStringLiteral("INSERT INTO LocalBoard (%1) VALUES (%2) ON CONFLICT (id) DO UPDATE SET %3")
                                   .arg(StoreSchema::boardColumns(), placeholders(StoreSchema::boardColumns()),
                                        replaceAssignments(StoreSchema::boardColumns()));
    run(sql, boardValues(board));
}

void ModelContext::insert(const LocalItem& item)
{
    static const QString sql = QStringLiteral("INSERT INTO LocalItem (%1) VALUES (%2) ON CONFLICT (id) DO UPDATE SET %3")
                                   .arg(StoreSchema::itemColumns(), placeholders(StoreSchema::itemColumns()),
                                        replaceAssignments(StoreSchema::itemColumns()));
    run(sql, itemValues(item));
}

bool ModelContext::update(const LocalBoard& board)
{
    // False means that no row has this id; nothing is inserted then. A row that already holds the
    // same values still counts as updated.
    static const QString sql =
        QStringLiteral("UPDATE LocalBoard SET %1 WHERE id = ?").arg(updateAssignments(StoreSchema::boardColumns()));
    QVariantList values = boardValues(board);
    values.append(values.takeFirst()); // the id goes last, into the WHERE clause
    return run(sql, values) > 0;
}

bool ModelContext::update(const LocalItem& item)
{
    static const QString sql =
        QStringLiteral("UPDATE LocalItem SET %1 WHERE id = ?").arg(updateAssignments(StoreSchema::itemColumns()));
    QVariantList values = itemValues(item);
    // Of the 14 values the 13 after the id fill the SET marks, and the id fills the last mark.
    values.append(values.takeFirst());
    return run(sql, values) > 0;
}

int ModelContext::deleteBoards(const StorePredicate& predicate)
{
    // The count covers the rows deleted directly, not those a trigger or a cascade takes along.
    return run(QStringLiteral("DELETE FROM LocalBoard%1").arg(whereClause(predicate)), predicate.values);
}

int ModelContext::deleteItems(const StorePredicate& predicate)
{
    return run(QStringLiteral("DELETE FROM LocalItem%1").arg(whereClause(predicate)), predicate.values);
}

int ModelContext::run(const QString& sql, const QVariantList& values)
{
    consumeInjectedFailure();
    // Checked before the statement is prepared, so a refused change does not touch the connection.
    throwIfWritesRefused();
    try {
        // SQLite carries out a statement only as it is stepped; without the loop below nothing
        // would be changed.
        RowReader rows = read(sql, values);
        while (rows.next()) {
            // Rows are not asked for here: step through to the end.
        }
    } catch (const StoreError&) {
        StoreWriterTurns::stopWaiting();
        throw;
    }
    StoreWriterTurns::stopWaiting();
    // SQLite updates this count for inserts, updates and deletes only. After any other statement
    // it is left from an earlier one, so the result of `run` means nothing there.
    return sqlite3_changes(handle());
}

RowReader ModelContext::select(const QString& sql, const QVariantList& values)
{
    // Skips the refusal check that `run` makes, so reads still work on a store that refuses
    // changes.
    consumeInjectedFailure();
    return read(sql, values);
}

void ModelContext::failAfterStatements(int statements)
{
    m_failAfter = statements;
}

RowReader ModelContext::read(const QString& sql, const QVariantList& values)
{
    sqlite3* const database = handle();
    // A new text gets a null entry, which the prepare below fills through the reference. The whole
    // text is the key, so values belong in marks: written into the text, each different value
    // would keep a statement of its own.
    sqlite3_stmt*& statement = m_rowStatements[sql];
    if (!statement) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(database, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr)
            != SQLITE_OK) {
            // The message is taken right after the failed prepare, before another call on the
            // connection can replace it.
            const StoreError failure = StoreError::fromConnection(
                database, QStringLiteral("The store could not be read or written"), QString::fromUtf8(sqlite3_errmsg(database)));
            // Without this a null entry would stay behind for a text that never became a
            // statement.
            m_rowStatements.remove(sql);
            throw failure;
        }
    }
    // Readers of the same text share one statement, so finish with one before asking for the same
    // text again.
    return RowReader(database, statement, values);
}

sqlite3* ModelContext::handleOf(const QSqlDatabase& database)
{
    // The driver hands out its connection as an untyped value; the type name is checked before the
    // cast, so a connection of another driver gives null and not a wrong pointer.
    const QVariant value = database.driver() ? database.driver()->handle() : QVariant();
    return value.isValid() && qstrcmp(value.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(value.constData())
                                                                        : nullptr;
}

sqlite3* ModelContext::handle()
{
    // Looked up on first use and then kept, so the connection must stay open for as long as the
    // context is used.
    if (!m_handle) {
        // The Qt driver and this context share the one SQLite connection, so
        // reads see the driver's open transaction and its writes.
        m_handle = handleOf(m_database);
        if (!m_handle || !m_database.isOpen())
            throw StoreError(QStringLiteral("The store could not be read or written: the store is not open"));
    }
    return m_handle;
}

void ModelContext::consumeInjectedFailure()
{
    // Asks whether a count is set, not whether it is zero: zero means that the next statement
    // fails.
    if (!m_failAfter)
        return;
    // With a count of 2, two calls pass (2 to 1, 1 to 0) and the third throws. The count is
    // cleared first, so the failure comes once.
    if (*m_failAfter > 0) {
        --*m_failAfter;
        return;
    }
    m_failAfter.reset();
    throw StoreError(QStringLiteral("The store could not be read or written: injected failure"));
}

void ModelContext::throwIfWritesRefused() const
{
    if (m_refusal)
        throw *m_refusal;
}

void ModelContext::beginTransaction()
{
    if (m_depth == 0) {
        // Refused at the start, before the caller has done part of its work.
        throwIfWritesRefused();
        // Take the write lock now rather than on the first write, so a second
        // process cannot make the transaction fail halfway through.
        QSqlQuery begin(m_database);
        const bool begun = begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
        StoreWriterTurns::stopWaiting();
        if (!begun)
            throw StoreError::fromConnection(handle(), QStringLiteral("The store could not start a change"),
                                             StoreError::describe(begin.lastError()));
        m_rollbackOnly = false;
    }
    // Not reached when BEGIN fails, so a begin that threw must not be followed by a commit or an
    // abandon.
    ++m_depth;
}

void ModelContext::checkWritable()
{
    qint64 version = 0;
    {
        // The inner block ends the reader before the write below starts.
        RowReader rows = select(QStringLiteral("PRAGMA user_version"));
        if (rows.next())
            version = rows.integer(0);
    }
    run(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

void ModelContext::letWaitingWritersIn()
{
    StoreWriterTurns::letWaitingWritersIn(handle());
}

void ModelContext::beginReading()
{
    // DEFERRED takes no write lock, and no refusal is checked, so this works on a store open for
    // reading alone. A `beginTransaction` inside it merely adds to the depth and does not take the
    // write lock early.
    if (m_depth == 0) {
        QSqlQuery begin(m_database);
        if (!begin.exec(QStringLiteral("BEGIN DEFERRED")))
            throw StoreError::fromConnection(handle(), QStringLiteral("The store could not be read"),
                                             StoreError::describe(begin.lastError()), StoreError::Access::reading);
        m_rollbackOnly = false;
    }
    ++m_depth;
}

void ModelContext::commitTransaction()
{
    // Lowered before anything can throw: after a failed commit the caller must not abandon as
    // well, or the depth would fall below zero. With two begins, the first commit goes from 2 to 1
    // and saves nothing yet.
    if (--m_depth > 0)
        return;
    try {
        // An inner part was abandoned, so the outer commit fails and undoes everything, even if
        // its own statements went well.
        if (m_rollbackOnly)
            throw StoreError(QStringLiteral("The store could not save the change: part of it failed"));
        consumeInjectedFailure();
        QSqlQuery commit(m_database);
        if (!commit.exec(QStringLiteral("COMMIT")))
            throw StoreError::fromConnection(handle(), QStringLiteral("The store could not save the change"),
                                             StoreError::describe(commit.lastError()));
    } catch (const StoreError&) {
        // A failed COMMIT can leave the transaction open, which would make the next BEGIN fail.
        // The result is ignored, since SQLite may have rolled back already and the first error is
        // the one to report.
        QSqlQuery(m_database).exec(QStringLiteral("ROLLBACK"));
        m_rollbackOnly = false;
        throw;
    }
}

void ModelContext::abandonTransaction()
{
    if (--m_depth > 0) {
        // An inner part failed; the outer transaction must not commit the rest.
        m_rollbackOnly = true;
        // Nothing is undone yet: until the outermost part ends, reads on this connection still see
        // what the failed part wrote.
        return;
    }
    // A failure here is not reported, so this can be called while another error is being handled.
    QSqlQuery(m_database).exec(QStringLiteral("ROLLBACK"));
    m_rollbackOnly = false;
}

} // namespace pellor

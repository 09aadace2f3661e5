#include "persistence/ModelContext.h"

#include "persistence/StoreSchema.h"

#include "model/UuidText.h"

#include <QSqlError>

namespace pellor {

namespace {

QVariant dateValue(const QDateTime& date)
{
    return date.toMSecsSinceEpoch();
}

QVariant dateValue(const std::optional<QDateTime>& date)
{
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

QDateTime readDate(const QVariant& value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}

std::optional<QDateTime> readOptionalDate(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    return readDate(value);
}

std::optional<QString> readOptionalText(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

QUuid readId(const QVariant& value)
{
    return QUuid::fromString(value.toString());
}

std::optional<QUuid> readOptionalId(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    return readId(value);
}

QVariantList boardValues(const LocalBoard& board)
{
    return {
        uuidText(board.id),       board.name,           dateValue(board.createdAt),
        int(board.syncWithServer), dateValue(board.updatedAt), dateValue(board.deletedAt),
        board.createdBy,          textValue(board.info), int(board.isActive),
        board.revision,
    };
}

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

LocalBoard readBoard(const QSqlQuery& row)
{
    LocalBoard board;
    board.id = readId(row.value(0));
    board.name = row.value(1).toString();
    board.createdAt = readDate(row.value(2));
    board.syncWithServer = row.value(3).toInt() != 0;
    board.updatedAt = readDate(row.value(4));
    board.deletedAt = readOptionalDate(row.value(5));
    board.createdBy = row.value(6).toString();
    board.info = readOptionalText(row.value(7));
    board.isActive = row.value(8).toInt() != 0;
    board.revision = row.value(9).toLongLong();
    return board;
}

LocalItem readItem(const QSqlQuery& row)
{
    LocalItem item;
    item.id = readId(row.value(0));
    item.content = row.value(1).toString();
    // Only this store writes the column; anything unexpected reads like an
    // unknown status from the service.
    item.status = LocalItem::statusFromRemote(row.value(2).toString());
    item.boardId = readId(row.value(3));
    item.createdBy = readId(row.value(4));
    item.assignee = readOptionalId(row.value(5));
    item.author = readOptionalText(row.value(6));
    item.createdAt = readDate(row.value(7));
    item.order = row.value(8).toLongLong();
    item.updatedAt = readDate(row.value(9));
    item.deletedAt = readOptionalDate(row.value(10));
    item.archivedAt = readOptionalDate(row.value(11));
    item.revision = row.value(12).toLongLong();
    item.didSync = row.value(13).toInt() != 0;
    return item;
}

QString whereClause(const StorePredicate& predicate)
{
    return predicate.condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + predicate.condition;
}

// "a = excluded.a, b = excluded.b, …" for every column but the id.
QString replaceAssignments(const QString& columns)
{
    QStringList assignments;
    for (const QString& column : columns.split(QStringLiteral(", "))) {
        if (column != QStringLiteral("id"))
            assignments.append(QStringLiteral("%1 = excluded.%1").arg(column));
    }
    return assignments.join(QStringLiteral(", "));
}

// "a = ?, b = ?, …" for every column but the id.
QString updateAssignments(const QString& columns)
{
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
    for (qsizetype index = 0, count = columns.split(QStringLiteral(", ")).size(); index < count; ++index)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

} // namespace

ModelContext::ModelContext(const QString& connectionName)
    : m_database(QSqlDatabase::database(connectionName, false))
{
}

ModelContext::~ModelContext()
{
    m_statements.clear();
}

QList<LocalBoard> ModelContext::fetchBoards(const StorePredicate& predicate)
{
    QSqlQuery& query = run(QStringLiteral("SELECT %1 FROM LocalBoard%2").arg(StoreSchema::boardColumns(), whereClause(predicate)),
                           predicate.values);
    QList<LocalBoard> boards;
    while (query.next())
        boards.append(readBoard(query));
    query.finish();
    return boards;
}

QList<LocalItem> ModelContext::fetchItems(const StorePredicate& predicate, ItemOrder order)
{
    const QString sort = order == ItemOrder::newestUpdateFirst ? QStringLiteral(" ORDER BY updatedAt DESC") : QString();
    QSqlQuery& query = run(QStringLiteral("SELECT %1 FROM LocalItem%2%3").arg(StoreSchema::itemColumns(), whereClause(predicate), sort),
                           predicate.values);
    QList<LocalItem> items;
    while (query.next())
        items.append(readItem(query));
    query.finish();
    return items;
}

qint64 ModelContext::countBoards(const StorePredicate& predicate)
{
    QSqlQuery& query = run(QStringLiteral("SELECT COUNT(*) FROM LocalBoard%1").arg(whereClause(predicate)), predicate.values);
    const qint64 count = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    return count;
}

qint64 ModelContext::countItems(const StorePredicate& predicate)
{
    QSqlQuery& query = run(QStringLiteral("SELECT COUNT(*) FROM LocalItem%1").arg(whereClause(predicate)), predicate.values);
    const qint64 count = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    return count;
}

void ModelContext::insert(const LocalBoard& board)
{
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
    static const QString sql =
        QStringLiteral("UPDATE LocalBoard SET %1 WHERE id = ?").arg(updateAssignments(StoreSchema::boardColumns()));
    QVariantList values = boardValues(board);
    values.append(values.takeFirst()); // the id goes last, into the WHERE clause
    return run(sql, values).numRowsAffected() > 0;
}

bool ModelContext::update(const LocalItem& item)
{
    static const QString sql =
        QStringLiteral("UPDATE LocalItem SET %1 WHERE id = ?").arg(updateAssignments(StoreSchema::itemColumns()));
    QVariantList values = itemValues(item);
    values.append(values.takeFirst());
    return run(sql, values).numRowsAffected() > 0;
}

int ModelContext::deleteBoards(const StorePredicate& predicate)
{
    return run(QStringLiteral("DELETE FROM LocalBoard%1").arg(whereClause(predicate)), predicate.values).numRowsAffected();
}

int ModelContext::deleteItems(const StorePredicate& predicate)
{
    return run(QStringLiteral("DELETE FROM LocalItem%1").arg(whereClause(predicate)), predicate.values).numRowsAffected();
}

QSqlQuery& ModelContext::run(const QString& sql, const QVariantList& values)
{
    consumeInjectedFailure();
    QSqlQuery& query = prepared(sql);
    for (qsizetype index = 0; index < values.size(); ++index)
        query.bindValue(int(index), values.at(index));
    if (!query.exec())
        throw StoreError(QStringLiteral("The store could not be read or written: %1").arg(query.lastError().text()));
    return query;
}

void ModelContext::failAfterStatements(int statements)
{
    m_failAfter = statements;
}

QSqlQuery& ModelContext::prepared(const QString& sql)
{
    auto found = m_statements.find(sql);
    if (found != m_statements.end())
        return *found;
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw StoreError(QStringLiteral("The store could not be read or written: %1").arg(query.lastError().text()));
    return *m_statements.insert(sql, std::move(query));
}

void ModelContext::consumeInjectedFailure()
{
    if (!m_failAfter)
        return;
    if (*m_failAfter > 0) {
        --*m_failAfter;
        return;
    }
    m_failAfter.reset();
    throw StoreError(QStringLiteral("The store could not be read or written: injected failure"));
}

void ModelContext::beginTransaction()
{
    if (m_depth == 0) {
        // Take the write lock now rather than on the first write, so a second
        // process cannot make the transaction fail halfway through.
        QSqlQuery begin(m_database);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw StoreError(QStringLiteral("The store could not start a change: %1").arg(begin.lastError().text()));
        m_rollbackOnly = false;
    }
    ++m_depth;
}

void ModelContext::commitTransaction()
{
    if (--m_depth > 0)
        return;
    try {
        if (m_rollbackOnly)
            throw StoreError(QStringLiteral("The store could not save the change: part of it failed"));
        consumeInjectedFailure();
        QSqlQuery commit(m_database);
        if (!commit.exec(QStringLiteral("COMMIT")))
            throw StoreError(QStringLiteral("The store could not save the change: %1").arg(commit.lastError().text()));
    } catch (const StoreError&) {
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
        return;
    }
    QSqlQuery(m_database).exec(QStringLiteral("ROLLBACK"));
    m_rollbackOnly = false;
}

} // namespace pellor

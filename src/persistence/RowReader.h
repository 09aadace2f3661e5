#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <QVariantList>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace pellor {

// Reads the rows of one prepared SQLite statement straight from SQLite,
// forward only: texts go from UTF-8 to QString once, identifiers are parsed
// from their bytes and numbers are never boxed in a QVariant. Qt Sql caches
// every value of a row on the way, which costs more than the reading itself
// for the thousands of items a start-up loads. The statement belongs to the
// caller; the reader binds it, steps it and resets it when it goes.
class RowReader {
public:
    // Binds `values` (null, integers, Booleans, texts) to the statement's
    // parameters in order; a null text binds NULL. Throws StoreError when a
    // value cannot be bound.
    RowReader(sqlite3* database, sqlite3_stmt* statement, const QVariantList& values);
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // The next row; false after the last. Throws StoreError when SQLite fails.
    bool next();

    bool isNull(int column) const;
    qint64 integer(int column) const;
    // Exactly the text stored, a U+FEFF at its start included.
    QString text(int column) const;
    std::optional<QString> optionalText(int column) const;
    // An identifier in its 36-character text; the null UUID when it is not one.
    QUuid id(int column) const;
    std::optional<QUuid> optionalId(int column) const;
    // Milliseconds since the epoch, in UTC.
    QDateTime date(int column) const;
    std::optional<QDateTime> optionalDate(int column) const;
    // The column's bytes as Latin-1, valid until the next row.
    QLatin1StringView latin1(int column) const;

private:
    sqlite3* m_database;
    sqlite3_stmt* m_statement;
};

} // namespace pellor

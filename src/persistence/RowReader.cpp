#include "persistence/RowReader.h"

#include "persistence/StoreError.h"

#include "model/WellFormedText.h"

#include <QStringDecoder>

#include <sqlite3.h>

namespace pellor {

namespace {

[[noreturn]] void fail(sqlite3* database, sqlite3_stmt* statement)
{
    const auto access = sqlite3_stmt_readonly(statement) ? StoreError::Access::reading : StoreError::Access::changing;
    throw StoreError::fromConnection(database, QStringLiteral("The store could not be read or written"),
                                     QString::fromUtf8(sqlite3_errmsg(database)), access);
}

// Null, or a null text: the store keeps either as NULL.
bool isNullValue(const QVariant& value)
{
    if (value.isNull())
        return true;
    if (value.typeId() == QMetaType::QString)
        return value.toString().isNull();
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().isNull();
    return false;
}

} // namespace

RowReader::RowReader(sqlite3* database, sqlite3_stmt* statement, const QVariantList& values)
    : m_database(database)
    , m_statement(statement)
{
    for (int index = 0; index < values.size(); ++index) {
        const QVariant& value = values.at(index);
        const int parameter = index + 1;
        int result = SQLITE_OK;
        if (isNullValue(value)) {
            result = sqlite3_bind_null(statement, parameter);
        } else {
            switch (value.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                result = sqlite3_bind_int64(statement, parameter, value.toLongLong());
                break;
            case QMetaType::Double:
                result = sqlite3_bind_double(statement, parameter, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                result = sqlite3_bind_blob(statement, parameter, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                // As UTF-8: SQLite reads a UTF-16 text that opens with U+FEFF
                // or U+FFFE as a byte-order mark, drops it and may swap the
                // bytes of all the rest. Half a surrogate pair goes in as
                // U+FFFD, as every text that comes in reads it, not as the
                // "?" Qt would write.
                const QByteArray text = wellFormedText(value.toString()).toUtf8();
                result = sqlite3_bind_text(statement, parameter, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (result != SQLITE_OK) {
            sqlite3_clear_bindings(statement);
            fail(database, statement);
        }
    }
}

RowReader::~RowReader()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

bool RowReader::next()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    fail(m_database, m_statement);
}

bool RowReader::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 RowReader::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString RowReader::text(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // A U+FEFF that opens the text is part of it: QString::fromUtf8 would
    // take it for a byte-order mark and drop it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8(QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column)));
}

std::optional<QString> RowReader::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

QLatin1StringView RowReader::latin1(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QLatin1StringView(bytes, sqlite3_column_bytes(m_statement, column));
}

QUuid RowReader::id(int column) const
{
    return QUuid::fromString(latin1(column));
}

std::optional<QUuid> RowReader::optionalId(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return id(column);
}

QDateTime RowReader::date(int column) const
{
    return QDateTime::fromMSecsSinceEpoch(integer(column), Qt::UTC);
}

std::optional<QDateTime> RowReader::optionalDate(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return date(column);
}

} // namespace pellor

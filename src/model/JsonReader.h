#pragma once

#include "model/JsonDecodingError.h"
#include "model/JsonObjectView.h"
#include "model/JsonTape.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <QVarLengthArray>

#include <optional>
#include <utility>

namespace pellor {

// Strict reading of one JSON object of a service response.
//
// A required key that is missing, null or of the wrong type throws
// JsonDecodingError naming the key's path; optional keys may be missing or
// null, but a present value must still have the right type. Nothing is ever
// defaulted. Keys not asked for are ignored.
//
// The service writes snake-case keys ("created_at"); every key is looked up in
// the record's own form and in its usual snake-case form in one pass over the
// object's keys, compared as bytes where they stand (a key written with
// escapes is compared as it decodes); only when neither is
// there are unusual spellings ("CREATED_AT", "created__at") converted and
// looked at. When a name appears twice, the later member counts, as in Qt.
class JsonReader {
public:
    explicit JsonReader(JsonObjectView object);

    QString string(const char* key) const;
    std::optional<QString> optionalString(const char* key) const;

    // Whole numbers only: 5 and 5.0 read, 5.5 and numbers beyond 64 bits fail.
    qint64 int64(const char* key) const;
    std::optional<qint64> optionalInt64(const char* key) const;

    bool boolean(const char* key) const;
    std::optional<bool> optionalBoolean(const char* key) const;

    // Identifier text in the 36-character form, either case.
    QUuid uuid(const char* key) const;
    std::optional<QUuid> optionalUuid(const char* key) const;
    QList<QUuid> uuidList(const char* key) const;

    // Wire-date text; text that does not parse fails like a wrong type.
    QDateTime date(const char* key) const;
    std::optional<QDateTime> optionalDate(const char* key) const;

    // A nested record, read by its own `T::fromJson`.
    template <typename T>
    T record(const char* key) const;

    // An array of records; one bad element fails the whole array.
    template <typename T>
    QList<T> list(const char* key) const;

    // An object used as a dictionary. Its member names are data, not keys of
    // a record, so they are kept exactly as received.
    template <typename T>
    QMap<QString, T> map(const char* key) const;

    // A required value read by `read(const QJsonValue&)`, which throws
    // JsonDecodingError (with an empty path) when the value does not fit.
    template <typename Read>
    auto value(const char* key, Read&& read) const;

    // The snake-case conversion the service's keys go through: the part
    // between leading and trailing underscores, when it holds underscores,
    // is split at them (empty words dropped) and joined with the first word
    // lower-cased and every later word capitalised ("board_id" becomes
    // "boardId"). A key without inner underscores is left as it is.
    static QString convertFromSnakeCase(QStringView key);

    static QString typeName(QJsonValue::Type type);
    static QString typeName(const QJsonValue& value) { return typeName(value.type()); }
    static QString typeName(JsonTape::Type type) { return typeName(JsonTape::jsonType(type)); }

private:
    using Token = JsonTape::Token;

    // The index of the value of the member named `key`; 0 when there is none
    // (the object itself sits at an index below its members).
    quint32 lookup(const char* key) const;
    quint32 lookupUnusualSpelling(QLatin1String name) const;
    const Token& required(const char* key) const;
    const Token* optional(const char* key) const;
    std::optional<QUuid> uuidOf(const Token& value) const;
    [[noreturn]] static void fail(const char* key, const QString& reason);
    [[noreturn]] static void failType(const char* key, const char* expected, JsonTape::Type found);

    JsonObjectView m_object;
    const JsonTape& m_tape;
    // The tokens of the object's keys, in the order written.
    QVarLengthArray<quint32, 24> m_keys;
    // Keys of the object in an unusual spelling, converted, with their
    // values; built on the first key found in none of the usual spellings.
    mutable std::optional<QList<std::pair<QString, quint32>>> m_convertedKeys;
};

template <typename T>
T JsonReader::record(const char* key) const
{
    const Token& value = required(key);
    if (value.type != JsonTape::Type::object)
        failType(key, "an object", value.type);
    try {
        return T::fromJson(JsonObjectView(m_object.sharedTape(), quint32(&value - &m_tape.token(0))));
    } catch (const JsonDecodingError& error) {
        throw error.nestedIn(QString::fromLatin1(key));
    }
}

template <typename T>
QList<T> JsonReader::list(const char* key) const
{
    const Token& value = required(key);
    if (value.type != JsonTape::Type::array)
        failType(key, "an array", value.type);
    const quint32 first = quint32(&value - &m_tape.token(0)) + 1;
    QList<T> records;
    records.reserve(value.size);
    qsizetype index = 0;
    for (quint32 element = first; element < value.next; element = m_tape.token(element).next, ++index) {
        const QString where = QStringLiteral("[%1]");
        const JsonTape::Type type = m_tape.token(element).type;
        if (type != JsonTape::Type::object) {
            throw JsonDecodingError(QString(), QStringLiteral("expected an object, found %1").arg(typeName(type)))
                .nestedIn(where.arg(index))
                .nestedIn(QString::fromLatin1(key));
        }
        try {
            records.append(T::fromJson(JsonObjectView(m_object.sharedTape(), element)));
        } catch (const JsonDecodingError& error) {
            throw error.nestedIn(where.arg(index)).nestedIn(QString::fromLatin1(key));
        }
    }
    return records;
}

template <typename T>
QMap<QString, T> JsonReader::map(const char* key) const
{
    const Token& value = required(key);
    if (value.type != JsonTape::Type::object)
        failType(key, "an object", value.type);
    const JsonObjectView dictionary(m_object.sharedTape(), quint32(&value - &m_tape.token(0)));
    QMap<QString, T> records;
    for (quint32 member = dictionary.firstKey(); member < dictionary.endOfMembers(); member = dictionary.nextKey(member)) {
        const QString name = m_tape.string(m_tape.token(member));
        const JsonTape::Type type = m_tape.token(member + 1).type;
        if (type != JsonTape::Type::object) {
            throw JsonDecodingError(QString(), QStringLiteral("expected an object, found %1").arg(typeName(type)))
                .nestedIn(name)
                .nestedIn(QString::fromLatin1(key));
        }
        try {
            records.insert(name, T::fromJson(JsonObjectView(m_object.sharedTape(), member + 1)));
        } catch (const JsonDecodingError& error) {
            throw error.nestedIn(name).nestedIn(QString::fromLatin1(key));
        }
    }
    return records;
}

template <typename Read>
auto JsonReader::value(const char* key, Read&& read) const
{
    const QJsonValue value = m_tape.toJsonValue(quint32(&required(key) - &m_tape.token(0)));
    try {
        return std::forward<Read>(read)(value);
    } catch (const JsonDecodingError& error) {
        throw error.nestedIn(QString::fromLatin1(key));
    }
}

// Reads a whole response body whose top level is one record.
template <typename T>
T decodeJson(const QByteArray& bytes)
{
    const std::shared_ptr<const JsonTape> tape = JsonTape::parse(bytes);
    if (tape->token(0).type != JsonTape::Type::object)
        throw JsonDecodingError(QString(), QStringLiteral("expected an object at the top level"));
    return T::fromJson(JsonObjectView(tape, 0));
}

// Reads a whole response body whose top level is an array of records.
template <typename T>
QList<T> decodeJsonList(const QByteArray& bytes)
{
    const std::shared_ptr<const JsonTape> tape = JsonTape::parse(bytes);
    const JsonTape::Token& root = tape->token(0);
    if (root.type != JsonTape::Type::array)
        throw JsonDecodingError(QString(), QStringLiteral("expected an array at the top level"));
    QList<T> records;
    records.reserve(root.size);
    qsizetype index = 0;
    for (quint32 element = 1; element < root.next; element = tape->token(element).next, ++index) {
        const QString where = QStringLiteral("[%1]").arg(index);
        const JsonTape::Type type = tape->token(element).type;
        if (type != JsonTape::Type::object)
            throw JsonDecodingError(where, QStringLiteral("expected an object, found %1").arg(JsonReader::typeName(type)));
        try {
            records.append(T::fromJson(JsonObjectView(tape, element)));
        } catch (const JsonDecodingError& error) {
            throw error.nestedIn(where);
        }
    }
    return records;
}

} // namespace pellor

#pragma once

#include "model/JsonDecodingError.h"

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
// the record's own form first and then among the object's keys converted from
// snake case, so both spellings are read alike. Records read their required
// keys before their optional ones: once every key of the object has been
// found, a missing optional key is known to be absent without a search.
//
// The object's key names are read once, up front: Qt's own search by name
// costs far more than comparing a dozen short names, and a record asks for
// every one of its keys.
class JsonReader {
public:
    explicit JsonReader(QJsonObject object);
    // Holds iterators into its own object: neither copied nor moved.
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;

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

    // Throws when the JSON text holds a number below the signed 64-bit range
    // that a parsed document would read as -2^63.
    static void refuseNumbersBeyondRange(const QByteArray& bytes);

    // Runs `read` over the document parsed from `bytes` and refuses the answer
    // when the text holds a number below the 64-bit range. The text is looked
    // at only when some whole number read as exactly -2^63, the one value such
    // a number can pass as, so the usual answer is not scanned twice.
    template <typename Read>
    static auto readWithin64Bits(const QByteArray& bytes, Read&& read);

    static QString typeName(QJsonValue::Type type);
    static QString typeName(const QJsonValue& value) { return typeName(value.type()); }

private:
    using Iterator = QJsonObject::const_iterator;

    Iterator lookup(const char* key) const;
    QJsonValueConstRef required(const char* key) const;
    std::optional<QJsonValueConstRef> optional(const char* key) const;
    [[noreturn]] static void fail(const char* key, const QString& reason);
    [[noreturn]] static void failType(const char* key, const char* expected, QJsonValue::Type found);

    static bool readInt64(QJsonValueConstRef value, qint64& out);

    struct Member {
        QString key;
        Iterator value;
    };

    // Whole numbers this thread has read as exactly -2^63.
    inline static thread_local quint64 t_minimumReads = 0;

    QJsonObject m_object;
    // The object's members in its (sorted) order.
    QVarLengthArray<Member, 16> m_members;
    // How many of the object's keys lookups have found so far. Once all are
    // found, a key not found is simply absent: no other spelling is left.
    mutable qsizetype m_foundKeys = 0;
    // Keys of the object that contain an underscore, converted; built on the
    // first key that is found in none of the usual spellings.
    mutable std::optional<QList<std::pair<QString, Iterator>>> m_convertedKeys;
};

template <typename T>
T JsonReader::record(const char* key) const
{
    const QJsonValueConstRef value = required(key);
    if (!value.isObject())
        failType(key, "an object", value.type());
    try {
        return T::fromJson(value.toObject());
    } catch (const JsonDecodingError& error) {
        throw error.nestedIn(QString::fromLatin1(key));
    }
}

template <typename T>
QList<T> JsonReader::list(const char* key) const
{
    const QJsonValueConstRef value = required(key);
    if (!value.isArray())
        failType(key, "an array", value.type());
    const QJsonArray array = value.toArray();
    QList<T> records;
    records.reserve(array.size());
    qsizetype index = 0;
    for (auto it = array.constBegin(); it != array.constEnd(); ++it, ++index) {
        const QJsonValueConstRef element = *it;
        const QString where = QStringLiteral("[%1]");
        if (!element.isObject()) {
            throw JsonDecodingError(QString(), QStringLiteral("expected an object, found %1").arg(typeName(element.type())))
                .nestedIn(where.arg(index))
                .nestedIn(QString::fromLatin1(key));
        }
        try {
            records.append(T::fromJson(element.toObject()));
        } catch (const JsonDecodingError& error) {
            throw error.nestedIn(where.arg(index)).nestedIn(QString::fromLatin1(key));
        }
    }
    return records;
}

template <typename T>
QMap<QString, T> JsonReader::map(const char* key) const
{
    const QJsonValueConstRef value = required(key);
    if (!value.isObject())
        failType(key, "an object", value.type());
    const QJsonObject object = value.toObject();
    QMap<QString, T> records;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isObject()) {
            throw JsonDecodingError(QString(), QStringLiteral("expected an object, found %1").arg(typeName(it.value().type())))
                .nestedIn(it.key())
                .nestedIn(QString::fromLatin1(key));
        }
        try {
            records.insert(it.key(), T::fromJson(it.value().toObject()));
        } catch (const JsonDecodingError& error) {
            throw error.nestedIn(it.key()).nestedIn(QString::fromLatin1(key));
        }
    }
    return records;
}

template <typename Read>
auto JsonReader::value(const char* key, Read&& read) const
{
    const QJsonValue value = required(key);
    try {
        return std::forward<Read>(read)(value);
    } catch (const JsonDecodingError& error) {
        throw error.nestedIn(QString::fromLatin1(key));
    }
}

template <typename Read>
auto JsonReader::readWithin64Bits(const QByteArray& bytes, Read&& read)
{
    const quint64 minimumReadsBefore = t_minimumReads;
    auto result = read();
    if (t_minimumReads != minimumReadsBefore)
        refuseNumbersBeyondRange(bytes);
    return result;
}

// Parses a whole response body whose top level is one record.
template <typename T>
T decodeJson(const QByteArray& bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw JsonDecodingError(QString(),
                                QStringLiteral("not valid JSON: %1 at offset %2")
                                    .arg(parseError.errorString())
                                    .arg(parseError.offset));
    }
    if (!document.isObject())
        throw JsonDecodingError(QString(), QStringLiteral("expected an object at the top level"));
    return JsonReader::readWithin64Bits(bytes, [&] { return T::fromJson(document.object()); });
}

// Parses a whole response body whose top level is an array of records.
template <typename T>
QList<T> decodeJsonList(const QByteArray& bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw JsonDecodingError(QString(),
                                QStringLiteral("not valid JSON: %1 at offset %2")
                                    .arg(parseError.errorString())
                                    .arg(parseError.offset));
    }
    if (!document.isArray())
        throw JsonDecodingError(QString(), QStringLiteral("expected an array at the top level"));
    return JsonReader::readWithin64Bits(bytes, [&] {
        const QJsonArray array = document.array();
        QList<T> records;
        records.reserve(array.size());
        for (qsizetype index = 0; index < array.size(); ++index) {
            const QString where = QStringLiteral("[%1]").arg(index);
            const QJsonValue element = array.at(index);
            if (!element.isObject())
                throw JsonDecodingError(where, QStringLiteral("expected an object, found %1").arg(JsonReader::typeName(element)));
            try {
                records.append(T::fromJson(element.toObject()));
            } catch (const JsonDecodingError& error) {
                throw error.nestedIn(where);
            }
        }
        return records;
    });
}

} // namespace pellor

#include "model/JsonReader.h"

#include "model/UuidText.h"
#include "model/WireDate.h"

namespace pellor {

JsonReader::JsonReader(QJsonObject object)
    : m_object(std::move(object))
{
}

QString JsonReader::convertFromSnakeCase(QStringView key)
{
    qsizetype first = 0;
    while (first < key.size() && key[first] == u'_')
        ++first;
    if (first == key.size())
        return key.toString(); // empty, or underscores only
    qsizetype last = key.size() - 1;
    while (last > first && key[last] == u'_')
        --last;

    const QStringView core = key.mid(first, last - first + 1);
    if (!core.contains(u'_'))
        return key.toString();

    QString joined;
    joined.reserve(key.size());
    joined += key.left(first);
    bool firstWord = true;
    for (const QStringView word : core.split(u'_', Qt::SkipEmptyParts)) {
        if (firstWord) {
            joined += word.toString().toLower();
            firstWord = false;
            continue;
        }
        // Capitalised as a word: its first letter up, every other letter down.
        joined += word.left(1).toString().toUpper();
        joined += word.mid(1).toString().toLower();
    }
    joined += key.mid(last + 1);
    return joined;
}

QString JsonReader::typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

QJsonValue JsonReader::lookup(const char* key) const
{
    const QLatin1String name(key);
    const auto found = m_object.constFind(name);
    if (found != m_object.constEnd())
        return found.value();

    if (!m_convertedKeys) {
        QList<std::pair<QString, QJsonValue>> converted;
        for (auto it = m_object.constBegin(); it != m_object.constEnd(); ++it) {
            const QString original = it.key();
            if (original.contains(u'_'))
                converted.append({convertFromSnakeCase(original), it.value()});
        }
        m_convertedKeys = std::move(converted);
    }
    // The object's keys come sorted, so when two spellings convert to the
    // same name the first in that order wins, the same on every run.
    for (const auto& [convertedKey, value] : *m_convertedKeys) {
        if (convertedKey == name)
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QJsonValue JsonReader::required(const char* key) const
{
    const QJsonValue value = lookup(key);
    if (value.isUndefined())
        fail(key, QStringLiteral("required key is missing"));
    if (value.isNull())
        fail(key, QStringLiteral("required value is null"));
    return value;
}

std::optional<QJsonValue> JsonReader::optional(const char* key) const
{
    const QJsonValue value = lookup(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

void JsonReader::fail(const char* key, const QString& reason)
{
    throw JsonDecodingError(QString::fromLatin1(key), reason);
}

void JsonReader::failType(const char* key, const char* expected, const QJsonValue& found)
{
    fail(key, QStringLiteral("expected %1, found %2").arg(QLatin1String(expected), typeName(found)));
}

bool JsonReader::readInt64(const QJsonValue& value, qint64& out)
{
    if (!value.isDouble())
        return false;
    // toInteger gives its fallback for a fraction or an out-of-range number;
    // two different fallbacks tell that apart from a real value.
    const qint64 low = value.toInteger(0);
    const qint64 high = value.toInteger(1);
    if (low != high)
        return false;
    out = low;
    return true;
}

QString JsonReader::string(const char* key) const
{
    const QJsonValue value = required(key);
    if (!value.isString())
        failType(key, "a string", value);
    return value.toString();
}

std::optional<QString> JsonReader::optionalString(const char* key) const
{
    const auto value = optional(key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        failType(key, "a string", *value);
    return value->toString();
}

qint64 JsonReader::int64(const char* key) const
{
    const QJsonValue value = required(key);
    qint64 number = 0;
    if (!readInt64(value, number))
        failType(key, "a whole 64-bit number", value);
    return number;
}

std::optional<qint64> JsonReader::optionalInt64(const char* key) const
{
    const auto value = optional(key);
    if (!value)
        return std::nullopt;
    qint64 number = 0;
    if (!readInt64(*value, number))
        failType(key, "a whole 64-bit number", *value);
    return number;
}

bool JsonReader::boolean(const char* key) const
{
    const QJsonValue value = required(key);
    if (!value.isBool())
        failType(key, "a boolean", value);
    return value.toBool();
}

std::optional<bool> JsonReader::optionalBoolean(const char* key) const
{
    const auto value = optional(key);
    if (!value)
        return std::nullopt;
    if (!value->isBool())
        failType(key, "a boolean", *value);
    return value->toBool();
}

QUuid JsonReader::uuid(const char* key) const
{
    const QJsonValue value = required(key);
    if (!value.isString())
        failType(key, "an identifier string", value);
    const auto id = parseUuid(value.toString());
    if (!id)
        fail(key, QStringLiteral("not an identifier: \"%1\"").arg(value.toString()));
    return *id;
}

std::optional<QUuid> JsonReader::optionalUuid(const char* key) const
{
    const auto value = optional(key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        failType(key, "an identifier string", *value);
    const auto id = parseUuid(value->toString());
    if (!id)
        fail(key, QStringLiteral("not an identifier: \"%1\"").arg(value->toString()));
    return id;
}

QList<QUuid> JsonReader::uuidList(const char* key) const
{
    const QJsonValue value = required(key);
    if (!value.isArray())
        failType(key, "an array", value);
    const QJsonArray array = value.toArray();
    QList<QUuid> ids;
    ids.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index) {
        const QJsonValue element = array.at(index);
        const auto id = element.isString() ? parseUuid(element.toString()) : std::nullopt;
        if (!id) {
            const QString path = QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(index);
            const QString reason = element.isString()
                ? QStringLiteral("not an identifier: \"%1\"").arg(element.toString())
                : QStringLiteral("expected an identifier string, found %1").arg(typeName(element));
            throw JsonDecodingError(path, reason);
        }
        ids.append(*id);
    }
    return ids;
}

QDateTime JsonReader::date(const char* key) const
{
    const QJsonValue value = required(key);
    if (!value.isString())
        failType(key, "a date string", value);
    const auto instant = WireDate::parse(value.toString());
    if (!instant)
        fail(key, QStringLiteral("not a date: \"%1\"").arg(value.toString()));
    return *instant;
}

std::optional<QDateTime> JsonReader::optionalDate(const char* key) const
{
    const auto value = optional(key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        failType(key, "a date string", *value);
    const auto instant = WireDate::parse(value->toString());
    if (!instant)
        fail(key, QStringLiteral("not a date: \"%1\"").arg(value->toString()));
    return instant;
}

} // namespace pellor

#include "model/JsonReader.h"

#include "model/UuidText.h"
#include "model/WireDate.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace pellor {

JsonReader::JsonReader(QJsonObject object)
    : m_object(std::move(object))
{
    m_members.reserve(m_object.size());
    for (Iterator it = m_object.constBegin(), end = m_object.constEnd(); it != end; ++it)
        m_members.append({it.key(), it});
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

    const bool ascii = std::all_of(core.begin(), core.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        // The usual case, done in one pass without temporary strings.
        bool wordStart = false;
        bool firstWordDone = false;
        for (const QChar c : core) {
            if (c == u'_') {
                wordStart = firstWordDone;
                continue;
            }
            firstWordDone = true;
            joined += wordStart ? c.toUpper() : c.toLower();
            wordStart = false;
        }
        joined += key.mid(last + 1);
        return joined;
    }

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

namespace {

// Whether `candidate` is the snake-case spelling the service normally uses
// for our key `name` ("latest_checkpoint" for "latestCheckpoint"), compared
// in place. Our key names are ASCII identifiers.
bool isCanonicalSnakeKey(QStringView candidate, const char* name)
{
    qsizetype at = 0;
    for (const char* c = name; *c; ++c) {
        if (*c >= 'A' && *c <= 'Z') {
            if (at + 1 >= candidate.size() || candidate[at] != u'_' || candidate[at + 1].unicode() != char16_t(*c - 'A' + 'a'))
                return false;
            at += 2;
        } else {
            if (at >= candidate.size() || candidate[at].unicode() != char16_t(*c))
                return false;
            ++at;
        }
    }
    return at == candidate.size();
}

// Whether the lookup by canonical spelling already covers this key: lower-case
// words joined by single underscores, each word after the first starting with
// a letter ("latest_checkpoint", not "unread_count_7d" or "CREATED_AT").
bool isReachableSnakeKey(QStringView key)
{
    if (key.isEmpty() || key.front() == u'_' || key.back() == u'_')
        return false;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t c = key[i].unicode();
        if (c == u'_') {
            const char16_t next = key[i + 1].unicode();
            if (next < u'a' || next > u'z')
                return false;
        } else if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) {
            return false;
        }
    }
    return true;
}

} // namespace

QString JsonReader::typeName(QJsonValue::Type type)
{
    switch (type) {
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

JsonReader::Iterator JsonReader::lookup(const char* key) const
{
    const QLatin1String name(key);
    const Iterator end = m_object.constEnd();

    // The own spelling wins over the snake-case one when both are present.
    for (const Member& member : m_members) {
        if (member.key == name) {
            ++m_foundKeys;
            return member.value;
        }
    }
    const qsizetype snakeLength = name.size() + std::count_if(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (snakeLength != name.size()) {
        for (const Member& member : m_members) {
            if (member.key.size() == snakeLength && isCanonicalSnakeKey(member.key, key)) {
                ++m_foundKeys;
                return member.value;
            }
        }
    }
    if (m_foundKeys >= m_members.size())
        return end;

    // Some key is still unaccounted for: it may be an unusual spelling
    // ("CREATED_AT", "created__at") of this one.
    if (!m_convertedKeys) {
        QList<std::pair<QString, Iterator>> converted;
        for (const Member& member : m_members) {
            if (member.key.contains(u'_') && !isReachableSnakeKey(member.key))
                converted.append({convertFromSnakeCase(member.key), member.value});
        }
        m_convertedKeys = std::move(converted);
    }
    // The object's keys come sorted, so when two spellings convert to the
    // same name the first in that order wins, the same on every run.
    for (const auto& [convertedKey, it] : *m_convertedKeys) {
        if (convertedKey == name) {
            ++m_foundKeys;
            return it;
        }
    }
    return end;
}

QJsonValueConstRef JsonReader::required(const char* key) const
{
    const Iterator found = lookup(key);
    if (found == m_object.constEnd())
        fail(key, QStringLiteral("required key is missing"));
    const QJsonValueConstRef value = *found;
    if (value.isNull())
        fail(key, QStringLiteral("required value is null"));
    return value;
}

std::optional<QJsonValueConstRef> JsonReader::optional(const char* key) const
{
    const Iterator found = lookup(key);
    if (found == m_object.constEnd() || found->isNull())
        return std::nullopt;
    return *found;
}

void JsonReader::refuseNumbersBeyondRange(const QByteArray& bytes)
{
    // Qt's parser turns a number into a 64-bit integer whenever its double
    // value fits, and every literal a little below -2^63 rounds to exactly
    // -2^63: read from the document, it would pass as the minimum. Only the
    // text tells, so long negative literals are checked here, outside strings.
    static const QByteArray minimum = QByteArrayLiteral("-9223372036854775808");
    constexpr double minimumValue = -9223372036854775808.0;
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    const auto find = [end](const char* from, char c) {
        return from < end ? static_cast<const char*>(std::memchr(from, c, size_t(end - from))) : nullptr;
    };
    const char* at = begin;
    const char* minus = find(at, '-');
    while (minus) {
        const char* quote = find(at, '"');
        if (quote && quote < minus) {
            // Skip the string: its end is the next quote not escaped by an odd
            // number of backslashes.
            const char* close = quote + 1;
            while ((close = find(close, '"'))) {
                qsizetype backslashes = 0;
                while (close - backslashes - 1 > quote && close[-backslashes - 1] == '\\')
                    ++backslashes;
                if (backslashes % 2 == 0)
                    break;
                ++close;
            }
            if (!close)
                return;
            at = close + 1;
            if (minus < at)
                minus = find(at, '-');
            continue;
        }
        const char* tokenEnd = minus + 1;
        bool exponent = false;
        while (tokenEnd < end) {
            const char d = *tokenEnd;
            if (d == 'e' || d == 'E')
                exponent = true;
            else if (!((d >= '0' && d <= '9') || d == '.' || d == '+' || d == '-'))
                break;
            ++tokenEnd;
        }
        const QByteArray token = QByteArray::fromRawData(minus, tokenEnd - minus);
        if ((token.size() >= minimum.size() || exponent) && token != minimum && token.toDouble() == minimumValue)
            throw JsonDecodingError(QString(), QStringLiteral("number beyond the 64-bit range: %1").arg(QString::fromLatin1(token)));
        at = tokenEnd;
        minus = find(at, '-');
    }
}

void JsonReader::fail(const char* key, const QString& reason)
{
    throw JsonDecodingError(QString::fromLatin1(key), reason);
}

void JsonReader::failType(const char* key, const char* expected, QJsonValue::Type found)
{
    fail(key, QStringLiteral("expected %1, found %2").arg(QLatin1String(expected), typeName(found)));
}

bool JsonReader::readInt64(QJsonValueConstRef value, qint64& out)
{
    if (!value.isDouble())
        return false;
    // toInteger gives its fallback for a fraction or an out-of-range number;
    // two different fallbacks tell that apart from a real value.
    const qint64 low = value.toInteger(0);
    if (low == 0 && value.toInteger(1) != 0)
        return false;
    if (low == std::numeric_limits<qint64>::min())
        ++t_minimumReads;
    out = low;
    return true;
}

namespace {

QString notAnIdentifier(const QString& text)
{
    return QStringLiteral("not an identifier: \"%1\"").arg(text);
}

QString badDate(const QString& text)
{
    return QStringLiteral("Bad date: %1").arg(text);
}

} // namespace

QString JsonReader::string(const char* key) const
{
    const QJsonValueConstRef value = required(key);
    if (!value.isString())
        failType(key, "a string", value.type());
    return value.toString();
}

std::optional<QString> JsonReader::optionalString(const char* key) const
{
    const auto value = optional(key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        failType(key, "a string", value->type());
    return value->toString();
}

qint64 JsonReader::int64(const char* key) const
{
    const QJsonValueConstRef value = required(key);
    qint64 number = 0;
    if (!readInt64(value, number))
        failType(key, "a whole 64-bit number", value.type());
    return number;
}

std::optional<qint64> JsonReader::optionalInt64(const char* key) const
{
    const auto value = optional(key);
    if (!value)
        return std::nullopt;
    qint64 number = 0;
    if (!readInt64(*value, number))
        failType(key, "a whole 64-bit number", value->type());
    return number;
}

bool JsonReader::boolean(const char* key) const
{
    const QJsonValueConstRef value = required(key);
    if (!value.isBool())
        failType(key, "a boolean", value.type());
    return value.toBool();
}

std::optional<bool> JsonReader::optionalBoolean(const char* key) const
{
    const auto value = optional(key);
    if (!value)
        return std::nullopt;
    if (!value->isBool())
        failType(key, "a boolean", value->type());
    return value->toBool();
}

QUuid JsonReader::uuid(const char* key) const
{
    const QJsonValueConstRef value = required(key);
    if (!value.isString())
        failType(key, "an identifier string", value.type());
    const QString text = value.toString();
    const auto id = parseUuid(text);
    if (!id)
        fail(key, notAnIdentifier(text));
    return *id;
}

std::optional<QUuid> JsonReader::optionalUuid(const char* key) const
{
    const auto value = optional(key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        failType(key, "an identifier string", value->type());
    const QString text = value->toString();
    const auto id = parseUuid(text);
    if (!id)
        fail(key, notAnIdentifier(text));
    return id;
}

QList<QUuid> JsonReader::uuidList(const char* key) const
{
    const QJsonValueConstRef value = required(key);
    if (!value.isArray())
        failType(key, "an array", value.type());
    const QJsonArray array = value.toArray();
    QList<QUuid> ids;
    ids.reserve(array.size());
    qsizetype index = 0;
    for (auto it = array.constBegin(); it != array.constEnd(); ++it, ++index) {
        const QJsonValueConstRef element = *it;
        const QString text = element.isString() ? element.toString() : QString();
        const auto id = element.isString() ? parseUuid(text) : std::nullopt;
        if (!id) {
            const QString path = QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(index);
            const QString reason = element.isString()
                ? notAnIdentifier(text)
                : QStringLiteral("expected an identifier string, found %1").arg(typeName(element.type()));
            throw JsonDecodingError(path, reason);
        }
        ids.append(*id);
    }
    return ids;
}

QDateTime JsonReader::date(const char* key) const
{
    const QJsonValueConstRef value = required(key);
    if (!value.isString())
        failType(key, "a date string", value.type());
    const QString text = value.toString();
    const auto instant = WireDate::parse(text);
    if (!instant)
        fail(key, badDate(text));
    return *instant;
}

std::optional<QDateTime> JsonReader::optionalDate(const char* key) const
{
    const auto value = optional(key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        failType(key, "a date string", value->type());
    const QString text = value->toString();
    const auto instant = WireDate::parse(text);
    if (!instant)
        fail(key, badDate(text));
    return instant;
}

} // namespace pellor

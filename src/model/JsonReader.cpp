/*
 * Reads typed fields out of one JSON object. The constructor lists the key tokens; each getter
 * finds its key through lookup, checks the value's type and converts it from the tape. Lookup
 * tries the key as given, then its usual snake-case spelling, then any rarer spelling, which is
 * converted on first need and cached. The plain getters throw JsonDecodingError for a missing or
 * null value, while the optional ones return no value for either. A value of the wrong type throws
 * in both.
 */
#include "model/JsonReader.h"

#include "model/UuidText.h"
#include "model/WireDate.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace pellor {

// The tape is taken from m_object, because the parameter has been moved from by then; m_object
// must therefore be initialised before m_tape.
JsonReader::JsonReader(JsonObjectView object)
    : m_object(std::move(object))
    , m_tape(m_object.tape())
{
    // Where the keys stand, found once: each lookup then reads them side by
    // side instead of stepping from member to member.
    m_keys.reserve(m_object.memberCount());
    // nextKey steps over a whole value, so keys of nested objects are not listed.
    for (quint32 member = m_object.firstKey(), end = m_object.endOfMembers(); member < end;
         member = m_object.nextKey(member))
        m_keys.append(member);
}

// Turns snake case into camel case and keeps the outer underscores: "_created_at_" becomes
// "_createdAt_". Case is rebuilt on the way, so "CREATED_AT" becomes "createdAt" and
// "unread_count_7d" becomes "unreadCount7d".
QString JsonReader::convertFromSnakeCase(QStringView key)
{
    qsizetype first = 0;
    while (first < key.size() && key[first] == u'_')
        ++first;
    if (first == key.size())
        return key.toString(); // empty, or underscores only
    // key[first] is not an underscore, so the core from first to last holds at least one
    // character.
    qsizetype last = key.size() - 1;
    while (last > first && key[last] == u'_')
        --last;

    const QStringView core = key.mid(first, last - first + 1);
    // With no underscore inside, the key is returned untouched, capitals included: "_userID" stays
    // "_userID".
    if (!core.contains(u'_'))
        return key.toString();

    QString joined;
    joined.reserve(key.size());
    joined += key.left(first);

    // ASCII letters change case one for one. Other text may change length, as "ß" does when it
    // becomes "SS", so it needs the string conversions further down.
    const bool ascii = std::all_of(core.begin(), core.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        // The usual case, done in one pass without temporary strings.
        bool wordStart = false;
        bool firstWordDone = false;
        for (const QChar c : core) {
            if (c == u'_') {
                // Only marks the break, so a run of underscores counts as one: "created__at" also
                // gives "createdAt".
                wordStart = firstWordDone;
                continue;
            }
            firstWordDone = true;
            joined += wordStart ? c.toUpper() : c.toLower();
            wordStart = false;
        }
        // Puts back the trailing underscores, if there were any.
        joined += key.mid(last + 1);
        return joined;
    }

    bool firstWord = true;
    // Skipping empty parts makes repeated underscores count as one break here too.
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
bool isCanonicalSnakeKey(QByteArrayView candidate, const char* name)
{
    // Each capital in name uses up two bytes of the candidate, an underscore and the small letter;
    // any other character uses one. So the 16 characters of "latestCheckpoint" match the 17 of
    // "latest_checkpoint".
    qsizetype at = 0;
    for (const char* c = name; *c; ++c) {
        if (*c >= 'A' && *c <= 'Z') {
            if (at + 1 >= candidate.size() || candidate[at] != '_' || candidate[at + 1] != char(*c - 'A' + 'a'))
                return false;
            at += 2;
        } else {
            if (at >= candidate.size() || candidate[at] != *c)
                return false;
            ++at;
        }
    }
    // Bytes left over mean the candidate is a longer key that merely starts the same way.
    return at == candidate.size();
}

// Whether the lookup by canonical spelling already covers this key: lower-case
// words joined by single underscores, each word after the first starting with
// a letter ("latest_checkpoint", not "unread_count_7d" or "CREATED_AT").
bool isReachableSnakeKey(QByteArrayView key)
{
    if (key.isEmpty() || key.front() == '_' || key.back() == '_')
        return false;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (c == '_') {
            // There is a next byte, since a key ending in an underscore was refused above. A
            // double underscore fails the test below, as its second one is not a letter.
            const char next = key[i + 1];
            if (next < 'a' || next > 'z')
                return false;
        } else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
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

// Returns the index of the value, not of the key, or 0 when no spelling matches.
quint32 JsonReader::lookup(const char* key) const
{
    const QLatin1String name(key);
    const auto ownLength = quint32(name.size());
    // Snake case adds one underscore per capital: "updatedAt" has 9 characters, "updated_at" has
    // 10.
    const auto snakeLength = quint32(ownLength + std::count_if(name.begin(), name.end(), [](char c) {
                                         return c >= 'A' && c <= 'Z';
                                     }));
    quint32 own = 0;
    quint32 snake = 0;
    // Every member is looked at, since a later member of the same name wins;
    // most are passed over on their length or first letter alone.
    for (const quint32 member : m_keys) {
        const Token& spelling = m_tape.token(member);
        if (spelling.flags & JsonTape::hasEscapes) {
            // The stored length and first byte of an escaped key differ from its decoded text, so
            // the quick tests below cannot be used on it.
            const QByteArray written = m_tape.string(spelling).toUtf8();
            if (written == name)
                own = member + 1;
            else if (snakeLength != ownLength && isCanonicalSnakeKey(written, key))
                snake = member + 1;
            continue;
        }
        if (spelling.size != ownLength && spelling.size != snakeLength)
            continue;
        const QByteArrayView written = m_tape.bytes(spelling);
        // The length is tested first so that the first byte of an empty key is never read.
        if (ownLength == 0 || written[0] != key[0])
            continue;
        // A name without capitals has equal lengths and takes this branch, so it is compared only
        // with its own spelling.
        if (spelling.size == ownLength) {
            if (std::equal(written.begin(), written.end(), key))
                own = member + 1;
        } else if (isCanonicalSnakeKey(written, key)) {
            snake = member + 1;
        }
    }
    // The own spelling wins over the snake-case one when both are present.
    if (own)
        return own;
    if (snake)
        return snake;
    // Keys that are simply absent end up here as well, which is why the converted list is kept
    // between calls.
    return lookupUnusualSpelling(name);
}

quint32 JsonReader::lookupUnusualSpelling(QLatin1String name) const
{
    // Built on the first miss and reused afterwards, even when it is empty. A const getter can
    // fill it, so one reader must not be used by two threads at once.
    if (!m_convertedKeys) {
        // Sorted by the spelling received, so when two spellings convert to
        // the same name the same one wins on every run, whatever their order.
        QMap<QString, std::pair<QString, quint32>> unusual;
        for (const quint32 member : m_keys) {
            const Token& spelling = m_tape.token(member);
            QString written;
            if (spelling.flags & JsonTape::hasEscapes) {
                // An escaped key is read as it decodes: "\u005f" is an underscore.
                written = m_tape.string(spelling);
                if (!written.contains(u'_'))
                    continue;
            } else {
                const QByteArrayView bytes = m_tape.bytes(spelling);
                // Conversion would not change a key without underscores, and lookup has already
                // compared a reachable one.
                if (!bytes.contains('_') || isReachableSnakeKey(bytes))
                    continue;
                written = m_tape.string(spelling);
            }
            // Inserting replaces an entry of the same spelling, so the later of two identical keys
            // wins, as in lookup.
            unusual.insert(written, {convertFromSnakeCase(written), member + 1});
        }
        QList<std::pair<QString, quint32>> converted;
        for (const auto& entry : std::as_const(unusual))
            converted.append(entry);
        m_convertedKeys = std::move(converted);
    }
    // The first match wins: given both "CREATED_AT" and "Created_At", createdAt is read from
    // "CREATED_AT", which sorts first.
    for (const auto& [convertedKey, value] : *m_convertedKeys) {
        if (convertedKey == name)
            return value;
    }
    return 0;
}

// Because fail throws, the caller gets a token that is present and not null. It is a reference
// into the tape, and uuidList relies on that.
const JsonTape::Token& JsonReader::required(const char* key) const
{
    const quint32 found = lookup(key);
    if (!found)
        fail(key, QStringLiteral("required key is missing"));
    const Token& value = m_tape.token(found);
    if (value.type == JsonTape::Type::null)
        fail(key, QStringLiteral("required value is null"));
    return value;
}

// Absent and null look alike to the caller. The type is not checked here; that is left to each
// getter.
const JsonTape::Token* JsonReader::optional(const char* key) const
{
    const quint32 found = lookup(key);
    if (!found || m_tape.token(found).type == JsonTape::Type::null)
        return nullptr;
    return &m_tape.token(found);
}

// The path starts as the bare key; code reading an enclosing record can put its own key in front
// with nestedIn.
void JsonReader::fail(const char* key, const QString& reason)
{
    throw JsonDecodingError(QString::fromLatin1(key), reason);
}

void JsonReader::failType(const char* key, const char* expected, JsonTape::Type found)
{
    fail(key, QStringLiteral("expected %1, found %2").arg(QLatin1String(expected), typeName(found)));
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

// An identifier from a string token: ASCII text is read where it stands.
std::optional<QUuid> JsonReader::uuidOf(const Token& value) const
{
    // Escapes must be decoded first, and bytes beyond ASCII would be misread as Latin-1, so either
    // one takes the slower way through a QString.
    if (!(value.flags & (JsonTape::hasEscapes | JsonTape::hasNonAscii)))
        return parseUuid(QLatin1String(m_tape.bytes(value)));
    return parseUuid(m_tape.string(value));
}

// An empty string counts as present and is returned as it is.
QString JsonReader::string(const char* key) const
{
    const Token& value = required(key);
    if (value.type != JsonTape::Type::string)
        failType(key, "a string", value.type);
    return m_tape.string(value);
}

std::optional<QString> JsonReader::optionalString(const char* key) const
{
    const Token* value = optional(key);
    if (!value)
        return std::nullopt;
    if (value->type != JsonTape::Type::string)
        failType(key, "a string", value->type);
    return m_tape.string(*value);
}

qint64 JsonReader::int64(const char* key) const
{
    const Token& value = required(key);
    qint64 number = 0;
    // toInt64 judges both type and value, so a number it refuses is reported as "expected a whole
    // 64-bit number, found a number".
    if (!m_tape.toInt64(value, number))
        failType(key, "a whole 64-bit number", value.type);
    return number;
}

std::optional<qint64> JsonReader::optionalInt64(const char* key) const
{
    const Token* value = optional(key);
    if (!value)
        return std::nullopt;
    qint64 number = 0;
    if (!m_tape.toInt64(*value, number))
        failType(key, "a whole 64-bit number", value->type);
    return number;
}

bool JsonReader::boolean(const char* key) const
{
    const Token& value = required(key);
    if (value.type != JsonTape::Type::boolean)
        failType(key, "a boolean", value.type);
    // The flag says something only once the token is known to be a boolean.
    return value.flags & JsonTape::isTrue;
}

std::optional<bool> JsonReader::optionalBoolean(const char* key) const
{
    const Token* value = optional(key);
    if (!value)
        return std::nullopt;
    if (value->type != JsonTape::Type::boolean)
        failType(key, "a boolean", value->type);
    return bool(value->flags & JsonTape::isTrue);
}

QUuid JsonReader::uuid(const char* key) const
{
    const Token& value = required(key);
    if (value.type != JsonTape::Type::string)
        failType(key, "an identifier string", value.type);
    const auto id = uuidOf(value);
    if (!id)
        fail(key, notAnIdentifier(m_tape.string(value)));
    return *id;
}

std::optional<QUuid> JsonReader::optionalUuid(const char* key) const
{
    const Token* value = optional(key);
    if (!value)
        return std::nullopt;
    if (value->type != JsonTape::Type::string)
        failType(key, "an identifier string", value->type);
    // Malformed text throws, so it cannot pass for an absent identifier.
    const auto id = uuidOf(*value);
    if (!id)
        fail(key, notAnIdentifier(m_tape.string(*value)));
    return id;
}

QList<QUuid> JsonReader::uuidList(const char* key) const
{
    const Token& value = required(key);
    if (value.type != JsonTape::Type::array)
        failType(key, "an array", value.type);
    QList<QUuid> ids;
    ids.reserve(value.size);
    qsizetype index = 0;
    // Recovers the array's own index from its address, which works because required refers to a
    // token in the tape's contiguous storage. The first element comes right after the array's
    // token.
    const quint32 first = quint32(&value - &m_tape.token(0)) + 1;
    // next skips an element with everything nested in it, while index counts elements for the
    // error path.
    for (quint32 element = first; element < value.next; element = m_tape.token(element).next, ++index) {
        const Token& entry = m_tape.token(element);
        // One bad element rejects the whole list; entries are never dropped silently.
        const auto id = entry.type == JsonTape::Type::string ? uuidOf(entry) : std::nullopt;
        if (!id) {
            // Names the element, as in "ids[2]" for a bad third entry under "ids". It throws
            // directly because fail takes only a plain key.
            const QString path = QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(index);
            const QString reason = entry.type == JsonTape::Type::string
                ? notAnIdentifier(m_tape.string(entry))
                : QStringLiteral("expected an identifier string, found %1").arg(typeName(entry.type));
            throw JsonDecodingError(path, reason);
        }
        ids.append(*id);
    }
    return ids;
}

QDateTime JsonReader::date(const char* key) const
{
    const Token& value = required(key);
    if (value.type != JsonTape::Type::string)
        failType(key, "a date string", value.type);
    // Kept in a variable so that the error can quote the text that did not parse.
    const QString text = m_tape.string(value);
    const auto instant = WireDate::parse(text);
    if (!instant)
        fail(key, badDate(text));
    return *instant;
}

std::optional<QDateTime> JsonReader::optionalDate(const char* key) const
{
    const Token* value = optional(key);
    if (!value)
        return std::nullopt;
    if (value->type != JsonTape::Type::string)
        failType(key, "a date string", value->type);
    const QString text = m_tape.string(*value);
    const auto instant = WireDate::parse(text);
    // Only a missing or null date gives no value; text that does not parse throws.
    if (!instant)
        fail(key, badDate(text));
    return instant;
}

} // namespace pellor

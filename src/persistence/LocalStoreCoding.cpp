/*
 * Converts typed settings values to JSON bytes and back. Each decoder parses the text, checks the
 * JSON type and then converts, giving nullopt as soon as a step fails. LocalStore::value answers
 * nullopt by removing the key and returning the default, so a stricter decoder here discards
 * stored settings. Booleans and integers write their text directly; the other encoders go through
 * localStoreJson::write.
 */
#include "persistence/LocalStoreCoding.h"

#include "model/JsonDecodingError.h"
#include "model/UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>

#include <cmath>
#include <limits>

namespace pellor {

namespace localStoreJson {

// Turns the reader's exception into null, so callers test a pointer. Only JsonDecodingError is
// caught; anything else passes through.
std::shared_ptr<const JsonTape> document(const QByteArray& text)
{
    try {
        return JsonTape::parse(text);
    } catch (const JsonDecodingError&) {
        return nullptr;
    }
}

std::optional<QJsonValue> parse(const QByteArray& text)
{
    // A document holds an array or an object at the top, so a fragment is
    // read as the one element of an array around it.
    const std::shared_ptr<const JsonTape> tape = document("[" + text + "]");
    // Token 0 is the added array, and its size shows how many values the text held. Empty text
    // becomes "[]" with size 0 and "1,2" becomes "[1,2]" with size 2, so both are refused. For
    // "42", token 1 is the number itself.
    if (!tape || tape->token(0).size != 1)
        return std::nullopt;
    return tape->toJsonValue(1);
}

QByteArray write(const QJsonValue& value)
{
    // QJsonDocument takes only an array or object at the top, hence the wrapping array. Compact
    // output has no padding, so dropping one byte at each end leaves just the value: "[42]" has 4
    // bytes, and the 2 from index 1 are "42". Indented output would break this.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace localStoreJson

namespace {

std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // A value held as an integer is taken as it is. Passing it through a double would round large
    // numbers: 9007199254740993 would come back as 9007199254740992.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    // 2^63 itself is out of range; every double below it converts exactly.
    constexpr double limit = 9223372036854775808.0;
    // The range test must come before the cast, which is undefined for a double outside qint64.
    // The lower bound is inclusive because -2^63 is the smallest qint64.
    if (!std::isfinite(number) || number != std::trunc(number) || number < -limit || number >= limit)
        return std::nullopt;
    return static_cast<qint64>(number);
}

// All or nothing: one element that isn't a readable UUID string rejects the whole array. Order and
// duplicates are kept, and "[]" gives an empty list, not nullopt.
std::optional<QList<QUuid>> uuidArray(const QByteArray& text)
{
    const auto json = localStoreJson::parse(text);
    if (!json || !json->isArray())
        return std::nullopt;
    QList<QUuid> ids;
    for (const QJsonValue element : json->toArray()) {
        if (!element.isString())
            return std::nullopt;
        const auto id = parseUuid(element.toString());
        if (!id)
            return std::nullopt;
        ids.append(*id);
    }
    return ids;
}

QByteArray writeUuidArray(const QList<QUuid>& ids)
{
    QJsonArray array;
    for (const QUuid& id : ids)
        array.append(uuidText(id));
    return localStoreJson::write(array);
}

} // namespace

QByteArray LocalStoreCoding<bool>::encode(bool value)
{
    return value ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
}

std::optional<bool> LocalStoreCoding<bool>::decode(const QByteArray& text)
{
    const auto json = localStoreJson::parse(text);
    // Only JSON true and false pass; 1 or a quoted "true" is refused.
    if (!json || !json->isBool())
        return std::nullopt;
    return json->toBool();
}

QByteArray LocalStoreCoding<qint64>::encode(qint64 value)
{
    // Decimal digits are already a valid JSON number, so no QJsonValue is needed and every qint64
    // keeps all its digits.
    return QByteArray::number(value);
}

std::optional<qint64> LocalStoreCoding<qint64>::decode(const QByteArray& text)
{
    const auto json = localStoreJson::parse(text);
    if (!json)
        return std::nullopt;
    return wholeNumber(*json);
}

QByteArray LocalStoreCoding<int>::encode(int value)
{
    return QByteArray::number(value);
}

std::optional<int> LocalStoreCoding<int>::decode(const QByteArray& text)
{
    // Decoding as qint64 first lets the range be checked before narrowing, so 2147483648 is
    // refused instead of wrapping to a negative int.
    const auto number = LocalStoreCoding<qint64>::decode(text);
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*number);
}

QByteArray LocalStoreCoding<QUuid>::encode(const QUuid& value)
{
    return localStoreJson::write(uuidText(value));
}

std::optional<QUuid> LocalStoreCoding<QUuid>::decode(const QByteArray& text)
{
    const auto json = localStoreJson::parse(text);
    if (!json || !json->isString())
        return std::nullopt;
    return parseUuid(json->toString());
}

QByteArray LocalStoreCoding<QSet<QUuid>>::encode(const QSet<QUuid>& value)
{
    // A QSet has no fixed order, so equal sets can give different bytes. Compare decoded sets, not
    // their text.
    return writeUuidArray(QList<QUuid>(value.cbegin(), value.cend()));
}

std::optional<QSet<QUuid>> LocalStoreCoding<QSet<QUuid>>::decode(const QByteArray& text)
{
    const auto ids = uuidArray(text);
    if (!ids)
        return std::nullopt;
    // Repeated ids collapse here, so an array of three with one repeat gives a set of two.
    return QSet<QUuid>(ids->cbegin(), ids->cend());
}

QByteArray LocalStoreCoding<QList<QUuid>>::encode(const QList<QUuid>& value)
{
    return writeUuidArray(value);
}

std::optional<QList<QUuid>> LocalStoreCoding<QList<QUuid>>::decode(const QByteArray& text)
{
    return uuidArray(text);
}

QByteArray LocalStoreCoding<QList<SidebarEntryStorage>>::encode(const QList<SidebarEntryStorage>& value)
{
    QJsonArray array;
    for (const SidebarEntryStorage& entry : value)
        array.append(entry.toJson());
    return localStoreJson::write(array);
}

std::optional<QList<SidebarEntryStorage>> LocalStoreCoding<QList<SidebarEntryStorage>>::decode(const QByteArray& text)
{
    const auto json = localStoreJson::parse(text);
    // An empty array passes and yields an empty list, which LocalStore::value returns as stored;
    // nullopt would bring the key's default instead.
    if (!json || !json->isArray())
        return std::nullopt;
    QList<SidebarEntryStorage> entries;
    for (const QJsonValue element : json->toArray()) {
        const auto entry = SidebarEntryStorage::fromJson(element);
        if (!entry)
            return std::nullopt;
        entries.append(*entry);
    }
    return entries;
}

QByteArray LocalStoreCoding<AppAppearance>::encode(AppAppearance value)
{
    return localStoreJson::write(appAppearanceText(value));
}

std::optional<AppAppearance> LocalStoreCoding<AppAppearance>::decode(const QByteArray& text)
{
    const auto json = localStoreJson::parse(text);
    if (!json || !json->isString())
        return std::nullopt;
    // Which names are accepted is decided by appAppearanceFromText alone; this method only ensures
    // it gets a JSON string.
    return appAppearanceFromText(json->toString());
}

} // namespace pellor

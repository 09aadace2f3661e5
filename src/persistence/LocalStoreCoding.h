#pragma once

#include "persistence/AppAppearance.h"
#include "persistence/SidebarEntryStorage.h"

#include "model/JsonTape.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QUuid>

#include <memory>
#include <optional>

namespace pellor {

// The JSON text of one settings value, as a standard encoder writes it: a
// scalar is stored as a bare fragment ("true", "42", "\"AB…\""), lists as
// arrays. Decoding is strict; nothing is defaulted on the way in.
template <typename T>
struct LocalStoreCoding;

namespace localStoreJson {
// Every JSON text the store keeps is read here, by the reader the service's
// answers go through, so a text reads back exactly as it was written. (Qt's
// own reader drops a U+FEFF that opens a string.)
//
// An object or an array; null when the text is not one.
std::shared_ptr<const JsonTape> document(const QByteArray& text);
// A whole document or a bare fragment; nothing when the text is not exactly
// one JSON value.
std::optional<QJsonValue> parse(const QByteArray& text);
// Compact JSON text of any value, fragments included.
QByteArray write(const QJsonValue& value);
} // namespace localStoreJson

template <>
struct LocalStoreCoding<bool> {
    static QByteArray encode(bool value);
    static std::optional<bool> decode(const QByteArray& text);
};

template <>
struct LocalStoreCoding<qint64> {
    static QByteArray encode(qint64 value);
    // Whole numbers in the signed 64-bit range; 5.0 reads, 5.5 does not.
    static std::optional<qint64> decode(const QByteArray& text);
};

template <>
struct LocalStoreCoding<int> {
    static QByteArray encode(int value);
    static std::optional<int> decode(const QByteArray& text);
};

template <>
struct LocalStoreCoding<QUuid> {
    // Upper-case 36-character text; reading accepts either case.
    static QByteArray encode(const QUuid& value);
    static std::optional<QUuid> decode(const QByteArray& text);
};

template <>
struct LocalStoreCoding<QSet<QUuid>> {
    static QByteArray encode(const QSet<QUuid>& value);
    static std::optional<QSet<QUuid>> decode(const QByteArray& text);
};

template <>
struct LocalStoreCoding<QList<QUuid>> {
    static QByteArray encode(const QList<QUuid>& value);
    static std::optional<QList<QUuid>> decode(const QByteArray& text);
};

template <>
struct LocalStoreCoding<QList<SidebarEntryStorage>> {
    static QByteArray encode(const QList<SidebarEntryStorage>& value);
    // One bad entry discards the whole list.
    static std::optional<QList<SidebarEntryStorage>> decode(const QByteArray& text);
};

template <>
struct LocalStoreCoding<AppAppearance> {
    static QByteArray encode(AppAppearance value);
    static std::optional<AppAppearance> decode(const QByteArray& text);
};

// An optional value reads JSON null as absent; a present value is written as
// its wrapped value (an absent one is never written: the key is removed).
template <typename T>
struct LocalStoreCoding<std::optional<T>> {
    static QByteArray encode(const T& value) { return LocalStoreCoding<T>::encode(value); }
    static std::optional<std::optional<T>> decode(const QByteArray& text)
    {
        const auto json = localStoreJson::parse(text);
        if (!json)
            return std::nullopt;
        if (json->isNull())
            return std::optional<T>();
        if (auto value = LocalStoreCoding<T>::decode(text))
            return std::optional<T>(std::move(*value));
        return std::nullopt;
    }
};

} // namespace pellor

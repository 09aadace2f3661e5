#pragma once

#include "persistence/LocalStoreCoding.h"
#include "persistence/LocalStoreKey.h"

#include <QByteArray>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>
#include <type_traits>

namespace pellor {

// The app's small settings and bookkeeping values, each stored as JSON text
// under a typed key. Never fails: a value that cannot be read is removed and
// reads as the key's default; a value that cannot be written leaves the old
// one. Nothing is cached, so every write is seen by the next read.
class LocalStore {
public:
    // The process-wide store over the user's settings (organisation
    // "net.pellor"), created on first use.
    static LocalStore& shared();

    explicit LocalStore(std::unique_ptr<QSettings> settings);
    // A store over one INI file; tests use a temporary one.
    explicit LocalStore(const QString& iniFilePath);

    template <typename T>
    T value(const LocalStoreKey<T>& key);

    // An absent optional removes the key.
    template <typename T>
    void set(const T& value, const LocalStoreKey<T>& key);

    void remove(const QString& name);
    // Removes every key that begins with the prefix (case-sensitive).
    void removeAll(const QString& prefix);
    // Writes every change to disk now; changes otherwise reach it a moment
    // later, from the event loop, which is gone once the app has quit.
    // False when the file could not be written.
    bool flush();

    QSettings& defaults() { return *m_settings; }

private:
    // The stored bytes, when the key holds a data value at all.
    std::optional<QByteArray> storedData(const QString& name) const;
    void store(const QString& name, const QByteArray& data);

    std::unique_ptr<QSettings> m_settings;
};

namespace detail {
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
} // namespace detail

template <typename T>
T LocalStore::value(const LocalStoreKey<T>& key)
{
    const auto data = storedData(key.name);
    if (!data)
        return key.defaultValue;
    if (auto decoded = LocalStoreCoding<T>::decode(*data))
        return std::move(*decoded);
    // Written by another version or damaged: forget it, so the next write starts clean.
    remove(key.name);
    return key.defaultValue;
}

template <typename T>
void LocalStore::set(const T& value, const LocalStoreKey<T>& key)
{
    if constexpr (detail::IsOptional<T>::value) {
        if (!value) {
            remove(key.name);
            return;
        }
        store(key.name, LocalStoreCoding<T>::encode(*value));
    } else {
        store(key.name, LocalStoreCoding<T>::encode(value));
    }
}

} // namespace pellor

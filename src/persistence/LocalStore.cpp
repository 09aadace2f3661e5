#include "persistence/LocalStore.h"

#include <QVariant>

namespace pellor {

LocalStore& LocalStore::shared()
{
    static LocalStore* const store = new LocalStore(
        std::make_unique<QSettings>(QStringLiteral("net.pellor"), QStringLiteral("Pellor")));
    return *store;
}

LocalStore::LocalStore(std::unique_ptr<QSettings> settings)
    : m_settings(std::move(settings))
{
}

LocalStore::LocalStore(const QString& iniFilePath)
    : LocalStore(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat))
{
}

bool LocalStore::flush()
{
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return true;
    // A settings object keeps the first error it met for good: one made
    // afresh over the same file writes what is waiting (the changes are
    // shared in the process) and tells how this write went.
    QSettings again(m_settings->fileName(), m_settings->format());
    again.sync();
    return again.status() == QSettings::NoError;
}

std::optional<QByteArray> LocalStore::storedData(const QString& name) const
{
    const QVariant stored = m_settings->value(name);
    // Only data values are ours; anything else (say, text typed into the
    // file by hand) reads as the default and is left alone.
    if (stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return stored.toByteArray();
}

void LocalStore::store(const QString& name, const QByteArray& data)
{
    // Every write schedules the file to be saved again, even an unchanged
    // value, and start-up writes back what it has just read.
    if (storedData(name) == data)
        return;
    m_settings->setValue(name, data);
}

void LocalStore::remove(const QString& name)
{
    if (name.isEmpty())
        return; // QSettings would take the empty name as "every key"
    m_settings->remove(name);
}

void LocalStore::removeAll(const QString& prefix)
{
    const QStringList keys = m_settings->allKeys();
    for (const QString& key : keys) {
        if (key.startsWith(prefix, Qt::CaseSensitive))
            m_settings->remove(key);
    }
}

} // namespace pellor

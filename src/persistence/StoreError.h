#pragma once

#include "persistence/FullDisk.h"

#include <QSqlError>
#include <QString>

#include <stdexcept>

namespace pellor {

// A failure of the store of boards and items: a query, a write or a commit.
// Its message is what the user may be shown.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }

    QString message() const { return QString::fromStdString(what()); }
    // Whether the disk had no room for what failed: more room lets it through.
    bool isFullDisk() const { return m_fullDisk; }
    // Whether the store's file or folder may only be read by this user:
    // the right to write lets it through.
    bool isReadOnly() const { return m_readOnly; }

    enum class Access { reading, changing };
    // What the failure SQLite just reported on `connection` means to the
    // user: "<lead>: <SQLite's words>", or, when the disk had no room for
    // it, what every full disk is told with.
    static StoreError fromConnection(sqlite3* connection, const QString& lead, const QString& libraryWords,
                                     Access access = Access::changing)
    {
        if (FullDisk::causedLastFailure(connection))
            return fullDisk(FullDisk::Remedy::tryAgain, access);
        if (FullDisk::refusedAsReadOnly(connection))
            return readOnly(access);
        return StoreError(QStringLiteral("%1: %2").arg(lead, libraryWords));
    }
    // A change (or a read that must write first) refused because the store
    // can only be read. Told as what could not be done, never as "read or
    // written", which a store that can be read belies.
    static StoreError readOnly(Access access = Access::changing)
    {
        StoreError error(access == Access::changing ? FullDisk::refusedChangeAsReadOnly() : FullDisk::refusedReadAsReadOnly());
        error.m_readOnly = true;
        return error;
    }
    // A change (or a read) the disk has no room for.
    static StoreError fullDisk(FullDisk::Remedy remedy, Access access = Access::changing)
    {
        StoreError error(access == Access::changing ? FullDisk::refusedChange(remedy) : FullDisk::refusedRead());
        error.m_fullDisk = true;
        return error;
    }

    // SQLite's own words first, then the driver's, apart: QSqlError::text()
    // runs the two together into one unreadable sentence.
    static QString describe(const QSqlError& error)
    {
        const QString database = error.databaseText().trimmed();
        const QString driver = error.driverText().trimmed();
        if (database.isEmpty() || database == driver)
            return driver;
        if (driver.isEmpty())
            return database;
        return QStringLiteral("%1 (%2)").arg(database, driver);
    }

private:
    bool m_fullDisk = false;
    bool m_readOnly = false;
};

} // namespace pellor

/*
 * Words the failures that come from a full disk or from a file that may only be read, and
 * recognises them by SQLite's and the system's error codes. The refusal sentences join a fixed
 * opening to a shared reason, so new wording in reason() or readOnlyReason() shows up in them too.
 * No state is kept: causedLastFailure() and refusedAsReadOnly() look at the error the connection
 * holds at that moment, so ask them before another SQLite call on it replaces that error.
 */
#include "persistence/FullDisk.h"

#include <QDir>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace pellor {

QString FullDisk::reason(Remedy remedy)
{
    return remedy == Remedy::tryAgain ? QStringLiteral("the disk is full; free some space on it and try again")
                                      : QStringLiteral("the disk is full; free some space on it and start Pellor again");
}

QString FullDisk::refusedChange(Remedy remedy)
{
    return QStringLiteral("The store could not save the change: ") + reason(remedy);
}

QString FullDisk::refusedRead()
{
    return QStringLiteral("The store could not be read: ") + reason(Remedy::tryAgain);
}

QString FullDisk::storeNotOpened(const QString& folder, Store store)
{
    const QString text = store == Store::existed
        ? QStringLiteral("The disk that holds %1 is full, so the store could not be opened. Nothing in it is lost: "
                         "free some space on that disk and start Pellor again.")
        : QStringLiteral("The disk that holds %1 is full, so the store could not be created. Nothing was made "
                         "yet: free some space on that disk and start Pellor again.");
    return text.arg(QDir::toNativeSeparators(folder));
}

QString FullDisk::readOnlyWarning()
{
    return QStringLiteral("The disk is full: your boards are shown, but no change can be saved until there is room "
                          "and Pellor starts again. Nothing is lost.");
}

QString FullDisk::describeSystemError(int systemError)
{
    // Pellor goes on trying by itself here: room is all it takes.
    if (isNoRoom(systemError))
        return QStringLiteral("the disk is full; free some space on it");
    // strerror() gives bytes in the locale's encoding, hence the conversion from local 8-bit
    // rather than UTF-8.
    return QString::fromLocal8Bit(std::strerror(systemError));
}

bool FullDisk::isNoRoom(int systemError)
{
    return systemError == ENOSPC || systemError == EDQUOT;
}

bool FullDisk::causedLastFailure(sqlite3* connection)
{
    if (!connection)
        return false;
    const int code = sqlite3_extended_errcode(connection);
    // These two codes are enough by themselves; the system's error is not consulted for them.
    if (code == SQLITE_FULL || code == SQLITE_IOERR_SHMSIZE)
        return true;
    // The system's error is kept from the last failure of a file only: after
    // any other failure it may be an earlier one's.
    const int primary = code & 0xff;
    // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE is 778, and 778 &
    // 0xff is 10, SQLITE_IOERR.
    return (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) && isNoRoom(sqlite3_system_errno(connection));
}

QString FullDisk::readOnlyReason()
{
    return QStringLiteral("its file can only be read; allow writing to it and its folder, then try again");
}

QString FullDisk::refusedChangeAsReadOnly()
{
    return QStringLiteral("The store could not save the change: ") + readOnlyReason();
}

QString FullDisk::refusedReadAsReadOnly()
{
    return QStringLiteral("The store could not be read, as reading it needs a write first: ") + readOnlyReason();
}

bool FullDisk::refusedAsReadOnly(sqlite3* connection)
{
    // Masking lets the extended forms count as well: SQLITE_READONLY_DBMOVED, 1032, becomes 8.
    // Without a connection the answer is false.
    return connection && (sqlite3_extended_errcode(connection) & 0xff) == SQLITE_READONLY;
}

} // namespace pellor

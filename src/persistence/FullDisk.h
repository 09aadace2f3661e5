#pragma once

#include <QString>

struct sqlite3;

namespace pellor {

// A disk with no room left, wherever the app meets one: a change refused, a
// store that cannot be opened at start, a log that cannot be put on the disk.
// Each is told in the same plain words, with what to do about it.
class FullDisk {
public:
    // What lets changes through again once there is room.
    enum class Remedy {
        tryAgain,   // the store is open for changes: room made now is enough
        startAgain, // the store could only be opened for reading: a new start is needed
    };

    // "the disk is full; free some space on it and try again".
    static QString reason(Remedy remedy);
    // What a change refused for lack of room says.
    static QString refusedChange(Remedy remedy);
    // What a read refused for lack of room says (SQLite's scratch files).
    static QString refusedRead();
    // Whether a store was there to open when the disk turned out full.
    enum class Store {
        existed,    // the user's boards are in it, untouched
        notMadeYet, // a first start: there was nothing yet to lose
    };
    // What a start says when the disk that holds `folder` has no room to
    // open the store, or to make it.
    static QString storeNotOpened(const QString& folder, Store store);
    // The warning that stands while a store opened only for reading is shown.
    static QString readOnlyWarning();
    // The system's words for `systemError`, or the words above for a full disk.
    static QString describeSystemError(int systemError);

    // Whether a system error means the disk (or the user's share of it) is full.
    static bool isNoRoom(int systemError);
    // Whether the failure SQLite last reported on `connection` was for lack of room.
    static bool causedLastFailure(sqlite3* connection);

    // A store whose file (or folder) this user may only read refuses every
    // change too, though not for lack of room: it is told in the same plain
    // way, with what to do about it.
    static QString readOnlyReason();
    // "The store could not save the change: " and the reason.
    static QString refusedChangeAsReadOnly();
    // A read SQLite could make only by writing first (to recover its log).
    static QString refusedReadAsReadOnly();
    static bool refusedAsReadOnly(sqlite3* connection);
};

} // namespace pellor

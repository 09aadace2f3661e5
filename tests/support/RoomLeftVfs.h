#pragma once

#include <QtGlobal>

namespace pellor::test {

// A disk with only so much room left, as SQLite meets it: every byte a file
// grows by takes room (an overwrite takes none), and so does the shared
// index as it grows. Once the room is used up, a write fails as SQLite's own
// file layer fails on a full disk (SQLITE_FULL, with no system error kept),
// and so does growing the shared index (SQLITE_IOERR_SHMSIZE).
//
// It stands in for the system's file layer of the whole process: install it
// in a process of its own before the first connection opens (a subprocess
// started by the test), not beside RefusingVfs.
class RoomLeftVfs {
public:
    static void install(qint64 bytesLeft);
    // The bytes still free.
    static qint64 bytesLeft();
};

} // namespace pellor::test

#pragma once

#include <QtGlobal>

namespace pellor::test {

// A file layer under SQLite that passes everything through to the default
// one until told to refuse writes, as a full disk or a store the user may
// not write does. Installed as the default for the whole process, so every
// connection opened afterwards (the Qt driver's, the flusher's) goes
// through it; reads are never refused, so a store can always be read back.
class RefusingVfs {
public:
    enum class Refusal {
        // SQLITE_FULL, "database or disk is full"; the shared index cannot
        // grow beyond the room it held either
        diskFull,
        readOnly, // SQLITE_READONLY, "attempt to write a readonly database"
        // A disk with room for data but no entry left for one more file (no
        // free inode): writes to the files there pass, and a new file fails
        // to open as SQLite's own file layer fails, SQLITE_CANTOPEN with the
        // system's reason lost ("no such file", from its try for reading).
        noFileEntries,
    };

    // Puts the layer in place (once per process) and lets every write through.
    static void install();

    // From now on every write fails (every new file, for `noFileEntries`).
    static void refuse(Refusal refusal = Refusal::diskFull);
    // Whether new files are refused.
    static bool refusesNewFiles();
    // From now on writes pass until `bytes` more have been written; then
    // every write fails, as a disk with that much room left.
    static void refuseAfter(qint64 bytes, Refusal refusal = Refusal::diskFull);
    static void allow();
    // The writes refused since the last `allow`.
    static int refusedWrites();

    // Allows writes again when it goes, so one test's full disk does not
    // reach the next.
    struct Allowing {
        Allowing() { install(); }
        ~Allowing() { allow(); }
        Allowing(const Allowing&) = delete;
        Allowing& operator=(const Allowing&) = delete;
    };
};

} // namespace pellor::test

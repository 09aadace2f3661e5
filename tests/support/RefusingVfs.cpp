/*
 * Puts a layer over SQLite's default file system that can make writes, new files and shared-index
 * growth fail on request. Once registered as the default, SQLite opens files through `shimOpen`,
 * which gives each opened file a method table: writes and index mapping pass through checks here,
 * the other calls go straight to the underlying file. The checks read process-wide atomics that
 * `refuse`, `refuseAfter` and `allow` set, so a change reaches files already open through the
 * layer, on whatever thread uses them. A connection opened before `install` keeps the file system
 * it started with and is not affected.
 */
#include "RefusingVfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include <sys/stat.h>

namespace pellor::test {

namespace {

// Bytes still allowed; negative means unlimited.
std::atomic<qint64> budget{-1};
// The code a write returns once the budget is spent. It is consulted only while a budget is set,
// so `allow` can leave the last kind in place.
std::atomic<int> refusal{SQLITE_FULL};
// Goes up for refused writes, and also for refused file opens and refused index regions.
std::atomic<int> refused{0};
std::atomic<bool> newFilesRefused{false};

sqlite3_vfs* underlying = nullptr;
sqlite3_vfs shim;

// Our file: the underlying file's methods, and the underlying file itself
// placed right after us in the memory SQLite gives.
struct ShimFile {
    // Must stay the first member: SQLite holds a pointer to this base, and the shim methods cast
    // it back to ShimFile.
    sqlite3_file base;
    const char* name; // SQLite keeps it while the file is open
    // The bytes the shared index held on the disk before this file first
    // mapped it; -1 until then.
    qint64 indexRoom;
    // Valid only because `install` asks SQLite for sizeof(ShimFile) plus the underlying szOsFile
    // bytes per file.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

// A file that is missing or cannot be examined counts as 0 bytes.
qint64 sizeOf(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? qint64(status.st_size) : 0;
}

sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file)->real(); }

bool takeRoom(qint64 bytes)
{
    qint64 left = budget.load();
    while (left >= 0) {
        if (left < bytes) {
            // What was left is dropped, so a smaller write cannot slip in after a refused one.
            // With 5000 bytes allowed, a first write of 4096 leaves 904; a second 4096 is refused
            // and sets 0, and a 24-byte write after it is refused too.
            budget.store(0);
            return false;
        }
        // On failure `left` is reloaded with the current value, so the check above runs again on
        // it; if the budget has gone negative meanwhile, the loop ends and the write passes.
        if (budget.compare_exchange_weak(left, left - bytes))
            return true;
    }
    return true; // unlimited
}

int shimClose(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    file->pMethods = nullptr;
    return rc;
}

int shimWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (!takeRoom(amount)) {
        refused.fetch_add(1);
        return refusal.load();
    }
    sqlite3_file* real = realOf(file);
    return real->pMethods->xWrite(real, buffer, amount, offset);
}

// A full disk cannot grow the shared index either: a region that the file
// does not hold yet fails as SQLite's own file layer fails to make it. The
// first connection cuts an index it finds down to nothing and grows it
// again; the room it held is there for that.
int shimShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** mapped)
{
    sqlite3_file* real = realOf(file);
    auto* ours = reinterpret_cast<ShimFile*>(file);
    // Measured before the underlying xShmMap is first called for this file, as that call may
    // truncate the index. A file without a name has no index to measure and gets 0.
    if (ours->indexRoom < 0)
        ours->indexRoom = ours->name ? sizeOf(std::string(ours->name) + "-shm") : 0;
    if (newFilesRefused.load()) {
        const char* name = reinterpret_cast<ShimFile*>(file)->name;
        int exists = 0;
        if (name)
            underlying->xAccess(underlying, (std::string(name) + "-shm").c_str(), SQLITE_ACCESS_EXISTS, &exists);
        if (name && !exists) {
            refused.fetch_add(1);
            errno = ENOENT;
            return SQLITE_CANTOPEN;
        }
    }
    // A budget that still has bytes left already holds the index to its old room; only no budget,
    // or the read-only kind, lets it grow.
    if (!extend || budget.load() < 0 || refusal.load() != SQLITE_FULL)
        return real->pMethods->xShmMap(real, region, size, extend, mapped);
    // Regions count from 0, so region 0 of 32768 bytes needs 32768 and region 1 needs 65536. With
    // 32768 bytes held before, region 0 may be made again and region 1 goes on to the check below.
    if (qint64(region + 1) * size <= ours->indexRoom)
        return real->pMethods->xShmMap(real, region, size, extend, mapped);
    // Asking with extend 0 maps a region that is already in the file, perhaps grown by another
    // connection, and otherwise returns SQLITE_OK with a null pointer, which is what tells a
    // missing region apart.
    const int rc = real->pMethods->xShmMap(real, region, size, 0, mapped);
    if (rc != SQLITE_OK || *mapped)
        return rc;
    refused.fetch_add(1);
    return SQLITE_IOERR_SHMSIZE;
}

// The rest of the file's methods hand the call on to the underlying file.
template <auto Method>
struct FileCall;
// Takes the argument types from the member pointer itself, so each forwarder has exactly the
// signature its table slot needs. The underlying file must be passed in place of ours, since its
// methods cast the pointer to their own structure.
template <typename Result, typename... Args, Result (*sqlite3_io_methods::*Method)(sqlite3_file*, Args...)>
struct FileCall<Method> {
    static Result passOn(sqlite3_file* file, Args... args)
    {
        sqlite3_file* real = realOf(file);
        return (real->pMethods->*Method)(real, args...);
    }
};
template <auto Method>
constexpr auto passedOn = &FileCall<Method>::passOn;

// One table per version the underlying file speaks: SQLite looks at
// `iVersion` to decide which of the later methods it may call.
sqlite3_io_methods methodsFor(int version)
{
    sqlite3_io_methods methods{};
    methods.iVersion = version;
    methods.xClose = shimClose;
    methods.xRead = passedOn<&sqlite3_io_methods::xRead>;
    methods.xWrite = shimWrite;
    methods.xTruncate = passedOn<&sqlite3_io_methods::xTruncate>;
    methods.xSync = passedOn<&sqlite3_io_methods::xSync>;
    methods.xFileSize = passedOn<&sqlite3_io_methods::xFileSize>;
    methods.xLock = passedOn<&sqlite3_io_methods::xLock>;
    methods.xUnlock = passedOn<&sqlite3_io_methods::xUnlock>;
    methods.xCheckReservedLock = passedOn<&sqlite3_io_methods::xCheckReservedLock>;
    methods.xFileControl = passedOn<&sqlite3_io_methods::xFileControl>;
    methods.xSectorSize = passedOn<&sqlite3_io_methods::xSectorSize>;
    methods.xDeviceCharacteristics = passedOn<&sqlite3_io_methods::xDeviceCharacteristics>;
    if (version >= 2) {
        methods.xShmMap = shimShmMap;
        methods.xShmLock = passedOn<&sqlite3_io_methods::xShmLock>;
        methods.xShmBarrier = passedOn<&sqlite3_io_methods::xShmBarrier>;
        methods.xShmUnmap = passedOn<&sqlite3_io_methods::xShmUnmap>;
    }
    if (version >= 3) {
        methods.xFetch = passedOn<&sqlite3_io_methods::xFetch>;
        methods.xUnfetch = passedOn<&sqlite3_io_methods::xUnfetch>;
    }
    return methods;
}

// SQLite keeps a pointer to the table while a file is open, so the tables live as long as the
// process.
const sqlite3_io_methods methodsV1 = methodsFor(1);
const sqlite3_io_methods methodsV2 = methodsFor(2);
const sqlite3_io_methods methodsV3 = methodsFor(3);

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* ours = reinterpret_cast<ShimFile*>(file);
    sqlite3_file* real = ours->real();
    // Clearing the underlying part makes its pMethods null, so a null after xOpen reliably means
    // there is nothing to close.
    std::memset(real, 0, underlying->szOsFile);
    file->pMethods = nullptr;
    ours->name = name;
    ours->indexRoom = -1;
    // Temporary files come without a name and are not refused here.
    if (newFilesRefused.load() && name && (flags & SQLITE_OPEN_CREATE)) {
        int exists = 0;
        underlying->xAccess(underlying, name, SQLITE_ACCESS_EXISTS, &exists);
        if (!exists) {
            refused.fetch_add(1);
            errno = ENOENT;
            return SQLITE_CANTOPEN;
        }
    }
    const int rc = underlying->xOpen(underlying, name, real, flags, outFlags);
    // Decided by pMethods and not by `rc`: SQLite calls xClose even after a failed open if the
    // methods are set, and the underlying file then needs that call.
    if (real->pMethods) {
        const int version = real->pMethods->iVersion;
        file->pMethods = version >= 3 ? &methodsV3 : version == 2 ? &methodsV2 : &methodsV1;
    }
    return rc;
}

// The file system's own methods hand the call on to the underlying one.
template <auto Method>
struct VfsCall;
template <typename Result, typename... Args, Result (*sqlite3_vfs::*Method)(sqlite3_vfs*, Args...)>
struct VfsCall<Method> {
    static Result passOn(sqlite3_vfs*, Args... args) { return (underlying->*Method)(underlying, args...); }
};
template <auto Method>
constexpr auto vfsPassedOn = &VfsCall<Method>::passOn;

// This method may be absent from the underlying file system, hence a wrapper of its own with 0 as
// the answer.
int shimGetLastError(sqlite3_vfs*, int size, char* out)
{
    return underlying->xGetLastError ? underlying->xGetLastError(underlying, size, out) : 0;
}

} // namespace

void RefusingVfs::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        // Must be looked up before the shim is registered as the default; afterwards the same call
        // would return the shim, which would then forward to itself.
        underlying = sqlite3_vfs_find(nullptr);
        Q_ASSERT(underlying && underlying->iVersion >= 2);
        shim = sqlite3_vfs{};
        // Version 2 is what makes SQLite use xCurrentTimeInt64; the system-call methods of version
        // 3 are not offered.
        shim.iVersion = 2;
        shim.szOsFile = int(sizeof(ShimFile)) + underlying->szOsFile;
        shim.mxPathname = underlying->mxPathname;
        shim.zName = "pellor-refusing";
        shim.xOpen = shimOpen;
        shim.xDelete = vfsPassedOn<&sqlite3_vfs::xDelete>;
        shim.xAccess = vfsPassedOn<&sqlite3_vfs::xAccess>;
        shim.xFullPathname = vfsPassedOn<&sqlite3_vfs::xFullPathname>;
        shim.xDlOpen = vfsPassedOn<&sqlite3_vfs::xDlOpen>;
        shim.xDlError = vfsPassedOn<&sqlite3_vfs::xDlError>;
        shim.xDlSym = vfsPassedOn<&sqlite3_vfs::xDlSym>;
        shim.xDlClose = vfsPassedOn<&sqlite3_vfs::xDlClose>;
        shim.xRandomness = vfsPassedOn<&sqlite3_vfs::xRandomness>;
        shim.xSleep = vfsPassedOn<&sqlite3_vfs::xSleep>;
        shim.xCurrentTime = vfsPassedOn<&sqlite3_vfs::xCurrentTime>;
        shim.xGetLastError = shimGetLastError;
        shim.xCurrentTimeInt64 = vfsPassedOn<&sqlite3_vfs::xCurrentTimeInt64>;
        sqlite3_vfs_register(&shim, 1);
    });
}

void RefusingVfs::refuse(Refusal kind)
{
    refuseAfter(0, kind);
}

void RefusingVfs::refuseAfter(qint64 bytes, Refusal kind)
{
    install();
    // The byte count plays no part for this kind, and a budget set earlier stays in force beside
    // it.
    if (kind == Refusal::noFileEntries) {
        newFilesRefused.store(true);
        return;
    }
    // Stored before the budget, so a write that meets the new limit also finds the code that
    // belongs to it.
    refusal.store(kind == Refusal::readOnly ? SQLITE_READONLY : SQLITE_FULL);
    budget.store(bytes);
}

bool RefusingVfs::refusesNewFiles()
{
    return newFilesRefused.load();
}

void RefusingVfs::allow()
{
    budget.store(-1);
    newFilesRefused.store(false);
    // The count starts over here, so read `refusedWrites` before calling this.
    refused.store(0);
}

int RefusingVfs::refusedWrites()
{
    return refused.load();
}

} // namespace pellor::test

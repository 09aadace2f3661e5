#include "RefusingVfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace pellor::test {

namespace {

// Bytes still allowed; negative means unlimited.
std::atomic<qint64> budget{-1};
std::atomic<int> refusal{SQLITE_FULL};
std::atomic<int> refused{0};

sqlite3_vfs* underlying = nullptr;
sqlite3_vfs shim;

// Our file: the underlying file's methods, and the underlying file itself
// placed right after us in the memory SQLite gives.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file)->real(); }

bool takeRoom(qint64 bytes)
{
    qint64 left = budget.load();
    while (left >= 0) {
        if (left < bytes) {
            budget.store(0);
            return false;
        }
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
int shimRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xRead(real, buffer, amount, offset);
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
int shimTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xTruncate(real, size);
}
int shimSync(sqlite3_file* file, int flags)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xSync(real, flags);
}
int shimFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xFileSize(real, size);
}
int shimLock(sqlite3_file* file, int level)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xLock(real, level);
}
int shimUnlock(sqlite3_file* file, int level)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xUnlock(real, level);
}
int shimCheckReservedLock(sqlite3_file* file, int* out)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xCheckReservedLock(real, out);
}
int shimFileControl(sqlite3_file* file, int op, void* arg)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xFileControl(real, op, arg);
}
int shimSectorSize(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xSectorSize(real);
}
int shimDeviceCharacteristics(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xDeviceCharacteristics(real);
}
int shimShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xShmMap(real, region, size, extend, out);
}
int shimShmLock(sqlite3_file* file, int offset, int count, int flags)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xShmLock(real, offset, count, flags);
}
void shimShmBarrier(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    real->pMethods->xShmBarrier(real);
}
int shimShmUnmap(sqlite3_file* file, int deleteFlag)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xShmUnmap(real, deleteFlag);
}
int shimFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xFetch(real, offset, amount, out);
}
int shimUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xUnfetch(real, offset, page);
}

// One table per version the underlying file speaks: SQLite looks at
// `iVersion` to decide which of the later methods it may call.
sqlite3_io_methods methodsFor(int version)
{
    sqlite3_io_methods methods{};
    methods.iVersion = version;
    methods.xClose = shimClose;
    methods.xRead = shimRead;
    methods.xWrite = shimWrite;
    methods.xTruncate = shimTruncate;
    methods.xSync = shimSync;
    methods.xFileSize = shimFileSize;
    methods.xLock = shimLock;
    methods.xUnlock = shimUnlock;
    methods.xCheckReservedLock = shimCheckReservedLock;
    methods.xFileControl = shimFileControl;
    methods.xSectorSize = shimSectorSize;
    methods.xDeviceCharacteristics = shimDeviceCharacteristics;
    if (version >= 2) {
        methods.xShmMap = shimShmMap;
        methods.xShmLock = shimShmLock;
        methods.xShmBarrier = shimShmBarrier;
        methods.xShmUnmap = shimShmUnmap;
    }
    if (version >= 3) {
        methods.xFetch = shimFetch;
        methods.xUnfetch = shimUnfetch;
    }
    return methods;
}

const sqlite3_io_methods methodsV1 = methodsFor(1);
const sqlite3_io_methods methodsV2 = methodsFor(2);
const sqlite3_io_methods methodsV3 = methodsFor(3);

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* ours = reinterpret_cast<ShimFile*>(file);
    sqlite3_file* real = ours->real();
    std::memset(real, 0, underlying->szOsFile);
    file->pMethods = nullptr;
    const int rc = underlying->xOpen(underlying, name, real, flags, outFlags);
    if (real->pMethods) {
        const int version = real->pMethods->iVersion;
        file->pMethods = version >= 3 ? &methodsV3 : version == 2 ? &methodsV2 : &methodsV1;
    }
    return rc;
}

int shimDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    return underlying->xDelete(underlying, name, syncDir);
}
int shimAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return underlying->xAccess(underlying, name, flags, out);
}
int shimFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return underlying->xFullPathname(underlying, name, size, out);
}
void* shimDlOpen(sqlite3_vfs*, const char* name) { return underlying->xDlOpen(underlying, name); }
void shimDlError(sqlite3_vfs*, int size, char* out) { underlying->xDlError(underlying, size, out); }
void (*shimDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return underlying->xDlSym(underlying, handle, symbol);
}
void shimDlClose(sqlite3_vfs*, void* handle) { underlying->xDlClose(underlying, handle); }
int shimRandomness(sqlite3_vfs*, int size, char* out) { return underlying->xRandomness(underlying, size, out); }
int shimSleep(sqlite3_vfs*, int micros) { return underlying->xSleep(underlying, micros); }
int shimCurrentTime(sqlite3_vfs*, double* out) { return underlying->xCurrentTime(underlying, out); }
int shimGetLastError(sqlite3_vfs*, int size, char* out)
{
    return underlying->xGetLastError ? underlying->xGetLastError(underlying, size, out) : 0;
}
int shimCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out)
{
    return underlying->xCurrentTimeInt64(underlying, out);
}

} // namespace

void RefusingVfs::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        underlying = sqlite3_vfs_find(nullptr);
        Q_ASSERT(underlying && underlying->iVersion >= 2);
        shim = sqlite3_vfs{};
        shim.iVersion = 2;
        shim.szOsFile = int(sizeof(ShimFile)) + underlying->szOsFile;
        shim.mxPathname = underlying->mxPathname;
        shim.zName = "pellor-refusing";
        shim.xOpen = shimOpen;
        shim.xDelete = shimDelete;
        shim.xAccess = shimAccess;
        shim.xFullPathname = shimFullPathname;
        shim.xDlOpen = shimDlOpen;
        shim.xDlError = shimDlError;
        shim.xDlSym = shimDlSym;
        shim.xDlClose = shimDlClose;
        shim.xRandomness = shimRandomness;
        shim.xSleep = shimSleep;
        shim.xCurrentTime = shimCurrentTime;
        shim.xGetLastError = shimGetLastError;
        shim.xCurrentTimeInt64 = shimCurrentTimeInt64;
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
    refusal.store(kind == Refusal::readOnly ? SQLITE_READONLY : SQLITE_FULL);
    budget.store(bytes);
}

void RefusingVfs::allow()
{
    budget.store(-1);
    refused.store(0);
}

int RefusingVfs::refusedWrites()
{
    return refused.load();
}

} // namespace pellor::test

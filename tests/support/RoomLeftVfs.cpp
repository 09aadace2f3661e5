#include "RoomLeftVfs.h"

#include <sqlite3.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <sys/stat.h>

namespace pellor::test {

namespace {

std::atomic<qint64> room{0};
sqlite3_vfs* systemLayer = nullptr;
sqlite3_vfs layer;

// Each file is the system layer's own, with its methods swapped for a copy
// whose writes and index growth ask for room first. What the swap needs of
// the file lies after the system layer's part, in the memory SQLite gives.
struct Kept {
    const sqlite3_io_methods* system;
    const char* name; // SQLite keeps it while the file is open
};

std::size_t keptOffset()
{
    const std::size_t size = std::size_t(systemLayer->szOsFile);
    return (size + alignof(Kept) - 1) / alignof(Kept) * alignof(Kept);
}

Kept& keptOf(sqlite3_file* file)
{
    return *reinterpret_cast<Kept*>(reinterpret_cast<char*>(file) + keptOffset());
}

// Takes `bytes` of the room left, or none when there is not that much.
bool take(qint64 bytes)
{
    qint64 left = room.load();
    while (bytes > 0) {
        if (left < bytes)
            return false;
        if (room.compare_exchange_weak(left, left - bytes))
            return true;
    }
    return true;
}

int writeWithRoom(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    const sqlite3_io_methods* methods = keptOf(file).system;
    sqlite3_int64 size = 0;
    if (methods->xFileSize(file, &size) != SQLITE_OK)
        size = 0;
    // Only growth takes room; the system layer keeps no system error here.
    if (!take(offset + amount - size))
        return SQLITE_FULL;
    return methods->xWrite(file, buffer, amount, offset);
}

int mapIndexWithRoom(sqlite3_file* file, int region, int size, int extend, void volatile** mapped)
{
    const Kept& kept = keptOf(file);
    if (extend && kept.name) {
        struct stat index {};
        const std::string path = std::string(kept.name) + "-shm";
        const qint64 held = ::stat(path.c_str(), &index) == 0 ? qint64(index.st_size) : 0;
        if (!take(qint64(region + 1) * size - held))
            return SQLITE_IOERR_SHMSIZE;
    }
    return kept.system->xShmMap(file, region, size, extend, mapped);
}

// One copy per table of the system layer's, made once and kept.
const sqlite3_io_methods* swappedFor(const sqlite3_io_methods* methods)
{
    static std::mutex guard;
    static std::map<const sqlite3_io_methods*, std::unique_ptr<sqlite3_io_methods>> copies;
    const std::lock_guard lock(guard);
    std::unique_ptr<sqlite3_io_methods>& copy = copies[methods];
    if (!copy) {
        copy = std::make_unique<sqlite3_io_methods>(*methods);
        copy->xWrite = writeWithRoom;
        if (methods->iVersion >= 2 && methods->xShmMap)
            copy->xShmMap = mapIndexWithRoom;
    }
    return copy.get();
}

int openWithRoom(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    const int rc = systemLayer->xOpen(systemLayer, name, file, flags, outFlags);
    if (file->pMethods) {
        keptOf(file) = {file->pMethods, name};
        file->pMethods = swappedFor(file->pMethods);
    }
    return rc;
}

} // namespace

void RoomLeftVfs::install(qint64 bytesLeft)
{
    room.store(bytesLeft);
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        systemLayer = sqlite3_vfs_find(nullptr);
        layer = *systemLayer; // its own methods for everything but opening a file
        layer.szOsFile = int(keptOffset() + sizeof(Kept));
        layer.zName = "pellor-room-left";
        layer.pNext = nullptr;
        layer.xOpen = openWithRoom;
        sqlite3_vfs_register(&layer, 1);
    });
}

qint64 RoomLeftVfs::bytesLeft()
{
    return room.load();
}

} // namespace pellor::test

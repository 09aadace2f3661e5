#pragma once

#include "persistence/ModelContext.h"
#include "persistence/WalFlusher.h"

#include <QString>

#include <functional>
#include <memory>

namespace pellor {

// The one store file of boards and items. Opening it creates the file and
// its tables when needed and checks the schema version; the app shell picks
// the path. Its context is what every store operation takes.
class ModelContainer {
public:
    // How the connection's commits reach the disk.
    enum class Commits {
        // Right after each commit, on a thread of their own: for the
        // window's thread, which must not wait for the disk.
        flushedElsewhere,
        // Before each commit returns: for a connection on a thread of its own.
        syncedHere,
    };

    // Throws StoreError when the file cannot be opened or set up, and when
    // a link on the way to it leads nowhere (`brokenLinkOn`): the link is
    // left as it is, and nothing is made in its place. A log left by a run
    // that ended without closing the store is folded in first. `flushLog`
    // stands in for the disk under the flusher in tests.
    //
    // A store the disk has no room to open for writing (no room for data,
    // or for one more file) is opened for reading alone, with what its log
    // holds, and every change is refused (`refusedWrites`); the files the
    // attempt to write made beside it are taken away again. Where it cannot
    // be read either, the error says the disk is full and nothing is lost.
    explicit ModelContainer(const QString& path, Commits commits = Commits::flushedElsewhere,
                            WalFlusher::FlushLog flushLog = {});
    ~ModelContainer();
    ModelContainer(const ModelContainer&) = delete;
    ModelContainer& operator=(const ModelContainer&) = delete;

    ModelContext& mainContext() { return *m_context; }
    // What flushes the commits made elsewhere; none for those synced here.
    WalFlusher* flusher() { return m_flusher.get(); }
    const QString& path() const { return m_path; }
    // Why every change is refused, when the store could only be read.
    QString refusedWrites() const { return m_context->refusedWrites(); }

    // "<data folder>/net.pellor/default.store".
    static QString defaultPath();

    // Why the store at `path` cannot be reached: a folder on the way to it is
    // a link that leads nowhere, or the store is a link into a folder that
    // is not there. Empty when neither is.
    static QString brokenLinkOn(const QString& path);

    // Whether the disk holding `folder` has no entry left for one more file
    // (inode); SQLite then says only that it could not open a file.
    static bool lacksFileEntries(const QString& folder);
    // For tests: stands in for the disk's answer above; the disk's own again when empty.
    static void setFileEntriesCheck(std::function<bool(const QString& folder)> lacksEntries);

private:
    void openWritable(Commits commits, WalFlusher::FlushLog flushLog);
    // Whether the failure of the connection just set up was for lack of room.
    bool failedForRoom() const;
    void openReadingOnly();
    // Opens the store and its log without the shared index, which the disk
    // has no room to make, and without ever writing either.
    void openLogReadingOnly(const QString& storeFile);

    QString m_path;
    QString m_connectionName;
    std::unique_ptr<ModelContext> m_context;
    std::unique_ptr<WalFlusher> m_flusher;
};

} // namespace pellor

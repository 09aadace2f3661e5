#include "persistence/ModelContainer.h"
#include "persistence/StorePredicate.h"
#include "persistence/StoreWriterTurns.h"
#include "persistence/WalFlusher.h"

#include "support/ScratchFolder.h"

#include <QFileInfo>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QSet>
#include <QtEndian>
#include <QTest>
#include <QThread>
#include <QWaitCondition>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include <unistd.h>

using namespace pellor;
using pellor::test::ScratchFolder;

Q_DECLARE_METATYPE(pellor::ModelContainer::Commits)

namespace {

// The disk as SQLite sees it, counting the syncs it asks for by thread and
// keeping the longest cut of a log's file: every file it opens goes through
// here to the system's own.
class SyncCountingDisk {
public:
    static void install()
    {
        if (s_system)
            return;
        s_system = sqlite3_vfs_find(nullptr);
        s_disk = *s_system;
        s_disk.zName = "pellor-sync-counting";
        s_disk.szOsFile = int(sizeof(File)) + s_system->szOsFile;
        s_disk.xOpen = &open;
        sqlite3_vfs_register(&s_disk, 1); // the default from now on
    }

    static void reset()
    {
        const QMutexLocker lock(&s_mutex);
        s_syncsOnWindowThread = 0;
        s_syncsElsewhere = 0;
        s_longestLogCut = 0;
    }
    static int syncsOnWindowThread()
    {
        const QMutexLocker lock(&s_mutex);
        return s_syncsOnWindowThread;
    }
    static int syncsElsewhere()
    {
        const QMutexLocker lock(&s_mutex);
        return s_syncsElsewhere;
    }
    // Holds every fold of the log (the only writes into the store itself,
    // here made on the flusher's thread) until `letFoldsGo`: through a burst
    // of commits the log then grows as it does on a disk slower than they are.
    static void holdFolds() { s_foldsHeld = true; }
    static void letFoldsGo()
    {
        const QMutexLocker lock(&s_mutex);
        s_foldsHeld = false;
        s_foldsLetGo.wakeAll();
    }
    // The most bytes one call cut off a log's file since the last reset.
    static qint64 longestLogCut()
    {
        const QMutexLocker lock(&s_mutex);
        return s_longestLogCut;
    }

private:
    struct File {
        sqlite3_file base;
        bool isLog;
        bool isStore;
        sqlite3_file* system() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static File* of(sqlite3_file* file) { return reinterpret_cast<File*>(file); }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        File* counted = of(file);
        counted->isLog = (flags & SQLITE_OPEN_WAL) != 0;
        counted->isStore = (flags & SQLITE_OPEN_MAIN_DB) != 0;
        const int result = s_system->xOpen(s_system, name, counted->system(), flags, outFlags);
        const sqlite3_io_methods* methods = counted->system()->pMethods;
        if (!methods) {
            counted->base.pMethods = nullptr;
            return result;
        }
        {
            const QMutexLocker lock(&s_mutex);
            if (!s_methods.iVersion)
                s_methods = countingMethods(*methods);
        }
        counted->base.pMethods = &s_methods;
        return result;
    }

    static sqlite3_io_methods countingMethods(const sqlite3_io_methods& system)
    {
        sqlite3_io_methods methods = system;
        methods.xClose = [](sqlite3_file* f) { return of(f)->system()->pMethods->xClose(of(f)->system()); };
        methods.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
            return of(f)->system()->pMethods->xRead(of(f)->system(), data, amount, offset);
        };
        methods.xWrite = [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
            if (s_foldsHeld && of(f)->isStore && QThread::currentThread() != QCoreApplication::instance()->thread()) {
                const QMutexLocker lock(&s_mutex);
                while (s_foldsHeld)
                    s_foldsLetGo.wait(&s_mutex);
            }
            return of(f)->system()->pMethods->xWrite(of(f)->system(), data, amount, offset);
        };
        methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            sqlite3_int64 before = 0;
            if (of(f)->isLog && of(f)->system()->pMethods->xFileSize(of(f)->system(), &before) == SQLITE_OK) {
                const QMutexLocker lock(&s_mutex);
                s_longestLogCut = std::max(s_longestLogCut, qint64(before - size));
            }
            return of(f)->system()->pMethods->xTruncate(of(f)->system(), size);
        };
        methods.xSync = [](sqlite3_file* f, int flags) {
            {
                const QMutexLocker lock(&s_mutex);
                if (QThread::currentThread() == QCoreApplication::instance()->thread())
                    ++s_syncsOnWindowThread;
                else
                    ++s_syncsElsewhere;
            }
            return of(f)->system()->pMethods->xSync(of(f)->system(), flags);
        };
        methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return of(f)->system()->pMethods->xFileSize(of(f)->system(), size);
        };
        methods.xLock = [](sqlite3_file* f, int level) { return of(f)->system()->pMethods->xLock(of(f)->system(), level); };
        methods.xUnlock = [](sqlite3_file* f, int level) {
            return of(f)->system()->pMethods->xUnlock(of(f)->system(), level);
        };
        methods.xCheckReservedLock = [](sqlite3_file* f, int* held) {
            return of(f)->system()->pMethods->xCheckReservedLock(of(f)->system(), held);
        };
        methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return of(f)->system()->pMethods->xFileControl(of(f)->system(), op, arg);
        };
        methods.xSectorSize = [](sqlite3_file* f) { return of(f)->system()->pMethods->xSectorSize(of(f)->system()); };
        methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return of(f)->system()->pMethods->xDeviceCharacteristics(of(f)->system());
        };
        methods.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** memory) {
            return of(f)->system()->pMethods->xShmMap(of(f)->system(), region, size, extend, memory);
        };
        methods.xShmLock = [](sqlite3_file* f, int offset, int count, int flags) {
            return of(f)->system()->pMethods->xShmLock(of(f)->system(), offset, count, flags);
        };
        methods.xShmBarrier = [](sqlite3_file* f) { of(f)->system()->pMethods->xShmBarrier(of(f)->system()); };
        methods.xShmUnmap = [](sqlite3_file* f, int remove) {
            return of(f)->system()->pMethods->xShmUnmap(of(f)->system(), remove);
        };
        methods.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** page) {
            return of(f)->system()->pMethods->xFetch(of(f)->system(), offset, amount, page);
        };
        methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
            return of(f)->system()->pMethods->xUnfetch(of(f)->system(), offset, page);
        };
        return methods;
    }

    static inline sqlite3_vfs* s_system = nullptr;
    static inline sqlite3_vfs s_disk{};
    static inline sqlite3_io_methods s_methods{};
    static inline QMutex s_mutex;
    static inline int s_syncsOnWindowThread = 0;
    static inline int s_syncsElsewhere = 0;
    static inline qint64 s_longestLogCut = 0;
    static inline std::atomic<bool> s_foldsHeld = false;
    static inline QWaitCondition s_foldsLetGo;
};

LocalItem itemOn(const QUuid& boardId, int number)
{
    LocalItem item;
    item.id = QUuid::createUuid();
    item.content = QStringLiteral("Item %1 with a few words to read").arg(number);
    item.boardId = boardId;
    item.createdBy = QUuid::createUuid();
    item.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + number, Qt::UTC);
    item.updatedAt = item.createdAt;
    return item;
}

// Stands in for the disk under the flusher: refuses while told to, and counts
// what it was asked to flush.
struct FlakyDisk {
    std::atomic<bool> refusing = false;
    int refusal = EIO; // what a refused flush fails with
    std::atomic<int> flushes = 0;
    QMutex mutex;
    QStringList told; // what the flusher said, in order: a failure, or "" once it is over

    WalFlusher::FlushLog flushLog()
    {
        return [this](const QByteArray& logPath) {
            ++flushes;
            return refusing ? refusal : WalFlusher::syncLogFile(logPath);
        };
    }
    WalFlusher::TroubleHandler handler()
    {
        return [this](const QString& failure) {
            const QMutexLocker lock(&mutex);
            told << failure;
        };
    }
    QStringList toldSoFar()
    {
        const QMutexLocker lock(&mutex);
        return told;
    }
};

qint64 logSize(const QString& storePath)
{
    return QFileInfo(storePath + QStringLiteral("-wal")).size();
}

// Which start of the log this is: the log's header takes a new number each
// time the log starts over.
quint32 logStart(const QString& storePath)
{
    QFile log(storePath + QStringLiteral("-wal"));
    if (!log.open(QIODevice::ReadOnly) || !log.seek(16))
        return 0;
    const QByteArray salt = log.read(4);
    return salt.size() == 4 ? qFromBigEndian<quint32>(salt.constData()) : 0;
}

// Opens the store in a process of its own, adds an item and ends without
// closing anything, as a killed app does.
int addAndVanish(const QString& storePath)
{
    ModelContainer container(storePath);
    container.mainContext().insert(itemOn(QUuid::createUuid(), 1));
    container.flusher()->waitUntilFlushed();
    std::fflush(nullptr);
    ::_exit(0);
}

} // namespace

// The window's connection commits without waiting for the disk; its commits
// reach the disk right after, on the flusher's thread.
class WalFlusherTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SyncCountingDisk::install(); }

    void theWindowsCommitsNeverWaitForTheDisk_data()
    {
        QTest::addColumn<ModelContainer::Commits>("commits");
        QTest::addColumn<bool>("syncsOnTheWindowsThread");
        QTest::newRow("flushed elsewhere") << ModelContainer::Commits::flushedElsewhere << false;
        // The writer's own connection, on a thread of its own, for contrast.
        QTest::newRow("synced here") << ModelContainer::Commits::syncedHere << true;
    }

    void theWindowsCommitsNeverWaitForTheDisk()
    {
        QFETCH(ModelContainer::Commits, commits);
        QFETCH(bool, syncsOnTheWindowsThread);
        ScratchFolder dir;
        ModelContainer container(dir.filePath(QStringLiteral("default.store")), commits);
        const QUuid boardId = QUuid::createUuid();
        SyncCountingDisk::reset();
        for (int number = 0; number < 20; ++number)
            container.mainContext().insert(itemOn(boardId, number));
        QCOMPARE(SyncCountingDisk::syncsOnWindowThread() >= 20, syncsOnTheWindowsThread);
        if (!syncsOnTheWindowsThread)
            QCOMPARE(SyncCountingDisk::syncsOnWindowThread(), 0);
        QCOMPARE(container.mainContext().fetchItems(StorePredicate::itemsOfBoard(boardId)).size(), 20);
    }

    // Thousands of commits at a user's pace: the log is folded into the store
    // on the flusher's thread, and starts over rather than grow.
    void theLogIsFoldedAwayFromTheWindow()
    {
        ScratchFolder dir;
        const QString path = dir.filePath(QStringLiteral("default.store"));
        ModelContainer container(path);
        const QUuid boardId = QUuid::createUuid();
        SyncCountingDisk::reset();
        constexpr int commits = 3000;
        for (int number = 0; number < commits; ++number) {
            container.mainContext().insert(itemOn(boardId, number));
            // A pause now and then, as between a user's changes.
            if (number % 200 == 199)
                container.flusher()->waitUntilFlushed();
        }
        container.flusher()->waitUntilFlushed();
        // The folds sync elsewhere. The window's connection syncs only the
        // first page of a log it starts over, once per fold, where it synced
        // each of its commits.
        QVERIFY(SyncCountingDisk::syncsElsewhere() > 0);
        QVERIFY2(SyncCountingDisk::syncsOnWindowThread() < commits / 100,
                 qPrintable(QString::number(SyncCountingDisk::syncsOnWindowThread())));
        // Unfolded, the log would hold every page each commit wrote, a few
        // pages per commit; folded, it starts over past about a thousand.
        const qint64 pageSize = 4096;
        QVERIFY2(QFileInfo(path + QStringLiteral("-wal")).size() < 3 * WalFlusher::foldFromPages * pageSize,
                 qPrintable(QString::number(QFileInfo(path + QStringLiteral("-wal")).size())));
        QCOMPARE(container.mainContext().fetchItems(StorePredicate::itemsOfBoard(boardId)).size(), commits);
    }

    // The window's connection adds items while the store writer saves long
    // parts back to back: neither waits for the other to be done, and the
    // log starts over now and then rather than take in all they write.
    void theLogStartsOverUnderTwoWriters_data()
    {
        QTest::addColumn<int>("pauseMilliseconds");
        QTest::newRow("adds back to back") << 0;
        // Fewer of the window's commits, after which the flusher folds: the
        // writer's own commits fold as well.
        QTest::newRow("adds 20 ms apart") << 20;
    }

    void theLogStartsOverUnderTwoWriters()
    {
        QFETCH(int, pauseMilliseconds);
        ScratchFolder dir;
        const QString path = dir.filePath(QStringLiteral("default.store"));
        ModelContainer window(path);
        SyncCountingDisk::reset();
        const QUuid boardId = QUuid::createUuid();
        constexpr int parts = 15;
        // On a busy machine the folds may take longer to catch up: the writer
        // goes on until the window has seen the log start over, within reason.
        constexpr int mostParts = 150;
        std::atomic<bool> written = false;
        std::atomic<bool> startedOver = false;
        std::thread writer([&] {
            ModelContainer store(path, ModelContainer::Commits::syncedHere);
            LocalItem item = itemOn(boardId, 0);
            item.content = QString(2048, QLatin1Char('w'));
            for (int part = 0; part < mostParts && (part < parts || !startedOver); ++part) {
                store.mainContext().transaction([&] {
                    for (int row = 0; row < 300; ++row) {
                        item.id = QUuid::createUuid();
                        store.mainContext().insert(item);
                    }
                });
                store.mainContext().letWaitingWritersIn();
            }
            written = true;
        });
        QSet<quint32> starts;
        LocalItem added = itemOn(boardId, 1);
        added.content = QString(3072, QLatin1Char('a'));
        while (!written) {
            added.id = QUuid::createUuid();
            window.mainContext().insert(added);
            starts.insert(logStart(path));
            startedOver = starts.size() >= 2;
            QThread::msleep(pauseMilliseconds);
        }
        writer.join();
        window.flusher()->waitUntilFlushed();
        // At least 9 MB pass through the log, a thousand pages (4 MB) between
        // folds: it starts over while both write, at least once.
        QVERIFY2(starts.size() >= 2, qPrintable(QString::number(starts.size())));
        QVERIFY(window.mainContext().countItems(StorePredicate::all()) > parts * 300);
        QVERIFY2(SyncCountingDisk::longestLogCut() <= WalFlusher::cutStepBytes,
                 qPrintable(QString::number(SyncCountingDisk::longestLogCut())));
        // The folds that waited for their turn no longer count as waiting:
        // a writer letting others in goes on at once.
        QVERIFY(!StoreWriterTurns::othersWait(window.mainContext().handle()));
    }

    // The window's connection commits without a pause, in bursts faster than
    // the folds beside it reach the disk (held through each burst, as a slow
    // disk holds them), so the log grows long; once it pauses the log starts
    // over with its next commit, after which its file is cut down. A cut holds the writers off
    // until it is done, and cutting a long file takes a while: it is cut a
    // short step at a time, the window going first between two steps.
    void theWindowNeverWaitsForALongCut()
    {
        ScratchFolder dir;
        const QString path = dir.filePath(QStringLiteral("default.store"));
        ModelContainer window(path);
        SyncCountingDisk::reset();
        const QUuid boardId = QUuid::createUuid();
        LocalItem added = itemOn(boardId, 1);
        added.content = QString(3072, QLatin1Char('a'));
        constexpr int bursts = 3;
        constexpr int commitsPerBurst = 2500; // some ten thousand pages
        qint64 longestLog = 0;
        for (int burst = 0; burst < bursts; ++burst) {
            SyncCountingDisk::holdFolds();
            for (int commit = 0; commit < commitsPerBurst; ++commit) {
                added.id = QUuid::createUuid();
                window.mainContext().insert(added);
            }
            longestLog = std::max(longestLog, logSize(path));
            SyncCountingDisk::letFoldsGo();
            window.flusher()->waitUntilFlushed();
            // The user's next change, a moment later.
            added.id = QUuid::createUuid();
            window.mainContext().insert(added);
            window.flusher()->waitUntilFlushed();
            QVERIFY2(logSize(path) <= WalFlusher::cutDownToBytes, qPrintable(QString::number(logSize(path))));
        }
        QVERIFY2(longestLog > 4 * WalFlusher::cutStepBytes, qPrintable(QString::number(longestLog)));
        QVERIFY2(SyncCountingDisk::longestLogCut() <= WalFlusher::cutStepBytes,
                 qPrintable(QString::number(SyncCountingDisk::longestLogCut())));
        QCOMPARE(window.mainContext().countItems(StorePredicate::all()), qint64(bursts * (commitsPerBurst + 1)));
    }

    // A log the disk will not take is told once, flushed again after each
    // commit, and told again only after a flush has succeeded in between. A
    // disk with no room is told as every full disk is, with what to do.
    void aLogTheDiskRefusesIsToldOnce_data()
    {
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("told");
        QTest::newRow("input/output error") << EIO << QString::fromLocal8Bit(std::strerror(EIO));
        QTest::newRow("no room") << ENOSPC << QStringLiteral("the disk is full; free some space on it");
        QTest::newRow("over the user's quota") << EDQUOT << QStringLiteral("the disk is full; free some space on it");
    }

    void aLogTheDiskRefusesIsToldOnce()
    {
        QFETCH(int, refusal);
        QFETCH(QString, told);
        ScratchFolder dir;
        FlakyDisk disk;
        disk.refusal = refusal;
        ModelContainer container(dir.filePath(QStringLiteral("default.store")), ModelContainer::Commits::flushedElsewhere,
                                 disk.flushLog());
        container.flusher()->setTroubleHandler(disk.handler());
        const QUuid boardId = QUuid::createUuid();
        int number = 0;
        const auto commitAndFlush = [&](int commits) {
            for (int commit = 0; commit < commits; ++commit) {
                container.mainContext().insert(itemOn(boardId, ++number));
                container.flusher()->waitUntilFlushed();
            }
        };

        commitAndFlush(2);
        QCOMPARE(disk.toldSoFar(), QStringList());

        disk.refusing = true;
        const int flushesBefore = disk.flushes;
        commitAndFlush(4);
        QCOMPARE(disk.toldSoFar(), QStringList{told});
        QVERIFY(container.flusher()->inTrouble());
        QCOMPARE(disk.flushes - flushesBefore, 4); // kept trying after each commit

        disk.refusing = false;
        commitAndFlush(2);
        QCOMPARE(disk.toldSoFar(), (QStringList{told, QString()}));
        QVERIFY(!container.flusher()->inTrouble());

        disk.refusing = true;
        commitAndFlush(2);
        QCOMPARE(disk.toldSoFar(), (QStringList{told, QString(), told}));
        // The commits themselves stand: what failed is only their trip to the disk.
        QCOMPARE(container.mainContext().fetchItems(StorePredicate::itemsOfBoard(boardId)).size(), number);
    }

    // A killed run leaves its log behind; the next start folds it in rather
    // than append to it, so runs that never close cleanly do not grow it.
    void aLogLeftByAKilledRunIsFoldedAtStart()
    {
        ScratchFolder dir;
        const QString path = dir.filePath(QStringLiteral("default.store"));
        qint64 previousLeft = -1;
        for (int run = 1; run <= 4; ++run) {
            QProcess killed;
            killed.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--add-and-vanish"), path});
            QVERIFY(killed.waitForFinished(30000));
            QCOMPARE(killed.exitCode(), 0);
            const qint64 left = logSize(path);
            QVERIFY2(left > 0, "the killed run left no log to fold");
            // The first run also made the tables; none leaves more than the one before.
            if (previousLeft >= 0)
                QVERIFY2(left <= previousLeft, qPrintable(QStringLiteral("%1 after %2").arg(left).arg(previousLeft)));
            previousLeft = left;
        }
        ModelContainer reopened(path);
        QCOMPARE(reopened.mainContext().countItems(StorePredicate::all()), qint64(4));
        QCOMPARE(logSize(path), qint64(0));
    }
};

int main(int argc, char* argv[])
{
    if (argc > 2 && std::strcmp(argv[1], "--add-and-vanish") == 0) {
        QCoreApplication application(argc, argv);
        return addAndVanish(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication application(argc, argv);
    WalFlusherTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "WalFlusherTest.moc"

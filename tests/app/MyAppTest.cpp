#include "app/AppWorld.h"
#include "app/BoardEditorShortcutMonitor.h"
#include "app/MyApp.h"
#include "persistence/AppNotifications.h"
#include "persistence/LocalStore.h"
#include "persistence/ModelContainer.h"
#include "persistence/StoreError.h"
#include "support/RefusingVfs.h"
#include "support/RoomLeftVfs.h"
#include "support/ScratchFolder.h"
#include "ui/AppearanceController.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <csignal>
#include <cstring>
#include <system_error>

using namespace pellor;
using namespace pellor::test;

namespace {

// What the subprocess does: open the store where the user's data folder says,
// as the app does at launch.
int openStoreInDataFolder()
{
    const auto container = MyApp::makeModelContainer(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), QString());
    std::printf("opened %s\n", qPrintable(container->path()));
    return 0;
}

// Or: store a board there, and be killed before the store is closed.
int storeABoardAndGetKilled(const QString& name)
{
    const auto container = MyApp::makeModelContainer(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), QString());
    container->mainContext().insert(LocalBoard::fromBoard(Board::makeNew(name, false)));
    container->flusher()->waitUntilFlushed();
    std::raise(SIGKILL);
    return 0;
}

// How the subprocess ended, and what it said.
struct Ended {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString errors;
    QByteArray output;
};

Ended runWithDataHome(const QString& dataHome, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus(), process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError()),
            process.readAllStandardOutput()};
}

// Everything under `folder`, links as they are, with where each leads.
QStringList everythingUnder(const QString& folder)
{
    QStringList found;
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        found.append(entry.isSymLink() ? entry.filePath() + QStringLiteral(" -> ") + entry.symLinkTarget()
                                       : entry.filePath());
    }
    found.sort();
    return found;
}

} // namespace

class MyAppTest : public QObject {
    Q_OBJECT

    using World = AppWorld;

private slots:
    void storeDirectory_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("folderName");
        QTest::newRow("the app's identifier") << QStringLiteral("net.pellor.beta") << QStringLiteral("net.pellor.beta");
        QTest::newRow("no identifier") << QString() << QStringLiteral("net.pellor");
    }

    void storeDirectory()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, folderName);
        ScratchFolder data;
        // Missing parents are made as well.
        const QString location = data.filePath(QStringLiteral("deeper/share"));

        const MyApp::StoreFolder folder = MyApp::storeDirectory(location, identifier);
        QCOMPARE(folder.error, QString());
        QCOMPARE(folder.path, location + u'/' + folderName);
        QVERIFY(QFileInfo(folder.path).isDir());
        // A folder that is there already is no error.
        QCOMPARE(MyApp::storeDirectory(location, identifier).path, folder.path);
    }

    void storeDirectoryFailures()
    {
        QCOMPARE(MyApp::storeDirectory(QString(), QString()).error, QStringLiteral("No such file or directory"));

        ScratchFolder data;
        QFile blocker(data.filePath(QStringLiteral("net.pellor")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const MyApp::StoreFolder folder = MyApp::storeDirectory(data.path(), QString());
        QVERIFY(folder.path.isEmpty());
        QVERIFY(!folder.error.isEmpty());
    }

    // Chrome before the store, analytics after it, the long-lived objects last
    // and no window anywhere.
    void startsUpInOrder()
    {
        World world;
        ScratchFolder data;
        const QString storePath = data.filePath(QStringLiteral("net.pellor/default.store"));
        QStringList steps;
        MyApp::Options options = world.options(data.path());
        options.startWindowChrome = [&] {
            steps << QStringLiteral("chrome");
            QVERIFY(!QFile::exists(storePath));
        };
        options.configureAnalytics = [&] {
            steps << QStringLiteral("analytics");
            QVERIFY(QFile::exists(storePath));
        };

        MyApp app(std::move(options));
        QCOMPARE(steps, (QStringList{QStringLiteral("chrome"), QStringLiteral("analytics")}));
        QCOMPARE(app.modelContainer().path(), storePath);
        QVERIFY(app.shortcutMonitor().isStarted());
        QCOMPARE(&app.appearanceController(), &world.appearance);
        QCOMPARE(&app.notifications(), &world.notifications);
        QVERIFY(!app.auth().isLoggedIn());
        QVERIFY(app.boardViewModel().boards().isEmpty());
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // A second launch opens the store the first one left.
    void secondLaunchOpensTheExistingStore()
    {
        World world;
        ScratchFolder data;
        {
            MyApp first(world.options(data.path()));
            first.boardViewModel().createLocalBoard(QStringLiteral("Kept"), first.modelContainer().mainContext());
        }
        MyApp second(world.options(data.path()));
        QVERIFY(second.boardViewModel().loadBoards(second.modelContainer().mainContext(), false));
        QCOMPARE(second.boardViewModel().boards().size(), 1);
        QCOMPARE(second.boardViewModel().boards().first().name, QStringLiteral("Kept"));
    }

    // The disk fills while Pellor is closed. The store a clean quit left
    // keeps no log, and the shared index it needs cannot be made without
    // room: the next start shows what the store holds, says why no change
    // can be saved, and refuses changes with that reason.
    void cleanlyQuitStoreOpensOnAFullDisk()
    {
        RefusingVfs::Allowing allowing;
        World world;
        ScratchFolder data;
        {
            MyApp first(world.options(data.path()));
            first.boardViewModel().createLocalBoard(QStringLiteral("Kept"), first.modelContainer().mainContext());
        }
        const QString storePath = data.filePath(QStringLiteral("net.pellor/default.store"));
        QVERIFY(!QFile::exists(storePath + QStringLiteral("-wal")));

        RefusingVfs::refuse(RefusingVfs::Refusal::diskFull);
        MyApp second(world.options(data.path()));
        // Told once the window is on screen, until the user dismisses it.
        QVERIFY(!world.account.toasts.hasStandingToast());
        QVERIFY(world.account.toastMessages.count(MyApp::readOnlyStoreMessage()) == 0);
        second.tellStartWarnings();
        QCOMPARE(world.account.toasts.toast()->message, MyApp::readOnlyStoreMessage());
        QCOMPARE(world.account.toasts.toast()->type, ToastType::Error);
        QVERIFY(world.account.toasts.hasStandingToast());
        ModelContext& context = second.modelContainer().mainContext();
        QVERIFY(second.boardViewModel().loadBoards(context, false));
        QCOMPARE(second.boardViewModel().boards().size(), 1);
        QCOMPARE(second.boardViewModel().boards().first().name, QStringLiteral("Kept"));

        // Changes are refused with the reason, not saved nor shown as saved.
        const auto created = second.boardViewModel().createLocalBoard(QStringLiteral("Refused"), context);
        QVERIFY(!created.board);
        QCOMPARE(second.boardViewModel().boards().size(), 1);
        QVERIFY2(world.account.toasts.toast()->message.contains(QStringLiteral("the disk is full")),
                 qPrintable(world.account.toasts.toast()->message));
        try {
            context.insert(LocalBoard::fromBoard(second.boardViewModel().boards().first()));
            QFAIL("a change was saved on a full disk");
        } catch (const StoreError& error) {
            QCOMPARE(error.message(), QStringLiteral("The store could not save the change: the disk is full; free "
                                                     "some space on it and start Pellor again"));
        }

        // With room again, the next start saves changes.
        RefusingVfs::allow();
        MyApp third(world.options(data.path()));
        QVERIFY(third.modelContainer().refusedWrites().isEmpty());
        QVERIFY(third.boardViewModel().createLocalBoard(QStringLiteral("Saved"), third.modelContainer().mainContext()).board);
    }

    // A run was killed, leaving the store's log and shared index beside it,
    // and then the disk filled. The next start needs no new file and opens
    // the store for changes: each change the disk has no room for says so,
    // and that room is all it takes; room made while Pellor runs lets the
    // next one through, and nothing is lost.
    void killedRunsStoreOnAFullDiskSaysWhatToDo()
    {
        RefusingVfs::Allowing allowing;
        World world;
        ScratchFolder data;
        const Ended killed = runWithDataHome(data.path(), {QStringLiteral("--store-a-board-and-get-killed"),
                                                           QStringLiteral("Kept")});
        QCOMPARE(killed.status, QProcess::CrashExit);
        const QString storePath = data.filePath(QStringLiteral("net.pellor/default.store"));
        QVERIFY(QFileInfo(storePath + QStringLiteral("-wal")).size() > 0);
        QVERIFY(QFile::exists(storePath + QStringLiteral("-shm")));

        RefusingVfs::refuse(RefusingVfs::Refusal::diskFull);
        {
            MyApp app(world.options(data.path()));
            ModelContext& context = app.modelContainer().mainContext();
            QVERIFY(app.modelContainer().refusedWrites().isEmpty());
            QVERIFY(app.boardViewModel().loadBoards(context, false));
            QCOMPARE(app.boardViewModel().boards().size(), 1);
            QCOMPARE(app.boardViewModel().boards().first().name, QStringLiteral("Kept"));

            QVERIFY(!app.boardViewModel().createLocalBoard(QStringLiteral("Refused"), context).board);
            QVERIFY(RefusingVfs::refusedWrites() > 0);
            QCOMPARE(world.account.toasts.toast()->message,
                     QStringLiteral("Couldn't create board \"Refused\". The store could not save the change: the disk is "
                                    "full; free some space on it and try again"));

            RefusingVfs::allow();
            QVERIFY(app.boardViewModel().createLocalBoard(QStringLiteral("Saved"), context).board);
        }
        MyApp next(world.options(data.path()));
        QVERIFY(next.boardViewModel().loadBoards(next.modelContainer().mainContext(), false));
        QStringList names;
        for (const Board& board : next.boardViewModel().boards())
            names.append(board.name);
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("Kept"), QStringLiteral("Saved")}));
    }

    // A store opened for reading on a full disk, from another working
    // folder: a sync reads it through the one connection there is, and
    // nothing is made in the working folder nor beside the store.
    void readOnlyStartLeavesNothingBehind()
    {
        RefusingVfs::Allowing allowing;
        World world;
        ScratchFolder data;
        const Board cloud = Board::makeNew(QStringLiteral("Team"), true);
        {
            MyApp first(world.options(data.path()));
            first.modelContainer().mainContext().insert(LocalBoard::fromBoard(cloud));
        }
        const QString storeFolder = data.filePath(QStringLiteral("net.pellor"));
        const auto entries = [](const QString& folder) {
            return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        };
        const QStringList beside = entries(storeFolder);
        ScratchFolder working;
        const QString startedIn = QDir::currentPath();
        QVERIFY(QDir::setCurrent(working.path()));
        const auto backHome = qScopeGuard([&] { QDir::setCurrent(startedIn); });

        RefusingVfs::refuse(RefusingVfs::Refusal::diskFull);
        {
            MyApp second(world.options(data.path()));
            ModelContext& context = second.modelContainer().mainContext();
            QVERIFY(!second.modelContainer().refusedWrites().isEmpty());
            QVERIFY(second.boardViewModel().loadBoards(context, false));
            QCoro::waitFor(second.boardViewModel().syncBoard(cloud, context, false));
            QCOMPARE(entries(working.path()), QStringList());
            QCOMPARE(entries(storeFolder), beside);
        }
        QCOMPARE(entries(working.path()), QStringList());
        QCOMPARE(entries(storeFolder), beside);
    }

    void failureMessage()
    {
        QCOMPARE(MyApp::storeFailureMessage(QStringLiteral("Not a directory")),
                 QStringLiteral("Setting up the store failed: Not a directory"));
    }

    // The process stops with the message and status 1 before anything else happens.
    void storeFailureStopsTheProcess_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("reason");
        QTest::newRow("data folder is a file") << QStringLiteral("file") << QStringLiteral("Not a directory");
        QTest::newRow("store file is a folder") << QStringLiteral("folder") << QStringLiteral("The store could not be");
        // SQLite's words and the driver's stay apart.
        QTest::newRow("store file is not a database")
            << QStringLiteral("garbage") << QStringLiteral("The store could not be set up: file is not a database (");
        // No store yet, and no room to make one, for its data or for its
        // file: the message says the disk is full and that nothing was made
        // yet (there was nothing to lose). A new user's, whose folder the
        // disk has no room for either.
        for (const QString& setup : {QStringLiteral("full"), QStringLiteral("no file entries"),
                                     QStringLiteral("no file entries, no folder yet")}) {
            QTest::newRow(qPrintable(setup + QStringLiteral(", no store yet")))
                << setup << QStringLiteral("The disk that holds %1/net.pellor is full, so the store could not be "
                                           "created. Nothing was made yet: free some space on that disk and start "
                                           "Pellor again.");
        }
    }

    void storeFailureStopsTheProcess()
    {
        QFETCH(QString, setup);
        QFETCH(QString, reason);
        ScratchFolder scratch;
        QString dataHome = scratch.filePath(QStringLiteral("share"));
        if (setup == u"folder") {
            QVERIFY(QDir().mkpath(dataHome + QStringLiteral("/net.pellor/default.store")));
        } else if (setup == u"full" || setup == u"no file entries") {
            QVERIFY(QDir().mkpath(dataHome + QStringLiteral("/net.pellor")));
            reason = reason.arg(dataHome);
        } else if (setup == u"no file entries, no folder yet") {
            QVERIFY(QDir().mkpath(dataHome));
            reason = reason.arg(dataHome);
        } else if (setup == u"garbage") {
            QVERIFY(QDir().mkpath(dataHome + QStringLiteral("/net.pellor")));
            QFile store(dataHome + QStringLiteral("/net.pellor/default.store"));
            QVERIFY(store.open(QIODevice::WriteOnly));
            store.write(QByteArray(8192, 'x'));
        } else {
            QFile file(dataHome);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        const QString opening = setup == u"full"                           ? QStringLiteral("--open-store-on-a-full-disk")
                                : setup.startsWith(u"no file entries") ? QStringLiteral("--open-store-without-file-entries")
                                                                         : QStringLiteral("--open-store");
        const Ended ended = runWithDataHome(dataHome, {opening});
        QCOMPARE(ended.status, QProcess::NormalExit);
        QCOMPARE(ended.code, 1);
        QVERIFY2(ended.errors.contains(QStringLiteral("Setting up the store failed: ") + reason), qPrintable(ended.errors));
        // Where no store was, none is said to be kept.
        if (setup == u"full" || setup.startsWith(u"no file entries"))
            QVERIFY2(!ended.errors.contains(QStringLiteral("lost")), qPrintable(ended.errors));
        // The message names the store file, so whoever reads it knows what to look at.
        QVERIFY2(ended.errors.contains(QStringLiteral("Store file: ") + dataHome
                                       + QStringLiteral("/net.pellor/default.store")),
                 qPrintable(ended.errors));
        QVERIFY(ended.output.isEmpty());
        // Nothing was made beside the store.
        if (QFileInfo(dataHome).isDir())
            QCOMPARE(QDir(dataHome + QStringLiteral("/net.pellor")).entryList(QDir::Files | QDir::Hidden),
                     setup == u"garbage" ? QStringList({QStringLiteral("default.store")}) : QStringList());
    }

    // A new user's disk with a little room left: room for the store file,
    // perhaps, but not for setting it up. The start stops with the plain
    // words of a full disk, claims nothing lost and leaves no store behind,
    // and the next start on the same disk says the same. Once there is room
    // the store is made. A store file an earlier start left without setting
    // it up counts as not made yet, and is set up once there is room.
    void firstStartWithLittleRoomIsToldPlainly_data()
    {
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("unfinishedStoreLeft");
        // A store takes some 68 kB to set up: a file, its log and its shared index.
        for (int kilobytes = 0; kilobytes <= 64; kilobytes += 4)
            QTest::addRow("%d kB left", kilobytes) << kilobytes * 1024 << false;
        for (int kilobytes : {0, 24, 48})
            QTest::addRow("%d kB left, an unfinished store there", kilobytes) << kilobytes * 1024 << true;
    }
    void firstStartWithLittleRoomIsToldPlainly()
    {
        QFETCH(int, room);
        QFETCH(bool, unfinishedStoreLeft);
        ScratchFolder scratch;
        const QString dataHome = scratch.filePath(QStringLiteral("share"));
        const QString folder = dataHome + QStringLiteral("/net.pellor");
        const QString storePath = folder + QStringLiteral("/default.store");
        QVERIFY(QDir().mkpath(folder));
        if (unfinishedStoreLeft) {
            // What a start that got no further than the store's first page leaves.
            const QString connection = QStringLiteral("unfinished");
            {
                QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
                database.setDatabaseName(storePath);
                QVERIFY(database.open());
                QSqlQuery query(database);
                QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
                query.finish();
                database.close();
            }
            QSqlDatabase::removeDatabase(connection);
            QCOMPARE(QFileInfo(storePath).size(), 4096);
        }
        const auto storeFiles = [&] {
            return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        };
        const QStringList before = storeFiles();
        const QString told = QStringLiteral("Setting up the store failed: The disk that holds %1 is full, so the "
                                            "store could not be created. Nothing was made yet: free some space on "
                                            "that disk and start Pellor again.")
                                 .arg(folder);

        for (const char* start : {"first start", "next start"}) {
            const Ended ended = runWithDataHome(dataHome, {QStringLiteral("--open-store-with-room"), QString::number(room)});
            QVERIFY2(ended.status == QProcess::NormalExit && ended.code == 1,
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(start), ended.errors)));
            QVERIFY2(ended.errors.contains(told), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(start), ended.errors)));
            QVERIFY2(!ended.errors.contains(QStringLiteral("lost")), qPrintable(ended.errors));
            QCOMPARE(storeFiles(), before);
        }

        const Ended withRoom = runWithDataHome(dataHome, {QStringLiteral("--open-store")});
        QVERIFY2(withRoom.status == QProcess::NormalExit && withRoom.code == 0, qPrintable(withRoom.errors));
        ModelContainer store(storePath);
        QVERIFY(store.mainContext().fetchBoards().isEmpty());
    }

    // The store, or its folder, is a link that leads nowhere (a disk not
    // connected, say): the start stops and says which link and where it
    // leads, and leaves the link as it is, with nothing made where it leads
    // nor in its place. (A store not made yet is made where its link leads
    // when that folder is there.)
    void linkLeadingNowhereIsToldAndKept_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("told");
        const QString store = QStringLiteral("share/net.pellor/default.store");
        const QString toldOfStore = QStringLiteral("The store %1 is a link to %2, which is not there");
        QTest::newRow("store, into a folder that is not there")
            << store << QStringLiteral("gone/default.store") << toldOfStore;
        QTest::newRow("the store's folder") << QStringLiteral("share/net.pellor") << QStringLiteral("gone")
                                            << QStringLiteral("The folder %1, which holds the store, is a link to "
                                                              "%2, which is not there");
    }

    void linkLeadingNowhereIsToldAndKept()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, told);
        ScratchFolder scratch;
        QVERIFY(QDir().mkpath(QFileInfo(scratch.filePath(link)).absolutePath()));
        QVERIFY(QFile::link(scratch.filePath(target), scratch.filePath(link)));
        const QStringList before = everythingUnder(scratch.path());

        const Ended ended = runWithDataHome(scratch.filePath(QStringLiteral("share")), {QStringLiteral("--open-store")});
        QCOMPARE(ended.status, QProcess::NormalExit);
        QCOMPARE(ended.code, 1);
        const QString reason = told.arg(scratch.filePath(link), scratch.filePath(target));
        QVERIFY2(ended.errors.contains(QStringLiteral("Setting up the store failed: ") + reason), qPrintable(ended.errors));
        QVERIFY2(ended.errors.contains(QStringLiteral("start Pellor again")), qPrintable(ended.errors));
        QCOMPARE(everythingUnder(scratch.path()), before);
    }

    // The same subprocess opens a store where it can.
    void subprocessOpensAWritableStore()
    {
        ScratchFolder scratch;
        const Ended ended = runWithDataHome(scratch.path(), {QStringLiteral("--open-store")});
        QCOMPARE(ended.status, QProcess::NormalExit);
        QCOMPARE(ended.code, 0);
        QVERIFY(QFile::exists(scratch.filePath(QStringLiteral("net.pellor/default.store"))));
    }
};

int main(int argc, char* argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--open-store") == 0) {
        QCoreApplication application(argc, argv);
        return openStoreInDataFolder();
    }
    if (argc > 1 && std::strcmp(argv[1], "--open-store-without-file-entries") == 0) {
        QCoreApplication application(argc, argv);
        RefusingVfs::refuse(RefusingVfs::Refusal::noFileEntries);
        ModelContainer::setFileEntriesCheck([](const QString&) { return RefusingVfs::refusesNewFiles(); });
        // A folder is a new file too.
        MyApp::setFolderMaker([](const QString& folder) {
            return QFileInfo(folder).isDir() ? std::error_code() : std::make_error_code(std::errc::no_space_on_device);
        });
        return openStoreInDataFolder();
    }
    if (argc > 2 && std::strcmp(argv[1], "--store-a-board-and-get-killed") == 0) {
        QCoreApplication application(argc, argv);
        return storeABoardAndGetKilled(QString::fromLocal8Bit(argv[2]));
    }
    if (argc > 1 && std::strcmp(argv[1], "--open-store-on-a-full-disk") == 0) {
        QCoreApplication application(argc, argv);
        RefusingVfs::refuse(RefusingVfs::Refusal::diskFull);
        return openStoreInDataFolder();
    }
    if (argc > 2 && std::strcmp(argv[1], "--open-store-with-room") == 0) {
        QCoreApplication application(argc, argv);
        RoomLeftVfs::install(QByteArray(argv[2]).toLongLong());
        return openStoreInDataFolder();
    }
    QApplication application(argc, argv);
    MyAppTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "MyAppTest.moc"

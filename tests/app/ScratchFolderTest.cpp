#include "support/ScratchFolder.h"
#include "support/TidyFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstring>

using pellor::test::ScratchFolder;
using pellor::test::TidyFolder;

namespace {

// Long enough for a machine starved by a heavy load; nothing is decided by it.
constexpr int hangGuardMs = 60000;

const QByteArray notes = "kept while its program runs";

// What the subprocess does: makes a scratch folder with a file in it, says
// where they are and which process watches its program's folder, and waits
// for its input to end (or for a signal) to end as a test program ends.
int makeScratchFolderAndWait()
{
    const ScratchFolder folder;
    QFile file(folder.filePath(QStringLiteral("notes.txt")));
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(notes) != notes.size())
        return 2;
    file.close();
    const TidyFolder& programFolder = ScratchFolder::programFolder();
    std::printf("%s %s %lld\n", qPrintable(file.fileName()), qPrintable(programFolder.path()), programFolder.watcher());
    std::fflush(stdout);
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) {
    }
    return 0;
}

// What the subprocess does: says where Qt keeps its runtime files, with
// the folder's permissions, and where its program's folder is.
int sayRuntimeFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const int permissions = int(QFile::permissions(runtime));
    std::printf("%s %x %s\n", qPrintable(runtime), permissions, qPrintable(ScratchFolder::programFolder().path()));
    return 0;
}

// A test program that made a scratch folder, run as a child of this test.
struct Program {
    QProcess process;
    QString file;   // in its scratch folder
    QString folder; // its folder of scratch folders
    qint64 watcher = 0;

    // Starts it with its scratch folders made in `root`, and reads where they went.
    bool start(const QString& root)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root); // in memory, as the one it lies in
        environment.insert(QStringLiteral("TMPDIR"), root); // where no file system in memory has room
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--make-scratch-folder-and-wait")});
        if (!process.waitForStarted(hangGuardMs))
            return false;
        while (!process.canReadLine() && process.state() != QProcess::NotRunning)
            process.waitForReadyRead(hangGuardMs);
        const QStringList said = QString::fromLocal8Bit(process.readLine()).trimmed().split(u' ');
        if (said.size() != 3)
            return false;
        file = said.at(0);
        folder = said.at(1);
        watcher = said.at(2).toLongLong();
        return watcher > 0;
    }
};

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Whether a file named `name` lies anywhere below `folder`.
bool holds(const QString& folder, const QString& name)
{
    QDirIterator files(folder, {name}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    return files.hasNext();
}

// The process that watches `folder`, the one TidyFolder starts for it; 0 if none.
qint64 watcherOf(const QString& folder)
{
    for (const QString& process : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(process));
        if (process.toLongLong() <= 0 || !commandLine.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = commandLine.readAll().split('\0');
        if (arguments.size() >= 4 && arguments.at(0) == "/bin/sh" && arguments.at(3) == QFile::encodeName(folder))
            return process.toLongLong();
    }
    return 0;
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Test programs run side by side, and any of them may end by a signal: CTest
// kills one that runs out of time, a developer presses Ctrl+C. The stores
// of one that ends so go with it, and those of another still running stay.
class ScratchFolderTest : public QObject {
    Q_OBJECT

private slots:
    void killedProgramsFoldersGoAndLiveOnesStay_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("killed") << int(SIGKILL);
        QTest::newRow("interrupted") << int(SIGINT);
    }
    void killedProgramsFoldersGoAndLiveOnesStay()
    {
        QFETCH(int, signal);
        const ScratchFolder root;
        QVERIFY(root.isValid());
        Program ended;
        Program live;
        QVERIFY(ended.start(root.path()));
        QVERIFY(live.start(root.path()));
        for (const Program* program : {&ended, &live}) {
            QVERIFY2(program->folder.startsWith(root.path() + u'/'), qPrintable(program->folder));
            QVERIFY2(program->file.startsWith(program->folder + u'/'), qPrintable(program->file));
        }
        QVERIFY(ended.folder != live.folder);

        QCOMPARE(::kill(pid_t(ended.process.processId()), signal), 0);
        QVERIFY(ended.process.waitForFinished(hangGuardMs));
        QCOMPARE(ended.process.exitStatus(), QProcess::CrashExit);
        // Its watcher ends once it has done its work.
        QTRY_VERIFY_WITH_TIMEOUT(!TidyFolder::runs(ended.watcher), hangGuardMs);
        QVERIFY(!QFileInfo::exists(ended.folder));
        QCOMPARE(entriesOf(root.path()), QStringList{QFileInfo(live.folder).fileName()});
        QCOMPARE(contentsOf(live.file), notes);
        QVERIFY(TidyFolder::runs(live.watcher));

        // The live one ends as a program does, and takes its folders with it.
        live.process.closeWriteChannel();
        QVERIFY(live.process.waitForFinished(hangGuardMs));
        QCOMPARE(live.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(live.process.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!TidyFolder::runs(live.watcher), hangGuardMs);
        QCOMPARE(entriesOf(root.path()), QStringList());
    }

    // Every test program keeps its runtime files in a folder of its own,
    // private, inside its program's folder, whatever runtime folder it was
    // given: it meets nothing of the session's, and where there is none,
    // Qt makes none in the temporary folder to leave behind.
    void eachProgramHasARuntimeFolderOfItsOwn_data()
    {
        QTest::addColumn<QString>("program"); // empty: this one, saying where its runtime folder is
        QTest::addColumn<bool>("sessionFolder"); // given a runtime folder, or none
        QTest::newRow("this program, no runtime folder") << QString() << false;
        QTest::newRow("this program, the session's runtime folder") << QString() << true;
        // A program with widgets: Qt looks for the runtime folder as the application starts.
        QTest::newRow("PaletteTest, no runtime folder") << QStringLiteral("PaletteTest") << false;
        QTest::newRow("PaletteTest, the session's runtime folder") << QStringLiteral("PaletteTest") << true;
    }
    void eachProgramHasARuntimeFolderOfItsOwn()
    {
        QFETCH(QString, program);
        QFETCH(bool, sessionFolder);
        const QString path = program.isEmpty() ? QCoreApplication::applicationFilePath()
                                               : QCoreApplication::applicationDirPath() + u'/' + program;
        if (!QFile::exists(path))
            QSKIP("The program is not built");
        const ScratchFolder temporary;
        const ScratchFolder session;
        QVERIFY(temporary.isValid() && session.isValid());
        QProcess test;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (sessionFolder)
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), session.path());
        else
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        test.setProcessEnvironment(environment);
        test.start(path, program.isEmpty() ? QStringList{QStringLiteral("--say-runtime-folder")} : QStringList());
        QVERIFY(test.waitForFinished(hangGuardMs));
        const QByteArray said = test.readAllStandardOutput();
        QVERIFY2(test.exitStatus() == QProcess::NormalExit && test.exitCode() == 0,
                 (said + test.readAllStandardError()).constData());
        if (program.isEmpty()) {
            const QStringList parts = QString::fromLocal8Bit(said).trimmed().split(u' ');
            QCOMPARE(parts.size(), 3);
            QVERIFY2(parts.at(0).startsWith(parts.at(2) + u'/'), qPrintable(parts.at(0)));
            QCOMPARE(parts.at(1).toInt(nullptr, 16), int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                         | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));
        }
        QCOMPARE(entriesOf(temporary.path()), QStringList());
        // Its program's folder lay there while it ran, and went with it.
        QCOMPARE(entriesOf(session.path()), QStringList());
    }

    // A test program killed as it works (by CTest at its time limit, by a
    // developer) leaves nothing in the temporary folder: its stores lay in
    // its program's folder.
    void killedTestProgramLeavesNothing_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("made"); // a file it makes as it works: it is killed once one is there
        QTest::newRow("ModelContainerTest") << QStringLiteral("ModelContainerTest") << QStringLiteral("default.store");
        QTest::newRow("LocalDataServiceTest") << QStringLiteral("LocalDataServiceTest") << QStringLiteral("default.store");
    }
    void killedTestProgramLeavesNothing()
    {
        QFETCH(QString, program);
        QFETCH(QString, made);
        const QString path = QCoreApplication::applicationDirPath() + u'/' + program;
        if (!QFile::exists(path))
            QSKIP("The program is not built");
        const ScratchFolder root;
        QVERIFY(root.isValid());
        QProcess test;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.path()); // in memory, as the one it lies in
        environment.insert(QStringLiteral("TMPDIR"), root.path()); // where no file system in memory has room
        test.setProcessEnvironment(environment);
        test.setStandardOutputFile(QProcess::nullDevice());
        test.setStandardErrorFile(QProcess::nullDevice());
        test.start(path);
        QVERIFY(test.waitForStarted(hangGuardMs));
        // A store comes and goes with each test function: the program is
        // killed as soon as one is seen.
        const QDeadlineTimer hang(hangGuardMs);
        while (!holds(root.path(), made) && !test.waitForFinished(5) && !hang.hasExpired()) {
        }
        QCOMPARE(test.state(), QProcess::Running);
        const QStringList entries = entriesOf(root.path());
        QCOMPARE(entries.size(), 1); // its program's folder, and nothing beside it
        const qint64 watcher = watcherOf(root.filePath(entries.first()));
        QVERIFY(watcher > 0);

        QCOMPARE(::kill(pid_t(test.processId()), SIGKILL), 0);
        QVERIFY(test.waitForFinished(hangGuardMs));
        QTRY_VERIFY_WITH_TIMEOUT(!TidyFolder::runs(watcher), hangGuardMs);
        QCOMPARE(entriesOf(root.path()), QStringList());
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--make-scratch-folder-and-wait") == 0)
        return makeScratchFolderAndWait();
    if (argc > 1 && std::strcmp(argv[1], "--say-runtime-folder") == 0)
        return sayRuntimeFolder();
    ScratchFolderTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "ScratchFolderTest.moc"

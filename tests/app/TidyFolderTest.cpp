#include "support/ScratchFolder.h"
#include "support/TidyFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>

using pellor::test::ScratchFolder;
using pellor::test::TidyFolder;

namespace {

// Long enough for a machine starved by a heavy load; nothing is decided by it.
constexpr int hangGuardMs = 60000;

// What the subprocess does: makes a tidy folder with a file in it, says
// where it is and which process watches it, and ends as `how` says.
int makeFolderAndEnd(const char* how)
{
    auto* folder = new TidyFolder;
    if (!folder->isValid())
        return 2;
    QFile file(folder->filePath(QStringLiteral("notes.txt")));
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write("kept only while the test runs");
    file.close();
    std::printf("%s %lld\n", qPrintable(folder->path()), folder->watcher());
    std::fflush(stdout);
    if (std::strcmp(how, "scope") == 0) {
        delete folder;
        return 0;
    }
    if (std::strcmp(how, "exit") == 0)
        std::exit(0); // as a Qt Test option that lists the functions does
    if (std::strcmp(how, "kill") == 0)
        std::raise(SIGKILL); // as CTest ends a test out of time
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::abort();
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// A private folder in `parent` whose path is 100 characters long (or a little
// longer where `parent` is nearly as long): a socket's path has room for 107.
QString longFolderIn(const QString& parent)
{
    const QString folder = parent + u'/' + QString(std::max<qsizetype>(8, 99 - parent.size()), u'x');
    const bool made = QDir().mkpath(folder)
        && QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return made ? folder : QString();
}

} // namespace

// A test's scratch folder goes with the test however the test ends, and so
// every part of the start-up test leaves nothing in the temporary folder,
// nor do the programs with sockets under a long one.
class TidyFolderTest : public QObject {
    Q_OBJECT

private slots:
    void leavesNothingHoweverTheTestEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("its scope ends") << QStringLiteral("scope");
        QTest::newRow("exit without unwinding") << QStringLiteral("exit");
        QTest::newRow("killed") << QStringLiteral("kill");
        QTest::newRow("crashed") << QStringLiteral("abort");
    }
    void leavesNothingHoweverTheTestEnds()
    {
        QFETCH(QString, how);
        const ScratchFolder temporary;
        QVERIFY(temporary.isValid());
        QProcess test;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        test.setProcessEnvironment(environment);
        test.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--make-folder-and-end"), how});
        QVERIFY(test.waitForFinished(hangGuardMs));
        const QStringList said = QString::fromLocal8Bit(test.readAllStandardOutput()).split(u' ');
        QCOMPARE(said.size(), 2);
        const QString folder = said.at(0);
        QVERIFY2(folder.startsWith(temporary.path() + u'/'), qPrintable(folder));
        const qint64 watcher = said.at(1).trimmed().toLongLong();
        QVERIFY(watcher > 0);

        // The watcher ends once it has done its work, and leaves nothing.
        // Where no file system in memory has room, the program's own folder
        // lies in the temporary folder too, and goes through a watcher of
        // its own.
        QTRY_VERIFY_WITH_TIMEOUT(!TidyFolder::runs(watcher), hangGuardMs);
        QTRY_COMPARE_WITH_TIMEOUT(entriesOf(temporary.path()), QStringList(), hangGuardMs);
    }

    // Listing the start-up test's functions (as the check that every
    // function runs in a part does) leaves nothing in the temporary folder.
    void startupTestListsItsFunctionsLeavingNothing()
    {
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/StartupUnderWindowManagerTest");
        if (!QFile::exists(program))
            QSKIP("StartupUnderWindowManagerTest is not built");
        const ScratchFolder temporary;
        QVERIFY(temporary.isValid());
        QProcess test;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        test.setProcessEnvironment(environment);
        test.start(program, {QStringLiteral("-functions")});
        QVERIFY(test.waitForFinished(hangGuardMs));
        QCOMPARE(test.exitCode(), 0);
        QVERIFY(test.readAllStandardOutput().contains("mainWindowAppearsOnceEveryTime()"));
        QCOMPARE(entriesOf(temporary.path()), QStringList());
    }

    // Under a long temporary folder, the programs that listen on sockets (the
    // app's single-instance socket, the start-up test's bus, the keyring the
    // tests run beside) keep their sockets' paths short, pass, and leave
    // nothing in the temporary folder.
    void socketProgramsRunUnderALongTemporaryFolder_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("needs"); // what must be there besides the program
        QTest::addColumn<QString>("runtimeFolder"); // "long" (as the temporary folder), "unset", or as it was
        const QString here = QCoreApplication::applicationDirPath();
        QTest::newRow("SingleInstanceTest") << here + QStringLiteral("/SingleInstanceTest") << QStringList()
                                            << QStringList() << QStringLiteral("long");
        QTest::newRow("SignInRoadTest") << here + QStringLiteral("/SignInRoadTest") << QStringList() << QStringList()
                                        << QStringLiteral("long");
        // It starts an X server, a window manager and the app, each in its turn.
        QTest::newRow("StartupUnderWindowManagerTest")
            << here + QStringLiteral("/StartupUnderWindowManagerTest")
            << QStringList{QStringLiteral("terminationSignalsQuit:SIGTERM")} << QStringList() << QString();
        // On a bus of its own, so that the keyring it starts meets no other;
        // the keychain test then runs against it.
        const QString keychainTest = here + QStringLiteral("/KeychainTest");
        QTest::newRow("with-keyring.sh")
            << QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"))
            << QStringList{QStringLiteral("--"), QStringLiteral("bash"), QStringLiteral(PELLOR_SCRIPTS_DIR "/with-keyring.sh"),
                           QStringLiteral("sh"), QStringLiteral("-c"),
                           QStringLiteral("test \"$PELLOR_TEST_KEYRING\" = 1 && exec \"$0\""), keychainTest}
            << QStringList{QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")), keychainTest}
            << QStringLiteral("unset");
    }
    void socketProgramsRunUnderALongTemporaryFolder()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, needs);
        QFETCH(QString, runtimeFolder);
        for (const QString& needed : needs + QStringList{program}) {
            if (needed.isEmpty() || !QFile::exists(needed))
                QSKIP("A program it needs is not built or not installed");
        }
        const ScratchFolder temporary;
        const QString longFolder = longFolderIn(temporary.path());
        QVERIFY(!longFolder.isEmpty());
        QProcess test;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), longFolder);
        if (runtimeFolder == QLatin1String("long"))
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), longFolder);
        else if (runtimeFolder == QLatin1String("unset"))
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        test.setProcessEnvironment(environment);
        test.setProcessChannelMode(QProcess::MergedChannels);
        test.start(program, arguments);
        QVERIFY(test.waitForFinished(3 * hangGuardMs));
        const QByteArray said = test.readAll();
        QVERIFY2(test.exitStatus() == QProcess::NormalExit && test.exitCode() == 0, said.constData());
        QCOMPARE(entriesOf(longFolder), QStringList());
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--make-folder-and-end") == 0)
        return makeFolderAndEnd(argv[2]);
    TidyFolderTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TidyFolderTest.moc"

/*
 * Runs one process instance against real second processes to check how a `pellor` URL gets from a
 * newly started process to the one already running. The executable plays both parts: started with
 * a helper option it becomes the other process and reports its outcome as an exit code, otherwise
 * it runs the tests. A test normally starts an instance on its own directory, launches the helper
 * on the same directory, then compares the exit code and the signals received. The event loop has
 * to keep turning while the helper runs, because the instance under test lives in this process.
 */
#include "app/SingleInstance.h"

#include "support/ScratchFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

using pellor::SingleInstance;
using pellor::test::ScratchFolder;

namespace {

// This executable doubles as the second process: "--forward <dir> <url>"
// behaves like a `pellor` started by the browser, "--serve <dir>" like a
// running instance that a test can kill.
int runHelper(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[1]);
    SingleInstance instance(QString::fromLocal8Bit(argv[2]));
    if (mode == QLatin1String("--forward")) {
        const QString url = argc > 3 ? QString::fromUtf8(argv[3]) : QString();
        // Each role gets its own exit code, so a test can tell a refused link (4) from an
        // unanswered one (1). 3 is kept for a failed "--serve", and runSecondProcess() uses -1 for
        // a helper that hung or crashed.
        switch (instance.start(url)) {
        case SingleInstance::Role::Forwarded:
            return 0;
        case SingleInstance::Role::Failed:
            return 1;
        case SingleInstance::Role::Primary:
            return 2;
        case SingleInstance::Role::Refused:
            return 4;
        }
    }
    // Primary alone is not enough here: an instance that cannot make its directory private is also
    // Primary, but does not listen.
    if (instance.start(QString()) != SingleInstance::Role::Primary || !instance.isListening())
        return 3;
    // The parent waits for this line before it kills the helper, so it must come after the
    // listening check. The flush is needed because exec() does not return while the helper serves,
    // and the line could otherwise stay in a buffer.
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    out.write("ready\n");
    out.flush();
    return application.exec();
}

int modeOf(const QString& path)
{
    // lstat() reports on a symbolic link itself instead of its target. A failed call gives -1,
    // which no permission value can equal.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // Drops the file type bits: a directory with st_mode 040700 yields 0700.
    return int(info.st_mode & 0777);
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

    ScratchFolder m_root;
    // Only a path: init() picks it but does not create it, so the instance's own creation of the
    // directory is tested too.
    QString m_directory;

    // Runs a second process while this one's event loop keeps serving.
    int runSecondProcess(const QStringList& arguments)
    {
        QProcess process;
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QCoreApplication::applicationFilePath(), arguments);
        // Waiting on the spy spins the event loop. QProcess::waitForFinished() would block it, and
        // the instance in this process could not answer the helper. A helper that never starts
        // emits no finished signal and ends up here after 15 seconds.
        if (!finished.wait(15000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // An empty url is still passed as an argument of its own and reaches start() as an empty
    // string, which asks for activation only.
    int forward(const QString& url) { return runSecondProcess({ QStringLiteral("--forward"), m_directory, url }); }

    // A socket's path has room for 107 bytes: a directory this deep leaves
    // none for the socket in it, as a long runtime or temporary folder does.
    void addDepthRows()
    {
        QTest::addColumn<bool>("deep");
        QTest::newRow("directory of a usual depth") << false;
        QTest::newRow("directory deeper than a socket's path") << true;
    }
    bool moveDeeperIfAsked()
    {
        // Works only in tests whose data function calls addDepthRows(), and must run before a
        // SingleInstance is constructed, since the constructor is given m_directory.
        QFETCH(bool, deep);
        if (!deep)
            return true;
        const QString parent = m_root.filePath(QString(120, u'd'));
        // With root /tmp/a and directory /tmp/a/run-5, mid() leaves "/run-5", giving
        // /tmp/a/ddd…/run-5.
        m_directory = parent + m_directory.mid(m_root.path().size()); // its own name, below the deep folder
        // Creates the parent only; the last level is left to the instance. The encoded size is
        // measured because the limit counts bytes, and the 120 letters exceed 107 by themselves.
        return QDir().mkpath(parent) && QFile::encodeName(m_directory).size() > 107;
    }

private slots:
    void init()
    {
        QVERIFY(m_root.isValid());
        // init() runs before every test and every data row, while m_root is shared by them all. A
        // random name keeps a socket left by one row out of the next.
        m_directory = m_root.path() + QStringLiteral("/run-") + QString::number(QRandomGenerator::global()->generate());
    }

    void secondProcessForwardsUrlAndExits_data() { addDepthRows(); }
    void secondProcessForwardsUrlAndExits()
    {
        QVERIFY(moveDeeperIfAsked());
        SingleInstance running(m_directory);
        QCOMPARE(running.start(QString()), SingleInstance::Role::Primary);
        QVERIFY(running.isListening());
        QCOMPARE(modeOf(m_directory), 0700);
        // In the deep row the directory's own path is already over 107 bytes, so socketPath() has
        // to be a shorter way to the same socket, whose file is checked next.
        QVERIFY(QFile::encodeName(running.socketPath()).size() <= 107);
        QVERIFY(QFileInfo(m_directory + QStringLiteral("/instance.sock")).exists()); // in the directory, whatever its depth
        QSignalSpy received(&running, &SingleInstance::urlReceived);

        // The escaped plus sign and the repeated ott key would reveal any decoding or rebuilding
        // of the URL on the way.
        const QString url = QStringLiteral("pellor://auth/callback?x=1&ott=one%2Btime&ott=2");
        QCOMPARE(forward(url), 0);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), url); // unchanged, byte for byte

        QSignalSpy activated(&running, &SingleInstance::activationRequested);
        QCOMPARE(forward(QString()), 0);
        QTRY_COMPARE(activated.count(), 1);
        QCOMPARE(received.count(), 1);
    }

    void runningInstanceDeliversItsOwnUrlOnceTheLoopRuns()
    {
        SingleInstance running(m_directory);
        QSignalSpy received(&running, &SingleInstance::urlReceived);
        QCOMPARE(running.start(QStringLiteral("pellor://auth/callback?ott=a")), SingleInstance::Role::Primary);
        // start() must not emit by itself: a caller that connects after it returns would miss the
        // URL.
        QCOMPARE(received.count(), 0); // nobody could have connected yet
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("pellor://auth/callback?ott=a"));
    }

    void unwantedMessagesAreDropped_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("not a pellor url") << QByteArray("https://example.com/?ott=1\n");
        QTest::newRow("scheme spelled otherwise") << QByteArray("Pellor://auth/callback?ott=1\n");
        QTest::newRow("garbage") << QByteArray("\x01\x02hello\n");
        QTest::newRow("invalid utf-8") << QByteArray("pellor://auth/\xff\xfe\n");
        QTest::newRow("control character") << QByteArray("pellor://auth/\tcallback\n");
        // The scheme adds 7 bytes to a payload already at the limit, so the line is 7 bytes too
        // long.
        QTest::newRow("oversized line") << QByteArray("pellor:" + QByteArray(SingleInstance::maxMessageBytes, 'a') + "\n");
        // With no newline to wait for, the instance has to give up on size alone.
        QTest::newRow("oversized without end") << QByteArray(3 * SingleInstance::maxMessageBytes, 'p');
        QTest::newRow("unfinished line") << QByteArray("pellor://auth/callback?ott=1");
    }
    void unwantedMessagesAreDropped()
    {
        QFETCH(QByteArray, message);
        SingleInstance running(m_directory);
        QCOMPARE(running.start(QString()), SingleInstance::Role::Primary);
        QSignalSpy received(&running, &SingleInstance::urlReceived);
        QSignalSpy activated(&running, &SingleInstance::activationRequested);

        QLocalSocket client;
        QSignalSpy disconnected(&client, &QLocalSocket::disconnected);
        client.connectToServer(running.socketPath());
        QVERIFY(client.waitForConnected(1000));
        client.write(message);
        client.flush();
        // Dropped at once, or after the client timeout for an unfinished line.
        QVERIFY(disconnected.wait(SingleInstance::clientTimeoutMs + 3000));
        QCOMPARE(client.readAll(), QByteArray()); // no acknowledgement
        QCOMPARE(received.count(), 0);
        QCOMPARE(activated.count(), 0);

        // The instance keeps serving after noise.
        QCOMPARE(forward(QStringLiteral("pellor://auth/callback?ott=2")), 0);
        QTRY_COMPARE(received.count(), 1);
    }

    // A link over the limit is refused by the second process itself, not
    // mistaken for a running instance that does not answer.
    void oversizedUrlIsRefused()
    {
        SingleInstance running(m_directory);
        QCOMPARE(running.start(QString()), SingleInstance::Role::Primary);
        QSignalSpy received(&running, &SingleInstance::urlReceived);
        const QString url = QStringLiteral("pellor://auth/callback?ott=") + QString(9 * 1024, 'x');
        QCOMPARE(forward(url), 4);
        QCOMPARE(received.count(), 0);
        QVERIFY(!SingleInstance::isForwardable(url));
        // The longest link that fits still goes through.
        const QString longest = QStringLiteral("pellor:") + QString(SingleInstance::maxMessageBytes - 7, 'x');
        QCOMPARE(forward(longest), 0);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toString(), longest);
    }

    void staleSocketOfCrashedInstanceIsRecovered_data() { addDepthRows(); }
    void staleSocketOfCrashedInstanceIsRecovered()
    {
        QVERIFY(moveDeeperIfAsked());
        QProcess crashed;
        crashed.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--serve"), m_directory });
        QVERIFY(crashed.waitForReadyRead(10000));
        QCOMPARE(crashed.readLine(), QByteArray("ready\n"));
        // SIGKILL cannot be caught, so the helper runs no destructor and its socket file stays on
        // disk.
        const QString socketFile = m_directory + QStringLiteral("/instance.sock");
        QVERIFY(QFile::exists(socketFile));
        ::kill(pid_t(crashed.processId()), SIGKILL);
        QVERIFY(crashed.waitForFinished(5000));
        QVERIFY(QFile::exists(socketFile)); // left behind, nobody listening

        SingleInstance running(m_directory);
        QCOMPARE(running.start(QString()), SingleInstance::Role::Primary);
        // Tells a real takeover of the stale socket from an instance that became Primary but runs
        // alone.
        QVERIFY(running.isListening());
        QSignalSpy received(&running, &SingleInstance::urlReceived);
        QCOMPARE(forward(QStringLiteral("pellor://auth/callback?ott=3")), 0);
        QTRY_COMPARE(received.count(), 1);
    }

    void socketDirectoryMustBePrivate()
    {
        const QString fresh = m_directory + QStringLiteral("-fresh");
        QVERIFY(pellor::ensurePrivateDirectory(fresh));
        QCOMPARE(modeOf(fresh), 0700);
        QVERIFY(pellor::ensurePrivateDirectory(fresh)); // an existing private one is fine

        const QString open = m_directory + QStringLiteral("-open");
        QVERIFY(QDir().mkdir(open));
        // Set explicitly, because the mode mkdir() gives depends on the umask.
        QVERIFY(::chmod(QFile::encodeName(open).constData(), 0755) == 0);
        QVERIFY(!pellor::ensurePrivateDirectory(open));
        QCOMPARE(modeOf(open), 0755); // refused, not quietly adopted

        // The target is the private directory accepted above, so only being a link can cause the
        // refusal.
        const QString link = m_directory + QStringLiteral("-link");
        QVERIFY(QFile::link(fresh, link));
        QVERIFY(!pellor::ensurePrivateDirectory(link));

        // An instance that cannot make its directory private runs alone.
        SingleInstance alone(open);
        QCOMPARE(alone.start(QString()), SingleInstance::Role::Primary);
        QVERIFY(!alone.isListening());
    }

    void callbackArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        // An empty expected string means no callback was found, as value_or() below turns an empty
        // optional into QString().
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("callback") << QStringList { "pellor://auth/callback?ott=1" } << "pellor://auth/callback?ott=1";
        QTest::newRow("after other arguments") << QStringList { "--verbose", "pellor:x" } << "pellor:x";
        QTest::newRow("other scheme") << QStringList { "https://example.com" } << QString();
        QTest::newRow("scheme spelled otherwise") << QStringList { "PELLOR://auth" } << QString();
        // Contains "pellor:" but does not begin with it, so a search anywhere in the argument
        // would wrongly match.
        QTest::newRow("a file") << QStringList { "/home/user/pellor:notes" } << QString();
    }
    void callbackArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QCOMPARE(SingleInstance::callbackArgument(arguments).value_or(QString()), expected);
    }
};

int main(int argc, char* argv[])
{
    // Must come before the test application is created, because runHelper() builds its own
    // QCoreApplication and a process may hold only one. Without this branch each helper would run
    // the whole suite and start further helpers.
    if (argc >= 3 && (qstrcmp(argv[1], "--forward") == 0 || qstrcmp(argv[1], "--serve") == 0))
        return runHelper(argc, argv);
    QCoreApplication application(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SingleInstanceTest.moc"

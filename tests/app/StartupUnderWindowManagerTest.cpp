#include "support/ChildProcess.h"
#include "support/TidyFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>

using pellor::test::ChildProcess;
using pellor::test::TidyFolder;

namespace {

// How long a step the test waits for may take before the test calls it hung:
// long enough for a machine starved by a load of 48 on two cores. What the
// test decides, it decides by what happened, never by how long it took.
constexpr int hangGuardMs = 120000;

// Where the scratch folder goes: in the usual temporary folder where that is
// short, in /tmp otherwise. Sockets lie below it (the bus's, the app's own in
// a home's runtime folder), at most 48 characters further down, and the
// path of a socket has room for 107.
QString scratchFolderTemplate()
{
    constexpr qsizetype socketPathRoom = 107;
    constexpr qsizetype deepestSocket = 48;
    const QString name = QStringLiteral("/pellor-wm-XXXXXX");
    const QString temporary = QDir::tempPath();
    const bool fits = QFile::encodeName(temporary + name).size() + deepestSocket <= socketPathRoom;
    return (fits ? temporary : QStringLiteral("/tmp")) + name;
}

} // namespace

// The real `pellor` started as a user starts it: on an X server of its own
// with a stacking window manager (openbox), from a fresh home folder, with a
// session bus of its own (where no keyring answers). Every process it starts
// ends with it, however it ends, and so does every folder it makes: all
// lie in one scratch folder, made only when the test runs (listing its
// functions makes none).
class StartupUnderWindowManagerTest : public QObject {
    Q_OBJECT

    std::optional<TidyFolder> m_scratch; // first, so it goes last
    QString m_busFolder;
    QString m_managerHome;
    ChildProcess m_bus;
    ChildProcess m_server;
    ChildProcess m_windowManager;
    QString m_busAddress;
    QString m_display;

    static bool haveTools()
    {
        for (const char* tool : {"Xvfb", "openbox", "xev", "xwininfo", "xdotool", "xprop", "stdbuf", "dbus-daemon"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return false;
        }
        return true;
    }

    // Runs a short X client to its end and gives its output.
    QString runClient(const QString& program, const QStringList& arguments) const
    {
        ChildProcess process;
        process.start(program, QStringList{QStringLiteral("-display"), m_display} + arguments);
        process.waitForFinished(hangGuardMs);
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }

    QString runXdotool(const QStringList& arguments) const
    {
        ChildProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("xdotool"), arguments);
        process.waitForFinished(hangGuardMs);
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }

    // Sets a property of the root window: an event of our own, which an X
    // client watching the root window reports in its turn.
    void markRootWindow(const QString& name) const
    {
        runClient(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-f"), name, QStringLiteral("8s"),
                                            QStringLiteral("-set"), name, QStringLiteral("1")});
    }

    // Marks the root window with `name` until `events` (xev on the root
    // window) reports the mark, adding what it printed to `log`. Once it
    // has, it watches, and has reported every event that came before.
    bool waitForMark(ChildProcess& events, QString& log, const QString& name) const
    {
        const QString reported = QStringLiteral("(%1)").arg(name);
        const QDeadlineTimer hang(hangGuardMs);
        while (!log.contains(reported) && events.state() == QProcess::Running && !hang.hasExpired()) {
            markRootWindow(name);
            events.waitForReadyRead(200);
            log += QString::fromLocal8Bit(events.readAllStandardOutput());
        }
        return log.contains(reported);
    }

    bool isViewable(const QString& windowId) const
    {
        return runClient(QStringLiteral("xwininfo"), {QStringLiteral("-id"), windowId})
            .contains(QStringLiteral("Map State: IsViewable"));
    }

    // A fresh home, and the app's environment on our display.
    QProcessEnvironment appEnvironment(const QTemporaryDir& home) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString path = home.path();
        environment.insert(QStringLiteral("HOME"), path);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path + QStringLiteral("/.cache"));
        QDir(path).mkpath(QStringLiteral("run"));
        QFile::setPermissions(path + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path + QStringLiteral("/run"));
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        // Without a bus of its own the app would start one for the display
        // (D-Bus autolaunch), or use the keyring of whoever runs the test.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("PELLOR_QUIT_AFTER_FIRST_PAINT"));
        return environment;
    }

    // A folder of its own in the scratch folder, made afresh.
    QString makeFolder(const QString& name) const
    {
        const QString folder = m_scratch->filePath(name);
        return QDir().mkpath(folder) ? folder : QString();
    }

    // A fresh home for one start, removed with it (and with the scratch
    // folder, however the test ends).
    QTemporaryDir makeHome() const { return QTemporaryDir(m_scratch->filePath(QStringLiteral("home-XXXXXX"))); }

    // A session bus that starts no service: a keyring asked for on it is
    // not there, and nothing outlives the bus.
    void startSessionBus()
    {
        m_busFolder = makeFolder(QStringLiteral("bus"));
        QVERIFY(!m_busFolder.isEmpty());
        QFile config(m_busFolder + QStringLiteral("/session.conf"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("<busconfig>\n"
                     "  <type>session</type>\n"
                     "  <listen>unix:dir="
                     + QFile::encodeName(m_busFolder)
                     + "</listen>\n"
                       "  <auth>EXTERNAL</auth>\n"
                       "  <policy context=\"default\">\n"
                       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                       "    <allow eavesdrop=\"true\"/>\n"
                       "    <allow own=\"*\"/>\n"
                       "  </policy>\n"
                       "</busconfig>\n");
        config.close();
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                    QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(m_bus.waitForStarted(hangGuardMs));
        m_busAddress = QString::fromUtf8(m_bus.waitForLine(QDeadlineTimer(hangGuardMs)));
        QVERIFY2(!m_busAddress.isEmpty(), qPrintable(QStringLiteral("dbus-daemon gave no address (%1)").arg(howItStands(m_bus))));
    }

    // Starts the app from `home` with its start-up trace on, and gives the
    // trace as far as the first paint (or as far as it came before it ended).
    QString startUntilPainted(ChildProcess& app, const QTemporaryDir& home) const
    {
        QProcessEnvironment environment = appEnvironment(home);
        environment.insert(QStringLiteral("PELLOR_STARTUP_TRACE"), QStringLiteral("1"));
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(PELLOR_BINARY), {});
        QString trace;
        if (!app.waitForStarted(hangGuardMs))
            return trace;
        const QDeadlineTimer hang(hangGuardMs);
        while (!trace.contains(QStringLiteral("pellor-startup: painted")) && !hang.hasExpired()
               && app.state() == QProcess::Running) {
            app.waitForReadyRead(200);
            trace += QString::fromLocal8Bit(app.readAllStandardOutput());
        }
        return trace;
    }

    // Whether a process that did not do its part still runs, and what it said.
    static QString howItStands(QProcess& process)
    {
        if (process.state() == QProcess::Running)
            return QStringLiteral("still running: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return QStringLiteral("exited with %1 (%2): ")
                   .arg(process.exitStatus() == QProcess::NormalExit ? QStringLiteral("status %1").arg(process.exitCode())
                                                                     : QStringLiteral("a crash"))
                   .arg(process.errorString())
            + QString::fromLocal8Bit(process.readAllStandardError() + process.readAllStandardOutput());
    }

    static int countEvents(const QString& log, const QString& kind)
    {
        int count = 0;
        for (const QString& block : log.split(QStringLiteral("\n\n"))) {
            const QString event = block.trimmed();
            if (event.startsWith(kind + QStringLiteral(" event")) && event.contains(QStringLiteral("override NO")))
                ++count;
        }
        return count;
    }

private slots:
    void initTestCase()
    {
        if (!haveTools())
            QSKIP("Needs Xvfb, openbox, dbus-daemon and the X utilities (scripts/install-deps.sh installs them)");
        m_scratch.emplace(scratchFolderTemplate());
        QVERIFY(m_scratch->isValid());
        startSessionBus();
        if (QTest::currentTestFailed())
            return;
        // The server picks a free display itself and tells us which once it
        // takes clients. It does not reset when its last client leaves: a
        // client that came meanwhile would be turned away.
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                QStringLiteral("0"), QStringLiteral("1440x900x24"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp"), QStringLiteral("-noreset")});
        QVERIFY(m_server.waitForStarted(hangGuardMs));
        QElapsedTimer waited;
        waited.start();
        const QString number = QString::fromLatin1(m_server.waitForLine(QDeadlineTimer(hangGuardMs)));
        QVERIFY2(!number.isEmpty(), qPrintable(QStringLiteral("Xvfb did not say which display it took within %1 ms (%2)")
                                                   .arg(waited.elapsed())
                                                   .arg(howItStands(m_server))));
        m_display = u':' + number;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        // Folders of its own, its log among them: the parts of this test start
        // managers side by side, which would otherwise share one home's.
        m_managerHome = makeFolder(QStringLiteral("manager"));
        QVERIFY(!m_managerHome.isEmpty());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_managerHome + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_managerHome + QStringLiteral("/cache"));
        m_windowManager.setProcessEnvironment(environment);
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY(m_windowManager.waitForStarted(hangGuardMs));
        // The manager says it manages the screen by a property of the root window.
        bool managed = false;
        waited.restart();
        while (!managed && waited.elapsed() < hangGuardMs && m_windowManager.state() == QProcess::Running) {
            managed = runClient(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                          .contains(QStringLiteral("window id"));
            if (!managed)
                QTest::qWait(200);
        }
        QFile managerLog(m_managerHome + QStringLiteral("/cache/openbox/openbox.log"));
        QVERIFY2(managed, qPrintable(QStringLiteral("openbox did not manage %1 within %2 ms (%3; its log: %4)")
                                         .arg(m_display)
                                         .arg(waited.elapsed())
                                         .arg(howItStands(m_windowManager))
                                         .arg(managerLog.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(managerLog.readAll())
                                                                                   : QStringLiteral("none"))));
    }

    void cleanupTestCase()
    {
        m_windowManager.stop();
        m_server.stop();
        m_bus.stop();
    }

    // Twenty starts from a fresh home (a fault of the first map showed only
    // now and then): each time the main window is mapped once, stays
    // viewable, and the start-up load runs once. A row is one start:
    // tests/CMakeLists.txt runs the rows five at a time, as entries of their own.
    void mainWindowAppearsOnceEveryTime_data()
    {
        QTest::addColumn<int>("start");
        for (int start = 1; start <= 20; ++start)
            QTest::addRow("start %d", start) << start;
    }
    void mainWindowAppearsOnceEveryTime()
    {
        QFETCH(int, start);
        const QTemporaryDir home = makeHome();
        ChildProcess events;
        events.start(QStringLiteral("stdbuf"), {QStringLiteral("-oL"), QStringLiteral("xev"), QStringLiteral("-display"),
                                                m_display, QStringLiteral("-root"), QStringLiteral("-event"),
                                                QStringLiteral("substructure"), QStringLiteral("-event"),
                                                QStringLiteral("property")});
        QVERIFY(events.waitForStarted(hangGuardMs));
        QString log;
        QVERIFY2(waitForMark(events, log, QStringLiteral("PELLOR_TEST_WATCHING")), "xev did not start watching");

        ChildProcess app;
        QString trace = startUntilPainted(app, home);
        QVERIFY2(trace.contains(QStringLiteral("pellor-startup: painted")),
                 qPrintable(QStringLiteral("start %1: no first paint\n%2").arg(start).arg(trace)));
        QTest::qWait(400); // a late unmap or second map would come now
        trace += QString::fromLocal8Bit(app.readAllStandardOutput());

        const QRegularExpressionMatch shown = QRegularExpression(QStringLiteral("shown (0x[0-9a-f]+)")).match(trace);
        QVERIFY2(shown.hasMatch(), qPrintable(trace));
        const bool viewable = isViewable(shown.captured(1));
        // Everything the app did to its window so far is in the log once our own later mark is.
        QVERIFY2(waitForMark(events, log, QStringLiteral("PELLOR_TEST_SEEN")), "xev stopped reporting");
        const int maps = countEvents(log, QStringLiteral("MapNotify"));
        const int unmaps = countEvents(log, QStringLiteral("UnmapNotify"));
        app.stop();
        events.stop();

        const QString context = QStringLiteral("start %1\n%2").arg(start).arg(trace);
        QVERIFY2(viewable, qPrintable(context));
        QVERIFY2(maps == 1, qPrintable(QStringLiteral("%1 maps, ").arg(maps) + context));
        QVERIFY2(unmaps == 0, qPrintable(QStringLiteral("%1 unmaps, ").arg(unmaps) + context));
        QCOMPARE(trace.count(QStringLiteral("pellor-startup: shown")), 1);
        QCOMPARE(trace.count(QStringLiteral("pellor-startup: hidden")), 0);
        QCOMPARE(trace.count(QStringLiteral("pellor-startup: load started")), 1);
    }

    // A window dragged by the top strip or by the workspace header keeps
    // the pressed point under the pointer, step by step, as the pointer
    // moves with the button down: it does not trail it by the drag distance.
    void draggedWindowKeepsThePressedPointUnderThePointer_data()
    {
        QTest::addColumn<QPoint>("fromTopRight"); // where to press, from the window's top-right corner
        QTest::addColumn<QPoint>("travel");
        QTest::newRow("top strip, right") << QPoint(-90, 14) << QPoint(200, 0);
        QTest::newRow("top strip, down and left") << QPoint(-90, 14) << QPoint(-60, 100);
        QTest::newRow("workspace header, left") << QPoint(-200, 52) << QPoint(-60, 0);
        QTest::newRow("workspace header, up and right") << QPoint(-200, 52) << QPoint(150, -80);
    }
    void draggedWindowKeepsThePressedPointUnderThePointer()
    {
        QFETCH(QPoint, fromTopRight);
        QFETCH(QPoint, travel);
        const QTemporaryDir home = makeHome();
        ChildProcess app;
        const QString trace = startUntilPainted(app, home);
        const QRegularExpressionMatch shown = QRegularExpression(QStringLiteral("shown (0x[0-9a-f]+)")).match(trace);
        QVERIFY2(shown.hasMatch(), qPrintable(trace));
        const QString window = QString::number(shown.captured(1).toULongLong(nullptr, 16));
        const auto geometry = [&] {
            const QString text = runXdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
            const auto value = [&](const char* key) {
                return QRegularExpression(QStringLiteral("%1=(-?\\d+)").arg(QLatin1String(key))).match(text).captured(1).toInt();
            };
            return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
        };
        runXdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        QTest::qWait(300);
        const QRect start = geometry();
        QVERIFY2(start.width() > 400, qPrintable(trace));
        const QPoint pressed = start.topRight() + fromTopRight;

        runXdotool({QStringLiteral("mousemove"), QString::number(pressed.x()), QString::number(pressed.y())});
        QTest::qWait(100);
        runXdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        const int steps = std::max(std::abs(travel.x()), std::abs(travel.y())) / 5;
        QPoint pointer = pressed;
        for (int step = 1; step <= steps; ++step) {
            pointer = pressed + travel * step / steps;
            runXdotool({QStringLiteral("mousemove"), QString::number(pointer.x()), QString::number(pointer.y())});
        }
        // Where the window stands with the button still down, and after the release.
        QTRY_COMPARE_WITH_TIMEOUT(geometry().topLeft(), start.topLeft() + travel, hangGuardMs);
        runXdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        QTest::qWait(200);
        QCOMPARE(geometry().topLeft(), start.topLeft() + travel);
        app.stop();
    }

    // A desktop logout (SIGTERM) or Ctrl+C (SIGINT) quits as the Quit
    // command does: the process ends with status 0, its settings intact.
    void terminationSignalsQuit_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void terminationSignalsQuit()
    {
        QFETCH(int, signal);
        const QTemporaryDir home = makeHome();
        const auto remembersSelection = [&home] {
            QDirIterator files(home.filePath(QStringLiteral(".config")), QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                if (file.open(QIODevice::ReadOnly) && file.readAll().contains("selectedBoardId"))
                    return true;
            }
            return false;
        };
        ChildProcess app;
        app.setProcessEnvironment(appEnvironment(home));
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(PELLOR_BINARY), {});
        QVERIFY(app.waitForStarted(hangGuardMs));
        // Up and running: the board made at first launch is selected and remembered.
        QTRY_VERIFY_WITH_TIMEOUT(remembersSelection() || app.state() != QProcess::Running, hangGuardMs);
        QVERIFY(app.state() == QProcess::Running);

        QCOMPARE(::kill(pid_t(app.processId()), signal), 0);
        QVERIFY(app.waitForFinished(hangGuardMs));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(remembersSelection());
    }

    // A store that cannot be read: the message shows in a dialog and on
    // standard error, and the process ends with status 1 once it is closed.
    void unreadableStoreIsShownAndEndsWithStatusOne()
    {
        const QTemporaryDir home = makeHome();
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".local/share/net.pellor")));
        QFile store(home.filePath(QStringLiteral(".local/share/net.pellor/default.store")));
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write(QByteArray(8192, 'x'));
        store.close();

        ChildProcess app;
        app.setProcessEnvironment(appEnvironment(home));
        app.start(QStringLiteral(PELLOR_BINARY), {});
        QVERIFY(app.waitForStarted(hangGuardMs));

        QString dialog;
        const QDeadlineTimer hang(hangGuardMs);
        while (dialog.isEmpty() && !hang.hasExpired() && app.state() == QProcess::Running) {
            for (const QString& id : runXdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Pellor$")})
                                         .split(u'\n', Qt::SkipEmptyParts)) {
                if (isViewable(id))
                    dialog = id;
            }
            QTest::qWait(100);
        }
        QVERIFY2(!dialog.isEmpty(), "no dialog came on screen");
        QVERIFY(app.state() == QProcess::Running); // waits for the user

        runXdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog});
        runXdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QVERIFY(app.waitForFinished(hangGuardMs));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 1);
        const QString errors = QString::fromLocal8Bit(app.readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("Setting up the store failed: The store could not be set up: file is not a database (")),
                 qPrintable(errors));
    }
};

QTEST_GUILESS_MAIN(StartupUnderWindowManagerTest)
#include "StartupUnderWindowManagerTest.moc"

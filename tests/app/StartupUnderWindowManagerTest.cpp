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

// The real `pellor` started as a user starts it: on an X server of its own
// with a stacking window manager (openbox), from a fresh home folder.
class StartupUnderWindowManagerTest : public QObject {
    Q_OBJECT

    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;

    static bool haveTools()
    {
        for (const char* tool : {"Xvfb", "openbox", "xev", "xwininfo", "xdotool", "xprop", "stdbuf"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return false;
        }
        return true;
    }

    // Runs a short X client to its end and gives its output.
    QString runClient(const QString& program, const QStringList& arguments) const
    {
        QProcess process;
        process.start(program, QStringList{QStringLiteral("-display"), m_display} + arguments);
        process.waitForFinished(5000);
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }

    QString runXdotool(const QStringList& arguments) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("xdotool"), arguments);
        process.waitForFinished(5000);
        return QString::fromLocal8Bit(process.readAllStandardOutput());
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
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("PELLOR_QUIT_AFTER_FIRST_PAINT"));
        return environment;
    }

    // Starts the app from `home` with its start-up trace on, and gives the
    // trace as far as the first paint (or as far as it came in 30 s).
    QString startUntilPainted(QProcess& app, const QTemporaryDir& home) const
    {
        QProcessEnvironment environment = appEnvironment(home);
        environment.insert(QStringLiteral("PELLOR_STARTUP_TRACE"), QStringLiteral("1"));
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(PELLOR_BINARY), {});
        QString trace;
        if (!app.waitForStarted(5000))
            return trace;
        QElapsedTimer patience;
        patience.start();
        while (!trace.contains(QStringLiteral("pellor-startup: painted")) && patience.elapsed() < 30000
               && app.state() == QProcess::Running) {
            app.waitForReadyRead(200);
            trace += QString::fromLocal8Bit(app.readAllStandardOutput());
        }
        return trace;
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

    static void stop(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

private slots:
    void initTestCase()
    {
        if (!haveTools())
            QSKIP("Needs Xvfb, openbox and the X utilities (scripts/install-deps.sh installs them)");
        // The server picks a free display itself and tells us which.
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                QStringLiteral("0"), QStringLiteral("1440x900x24"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp")});
        QVERIFY(m_server.waitForStarted(5000));
        QElapsedTimer patience;
        patience.start();
        while (!m_server.canReadLine() && patience.elapsed() < 15000)
            m_server.waitForReadyRead(500);
        const QString number = QString::fromLatin1(m_server.readLine()).trimmed();
        QVERIFY2(!number.isEmpty(), "Xvfb did not say which display it took");
        m_display = u':' + number;

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        m_windowManager.setProcessEnvironment(environment);
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY(m_windowManager.waitForStarted(5000));
        // A cold two-core machine running other tests beside this one can
        // take many seconds to bring the manager up.
        bool managed = false;
        QElapsedTimer waited;
        waited.start();
        while (!managed && waited.elapsed() < 45000 && m_windowManager.state() == QProcess::Running) {
            managed = runClient(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                          .contains(QStringLiteral("window id"));
            if (!managed)
                QTest::qWait(200);
        }
        QVERIFY2(managed, qPrintable(QStringLiteral("openbox did not manage %1 within %2 ms (%3): %4")
                                         .arg(m_display)
                                         .arg(waited.elapsed())
                                         .arg(m_windowManager.state() == QProcess::Running ? QStringLiteral("still running")
                                                                                          : QStringLiteral("exited"))
                                         .arg(QString::fromLocal8Bit(m_windowManager.readAllStandardError()))));
    }

    void cleanupTestCase()
    {
        stop(m_windowManager);
        stop(m_server);
    }

    // Twenty starts from a fresh home: each time the main window is mapped
    // once, stays viewable, and the start-up load runs once.
    void mainWindowAppearsOnceEveryTime()
    {
        for (int round = 1; round <= 20; ++round) {
            QTemporaryDir home;
            QProcess events;
            events.start(QStringLiteral("stdbuf"), {QStringLiteral("-oL"), QStringLiteral("xev"), QStringLiteral("-display"),
                                                    m_display, QStringLiteral("-root"), QStringLiteral("-event"),
                                                    QStringLiteral("substructure")});
            QVERIFY(events.waitForStarted(5000));
            QTest::qWait(150); // xev selects its events before the app maps anything

            QProcess app;
            QString trace = startUntilPainted(app, home);
            QVERIFY2(trace.contains(QStringLiteral("pellor-startup: painted")),
                     qPrintable(QStringLiteral("round %1: no first paint\n%2").arg(round).arg(trace)));
            QTest::qWait(400); // a late unmap or second map would come now
            trace += QString::fromLocal8Bit(app.readAllStandardOutput());

            const QRegularExpressionMatch shown = QRegularExpression(QStringLiteral("shown (0x[0-9a-f]+)")).match(trace);
            QVERIFY2(shown.hasMatch(), qPrintable(trace));
            const bool viewable = isViewable(shown.captured(1));
            const QString log = QString::fromLocal8Bit(events.readAllStandardOutput());
            const int maps = countEvents(log, QStringLiteral("MapNotify"));
            const int unmaps = countEvents(log, QStringLiteral("UnmapNotify"));
            stop(app);
            stop(events);

            const QString context = QStringLiteral("round %1\n%2").arg(round).arg(trace);
            QVERIFY2(viewable, qPrintable(context));
            QVERIFY2(maps == 1, qPrintable(QStringLiteral("%1 maps, ").arg(maps) + context));
            QVERIFY2(unmaps == 0, qPrintable(QStringLiteral("%1 unmaps, ").arg(unmaps) + context));
            QCOMPARE(trace.count(QStringLiteral("pellor-startup: shown")), 1);
            QCOMPARE(trace.count(QStringLiteral("pellor-startup: hidden")), 0);
            QCOMPARE(trace.count(QStringLiteral("pellor-startup: load started")), 1);
        }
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
        QTemporaryDir home;
        QProcess app;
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
        QTRY_COMPARE_WITH_TIMEOUT(geometry().topLeft(), start.topLeft() + travel, 3000);
        runXdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        QTest::qWait(200);
        QCOMPARE(geometry().topLeft(), start.topLeft() + travel);
        stop(app);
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
        QTemporaryDir home;
        const auto remembersSelection = [&home] {
            QDirIterator files(home.filePath(QStringLiteral(".config")), QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                if (file.open(QIODevice::ReadOnly) && file.readAll().contains("selectedBoardId"))
                    return true;
            }
            return false;
        };
        QProcess app;
        app.setProcessEnvironment(appEnvironment(home));
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(PELLOR_BINARY), {});
        QVERIFY(app.waitForStarted(5000));
        // Up and running: the board made at first launch is selected and remembered.
        QTRY_VERIFY_WITH_TIMEOUT(remembersSelection() || app.state() != QProcess::Running, 30000);
        QVERIFY(app.state() == QProcess::Running);

        QCOMPARE(::kill(pid_t(app.processId()), signal), 0);
        QVERIFY(app.waitForFinished(15000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(remembersSelection());
    }

    // A store that cannot be read: the message shows in a dialog and on
    // standard error, and the process ends with status 1 once it is closed.
    void unreadableStoreIsShownAndEndsWithStatusOne()
    {
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".local/share/net.pellor")));
        QFile store(home.filePath(QStringLiteral(".local/share/net.pellor/default.store")));
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write(QByteArray(8192, 'x'));
        store.close();

        QProcess app;
        app.setProcessEnvironment(appEnvironment(home));
        app.start(QStringLiteral(PELLOR_BINARY), {});
        QVERIFY(app.waitForStarted(5000));

        QString dialog;
        QElapsedTimer patience;
        patience.start();
        while (dialog.isEmpty() && patience.elapsed() < 30000 && app.state() == QProcess::Running) {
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
        QVERIFY(app.waitForFinished(10000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 1);
        const QString errors = QString::fromLocal8Bit(app.readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("Setting up the store failed: The store could not be set up: file is not a database (")),
                 qPrintable(errors));
    }
};

QTEST_GUILESS_MAIN(StartupUnderWindowManagerTest)
#include "StartupUnderWindowManagerTest.moc"

/*
 * Checks how windows are opened, placed, told apart, reused and closed. Tests that open registered
 * windows get their manager from makeManager(), whose factories hand out plain widgets and count
 * each one in the test's own integer, so a reused window can be told from a new one. Windows are
 * found again through the application's top-level list, which all tests share. That is why
 * cleanup() closes what is left and flushes pending deletions after each test function; otherwise
 * one test's windows would turn up in the next one's scan.
 */
#include "ui/WindowChromeManager.h"
#include "ui/WindowID.h"
#include "ui/WindowManager.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

using pellor::WindowID;
using pellor::WindowManager;

class WindowManagerTest : public QObject {
    Q_OBJECT
private:
    static void closeEverything()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            window->close();
        // A window with WA_DeleteOnClose is only scheduled for deletion by close(). Sending the
        // DeferredDelete events here destroys it now, without waiting for an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The factories keep the `created` pointer and write through it on each creation, so the
    // integer must still exist whenever open() is called on this manager.
    static WindowManager* makeManager(QObject* parent, int* created)
    {
        auto* manager = new WindowManager(parent);
        for (const WindowID id : pellor::allWindowIds()) {
            manager->registerWindow(id, [created](const std::optional<QString>& value) {
                ++*created;
                auto* window = new QWidget;
                window->setProperty("value", value ? *value : QStringLiteral("<none>"));
                return window;
            });
        }
        return manager;
    }

private slots:
    void cleanup() { closeEverything(); }

    // A new auxiliary window opens over the middle of the main window, not
    // at the screen's corner, and never beyond the screen's free area.
    void auxiliaryWindowOpensCentredOnTheMainWindow()
    {
        int created = 0;
        WindowManager* manager = makeManager(this, &created);
        QWidget main;
        main.resize(700, 560);
        main.move(50, 20);
        main.show();
        // The placement is compared by frame geometry, which is dependable only once the window
        // system has really shown the window.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QWidget* settings = manager->open(WindowID::BoardSettings);
        QVERIFY(settings);
        const QPoint offset = settings->frameGeometry().center() - main.frameGeometry().center();
        // QRect::center() rounds to whole pixels, so a correctly centred window may be off by one
        // in x and one in y, a sum of 2.
        QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));

        // Over a main window pushed against the screen's edge it stays on screen.
        const QRect area = main.screen()->availableGeometry();
        QWidget window;
        window.resize(300, 200);
        // The 700 wide main window now starts 100 pixels short of the right edge, which puts its
        // centre about 250 pixels beyond it. A 300 wide window centred there would lie wholly off
        // the screen, so the check below passes only if centre() pulls it back in.
        main.move(area.right() - 100, area.top());
        WindowManager::centre(&window, &main);
        QVERIFY(area.contains(window.frameGeometry()));
        // Without a reference window the middle of the screen's free area is used.
        WindowManager::centre(&window, nullptr);
        QVERIFY((window.frameGeometry().center() - area.center()).manhattanLength() <= 2);
    }

    void identifierTexts_data()
    {
        QTest::addColumn<WindowID>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        // The plain literals fit the QString columns because QTestData turns a const char* into a
        // QString.
        QTest::newRow("settings") << WindowID::BoardSettings << "board-settings" << "Board Settings" << QSize(560, 520);
        QTest::newRow("dashboard") << WindowID::BoardDashboard << "board-dashboard" << "Board Dashboard" << QSize(1100, 700);
        QTest::newRow("account") << WindowID::AccountDetails << "account-details" << "Account" << QSize(520, 520);
    }
    void identifierTexts()
    {
        QFETCH(WindowID, id);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        QCOMPARE(pellor::windowIdText(id), text);
        QCOMPARE(pellor::windowIdFromText(text), id);
        QCOMPARE(pellor::windowTitle(id), title);
        QCOMPARE(pellor::windowDefaultSize(id), size);
        // The lookup is case-sensitive: "BOARD-SETTINGS" gives no identifier.
        QVERIFY(!pellor::windowIdFromText(text.toUpper()));
    }

    void opensOneWindowPerIdentifierAndValue()
    {
        int created = 0;
        QObject owner;
        WindowManager* manager = makeManager(&owner, &created);
        QWidget* general = manager->open(WindowID::BoardSettings);
        QWidget* users = manager->open(WindowID::BoardSettings, QStringLiteral("users"));
        // An optional holding an empty string is a key of its own, not the same as no value, so
        // these three calls must create three windows.
        QWidget* empty = manager->open(WindowID::BoardSettings, QString());
        QCOMPARE(created, 3);
        QVERIFY(general != users && users != empty && general != empty);
        QCOMPARE(users->property("value").toString(), QStringLiteral("users"));
        QCOMPARE(WindowManager::windowIdentifier(users), QStringLiteral("board-settings"));
        QCOMPARE(general->windowTitle(), QStringLiteral("Board Settings"));
        QCOMPARE(general->size(), QSize(560, 520));
        QVERIFY(general->testAttribute(Qt::WA_DeleteOnClose));

        // Asked again: the same window, raised, no new one.
        QCOMPARE(manager->open(WindowID::BoardSettings, QStringLiteral("users")), users);
        QCOMPARE(created, 3);
        QCOMPARE(manager->window(QStringLiteral("board-settings"), QStringLiteral("users")), users);
    }

    void closedWindowOpensAfresh()
    {
        int created = 0;
        QObject owner;
        WindowManager* manager = makeManager(&owner, &created);
        // QPointer turns null when its widget is destroyed, which lets the test watch the deletion
        // without touching a dangling pointer.
        QPointer<QWidget> first = manager->open(WindowID::AccountDetails);
        first->close();
        // No events have been processed since close(), so the first widget may still exist here.
        // open() must not hand it back while it waits for deletion.
        QWidget* second = manager->open(WindowID::AccountDetails);
        QCOMPARE(created, 2);
        // Addresses are compared only while the first window lives; once it is gone, the allocator
        // may give its address to the second.
        QVERIFY(second != first.data() || !first);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);  // closed windows are deleted
    }

    void unknownIdentifierOpensNothing()
    {
        // No factory is registered on this manager, so a known identifier must fail just like an
        // unknown text.
        WindowManager manager;
        QVERIFY(!manager.open(QStringLiteral("nowhere")));
        QVERIFY(!manager.open(WindowID::BoardDashboard));  // nothing registered
    }

    void closeAuxiliaryWindowsClosesOnlyTheThree_data()
    {
        QTest::addColumn<std::optional<QString>>("except");
        QTest::addColumn<QStringList>("stillOpen");
        QTest::newRow("no argument") << std::optional<QString>() << QStringList{};
        // Two entries, because the settings window without a value and the one for "users" share
        // an identifier, and the exception spares both.
        QTest::newRow("keep settings") << std::optional<QString>(QStringLiteral("board-settings"))
                                       << QStringList{QStringLiteral("board-settings"), QStringLiteral("board-settings")};
        // "main" names none of the known windows, so it spares nothing and the result equals the
        // row without an argument.
        QTest::newRow("unknown except") << std::optional<QString>(QStringLiteral("main")) << QStringList{};
    }
    void closeAuxiliaryWindowsClosesOnlyTheThree()
    {
        QFETCH(std::optional<QString>, except);
        QFETCH(QStringList, stillOpen);
        int created = 0;
        QObject owner;
        WindowManager* manager = makeManager(&owner, &created);
        manager->open(WindowID::BoardSettings);
        manager->open(WindowID::BoardSettings, QStringLiteral("users"));
        manager->open(WindowID::BoardDashboard);
        manager->open(WindowID::AccountDetails);

        QWidget main;  // no identifier
        main.show();
        QWidget other;  // an identifier of its own
        WindowManager::setWindowIdentifier(&other, QStringLiteral("quick-capture"));
        other.show();

        pellor::closeAuxiliaryWindows(except);

        QVERIFY(main.isVisible());
        QVERIFY(other.isVisible());
        QStringList open;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            const QString identifier = WindowManager::windowIdentifier(window);
            // Closed windows stay in the top-level list until their deferred deletion runs, hence
            // the visibility test. The identifier test leaves out `main` and `other`.
            if (window->isVisible() && pellor::windowIdFromText(identifier))
                open << identifier;
        }
        // topLevelWidgets() promises no order; the comparison holds anyway because the expected
        // entries are equal.
        QCOMPARE(open, stillOpen);
    }

    void auxiliaryWindowsGetTheChrome()
    {
        int created = 0;
        QObject owner;
        WindowManager* manager = makeManager(&owner, &created);
        QWidget* account = manager->open(WindowID::AccountDetails);
        // The factory returned a bare QWidget, so both the chrome and the frameless flag must come
        // from open().
        QVERIFY(pellor::WindowChromeManager::isConfigured(account));
        QVERIFY(account->windowFlags().testFlag(Qt::FramelessWindowHint));
    }
};

QTEST_MAIN(WindowManagerTest)
#include "WindowManagerTest.moc"

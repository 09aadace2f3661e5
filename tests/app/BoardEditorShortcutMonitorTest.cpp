/*
 * Checks which key presses the shortcut monitor turns into app notifications and which it lets
 * through. One test hands made-up key events from a data table straight to the monitor's handle().
 * The other starts the monitor and types into a focused text field, to see what still arrives
 * there. Both count notifications with a spy on the posted signal.
 */
#include "app/BoardEditorShortcutMonitor.h"
#include "persistence/AppNotifications.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace pellor;

// Test data columns keep their values in a QVariant, so addColumn() and QFETCH need this type
// registered. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<pellor::AppNotification>)

class BoardEditorShortcutMonitorTest : public QObject {
    Q_OBJECT
private slots:
    // An empty optional in the last column means the key is left alone: handle() returns false and
    // nothing is posted.
    void handle_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<std::optional<AppNotification>>("posted");

        const int ctrl = Qt::ControlModifier;
        QTest::newRow("ctrl+1") << int(Qt::Key_1) << ctrl << std::optional(AppNotification::requestTodoTab);
        QTest::newRow("ctrl+2") << int(Qt::Key_2) << ctrl << std::optional(AppNotification::requestInProgressTab);
        QTest::newRow("ctrl+3") << int(Qt::Key_3) << ctrl << std::optional(AppNotification::requestDoneTab);
        QTest::newRow("ctrl+s") << int(Qt::Key_S) << ctrl << std::optional(AppNotification::requestEditorSave);
        const std::optional<AppNotification> none;
        // Control has to be the sole modifier. Adding Shift, Alt, Meta or the keypad flag to a
        // listed key turns the match off.
        QTest::newRow("ctrl+shift+1") << int(Qt::Key_1) << int(Qt::ControlModifier | Qt::ShiftModifier) << none;
        QTest::newRow("ctrl+alt+1") << int(Qt::Key_1) << int(Qt::ControlModifier | Qt::AltModifier) << none;
        QTest::newRow("ctrl+meta+s") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::MetaModifier) << none;
        QTest::newRow("ctrl+keypad 1") << int(Qt::Key_1) << int(Qt::ControlModifier | Qt::KeypadModifier) << none;
        QTest::newRow("plain 1") << int(Qt::Key_1) << int(Qt::NoModifier) << none;
        QTest::newRow("alt+s") << int(Qt::Key_S) << int(Qt::AltModifier) << none;
        QTest::newRow("ctrl+4") << int(Qt::Key_4) << ctrl << none;
        QTest::newRow("ctrl+n (a menu command)") << int(Qt::Key_N) << ctrl << none;
        QTest::newRow("ctrl+r (a menu command)") << int(Qt::Key_R) << ctrl << none;
        QTest::newRow("ctrl+` (a menu command)") << int(Qt::Key_QuoteLeft) << ctrl << none;
    }

    void handle()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(std::optional<AppNotification>, posted);
        AppNotifications notifications;
        BoardEditorShortcutMonitor monitor(notifications);
        QSignalSpy spy(&notifications, &AppNotifications::posted);

        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        // The return value and the signal have to agree: ctrl+1 gives true and one post, ctrl+4
        // gives false and none.
        QCOMPARE(monitor.handle(event), posted.has_value());
        QCOMPARE(spy.size(), posted ? 1 : 0);
        if (posted)
            QCOMPARE(spy.first().first().value<AppNotification>(), *posted);
    }

    // A handled key goes no further, even to a focused text field; any other reaches it.
    void consumesHandledKeysInEveryWindow()
    {
        AppNotifications notifications;
        BoardEditorShortcutMonitor monitor(notifications);
        monitor.start();
        monitor.start(); // installs nothing further
        QSignalSpy spy(&notifications, &AppNotifications::posted);

        QLineEdit field;
        field.show();
        field.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&field));
        field.setFocus();

        QTest::keyClick(&field, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().value<AppNotification>(), AppNotification::requestEditorSave);

        // Neither key is handled. The plain A types "a", while Ctrl+Shift+1 adds no text, so the
        // field holds just "a" and the count stays at 1.
        QTest::keyClick(&field, Qt::Key_A);
        QTest::keyClick(&field, Qt::Key_1, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(field.text(), QStringLiteral("a"));
        QCOMPARE(spy.size(), 1);
        QTest::keyClick(&field, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(spy.size(), 2);
        QCOMPARE(field.text(), QStringLiteral("a"));
    }
};

// Supplies main() with a QApplication, which the QLineEdit needs.
QTEST_MAIN(BoardEditorShortcutMonitorTest)
#include "BoardEditorShortcutMonitorTest.moc"

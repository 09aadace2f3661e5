/*
 * Checks that AppNotifications turns a notification into its own signal and into the general
 * posted signal, whether it is posted by value or by name. The table ties each value to its name
 * and its signal; a second test posts names that belong to none and expects silence.
 */
#include "persistence/AppNotifications.h"

#include <QSignalSpy>
#include <QTest>

using namespace pellor;

class AppNotificationsTest : public QObject {
    Q_OBJECT
private slots:
    void postingReachesOnlyItsName_data()
    {
        QTest::addColumn<AppNotification>("notification");
        QTest::addColumn<QString>("name");
        // The signal is kept as the text SIGNAL() makes, which QSignalSpy accepts, so one test
        // body can listen to a different signal in each row.
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("new item") << AppNotification::requestNewItemEditor << "net.pellor.requestNewItemEditor"
                                  << QByteArray(SIGNAL(requestNewItemEditor()));
        QTest::newRow("board refresh") << AppNotification::requestBoardRefresh << "net.pellor.requestBoardRefresh"
                                       << QByteArray(SIGNAL(requestBoardRefresh()));
        QTest::newRow("all boards") << AppNotification::requestAllBoardsRefresh << "net.pellor.requestAllBoardsRefresh"
                                    << QByteArray(SIGNAL(requestAllBoardsRefresh()));
        QTest::newRow("todo tab") << AppNotification::requestTodoTab << "net.pellor.requestTodoTab"
                                  << QByteArray(SIGNAL(requestTodoTab()));
        QTest::newRow("in progress tab") << AppNotification::requestInProgressTab << "net.pellor.requestInProgressTab"
                                         << QByteArray(SIGNAL(requestInProgressTab()));
        QTest::newRow("done tab") << AppNotification::requestDoneTab << "net.pellor.requestDoneTab"
                                  << QByteArray(SIGNAL(requestDoneTab()));
        QTest::newRow("editor save") << AppNotification::requestEditorSave << "net.pellor.requestEditorSave"
                                     << QByteArray(SIGNAL(requestEditorSave()));
        QTest::newRow("sidebar toggle") << AppNotification::requestSidebarToggle << "net.pellor.requestSidebarToggle"
                                        << QByteArray(SIGNAL(requestSidebarToggle()));
    }
    void postingReachesOnlyItsName()
    {
        QFETCH(AppNotification, notification);
        QFETCH(QString, name);
        QFETCH(QByteArray, signal);
        QCOMPARE(appNotificationName(notification), name);

        AppNotifications centre;
        QSignalSpy named(&centre, signal.constData());
        QSignalSpy any(&centre, &AppNotifications::posted);
        // Posted once by value and once by name. Both ways must reach the named signal, and posted
        // must fire once for each, which gives two and two.
        centre.post(notification);
        centre.post(name);
        QCOMPARE(named.size(), 2);
        QCOMPARE(any.size(), 2);
        // The general signal carries the value, so a listener can tell notifications apart without
        // knowing their names.
        QCOMPARE(any.first().first().value<AppNotification>(), notification);
    }

    void foreignNamesReachNobody()
    {
        AppNotifications centre;
        QSignalSpy any(&centre, &AppNotifications::posted);
        // Names are matched whole and by case: this one differs only in capitals, the next in its
        // prefix, and the last has no prefix.
        centre.post(QStringLiteral("net.pellor.requesteditorsave"));
        centre.post(QStringLiteral("com.other.requestEditorSave"));
        centre.post(QStringLiteral("requestEditorSave"));
        QCOMPARE(any.size(), 0);
        // As many as the table above has rows; a new notification needs a row there and a new
        // count here.
        QCOMPARE(allAppNotifications().size(), 8);
    }
};

QTEST_GUILESS_MAIN(AppNotificationsTest)
#include "AppNotificationsTest.moc"

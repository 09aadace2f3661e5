/*
 * Checks the model behind the notification feed: its polling loop, its loading and error state,
 * and marking entries read. ScriptedFeedService stands in for the network; a test sets its fields,
 * calls the model and then compares the recorded calls with the model's state. It must be declared
 * before the model, whose callbacks point into it. Direct calls are awaited with waitFor(), while
 * work started by polling is given time by settle() or the QTRY macros.
 */
#include "api/ApiError.h"
#include "feed/NotificationViewModel.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

using namespace pellor;

namespace {

// Releases the calls a test holds in flight, one signal for all of them.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// The minute (0 to 59) sets the creation time, and a read entry was read a minute later. Each call
// makes a new id, so two entries with the same minute are still different.
NotificationItem notification(int minute, bool read = false)
{
    NotificationItem item;
    item.id = QUuid::createUuid();
    item.type = NotificationType::itemAssigned();
    item.createdAt = QDateTime(QDate(2026, 3, 1), QTime(10, minute), Qt::UTC);
    if (read)
        item.readAt = item.createdAt.addSecs(60);
    return item;
}

// "Boom" is the server's text, which a later test looks for to be sure it doesn't reach the user.
ApiError failure()
{
    return ApiError::make(500, QStringLiteral("SERVER_ERROR"), QStringLiteral("Boom"), QStringLiteral("/api"));
}

// A scripted service: answers come from the fields below; with `hold` set,
// every call waits for the gate.
struct ScriptedFeedService {
    Gate gate;
    bool hold = false;
    bool fail = false;
    NotificationFeed next;
    int fetches = 0;
    int markAlls = 0;
    QList<QUuid> marked;

    NotificationViewModel::Service service()
    {
        return {
            [this]() -> QCoro::Task<NotificationFeed> {
                ++fetches;
                // The answer and the outcome are fixed when the call starts. A test may change the
                // fields while the call waits at the gate without altering what it returns.
                const NotificationFeed answer = next;
                const bool failing = fail;
                if (hold)
                    co_await qCoro(&gate, &Gate::opened);
                if (failing)
                    throw failure();
                co_return answer;
            },
            [this]() -> QCoro::Task<> {
                ++markAlls;
                if (fail)
                    throw failure();
                co_return;
            },
            [this](QUuid id) -> QCoro::Task<> {
                // Recorded before the possible failure, so `marked` lists attempts and not
                // successes.
                marked.append(id);
                if (fail)
                    throw failure();
                co_return;
            },
        };
    }
};

// Runs events twice, so that work queued by the first pass gets its turn in the second.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class NotificationViewModelTest : public QObject {
    Q_OBJECT

private slots:
    void pollingSwitches_data()
    {
        QTest::addColumn<QList<bool>>("switches");
        QTest::addColumn<int>("fetches");
        QTest::addColumn<bool>("scheduled");
        QTest::newRow("on fetches at once") << QList<bool>{true} << 1 << true;
        // Switching on while already on must not start a second loop, so there is still one fetch.
        QTest::newRow("on twice starts one loop") << QList<bool>{true, true} << 1 << true;
        QTest::newRow("on then off stops") << QList<bool>{true, false} << 1 << false;
        QTest::newRow("off twice does nothing") << QList<bool>{false, false} << 0 << false;
        // Each real change from off to on fetches at once: the first and third switches give 2.
        QTest::newRow("on, off, on fetches again") << QList<bool>{true, false, true} << 2 << true;
    }

    void pollingSwitches()
    {
        QFETCH(QList<bool>, switches);
        QFETCH(int, fetches);
        QFETCH(bool, scheduled);
        ScriptedFeedService service;
        NotificationViewModel model(service.service(), std::chrono::hours(1));
        for (bool enabled : switches) {
            model.setPollingEnabled(enabled);
            // Lets each pass finish before the next switch, so the counts don't depend on a call
            // still in flight.
            settle();
        }
        // The interval is an hour, so only the immediate fetches are counted.
        QCOMPARE(service.fetches, fetches);
        QCOMPARE(model.isPollScheduled(), scheduled);
    }

    void nextPassWaitsAnIntervalAfterTheLastEnded()
    {
        ScriptedFeedService service;
        NotificationViewModel model(service.service(), std::chrono::milliseconds(30));
        model.setPollingEnabled(true);
        // The first fetch starts inside setPollingEnabled(), before any event is processed.
        QCOMPARE(service.fetches, 1);
        // At least two more passes prove that the loop schedules itself again, not just once.
        QTRY_VERIFY(service.fetches >= 3);
        model.setPollingEnabled(false);
        const int fetchesWhenStopped = service.fetches;
        // More than three intervals of 30 ms, long enough for a leftover timer to show itself.
        QTest::qWait(100);
        QCOMPARE(service.fetches, fetchesWhenStopped);
    }

    void switchingOffClearsTheFeedErrorAndPopover()
    {
        ScriptedFeedService service;
        service.next.items = {notification(1)};
        service.next.unreadCount = 1;
        NotificationViewModel model(service.service(), std::chrono::hours(1));
        model.setPollingEnabled(true);
        settle();
        model.setPopoverPresented(true);
        QCOMPARE(model.feed().items.size(), 1);

        // A failure on top of a loaded feed gives all the state that switching off has to clear:
        // entries, count, error and popover.
        service.fail = true;
        QCoro::waitFor(model.loadFeed());
        QVERIFY(model.lastError().has_value());

        model.setPollingEnabled(false);
        QVERIFY(model.feed().items.isEmpty());
        QCOMPARE(model.feed().unreadCount, 0);
        QVERIFY(!model.lastError());
        QVERIFY(!model.isPopoverPresented());
    }

    void aPassInFlightWhenPollingStopsIsDiscarded()
    {
        ScriptedFeedService service;
        // Keeps the first fetch waiting at the gate, so polling can stop while it is under way.
        service.hold = true;
        service.next.items = {notification(1)};
        service.next.unreadCount = 1;
        NotificationViewModel model(service.service(), std::chrono::hours(1));
        model.setPollingEnabled(true);
        QVERIFY(model.isLoading());

        model.setPollingEnabled(false); // sign-out while the answer is on its way
        // The late answer holds one unread entry. It must be dropped, or a signed-out user would
        // see the old feed, and it must not schedule another pass.
        emit service.gate.opened();
        settle();

        QVERIFY(model.feed().items.isEmpty());
        QVERIFY(!model.isLoading());
        QVERIFY(!model.isPollScheduled());
    }

    void failedFetchKeepsTheFeedAndTheNextSuccessClearsTheError()
    {
        ScriptedFeedService service;
        service.next.items = {notification(1), notification(2)};
        service.next.unreadCount = 2;
        NotificationViewModel model(service.service(), std::chrono::hours(1));
        QCoro::waitFor(model.loadFeed());

        service.fail = true;
        QCoro::waitFor(model.loadFeed());
        // The two entries from the earlier load survive the failure, with the error held beside
        // them.
        QCOMPARE(model.feed().items.size(), 2);
        QVERIFY(model.lastError().has_value());
        QVERIFY2(!model.lastError()->contains(QStringLiteral("Boom")), "the server's message stays out of the feed");
        QVERIFY(!model.isLoading());

        service.fail = false;
        QCoro::waitFor(model.loadFeed());
        QVERIFY(!model.lastError());
    }

    void markReadRecountsFromTheList()
    {
        ScriptedFeedService service;
        // Three unread entries and a read one. The list keeps this order, so index 3 is the read
        // one.
        service.next.items = {notification(1), notification(2), notification(3), notification(4, true)};
        service.next.unreadCount = 5; // the service's seven-day count
        NotificationViewModel model(service.service(), std::chrono::hours(1));
        QCoro::waitFor(model.loadFeed());

        // A copy, because markRead() changes the list it came from.
        const NotificationItem first = model.feed().items.first();
        QCoro::waitFor(model.markRead(first));
        QCOMPARE(service.marked, QList<QUuid>{first.id});
        // Counted again from the list: 3 unread less 1 is 2. Taking one from the service's 5 would
        // give 4.
        QCOMPARE(model.feed().unreadCount, 2);
        QVERIFY(model.feed().items.first().readAt.has_value());

        // Already read: nothing is sent.
        QCoro::waitFor(model.markRead(model.feed().items.at(3)));
        // Still the one call from before, so the read entry caused none.
        QCOMPARE(service.marked.size(), 1);
    }

    void failedMarkReadKeepsTheEntryUnread()
    {
        ScriptedFeedService service;
        service.next.items = {notification(1)};
        service.next.unreadCount = 1;
        NotificationViewModel model(service.service(), std::chrono::hours(1));
        QCoro::waitFor(model.loadFeed());
        service.fail = true;
        QCoro::waitFor(model.markRead(model.feed().items.first()));
        // The entry changes only after the service accepts, so a failure needs nothing undone.
        QVERIFY(!model.feed().items.first().readAt);
        QCOMPARE(model.feed().unreadCount, 1);
        QVERIFY(model.lastError().has_value());
    }

    void markAllReadSendsNothingWhenNothingIsUnread()
    {
        ScriptedFeedService service;
        NotificationViewModel model(service.service(), std::chrono::hours(1));
        // Watching the signal also catches a loading state that switches on and off again within
        // the call, which isLoading() afterwards would miss.
        QSignalSpy loading(&model, &NotificationViewModel::isLoadingChanged);
        QCoro::waitFor(model.markAllRead());
        QCOMPARE(service.markAlls, 0);
        QCOMPARE(loading.count(), 0);
    }

    void markAllReadReloadsTheFeed()
    {
        ScriptedFeedService service;
        service.next.items = {notification(1)};
        service.next.unreadCount = 1;
        NotificationViewModel model(service.service(), std::chrono::hours(1));
        QCoro::waitFor(model.loadFeed());
        // Prepared before the call, since the model takes its new state from the reload that
        // follows the marking.
        service.next.items = {notification(1, true)};
        service.next.unreadCount = 0;
        QCoro::waitFor(model.markAllRead());
        QCOMPARE(service.markAlls, 1);
        // One fetch from the load above and one from markAllRead() itself.
        QCOMPARE(service.fetches, 2);
        QCOMPARE(model.feed().unreadCount, 0);
        QVERIFY(!model.isLoading());
    }
};

QTEST_GUILESS_MAIN(NotificationViewModelTest)
#include "NotificationViewModelTest.moc"

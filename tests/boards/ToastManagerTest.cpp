/*
 * Checks how long a toast stays on show, what replaces it and what is left once it hides, with
 * time that moves only when a test advances it. Most tests hand a manager the scheduler of a
 * ManualClock, show a toast, advance to one millisecond before the expected end and then over it,
 * so a hide that is early or late by one millisecond fails. Tests of timers that fire too soon put
 * an early timer under ToastManager::neverEarly, on the same clock. A slot whose name ends in
 * _data fills the table of rows for the slot named without it, which Qt Test runs once per row.
 */
#include "boards/ToastManager.h"
#include "support/ManualClock.h"
#include "support/WaitUntil.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using pellor::ToastManager;
using pellor::ToastType;
using pellor::test::ManualClock;

namespace {

// How a timer comes before its time, as a coarse or busy one may.
enum class Early {
    never,
    aMillisecond,     // every time it fires
    aTwentieth,       // of its time, every time: as far as Qt's coarse timers go
    onceBy320ms,      // the first time only
};

// A timer on `clock` that fires early as `early` says.
ToastManager::HideScheduler earlyTimer(ManualClock& clock, Early early)
{
    // The clock is held by reference, so it must outlive the scheduler made here. The count sits
    // behind a shared pointer because a std::function copies its callable: copies then share one
    // count, and the lambda can raise it without being mutable.
    return [&clock, early, fired = std::make_shared<int>(0)](int milliseconds, std::function<void()> due) {
        int before = 0;
        switch (early) {
        case Early::never: break;
        // A wait of 1 ms is left whole. Cut to 0 it would be due with no time gone by, and a
        // caller that arms again for the remaining millisecond would get no further.
        case Early::aMillisecond: before = milliseconds > 1 ? 1 : 0; break;
        // Whole-number division lets repeated waits come to an end: 11455 ms fires 572 early, the
        // remaining 572 fires 28 early, the remaining 28 fires 1 early, and the last 1 ms is on
        // time.
        case Early::aTwentieth: before = milliseconds / 20; break;
        // The smaller of the two keeps the wait from going below zero when less than 320 ms is
        // asked for.
        case Early::onceBy320ms: before = *fired == 0 ? std::min(320, milliseconds) : 0; break;
        }
        // Counted when a timer is armed, not when it goes off, so the one armed for the rest of
        // the time already finds the count above zero and runs on time.
        ++*fired;
        clock.scheduler()(milliseconds - before, std::move(due));
    };
}

} // namespace

// Lets QVariant carry the enum, which the test table's addColumn and QFETCH need. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Early)

class ToastManagerTest : public QObject {
    Q_OBJECT
private slots:
    void startsHiddenWithoutRecord()
    {
        // This clock is a temporary that ends with the statement. A test that has to advance time
        // needs a named one, as the tests below have.
        ToastManager manager(ManualClock().scheduler());
        QVERIFY(!manager.isShowing());
        QVERIFY(!manager.toast().has_value());
    }

    void showSetsRecordAndTypeOfEachOperation_data()
    {
        // The number picks the call in the test's switch: 0 and 1 have their own cases, and 2
        // falls to the default, showInfo.
        QTest::addColumn<int>("operation");
        QTest::addColumn<ToastType>("expectedType");
        QTest::newRow("success") << 0 << ToastType::Success;
        QTest::newRow("error") << 1 << ToastType::Error;
        QTest::newRow("info") << 2 << ToastType::Info;
    }
    void showSetsRecordAndTypeOfEachOperation()
    {
        QFETCH(int, operation);
        QFETCH(ToastType, expectedType);
        ManualClock clock;
        ToastManager manager(clock.scheduler());
        QSignalSpy shownSpy(&manager, &ToastManager::isShowingChanged);
        // Text that looks like markup has to come back from the record unchanged, neither stripped
        // nor escaped.
        const QString message = QStringLiteral("<b>Board</b> removed");
        switch (operation) {
        case 0: manager.showSuccess(message, 2.5); break;
        case 1: manager.showError(message, 4.0); break;
        default: manager.showInfo(message, 2.5); break;
        }
        QVERIFY(manager.isShowing());
        QCOMPARE(shownSpy.count(), 1);
        QCOMPARE(manager.toast()->type, expectedType);
        QCOMPARE(manager.toast()->message, message);
        QVERIFY(!manager.toast()->hasAction());
    }

    void hidesAfterItsDurationAndKeepsRecord()
    {
        // The two advances enclose the end of 2.5 s: still showing at 2499 ms, hidden at 2500 ms.
        // Hiding changes only the showing state, so the record can still be read afterwards.
        ManualClock clock;
        ToastManager manager(clock.scheduler());
        manager.show(QStringLiteral("Item added"), ToastType::Success, 2.5);
        clock.advance(2499);
        QVERIFY(manager.isShowing());
        clock.advance(1);
        QVERIFY(!manager.isShowing());
        QVERIFY(manager.toast().has_value());
        QCOMPARE(manager.toast()->message, QStringLiteral("Item added"));
    }

    // The caller's time is the least a toast stays; words too many to read
    // in it stay longer, whatever the type.
    void longWordsStayUntilTheyCanBeRead_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("givenSeconds");
        QTest::addColumn<int>("shownMilliseconds");
        QTest::newRow("short success") << QStringLiteral("Item added") << 2.5 << 2500;
        // Nine words take about 2455 ms at the reading rate, just under the 2500 ms given, so the
        // given time holds.
        QTest::newRow("a sentence read in the time given")
            << QStringLiteral("Thanks for the feedback! We'll reach out via email.") << 2.5 << 2500;
        QTest::newRow("short error") << QStringLiteral("Access to \"Team\" was revoked. The board has been removed.")
                                     << 4.0 << 4000;
        const QString revoked = QStringLiteral("Item moved to \u201CHome\u201D. Access to \u201CTeam\u201D was revoked, so "
                                               "it could not be taken off that board: the server keeps it there too.");
        // At 220 words a minute.
        QTest::newRow("24 words, given 2.5 s") << revoked << 2.5 << 6545;
        // 24 words at 220 a minute are 24 × 60000 / 220 = 6545.45 ms, expected as 6545. The
        // reading time replaces the given time when longer and is not added to it.
        QTest::newRow("24 words, given 4 s") << revoked << 4.0 << 6545;
        // 16 words come to 4363.6 ms and are expected as 4364, so the reading time is rounded to
        // the nearest millisecond, not cut off.
        QTest::newRow("back, given 4 s") << QStringLiteral("\u201CMilk\u201D is back: the item it was merged into was "
                                                           "changed or deleted on another computer.")
                                         << 4.0 << 4364;
        QTest::newRow("long words given longer still") << revoked << 10.0 << 10000;
        // Runs of blanks, tabs and line breaks part words but add none: two words give 545 ms. The
        // 0.1 s given is far below that, so a wrong count would show in the result.
        QTest::newRow("spaces are not words") << QStringLiteral("  Item \n\t added  ") << 0.1 << 545;
    }
    void longWordsStayUntilTheyCanBeRead()
    {
        QFETCH(QString, message);
        QFETCH(double, givenSeconds);
        QFETCH(int, shownMilliseconds);
        // A new clock and manager for each type, so that every run starts at zero with no hide
        // left from the run before.
        for (const ToastType type : {ToastType::Success, ToastType::Error, ToastType::Info}) {
            ManualClock clock;
            ToastManager manager(clock.scheduler());
            manager.show(message, type, givenSeconds);
            clock.advance(shownMilliseconds - 1);
            QVERIFY(manager.isShowing());
            clock.advance(1);
            QVERIFY(!manager.isShowing());
        }
    }

    // A timer that fires before its time puts the hide off for the rest of
    // it: the toast leaves at its time, never before, nor later.
    void aTimerFiringEarlyNeverHidesEarly_data()
    {
        QTest::addColumn<Early>("early");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("givenSeconds");
        QTest::addColumn<int>("shownMilliseconds");
        const QString revoked = QStringLiteral("Item moved to \u201CHome\u201D. Access to \u201CTeam\u201D was revoked, so "
                                               "it could not be taken off that board: the server keeps it there too. Ask "
                                               "an owner of \u201CTeam\u201D to add you again, and remove the copy once "
                                               "you are back there.");
        const QString added = QStringLiteral("Item added");
        // 42 words are 11454.5 ms, rounded to 11455. This row uses the same wrapper with a
        // punctual timer, as the measure for the early ones.
        QTest::newRow("on time") << Early::never << revoked << 2.5 << 11455;
        QTest::newRow("42 words, a twentieth early each time") << Early::aTwentieth << revoked << 2.5 << 11455;
        QTest::newRow("42 words, 320 ms early once") << Early::onceBy320ms << revoked << 2.5 << 11455;
        QTest::newRow("42 words, a millisecond early each time") << Early::aMillisecond << revoked << 2.5 << 11455;
        QTest::newRow("the caller's time, a twentieth early each time") << Early::aTwentieth << added << 2.5 << 2500;
        QTest::newRow("the caller's time, a millisecond early each time") << Early::aMillisecond << added << 4.0 << 4000;
    }
    void aTimerFiringEarlyNeverHidesEarly()
    {
        QFETCH(Early, early);
        QFETCH(QString, message);
        QFETCH(double, givenSeconds);
        QFETCH(int, shownMilliseconds);
        ManualClock clock;
        // The timer and the time the wrapper measures come from one clock. With two clocks the
        // rest of the time could not be worked out from what the test advances.
        ToastManager manager(ToastManager::neverEarly(earlyTimer(clock, early), clock.steadyClock()));
        QSignalSpy shownSpy(&manager, &ToastManager::isShowingChanged);
        manager.showInfo(message, givenSeconds);
        clock.advance(shownMilliseconds - 1);
        QVERIFY(manager.isShowing());
        // One change so far, the show itself: early firings up to here have not hidden the toast
        // and shown it again.
        QCOMPARE(shownSpy.count(), 1);
        clock.advance(1);
        QVERIFY(!manager.isShowing());
        QCOMPARE(shownSpy.count(), 2);
        QCOMPARE(clock.pending(), 0); // nothing left armed
    }

    // A toast replaced while its early hide waits for the rest of its time:
    // that hide leaves the replacement, which keeps its own time.
    void anEarlyHideOfAReplacedToastLeavesTheReplacement()
    {
        ManualClock clock;
        ToastManager manager(ToastManager::neverEarly(earlyTimer(clock, Early::aTwentieth), clock.steadyClock()));
        manager.showError(QStringLiteral("Server unreachable"), 4.0);
        // A twentieth of 4000 ms is 200, hence the firing at 3800. At 3900 the toast is therefore
        // held only by the wait for the remainder.
        clock.advance(3900); // fired at 3800 ms, and put off to 4000 ms
        QVERIFY(manager.isShowing());
        manager.showSuccess(QStringLiteral("Item added"), 2.5);
        clock.advance(100); // the first toast's time is up
        QVERIFY(manager.isShowing());
        QCOMPARE(manager.toast()->message, QStringLiteral("Item added"));
        // The second toast began at 3900 ms and ends at 6400. With the 100 ms above, this reaches
        // 6399.
        clock.advance(2399);
        QVERIFY(manager.isShowing());
        clock.advance(1); // 2.5 s after the second show
        QVERIFY(!manager.isShowing());
        QCOMPARE(clock.pending(), 0);
    }

    // A long toast replaced by a short one: the short one keeps its own time,
    // and the long one's later hide does nothing.
    void aLongToastsHideLeavesItsReplacement()
    {
        ManualClock clock;
        ToastManager manager(clock.scheduler());
        // These 16 words need 4364 ms, more than the 2.5 s given, so this hide falls due well
        // after the replacement has gone.
        manager.showInfo(QStringLiteral("\u201CMilk\u201D is back: the item it was merged into was changed or deleted "
                                        "on another computer."),
                         2.5);
        clock.advance(1000);
        // Shown at 1000 ms, so it ends at 3500, before the long toast's own end at 4364.
        manager.showSuccess(QStringLiteral("Item added"), 2.5);
        clock.advance(2499);
        QVERIFY(manager.isShowing());
        clock.advance(1);
        QVERIFY(!manager.isShowing());
        manager.showSuccess(QStringLiteral("Item added"), 2.5);
        // The third toast began at 3500 ms and lasts to 6000. This moves the clock to 4900, past
        // the 4364 ms at which the first toast's hide was due.
        clock.advance(1400); // the long toast's hide comes due now
        QVERIFY(manager.isShowing());
        QCOMPARE(manager.toast()->message, QStringLiteral("Item added"));
    }

    void replacementIsNotHiddenByEarlierTimer()
    {
        ManualClock clock;
        ToastManager manager(clock.scheduler());
        QSignalSpy shownSpy(&manager, &ToastManager::isShowingChanged);
        manager.showError(QStringLiteral("Server unreachable"), 4.0);
        clock.advance(3000);
        manager.showSuccess(QStringLiteral("Item added"), 2.5);
        QCOMPARE(manager.toast()->type, ToastType::Success);
        QCOMPARE(shownSpy.count(), 1);  // replaced in place, no hide in between

        clock.advance(1000);  // the first toast's 4.0 s are over
        QVERIFY(manager.isShowing());
        clock.advance(1499);
        QVERIFY(manager.isShowing());
        clock.advance(1);  // 2.5 s after the second show
        QVERIFY(!manager.isShowing());
        QCOMPARE(shownSpy.count(), 2);
    }

    void sameMessageTwiceRestartsItsTime()
    {
        ManualClock clock;
        ToastManager manager(clock.scheduler());
        manager.showInfo(QStringLiteral("Copied"), 2.5);
        clock.advance(2000);
        manager.showInfo(QStringLiteral("Copied"), 2.5);
        // Now at 4000 ms, past the first showing's end at 2500 but before the second's at 4500. An
        // equal message must not be taken for the toast already there and ignored.
        clock.advance(2000);
        QVERIFY(manager.isShowing());
        clock.advance(500);
        QVERIFY(!manager.isShowing());
    }

    void showAfterHideShowsAgain()
    {
        ManualClock clock;
        ToastManager manager(clock.scheduler());
        manager.showInfo(QStringLiteral("First"), 1.0);
        clock.advance(1000);
        QVERIFY(!manager.isShowing());
        manager.showError(QString(), 4.0);  // an empty message is still a toast
        QVERIFY(manager.isShowing());
        QCOMPARE(manager.toast()->message, QString());
        QCOMPARE(manager.toast()->type, ToastType::Error);
    }

    void dismissHidesAndKeepsRecord()
    {
        ManualClock clock;
        ToastManager manager(clock.scheduler());
        manager.showInfo(QStringLiteral("Synced"), 2.5);
        // Attached after the show, so it counts only what dismissing does: one change for two
        // calls, as the second finds the toast already hidden.
        QSignalSpy shownSpy(&manager, &ToastManager::isShowingChanged);
        manager.dismiss();
        manager.dismiss();
        QCOMPARE(shownSpy.count(), 1);
        QVERIFY(!manager.isShowing());
        QCOMPARE(manager.toast()->message, QStringLiteral("Synced"));
        clock.advance(5000);  // the pending hide finds nothing to do
        QCOMPARE(shownSpy.count(), 1);
    }

    // A standing toast has no time of its own: a toast shown meanwhile
    // takes its place for that toast's time, then it is back; its button
    // takes it away for good.
    void standingToastStaysUntilDismissed()
    {
        ManualClock clock;
        ToastManager manager(clock.scheduler());
        manager.showInfo(QStringLiteral("Synced"), 2.5);
        manager.showUntilDismissed(QStringLiteral("No room"), ToastType::Error, QStringLiteral("Dismiss"));
        // Attached once the standing toast is up. A count of zero later proves that the showing
        // state never dropped while toasts changed places.
        QSignalSpy shownSpy(&manager, &ToastManager::isShowingChanged);
        clock.advance(60'000); // the earlier toast's hide finds it standing
        QVERIFY(manager.isShowing());
        QCOMPARE(manager.toast()->message, QStringLiteral("No room"));
        QCOMPARE(manager.toast()->actionTitle, std::optional<QString>(QStringLiteral("Dismiss")));
        QVERIFY(manager.hasStandingToast());

        manager.showError(QStringLiteral("Refused"), 4.0);
        QCOMPARE(manager.toast()->message, QStringLiteral("Refused"));
        // The timed toast must not take over the button of the standing one it covers.
        QVERIFY(!manager.toast()->hasAction());
        clock.advance(4000);
        QVERIFY(manager.isShowing());
        QCOMPARE(manager.toast()->message, QStringLiteral("No room"));
        QCOMPARE(shownSpy.count(), 0); // never hidden in between

        // Runs the button's callback as a click would. It must end the standing toast itself, not
        // just hide it, or the next timed toast would bring it back.
        manager.toast()->onAction();
        QVERIFY(!manager.isShowing());
        QVERIFY(!manager.hasStandingToast());
        manager.showInfo(QStringLiteral("Synced"), 2.5);
        // With nothing standing any more, the end of a timed toast hides it and leaves its own
        // record in place.
        clock.advance(2500);
        QVERIFY(!manager.isShowing());
        QCOMPARE(manager.toast()->message, QStringLiteral("Synced"));
    }

    void toastActionNeedsTitleAndAction_data()
    {
        QTest::addColumn<bool>("hasTitle");
        QTest::addColumn<bool>("hasCallback");
        QTest::addColumn<bool>("expected");
        QTest::newRow("neither") << false << false << false;
        QTest::newRow("title only") << true << false << false;
        // A callback without a title gives a button nothing to show, and a title without a
        // callback gives it nothing to do, so neither counts as an action.
        QTest::newRow("action only") << false << true << false;
        QTest::newRow("both") << true << true << true;
    }
    void toastActionNeedsTitleAndAction()
    {
        QFETCH(bool, hasTitle);
        QFETCH(bool, hasCallback);
        QFETCH(bool, expected);
        pellor::Toast toast;
        if (hasTitle)
            toast.actionTitle = QStringLiteral("Undo");
        if (hasCallback)
            toast.onAction = [] {};
        QCOMPARE(toast.hasAction(), expected);
    }

    void defaultTimerHidesOnTheEventLoop()
    {
        ToastManager manager;
        // The 0.02 s given is less than one word's reading time, about 273 ms, so the real wait is
        // the longer one. Polling for the hide avoids relying on an exact real time.
        manager.showInfo(QStringLiteral("Quick"), 0.02);
        QVERIFY(manager.isShowing()); // not before the event loop has run
        QVERIFY(pellor::test::waitUntil([&] { return !manager.isShowing(); }));
    }

    void sharedIsOneInstance()
    {
        // Compares addresses, so two equal but separate managers would fail.
        QCOMPARE(&ToastManager::shared(), &ToastManager::shared());
    }
};

// Starts a QCoreApplication without any GUI, which gives the default timer's test its event loop.
// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(ToastManagerTest)
#include "ToastManagerTest.moc"

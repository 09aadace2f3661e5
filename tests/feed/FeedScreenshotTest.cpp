/*
 * Saves pictures of the notification popover, the changelog and the feedback dialog, filled with
 * sample data. It runs only when PELLOR_SCREENSHOT_DIR names a folder, and it compares no pixels:
 * a person looks at the result. Each view gets its data first, is shown, is given time to settle
 * and is then grabbed into a PNG.
 */
#include "boards/EngineHarness.h"
#include "feed/ChangelogPopoverView.h"
#include "feed/ChangelogViewModel.h"
#include "feed/FeedbackDialogView.h"
#include "feed/FeedbackViewModel.h"
#include "feed/NotificationPopoverView.h"
#include "feed/NotificationRouter.h"
#include "feed/NotificationViewModel.h"
#include "persistence/AppNotifications.h"
#include "support/FakeService.h"
#include "text/EditorView.h"
#include "ui/Animations.h"
#include "ui/AppearanceController.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

// Under a real display, PELLOR_SCREENSHOT_DIR saves the notification popover,
// the changelog and the feedback sheet as the app shows them.
class FeedScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    // These views are checked at rest; motion has tests of its own.
    void initTestCase() { pellor::Animations::setEnabled(false); }

    void screenshots()
    {
        // An unset variable and an empty one both skip the test, and QSKIP leaves the slot, so
        // nothing below runs.
        const QString folder = qEnvironmentVariable("PELLOR_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("set PELLOR_SCREENSHOT_DIR to save pictures of the feed's views");
        // Style and palette are set before the first widget exists, so all three pictures share
        // the same dark look whatever the desktop's theme.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(AppearanceController::palette(AppAppearance::dark));

        EngineHarness harness;
        const Board board = harness.storeBoard(QStringLiteral("Launch plan"), true);
        const Item item = harness.storeItem(board.id, QStringLiteral("Draft the **release notes** for Friday"));
        NotificationFeed feed;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        NotificationItem assigned{QUuid::createUuid(), NotificationType::itemAssigned(), board.id, item.id, {},
                                  QStringLiteral("Ann Lee"), now.addSecs(-300), std::nullopt};
        NotificationItem joined{QUuid::createUuid(), NotificationType::boardMemberJoined(), board.id, {}, {},
                                QStringLiteral("Ravi"), now.addSecs(-7200), std::nullopt};
        // Names an item id that was never stored and has no person's name, so the picture also
        // covers an entry with those details absent.
        NotificationItem older{QUuid::createUuid(), NotificationType::itemAssigned(), board.id, QUuid::createUuid(), {},
                               std::nullopt, now.addDays(-3), now.addDays(-2)};
        feed.items = {assigned, joined, older};
        // Set by hand to match the two entries above whose last time is empty.
        feed.unreadCount = 2;
        // The first lambda copies the feed when it is created, so the feed has to be complete by
        // this point. The other two finish at once without doing anything.
        NotificationViewModel notifications(
            {[feed]() -> QCoro::Task<NotificationFeed> { co_return feed; }, []() -> QCoro::Task<> { co_return; },
             [](QUuid) -> QCoro::Task<> { co_return; }},
            std::chrono::hours(1));
        // Loaded before the popover is built, so it has its entries from the start.
        QCoro::waitFor(notifications.loadFeed());
        AppNotifications centre;
        // The router is given pointers to these locals. They are declared before it and so outlive
        // it.
        NotificationRouter router({&notifications, &harness.vm(), &harness.context(), &harness.toasts, &centre, {}});
        NotificationPopoverView popover(notifications, router, harness.context());
        popover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popover));
        QTest::qWait(200);
        // Saving does not create folders, so the directory must already exist or this check fails.
        QVERIFY(popover.grab().save(QDir(folder).filePath(QStringLiteral("feed-notifications.png"))));

        FakeService service;
        service.script("GET", QStringLiteral("/pellor/changelog.json"),
                       ScriptedResponse::text(200, R"({"1.0.0": ["Boards in the cloud, shared with members", "**Faster** start-up"],
                                                      "0.9.0": ["Markdown in items", "Date badges such as *tomorrow*"]})"));
        ChangelogPopoverView changelog(
            std::make_unique<ChangelogViewModel>(QUrl(service.baseUrl() + QStringLiteral("/pellor/changelog.json"))),
            QStringLiteral("1.0.0"));
        changelog.resize(400, 420);
        changelog.show();
        // The changelog loads over the local service once shown; grabbing before the list is up
        // would not picture the entries.
        QTRY_COMPARE(changelog.body(), ChangelogPopoverView::Body::List);
        QTest::qWait(200);
        QVERIFY(changelog.grab().save(QDir(folder).filePath(QStringLiteral("feed-changelog.png"))));

        // The send function finishes at once and delivers nothing; the picture needs only the
        // typed text.
        FeedbackViewModel feedback([](QString) -> QCoro::Task<> { co_return; }, harness.toasts);
        feedback.setText(QStringLiteral("Love the date badges! Could the overview show archived boards too?"));
        FeedbackDialogView dialog(feedback);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(200);
        QVERIFY(dialog.grab().save(QDir(folder).filePath(QStringLiteral("feed-feedback.png"))));
    }
};

QTEST_MAIN(FeedScreenshotTest)
#include "FeedScreenshotTest.moc"

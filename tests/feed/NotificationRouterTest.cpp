/*
 * Checks where selecting a notification leads: to a board, to its Done tab, to the settings window
 * or to an error toast. RouterWorld joins the router to a real store and engine, and the tests
 * read the outcome from the harness, the popover flag, signal spies and a counter. A board must be
 * put in the store before it can be found. select() gives true when the board was opened, and
 * false with the popover still presented when it wasn't.
 */
#include "boards/EngineHarness.h"
#include "feed/NotificationRouter.h"
#include "feed/NotificationViewModel.h"
#include "persistence/AppNotifications.h"

#include <QSignalSpy>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

// Answers everything with success and an empty feed, as these tests hand notifications to the
// router directly.
NotificationViewModel::Service noService()
{
    return {
        []() -> QCoro::Task<NotificationFeed> { co_return NotificationFeed{}; },
        []() -> QCoro::Task<> { co_return; },
        [](QUuid) -> QCoro::Task<> { co_return; },
    };
}

// The router over one engine and store, with the feed, the app's
// notification centre and a record of settings windows opened.
struct RouterWorld {
    EngineHarness harness;
    NotificationViewModel feed{noService(), std::chrono::hours(1)};
    AppNotifications notifications;
    int settingsOpened = 0;
    // The router points at the members above, so it must stay declared after them. The callback
    // captures `this`, so the world can't be moved.
    NotificationRouter router{{&feed, &harness.vm(), &harness.context(), &harness.toasts, &notifications,
                               [this] { ++settingsOpened; }}};

    NotificationItem notification(NotificationType type, std::optional<QUuid> boardId, std::optional<QUuid> itemId = {})
    {
        NotificationItem item;
        item.id = QUuid::createUuid();
        item.type = type;
        item.boardId = boardId;
        item.itemId = itemId;
        item.createdAt = QDateTime::currentDateTimeUtc();
        return item;
    }
};

} // namespace

class NotificationRouterTest : public QObject {
    Q_OBJECT

private slots:
    void failuresKeepThePopoverOpen_data()
    {
        QTest::addColumn<bool>("hasBoardId");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no board reference") << false << "This notification is missing a board reference.";
        QTest::newRow("board not on this computer") << true << "We couldn't find that board locally yet.";
    }

    void failuresKeepThePopoverOpen()
    {
        QFETCH(bool, hasBoardId);
        QFETCH(QString, toast);
        RouterWorld world;
        world.feed.setPopoverPresented(true);
        // A fresh random id is one the store can't hold, which gives the second row its unknown
        // board.
        const auto item = world.notification(NotificationType::itemAssigned(),
                                             hasBoardId ? std::optional<QUuid>(QUuid::createUuid()) : std::nullopt);
        QCOMPARE(QCoro::waitFor(world.router.select(item, std::nullopt)), false);
        QCOMPARE(world.harness.toastText(), toast);
        QCOMPARE(world.harness.toastType(), ToastType::Error);
        // The popover stays open so the user can pick something else after the error.
        QVERIFY(world.feed.isPopoverPresented());
    }

    void aStoredBoardIsFoundAddedSelectedAndItsItemShown()
    {
        RouterWorld world;
        // The surrounding spaces are there to show that the name is trimmed before it goes into a
        // title.
        const Board board = world.harness.storeBoard(QStringLiteral("  Ops  "), false);
        Item item = EngineHarness::makeItem(board.id, QStringLiteral("Ship it"));
        // The done status is what should lead to the Done tab request further down.
        item.status = ItemStatus::done;
        world.harness.context().insert(LocalItem::fromItem(item));
        world.feed.setPopoverPresented(true);
        const auto notification = world.notification(NotificationType::itemAssigned(), board.id, item.id);

        // Composing the title already brings the board into the engine's list.
        QCOMPARE(world.router.boardName(notification), QStringLiteral("Ops"));
        // Looking up the name has a lasting effect: the board is now in the engine's list, before
        // select() has run.
        QVERIFY(world.harness.vm().board(board.id).has_value());

        // A spy records only what is emitted after it is made, so it has to exist before select().
        QSignalSpy doneTab(&world.notifications, &AppNotifications::requestDoneTab);
        QCOMPARE(QCoro::waitFor(world.router.select(notification, std::nullopt)), true);
        QVERIFY(!world.feed.isPopoverPresented());
        QCOMPARE(world.harness.vm().selectedBoard().id, board.id);
        QCOMPARE(doneTab.count(), 1);
        QCOMPARE(world.settingsOpened, 0);
    }

    void aMissingItemStillSelectsTheBoardWithoutATabRequest()
    {
        RouterWorld world;
        const Board board = world.harness.storeBoard(QStringLiteral("Ops"), false);
        // Listens to every posted notification rather than one tab's request, so a request for
        // whichever tab would be caught.
        QSignalSpy posted(&world.notifications, &AppNotifications::posted);
        const auto notification = world.notification(NotificationType::itemAssigned(), board.id, QUuid::createUuid());
        // A missing item isn't a failure: the board exists, so the call still succeeds and selects
        // it.
        QCOMPARE(QCoro::waitFor(world.router.select(notification, std::nullopt)), true);
        QCOMPARE(world.harness.vm().selectedBoard().id, board.id);
        QCOMPARE(posted.count(), 0);
    }

    void aMemberWhoJoinedOpensTheUsersTab()
    {
        RouterWorld world;
        const Board board = world.harness.storeBoard(QStringLiteral("Ops"), true);
        // For this type the router opens settings as well as selecting the board. The callback
        // only counts, so no window appears.
        const auto notification = world.notification(NotificationType::boardMemberJoined(), board.id);
        QCOMPARE(QCoro::waitFor(world.router.select(notification, std::nullopt)), true);
        QCOMPARE(world.settingsOpened, 1);
        QCOMPARE(world.harness.vm().selectedBoard().id, board.id);
    }
};

QTEST_MAIN(NotificationRouterTest)
#include "NotificationRouterTest.moc"

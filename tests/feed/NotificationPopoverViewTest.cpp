/*
 * Checks the notification popover from its pure rules (which body to show, how tall to be) up to
 * real clicks on a shown window. PopoverWorld supplies a feed whose answers come from `next`, and
 * a router over the same engine harness. The usual path is to fill `next`, await loadFeed(), build
 * the view and inspect its rows. Clicks start asynchronous work, so their effects are awaited with
 * the QTRY macros. A changed feed makes the view rebuild its rows, so row pointers must be fetched
 * again after each change.
 */
#include "boards/EngineHarness.h"
#include "feed/NotificationPopoverView.h"
#include "feed/NotificationRouter.h"
#include "feed/NotificationRowView.h"
#include "feed/NotificationViewModel.h"
#include "feed/ReadMarkerButton.h"
#include "persistence/AppNotifications.h"
#include "ui/Animations.h"
#include "ui/Popover.h"

#include <QLabel>
#include <QTest>
#include <QTimeZone>

using namespace pellor;
using namespace pellor::test;

Q_DECLARE_METATYPE(pellor::NotificationPopoverView::Body)

namespace {

// The hour (0 to 23) is the only part of the creation time that varies, so it both fixes the sort
// order and identifies a row. UTC keeps it the same in whatever zone the test runs. A read entry
// gets its creation time as its read time.
NotificationItem notification(int hour, std::optional<QUuid> boardId = {}, bool read = false)
{
    NotificationItem item;
    item.id = QUuid::createUuid();
    item.type = NotificationType::itemAssigned();
    item.boardId = boardId;
    item.createdAt = QDateTime(QDate(2026, 3, 1), QTime(hour, 0), Qt::UTC);
    if (read)
        item.readAt = item.createdAt;
    return item;
}

// A feed that answers from `next` and records what was marked read.
struct PopoverWorld {
    // Member order matters here: the router takes pointers to the feed, the harness and the
    // notifications, so it comes last and is destroyed first.
    EngineHarness harness;
    NotificationFeed next;
    QList<QUuid> marked;
    // The service lambdas capture `this`, so a world must stay where it was built. The long
    // interval keeps timed fetches out of a test's run.
    NotificationViewModel feed{service(), std::chrono::hours(1)};
    AppNotifications notifications;
    NotificationRouter router{{&feed, &harness.vm(), &harness.context(), &harness.toasts, &notifications, {}}};

    NotificationViewModel::Service service()
    {
        // Marking everything read does nothing on this side, so a test for Read All must first
        // change `next` to what the reload should bring.
        return {
            // A copy: the task takes what it returns, and `next` is read again.
            [this]() -> QCoro::Task<NotificationFeed> { co_return NotificationFeed(next); },
            []() -> QCoro::Task<> { co_return; },
            [this](QUuid id) -> QCoro::Task<> {
                marked.append(id);
                co_return;
            },
        };
    }
};

} // namespace

class NotificationPopoverViewTest : public QObject {
    Q_OBJECT

private slots:
    // These views are checked at rest; motion has tests of its own.
    void initTestCase() { pellor::Animations::setEnabled(false); }

    void bodyChoice_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("error");
        QTest::addColumn<NotificationPopoverView::Body>("body");
        QTest::newRow("nothing yet") << 0 << QString() << NotificationPopoverView::Body::Empty;
        QTest::newRow("error with nothing held") << 0 << "Offline" << NotificationPopoverView::Body::Error;
        // An error of whitespace alone counts as no error, so the empty state is shown rather than
        // a blank message.
        QTest::newRow("blank error") << 0 << "  \n" << NotificationPopoverView::Body::Empty;
        // Held items win over an error: a failed refresh doesn't take the list away.
        QTest::newRow("error while items are held") << 2 << "Offline" << NotificationPopoverView::Body::List;
    }

    void bodyChoice()
    {
        QFETCH(int, items);
        QFETCH(QString, error);
        QFETCH(NotificationPopoverView::Body, body);
        NotificationFeed feed;
        for (int index = 0; index < items; ++index)
            feed.items.append(notification(index));
        // A null string stands for no error. The blank row isn't null, so it does reach bodyFor()
        // as an error.
        const std::optional<QString> lastError = error.isNull() ? std::nullopt : std::optional<QString>(error);
        QCOMPARE(NotificationPopoverView::bodyFor(feed, lastError), body);
    }

    // A measured height of 0 means the content hasn't reported yet and 440 is used in its place.
    // The result is then capped by the available height: 500 in a 350 window gives 350, and so
    // does the 440 fallback.
    void heightRule_data()
    {
        QTest::addColumn<int>("measured");
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("height");
        QTest::newRow("content fits") << 300 << 800 << 300;
        QTest::newRow("no report yet") << 0 << 800 << 440;
        QTest::newRow("small window caps content") << 500 << 350 << 350;
        QTest::newRow("small window caps fallback") << 0 << 350 << 350;
    }

    void heightRule()
    {
        QFETCH(int, measured);
        QFETCH(int, available);
        QFETCH(int, height);
        QCOMPARE(NotificationPopoverView::popoverHeight(measured, available), height);
    }

    void listsNewestFirstWithTheUnreadCount()
    {
        PopoverWorld world;
        const Board board = world.harness.storeBoard(QStringLiteral("Ops"), false);
        // Given out of order as 10, 12, 11, so the expected 12, 11, 10 can only come from sorting.
        world.next.items = {notification(10, board.id), notification(12, board.id), notification(11, board.id, true)};
        // Two of these entries are unread, yet the count says 1. The subtitle must show the feed's
        // own count, not one taken from the list.
        world.next.unreadCount = 1;
        QCoro::waitFor(world.feed.loadFeed());

        NotificationPopoverView view(world.feed, world.router, world.harness.context());
        // isVisible() is true only once the parents are shown too, so the view has to be shown
        // before the button is checked.
        view.show();
        QCOMPARE(view.body(), NotificationPopoverView::Body::List);
        QCOMPARE(view.subtitleLabel()->text(), QStringLiteral("1 unread in the last 7 days"));
        QVERIFY(view.readAllButton()->isVisible());
        QList<int> hours;
        for (QWidget* row : view.rows())
            hours.append(static_cast<NotificationRowView*>(row)->item().createdAt.time().hour());
        QCOMPARE(hours, (QList<int>{12, 11, 10}));
        QVERIFY(view.height() <= NotificationPopoverView::initialMaxAvailableHeight);
    }

    void nothingUnreadHidesTheSubtitleAndReadAll()
    {
        PopoverWorld world;
        world.next.items = {notification(9, std::nullopt, true)};
        QCoro::waitFor(world.feed.loadFeed());
        NotificationPopoverView view(world.feed, world.router, world.harness.context());
        view.show();
        // isHidden() reports that the widget itself was hidden, not merely that a parent isn't on
        // screen.
        QVERIFY(view.subtitleLabel()->isHidden());
        QVERIFY(view.readAllButton()->isHidden());
    }

    void theMarkerMarksReadWithoutRoutingAndATapDoesBoth()
    {
        PopoverWorld world;
        const Board board = world.harness.storeBoard(QStringLiteral("Ops"), false);
        world.next.items = {notification(10, board.id), notification(9, board.id)};
        world.next.unreadCount = 2;
        QCoro::waitFor(world.feed.loadFeed());
        // The router closes the popover when it opens a board, so starting from presented makes
        // routing visible as a change of this flag.
        world.feed.setPopoverPresented(true);
        NotificationPopoverView view(world.feed, world.router, world.harness.context());
        view.show();

        auto* first = static_cast<NotificationRowView*>(view.rows().first());
        const QUuid firstId = first->item().id;
        // The marker sits inside the row, so its click must not also count as a tap on the row.
        // The popover staying open shows that nothing was routed.
        QTest::mouseClick(first->readMarker(), Qt::LeftButton);
        QTRY_COMPARE(world.marked, QList<QUuid>{firstId});
        QVERIFY(world.feed.isPopoverPresented());
        // One of the two entries is now read, so the count drops from 2 to 1.
        QCOMPARE(world.feed.feed().unreadCount, 1);

        // The feed changed, so the rows were made again.
        auto* second = static_cast<NotificationRowView*>(view.rows().at(1));
        // The id is copied before the click, because marking it read replaces the rows and
        // `second` with them.
        const QUuid secondId = second->item().id;
        // The point is in the row's own coordinates and lands on the row rather than on its
        // marker.
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(40, 10));
        QTRY_COMPARE(world.marked.size(), 2);
        QCOMPARE(world.marked.last(), secondId);
        QTRY_VERIFY(!world.feed.isPopoverPresented());
        QCOMPARE(world.harness.vm().selectedBoard().id, board.id);
    }

    // Read All rebuilds the rows of the open popover; its height follows the
    // new rows instead of falling back as if none were there.
    void heightFollowsTheRowsAfterReadAll()
    {
        PopoverWorld world;
        const Board board = world.harness.storeBoard(QStringLiteral("Ops"), false);
        world.next.items = {notification(10, board.id), notification(9, board.id), notification(8, board.id)};
        world.next.unreadCount = 3;
        QCoro::waitFor(world.feed.loadFeed());
        NotificationPopoverView view(world.feed, world.router, world.harness.context());
        view.show();
        // Heights are final only after the window has been exposed and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Three rows need less than the fallback, so a view that lost its measurement would show
        // up as taller.
        QVERIFY(view.height() < NotificationPopoverView::fallbackHeight);

        // Set before the click, because Read All reloads the feed and the fake service answers
        // with whatever `next` holds then.
        for (NotificationItem& item : world.next.items)
            item.readAt = item.createdAt;
        world.next.unreadCount = 0;
        QTest::mouseClick(view.readAllButton(), Qt::LeftButton);
        QTRY_COMPARE(world.feed.feed().unreadCount, 0);
        // The count alone could change before the reload ends, so loading must have finished too
        // before the rows are measured.
        QTRY_VERIFY(!world.feed.isLoading());
        QCOMPARE(view.rows().size(), 3);
        int rowsHeight = 0;
        for (QWidget* row : view.rows())
            rowsHeight += row->heightForWidth(NotificationPopoverView::popoverWidth); // as laid out
        // The view must hold at least its rows, which have a header above them, and stay under the
        // fallback. The message gives both numbers on failure.
        QVERIFY2(view.height() >= rowsHeight && view.height() < NotificationPopoverView::fallbackHeight,
                 qPrintable(QStringLiteral("height %1, rows %2").arg(view.height()).arg(rowsHeight)));
    }

    // The open popover is exactly as tall as its laid-out rows, whose titles
    // wrap, both when it opens and after Read All leaves fewer rows.
    void popoverFitsItsWrappedRows()
    {
        PopoverWorld world;
        const Board board = world.harness.storeBoard(
            QStringLiteral("A board whose name is long enough to take the title over a second line"), false);
        // Hours 8 to 15 give eight entries, each with the long board name in its title.
        for (int hour = 8; hour < 16; ++hour)
            world.next.items.append(notification(hour, board.id));
        world.next.unreadCount = 8;
        QCoro::waitFor(world.feed.loadFeed());

        QWidget host;
        host.resize(600, 900);
        host.show();
        // Given to the host as its child, so the host deletes it.
        auto* anchor = new QWidget(&host);
        anchor->setGeometry(10, 400, 40, 40);
        anchor->show();
        Popover popover(&host);
        auto* view = new NotificationPopoverView(world.feed, world.router, world.harness.context(), &host);
        popover.setContentWidget(view);
        popover.showAnchored(anchor, Popover::Edge::Right);
        QVERIFY(QTest::qWaitForWindowExposed(&popover));

        // Blank space under the last row, in the rows' own area.
        const auto blankBelowRows = [&] {
            // Looked up on each call, since a reload replaces the rows and an earlier pointer
            // could dangle.
            QWidget* holder = view->rows().first()->parentWidget();
            int bottom = 0;
            // Only direct, visible children count: nested widgets have coordinates relative to
            // their own parent, and hidden ones may keep stale geometry. QRect::bottom() is the
            // last pixel inside, hence the + 1: a row at y 100 with height 50 has bottom() 149 and
            // ends at 150.
            for (QWidget* child : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child->isVisible())
                    bottom = std::max(bottom, child->geometry().bottom() + 1);
            }
            return holder->height() - bottom;
        };
        const auto fits = [&] {
            // One pixel of rounding is allowed under the rows, and the popover itself adds 16
            // pixels to the height of the view.
            return std::abs(blankBelowRows()) <= 1 && popover.height() == view->height() + 16;
        };
        // Retried, because layout settles over several passes of the event loop.
        QTRY_VERIFY2(fits(), qPrintable(QStringLiteral("blank %1, popover %2, view %3")
                                             .arg(blankBelowRows())
                                             .arg(popover.height())
                                             .arg(view->height())));
        const int eightRows = popover.height();
        // Saves a picture only when the variable names a folder; an ordinary run writes nothing.
        if (const QString folder = qEnvironmentVariable("PELLOR_SCREENSHOT_DIR"); !folder.isEmpty())
            popover.grab().save(folder + QStringLiteral("/notifications-wrapped.png"));

        // Drops the first six of the eight, leaving hours 14 and 15.
        world.next.items = world.next.items.mid(6);
        for (NotificationItem& item : world.next.items)
            item.readAt = item.createdAt;
        world.next.unreadCount = 0;
        QTest::mouseClick(view->readAllButton(), Qt::LeftButton);
        // The new rows must be in place first; otherwise fits() could pass on the old eight.
        QTRY_COMPARE(view->rows().size(), 2);
        QTRY_VERIFY2(fits(), qPrintable(QStringLiteral("blank %1, popover %2, view %3")
                                             .arg(blankBelowRows())
                                             .arg(popover.height())
                                             .arg(view->height())));
        QVERIFY(popover.height() < eightRows);
    }

    void previewFollowsTheStoredItem()
    {
        PopoverWorld world;
        const Board board = world.harness.storeBoard(QStringLiteral("Ops"), false);
        // Line breaks and runs of spaces each become a single space in the preview, which keeps it
        // on one line.
        const Item stored = world.harness.storeItem(board.id, QStringLiteral("Line one\r\n\r\nline   two"));
        // Three cases: an item in the store, an item id with nothing stored under it, and no item
        // id. The falling hours 10, 9, 8 keep them in this order under the newest-first sort, so
        // they are rows 0, 1 and 2.
        NotificationItem withItem = notification(10, board.id);
        withItem.itemId = stored.id;
        NotificationItem missing = notification(9, board.id);
        missing.itemId = QUuid::createUuid();
        NotificationItem noItem = notification(8, board.id);
        world.next.items = {withItem, missing, noItem};
        QCoro::waitFor(world.feed.loadFeed());
        NotificationPopoverView view(world.feed, world.router, world.harness.context());

        const auto rows = view.rows();
        const auto& shown = static_cast<NotificationRowView*>(rows.at(0))->preview();
        QCOMPARE(shown.previewText(withItem), QStringLiteral("Line one line two"));
        const auto& gone = static_cast<NotificationRowView*>(rows.at(1))->preview();
        // Content is unavailable only when an id leads nowhere. A notification that never had an
        // item has no preview and no such notice, as the last two checks show.
        QVERIFY(gone.isContentUnavailable(missing));
        const auto& none = static_cast<NotificationRowView*>(rows.at(2))->preview();
        QVERIFY(!none.isContentUnavailable(noItem));
        QVERIFY(!none.previewText(noItem));
    }

    // Titles are shown as HTML, so markup in a board or person's name must come out as text.
    void titlesAreEscaped()
    {
        const QString html = NotificationRowView::titleHtml({{QStringLiteral("<b>Eve</b>"), false}});
        QVERIFY(html.contains(QStringLiteral("&lt;b&gt;Eve&lt;/b&gt;")));
        QVERIFY(!html.contains(QStringLiteral("<b>")));
    }
};

// The full main is used because widgets need a QApplication.
QTEST_MAIN(NotificationPopoverViewTest)
#include "NotificationPopoverViewTest.moc"

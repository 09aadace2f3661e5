// The main window's item list keeps its place while it moves, frame by frame
// on a stepped animation clock, driven by the keys, the wheel, the scroll
// bar and clicks a user makes: an added item is scrolled to on its spring,
// never jumped to; the archived section opening at the end of a long list
// grows below the rows in sight without moving them.

#include "app/MainWindowWorld.h"
#include "boards/BoardViewModel.h"
#include "sidebar/SidebarListView.h"
#include "sidebar/SidebarView.h"
#include "support/ScrollBarHandle.h"
#include "support/SteppedAnimationClock.h"
#include "ui/Animations.h"
#include "workspace/FloatingNewItemComposer.h"
#include "workspace/ItemColumnViewModel.h"
#include "workspace/ItemListModel.h"
#include "workspace/ItemListView.h"
#include "workspace/MainContentView.h"
#include "workspace/WorkspaceViewModel.h"

#include <QDeadlineTimer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace pellor;
using namespace pellor::test;

class WindowScrollTest : public QObject {
    Q_OBJECT

    struct World : MainWindowWorld {
        Board notes;
        World() { notes = store(QStringLiteral("Notes"), false); }
        MainContentView* workspace() const { return window->content()->workspace(); }
        WorkspaceViewModel& model() const { return workspace()->workspace(); }
        ItemListView* list() const { return workspace()->itemList(); }
        QScrollBar* bar() const { return list()->verticalScrollBar(); }
        QWidget* focus() const { return QApplication::focusWidget(); }
        void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
        {
            QTest::keyClick(focus() ? focus() : window, key, modifiers);
        }
        // Wheel steps down under a pointer resting in the middle of the list,
        // a frame apart.
        void wheelDown(int steps)
        {
            QWidget* viewport = list()->viewport();
            const QPoint pointer(viewport->width() / 2, viewport->height() / 2);
            QCursor::setPos(viewport->mapToGlobal(pointer));
            for (int step = 0; step < steps; ++step) {
                QWheelEvent wheel(pointer, viewport->mapToGlobal(pointer), QPoint(), QPoint(0, -120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(viewport, &wheel);
                QTest::qWait(16);
            }
        }
        // The scroll bar's thumb pressed and dragged to the bar's bottom.
        void dragThumbToTheBottom()
        {
            QScrollBar* scroll = bar();
            const QRect thumb = scrollBarHandle(scroll);
            QVERIFY(thumb.isValid());
            const QPoint grip = thumb.center();
            QTest::mousePress(scroll, Qt::LeftButton, {}, grip);
            for (int y = grip.y(); y < scroll->height() + 40; y += 20)
                QTest::mouseMove(scroll, QPoint(grip.x(), y), 16);
            QTest::mouseRelease(scroll, Qt::LeftButton, {}, QPoint(grip.x(), scroll->height() + 40), 16);
        }
        // Fifteen items in progress on Notes, shown and laid out.
        void showFifteenItems()
        {
            for (int index = 0; index < 15; ++index)
                storeItem(notes, QStringLiteral("Thing to do number %1").arg(index + 1), ItemStatus::inProgress);
            showActiveOn(notes);
            QTRY_COMPARE(model().column().visibleItemCount(), 15);
        }
        // The row at the top of the list's viewport and where it stands.
        std::pair<QUuid, int> firstRowInSight() const
        {
            const QModelIndex index = list()->indexAt(QPoint(list()->viewport()->width() / 2, 0));
            return {index.data(ItemListModel::ItemIdRole).toUuid(), list()->visualRect(index).top()};
        }
        QRect archivedHeader() const
        {
            const ItemListModel& rows = list()->listModel();
            for (int row = 0; row < rows.rowCount(); ++row) {
                if (rows.row(row).kind == ItemListModel::RowKind::archivedHeader)
                    return list()->visualRect(rows.index(row));
            }
            return {};
        }
    };

private slots:
    void init() { Animations::setEnabled(true); }
    void cleanup() { Animations::setEnabled(false); }

    // Ctrl+N, a few words and Ctrl+Return with the list scrolled down: the
    // composer folds away and the list scrolls up to the new item on its
    // spring, frame by frame, rather than showing it at once.
    void addedItemIsScrolledToOnTheSpring()
    {
        World world;
        world.showFifteenItems();
        SteppedAnimationClock clock;
        ItemListView* list = world.list();
        world.wheelDown(30);
        QTRY_COMPARE(world.bar()->value(), world.bar()->maximum());
        const int start = world.bar()->value();
        QVERIFY2(start > 400, "the list scrolled well down");

        world.press(Qt::Key_N, Qt::ControlModifier);
        FloatingNewItemComposer* composer = world.workspace()->composer();
        for (int frame = 0; frame < 60 && !composer->isAncestorOf(world.focus()); ++frame)
            clock.step();
        QVERIFY(composer->isAncestorOf(world.focus()));
        QTest::keyClicks(world.focus(), QStringLiteral("Buy milk"), Qt::NoModifier, 10);
        QCOMPARE(world.bar()->value(), start);
        world.press(Qt::Key_Return, Qt::ControlModifier);

        // Frame by frame until the new item is highlighted and the list rests.
        // Before the item lands the list holds its place, but for the room
        // the folded composer gave back below the last row. The store answers
        // the add on its own thread, as soon as a busy machine lets it: the
        // frames before that are not counted, only a hang ends them.
        QList<int> frames;
        std::optional<QUuid> added;
        int before = start;
        const QDeadlineTimer hang(std::chrono::minutes(1));
        while (added ? frames.size() < 200 : !hang.hasExpired()) {
            clock.step();
            QTest::qWait(2);
            if (!added && world.model().highlightedItemId())
                added = world.model().highlightedItemId();
            if (!added) {
                before = world.bar()->value();
                QVERIFY2(before > start - 200, qPrintable(QStringLiteral("%1 before the add landed").arg(before)));
                continue;
            }
            frames << world.bar()->value();
            if (frames.size() > 30 && frames.last() == frames.at(frames.size() - 2))
                break;
        }
        QVERIFY2(added, "the added item is highlighted");
        QCOMPARE(list->listModel().row(list->listModel().rowOfItem(*added)).item.content, QStringLiteral("Buy milk"));
        QStringList shown;
        for (int value : std::as_const(frames))
            shown << QString::number(value);
        // Part-way: between a tenth and nine tenths of the way, frame after frame.
        const auto partWay = std::count_if(frames.cbegin(), frames.cend(), [&](int value) {
            return value > before / 10 && value < before * 9 / 10;
        });
        QVERIFY2(partWay >= 5, qPrintable(QStringLiteral("%1 frames part-way from %2: %3").arg(partWay).arg(before).arg(shown.join(' '))));
        QVERIFY2(frames.first() > before * 3 / 4, qPrintable(shown.join(' ')));
        // It ends with the new item's row at the top.
        QCOMPARE(frames.last(), world.bar()->minimum());
        QCOMPARE(list->visualRect(list->listModel().indexOfItem(*added)).top(), 0);
        // And the keys go on from it.
        QCOMPARE(list->currentIndex(), list->listModel().indexOfItem(*added));
    }

    // A card half below the list's edge, clicked and opened with Return: the
    // list brings the card growing into its editor into sight on the same
    // spring, frame by frame, rather than jumping to it.
    void cardOpenedForEditingComesIntoSightOnTheSpring()
    {
        World world;
        world.showFifteenItems();
        SteppedAnimationClock clock;
        ItemListView* list = world.list();
        const int height = list->viewport()->height();
        QModelIndex cut;
        for (int row = 0; row < list->listModel().rowCount() && !cut.isValid(); ++row) {
            const QModelIndex index = list->listModel().index(row);
            const QRect rect = list->visualRect(index);
            if (index.data(ItemListModel::ItemIdRole).toUuid().isNull())
                continue;
            if (rect.top() < height - 30 && rect.bottom() >= height)
                cut = index;
        }
        QVERIFY2(cut.isValid(), "a card stands half below the list's edge");
        const QUuid itemId = cut.data(ItemListModel::ItemIdRole).toUuid();
        const int start = world.bar()->value();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(list->viewport()->width() / 2, height - 12));
        QCOMPARE(list->currentIndex(), list->listModel().indexOfItem(itemId));
        QCOMPARE(world.bar()->value(), start);

        world.press(Qt::Key_Return);
        QTRY_VERIFY(list->cardWidget(itemId));
        QList<int> frames{world.bar()->value()};
        for (int frame = 0; frame < 120; ++frame) {
            clock.step();
            frames << world.bar()->value();
            if (frames.size() > 30 && frames.last() == frames.at(frames.size() - 2))
                break;
        }
        QStringList shown;
        for (int value : std::as_const(frames))
            shown << QString::number(value);
        const int end = frames.last();
        QVERIFY2(end > start, qPrintable(shown.join(' ')));
        QVERIFY2(frames.first() < start + (end - start) / 2, qPrintable(shown.join(' ')));
        const auto partWay = std::count_if(frames.cbegin(), frames.cend(), [&](int value) {
            return value > start + (end - start) / 10 && value < start + (end - start) * 9 / 10;
        });
        QVERIFY2(partWay >= 3, qPrintable(shown.join(' ')));
        // It rests with the whole card in sight, clear of the add button.
        const QRect card = list->visualRect(list->listModel().indexOfItem(itemId));
        const QWidget* add = world.workspace()->composer()->addButton();
        const QRect addButton(list->viewport()->mapFrom(add->window(), add->mapTo(add->window(), QPoint(0, 0))), add->size());
        QVERIFY2(card.top() >= 0 && card.bottom() < height && !card.intersects(addButton),
                 qPrintable(QStringLiteral("card %1..%2 in %3").arg(card.top()).arg(card.bottom()).arg(height)));
    }

    // The board chosen in the sidebar, its long Done tab entered with Ctrl+3
    // and scrolled to its end by the wheel and then the scroll bar's thumb
    // (whose press gives the list the keys) while its pages still come in:
    // a click on "Archived (3)" opens the section below the rows in sight,
    // which keep their place frame after frame, pages coming in or not.
    // The next page waits for the click, so the end shows with pages still
    // to come however slow the machine is; from the click on they come at
    // their own pace.
    void archivedSectionOpensBelowTheRowsInSight()
    {
        World world;
        for (int index = 0; index < 500; ++index)
            world.storeItem(world.notes, QStringLiteral("Finished thing number %1").arg(index + 1), ItemStatus::done);
        for (int index = 0; index < 3; ++index)
            world.storeItem(world.notes, QStringLiteral("Put away %1").arg(index + 1), ItemStatus::done, true);
        world.showActiveOn(world.notes);
        SteppedAnimationClock clock;
        ItemListView* list = world.list();
        SidebarListView* sidebar = world.window->content()->sidebar()->listView();
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, sidebar->visualRect(sidebar->model()->index(0, 0)).center());
        QTRY_VERIFY(sidebar->hasFocus());

        ItemColumnViewModel& column = world.model().column();
        column.setPageDelayMs(int(std::chrono::milliseconds(std::chrono::hours(1)).count()));
        world.press(Qt::Key_3, Qt::ControlModifier);
        QTRY_COMPARE(world.model().currentView(), ViewMode::done);
        world.wheelDown(20);
        world.dragThumbToTheBottom();
        const QRect header = world.archivedHeader();
        QVERIFY(list->viewport()->rect().contains(header.center()));
        QVERIFY2(column.isLoadingMore() && column.visibleItemCount() < 500, "pages still come in");
        QVERIFY(list->hasFocus());
        const auto first = world.firstRowInSight();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, header.center());
        QVERIFY(!column.isArchivedSectionCollapsed());
        column.setPageDelayMs(ItemColumnViewModel::defaultPageDelayMs);
        for (int frame = 0; frame < 40; ++frame) {
            clock.step();
            QTest::qWait(8);
            const auto now = world.firstRowInSight();
            QVERIFY2(now == first, qPrintable(QStringLiteral("frame %1: row %2 at %3, was %4 at %5")
                                                  .arg(frame)
                                                  .arg(list->listModel().rowOfItem(now.first))
                                                  .arg(now.second)
                                                  .arg(list->listModel().rowOfItem(first.first))
                                                  .arg(first.second)));
        }
    }
};

QTEST_MAIN(WindowScrollTest)
#include "WindowScrollTest.moc"

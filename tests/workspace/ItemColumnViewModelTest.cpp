/*
 * Checks the column view model on its own, with items built in memory and no engine or view. Each
 * test makes a column with a page delay, feeds it a tab and a list through setInput, and reads
 * back the visible count, the sections or the hover. Steps of paging need the event loop, so a
 * check straight after setInput sees the first page, while later pages are awaited with QTRY
 * macros or qWait. No state is shared between the tests.
 */
#include "workspace/ItemColumnViewModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace pellor;

namespace {

// Builds items with fresh ids and update times one second apart, so no two tie. The first
// `archived` of them are archived: makeItems(5, done, 2) gives items 0 and 1 archived and 2 to 4
// active.
QList<Item> makeItems(int count, ItemStatus status, int archived = 0)
{
    QList<Item> items;
    for (int index = 0; index < count; ++index) {
        Item item;
        item.id = QUuid::createUuid();
        item.content = QStringLiteral("item %1").arg(index);
        item.status = status;
        item.updatedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + index, Qt::UTC);
        if (index < archived)
            item.archivedAt = item.updatedAt;
        items.append(item);
    }
    return items;
}

} // namespace

class ItemColumnViewModelTest : public QObject {
    Q_OBJECT

private slots:
    // 60 items: 25 rows, a page step at once, 50 rows after one delay, 60 after the next.
    void pagesTwentyFiveAtATime()
    {
        ItemColumnViewModel column(40);
        // Every state the column passes through, however slowly the timers fire.
        QList<std::pair<int, bool>> states;
        // Polling could miss the short stop at 50 rows, so each signal records the count and the
        // loading flag together.
        connect(&column, &ItemColumnViewModel::rowsChanged, &column, [&] {
            states.append({column.visibleItemCount(), column.isLoadingMore()});
        });
        column.setInput(ViewMode::todo, makeItems(60, ItemStatus::todo));
        // No event loop has run since setInput, so no timer can have added rows yet.
        QCOMPARE(column.visibleItemCount(), 25);
        QVERIFY(column.isLoadingMore());
        QTRY_VERIFY(!column.isLoadingMore());
        QCOMPARE(column.visibleItemCount(), 60);
        // Longer than two delays of 40 ms, so a surplus step would have time to fire and show
        // here.
        QTest::qWait(100);
        QCOMPARE(column.visibleItemCount(), 60);
        QVERIFY(states.contains(std::pair(50, true)));
        QCOMPARE(states.last(), std::pair(60, false));
        // Rows are only ever added while paging; a step may repeat a count but not lower it.
        for (qsizetype index = 1; index < states.size(); ++index)
            QVERIFY(states[index].first >= states[index - 1].first);
    }

    void shortListNeedsNoPaging()
    {
        ItemColumnViewModel column(10);
        column.setInput(ViewMode::todo, makeItems(12, ItemStatus::todo));
        QCOMPARE(column.visibleItemCount(), 12);
        QVERIFY(!column.isLoadingMore());
        column.setInput(ViewMode::todo, {});
        QCOMPARE(column.visibleItemCount(), 0);
        // An emptied list must not leave the tab stuck at zero rows: new items show at once.
        column.setInput(ViewMode::todo, makeItems(3, ItemStatus::todo));
        QCOMPARE(column.visibleItemCount(), 3);
    }

    // A tab change cancels the pending step and starts the new tab at 25 or fewer.
    void tabChangeCancelsThePageStep()
    {
        ItemColumnViewModel column(50);
        const QList<Item> items = makeItems(60, ItemStatus::todo) + makeItems(7, ItemStatus::done);
        column.setInput(ViewMode::todo, items);
        QVERIFY(column.isLoadingMore());
        column.setInput(ViewMode::done, items);
        QVERIFY(!column.isLoadingMore());
        QCOMPARE(column.visibleItemCount(), 7);
        // Outlasts two delays of 50 ms, so a step left over from the first tab would show up in
        // the count.
        QTest::qWait(120);
        QCOMPARE(column.visibleItemCount(), 7);
        // Returning to a tab starts its paging afresh.
        column.setInput(ViewMode::todo, items);
        QCOMPARE(column.visibleItemCount(), 25);
    }

    // Changes of the same list never grow the revealed rows by themselves.
    void changedListKeepsWhatIsRevealed()
    {
        ItemColumnViewModel column(0);
        QList<Item> items = makeItems(30, ItemStatus::todo);
        column.setInput(ViewMode::todo, items);
        QTRY_COMPARE(column.visibleItemCount(), 30);
        // All 30 rows are revealed; with 10 gone, the 20 left show without waiting for a page
        // step.
        items.remove(0, 10);
        column.setInput(ViewMode::todo, items);
        QCOMPARE(column.visibleItemCount(), 20);
    }

    // Only the Done tab sets archived items apart; it opens collapsed.
    void archivedSection()
    {
        ItemColumnViewModel column(0);
        const QList<Item> done = makeItems(5, ItemStatus::done, 2);
        QList<Item> todo = makeItems(2, ItemStatus::todo);
        // An archived item that is not done still counts as active in its own tab, hence two
        // active items below.
        todo[0].archivedAt = QDateTime::currentDateTimeUtc();
        column.setInput(ViewMode::todo, done + todo);
        QCOMPARE(column.activeItems().size(), 2);
        QVERIFY(column.archivedItems().isEmpty());

        column.setInput(ViewMode::done, done + todo);
        QCOMPARE(column.activeItems().size(), 3);
        QCOMPARE(column.archivedItems().size(), 2);
        QVERIFY(column.isArchivedSectionCollapsed());
        column.toggleArchivedSection();
        QVERIFY(!column.isArchivedSectionCollapsed());
        // Leaving Done keeps the section open; it is entering Done again that collapses it.
        column.setInput(ViewMode::todo, done + todo);
        QVERIFY(!column.isArchivedSectionCollapsed());
        column.setInput(ViewMode::done, done + todo);
        QVERIFY(column.isArchivedSectionCollapsed());
    }

    void hoverAndCopy()
    {
        ItemColumnViewModel column(0);
        QList<Item> items = makeItems(2, ItemStatus::todo);
        items[0].content = QStringLiteral("  keep the spaces\n");
        // Text of nothing but whitespace gives nothing to copy, while the other item's outer
        // spaces must survive the copy.
        items[1].content = QStringLiteral(" \n ");
        column.setInput(ViewMode::todo, items);

        QVERIFY(!column.isCopyShortcutAvailable());
        column.setHoveredItemId(items[0].id);
        QVERIFY(column.isCopyShortcutAvailable());
        QCOMPARE(column.hoveredContentToCopy(), std::optional<QString>(QStringLiteral("  keep the spaces\n")));
        column.setEditingItemId(items[0].id);
        QVERIFY(!column.isCopyShortcutAvailable());
        // Editing switches the copy shortcut off, so it ends here to let the next check depend on
        // the blank text alone.
        column.setEditingItemId(std::nullopt);

        column.setHoveredItemId(items[1].id);
        QVERIFY(!column.hoveredContentToCopy());

        // The hovered item leaves the list: the hover clears.
        QSignalSpy hover(&column, &ItemColumnViewModel::hoveredItemIdChanged);
        // The spy starts after the last hover change, so it counts just the clearing, which must
        // signal once.
        column.setInput(ViewMode::todo, {items[0]});
        QVERIFY(!column.hoveredItemId());
        QCOMPARE(hover.count(), 1);
    }
};

// Q_OBJECT is used in a .cpp here, so the moc output has to be included after the class.
QTEST_MAIN(ItemColumnViewModelTest)
#include "ItemColumnViewModelTest.moc"

/*
 * Drives the workspace view model against a board engine and its store: composer, card edits, tab
 * counts, drops, invite button, search and highlight. A test usually builds a World, acts through
 * the workspace or the engine, and reads the result back from the other one, from the recorded
 * toasts or from settings. Boards must be loaded and one selected before the workspace is used.
 * Results that arrive later are polled with the QTRY macros, while a World's highlight runs on a
 * manual clock. Tests of refused writes turn the refusal on after their setup and off before
 * saving again.
 */
#include "workspace/StatusCounts.h"
#include "workspace/WorkspaceViewModel.h"

#include "boards/EngineHarness.h"
#include "boards/ItemWorld.h"
#include "cards/ItemCardViewModel.h"
#include "support/ManualClock.h"
#include "support/RefusingVfs.h"
#include "model/BoardRole.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

// A local engine whose toasts are recorded with their durations.
struct World {
    // Members are destroyed in reverse order, so the harness and the toast manager stay alive
    // until the engine and the workspace that refer to them are gone.
    EngineHarness harness;
    QList<QPair<QString, int>> shownToasts; // message, milliseconds
    // This stands in for the manager's timer. It notes the toast on show together with the
    // requested duration, then drops the callback, so nothing scheduled by the manager runs and
    // toasts.toast() can still be read after any wait. The check guards the dereference when no
    // toast is set.
    ToastManager toasts{[this](int milliseconds, std::function<void()>) {
        if (toasts.toast())
            shownToasts.append({toasts.toast()->message, milliseconds});
    }};
    // Held by pointer because neither can be built before the constructor body has stored, loaded
    // and selected a board.
    std::unique_ptr<BoardViewModel> engine;
    std::unique_ptr<WorkspaceViewModel> workspace;
    ManualClock highlightClock; // ends the highlights when the test says
    Board board;

    // The order matters: the toast manager goes into the dependencies before the engine is made
    // from them, the board is stored before loadBoards, and it is selected before the workspace is
    // built on the engine.
    explicit World(bool cloud = false)
    {
        BoardViewModel::Dependencies deps = harness.dependencies();
        deps.toastManager = &toasts;
        engine = std::make_unique<BoardViewModel>(deps);
        board = harness.storeBoard(QStringLiteral("Home"), cloud);
        engine->loadBoards(harness.context(), cloud);
        select(board.id);
        WorkspaceViewModel::Timing timing;
        // With this scheduler the 60 ms below pass when a test advances highlightClock by 60,
        // however slowly the machine runs.
        timing.schedule = highlightClock.scheduler();
        timing.highlightMs = 60;
        timing.inviteTipMs = 60;
        timing.pageDelayMs = 0;
        workspace = std::make_unique<WorkspaceViewModel>(*engine, harness.context(), *harness.settings, timing);
    }

    // Selecting is a coroutine, and waiting for it here lets callers check the outcome on the next
    // line. The lookup is dereferenced unchecked, so the id must belong to a board the engine has
    // already loaded.
    void select(const QUuid& id) { QCoro::waitFor(engine->selectBoard(*engine->board(id), harness.context())); }

    // Writes straight to the store and then reloads the board's items, so no add toast or
    // highlight comes from the setup. The returned item is a snapshot: later changes in the engine
    // do not reach it.
    Item add(const QString& content, ItemStatus status, std::optional<QUuid> assignee = std::nullopt)
    {
        Item item = EngineHarness::makeItem(board.id, content);
        item.status = status;
        item.assignee = assignee;
        harness.context().insert(LocalItem::fromItem(item));
        engine->loadItems(board.id, harness.context());
        return item;
    }

    // Gives an empty string when nothing was shown, so a comparison fails with a message instead
    // of reading an empty list.
    QString lastToast() const { return shownToasts.isEmpty() ? QString() : shownToasts.last().first; }
};

// The id is what ties this user to a board: inviteButton gives the same id to a board member and
// to the signed-in user.
User makeUser(const QUuid& id)
{
    User user;
    user.id = id;
    user.email = QStringLiteral("alice@example.com");
    return user;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. The tests build their own worlds, so they do not depend on what an
// earlier one left in an engine or a store.
class WorkspaceViewModelTest : public QObject {
    Q_OBJECT

private slots:
    void submitAddsToTheShownTab()
    {
        World world;
        world.add(QStringLiteral("first"), ItemStatus::todo);
        WorkspaceViewModel& workspace = *world.workspace;
        workspace.setCurrentView(ViewMode::done);
        workspace.beginNewItem();
        QVERIFY(workspace.isShowingNewItemComposer());
        workspace.setNewItemDraft(QStringLiteral("typed"));

        // Blank text leaves the composer open and unchanged.
        workspace.submitNewItem(QStringLiteral("  \n "));
        QVERIFY(workspace.isShowingNewItemComposer());
        QCOMPARE(workspace.newItemDraft(), QStringLiteral("typed"));

        // The text is trimmed at both ends before it is stored, which is why the item is looked up
        // below as "buy milk".
        workspace.submitNewItem(QStringLiteral("  buy milk \n"));
        QVERIFY(!workspace.isShowingNewItemComposer());
        QVERIFY(workspace.newItemDraft().isEmpty());
        // The add finishes later, so the count is polled: one item from the setup plus the new one
        // makes 2.
        QTRY_COMPARE(world.engine->selectedBoard().items.size(), 2);
        // The test does not fix where a new item is listed. With two items it is either the last
        // or the first, and the content tells which.
        const Item added = world.engine->selectedBoard().items.last().content == QStringLiteral("buy milk")
            ? world.engine->selectedBoard().items.last()
            : world.engine->selectedBoard().items.first();
        QCOMPARE(added.content, QStringLiteral("buy milk"));
        QCOMPARE(added.status, ItemStatus::done);
        // The highlight must carry the id of the item just added, so the user can see where it
        // went.
        QCOMPARE(workspace.highlightedItemId(), std::optional<QUuid>(added.id));
        QCOMPARE(world.lastToast(), QStringLiteral("Item added"));
        // The highlight ends by itself.
        world.highlightClock.advance(60);
        QVERIFY(!workspace.highlightedItemId());
    }

    // The first row is the control: without it, a composer that never opened would pass both
    // refusals.
    void beginNewItemRefusals_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("opens");
        QTest::newRow("active board") << "active" << true;
        QTest::newRow("archived board") << "archived" << false;
        QTest::newRow("card in edit") << "editing" << false;
    }

    void beginNewItemRefusals()
    {
        QFETCH(QString, situation);
        QFETCH(bool, opens);
        World world;
        if (situation == "archived") {
            // The selected board is a value here: a copy is changed and handed back, which makes
            // the engine treat the board as archived without going through an archive action.
            Board archived = world.engine->selectedBoard();
            archived.isActive = false;
            world.engine->setSelectedBoard(archived);
        }
        // A random id is enough, because what blocks the composer is that some card is in edit,
        // not which one.
        if (situation == "editing")
            world.workspace->column().setEditingItemId(QUuid::createUuid());
        world.workspace->beginNewItem();
        QCOMPARE(world.workspace->isShowingNewItemComposer(), opens);
    }

    // A change the store refuses gives back what was typed: the composer's
    // text (after anything typed there since), a card's edited text. A
    // refused change that typed nothing (an assignee) opens no editor.
    void refusedSavesGiveBackWhatWasTyped()
    {
        RefusingVfs::Allowing allowing;
        World world;
        const Item milk = world.add(QStringLiteral("Milk"), ItemStatus::todo);
        WorkspaceViewModel& workspace = *world.workspace;
        ItemCardViewModel& cards = workspace.cards();
        // Refusal starts after the item is stored. Earlier, the setup itself would have failed and
        // there would be no card to edit.
        RefusingVfs::refuse();

        workspace.beginNewItem();
        workspace.setNewItemDraft(QStringLiteral("Eggs"));
        workspace.submitNewItem(QStringLiteral("Eggs"), nullptr);
        // Read without polling: on a local board the refused add has already put the text back by
        // the time submitNewItem returns.
        QVERIFY(workspace.isShowingNewItemComposer());
        QCOMPARE(workspace.newItemDraft(), QStringLiteral("Eggs"));
        QCOMPARE(world.engine->selectedBoard().items.size(), 1);

        // The composer is closed first, so the next check starts from a workspace where nothing is
        // being typed.
        workspace.cancelNewItem();
        cards.updateAssignee(milk, QUuid::createUuid());
        // Something that must not happen sends no signal to wait for, so the test gives a late
        // editor 20 ms to appear.
        QTest::qWait(20);
        QVERIFY(!workspace.column().editingItemId());

        cards.startEditing(milk, QStringLiteral("Milk"));
        QCOMPARE(workspace.column().editingItemId(), std::optional(milk.id));
        cards.saveEditedContent(milk, QStringLiteral("Oat milk"));
        // Polled because the save ends later. What counts is the final state: the card is in edit
        // again, holding the new text, while the board still lists the old one.
        QTRY_COMPARE(workspace.column().editingItemId(), std::optional(milk.id));
        QCOMPARE(cards.state(milk.id).editedContent, QStringLiteral("Oat milk"));
        QCOMPARE(world.engine->selectedBoard().items.first().content, QStringLiteral("Milk"));
        QVERIFY(world.lastToast().startsWith(QStringLiteral("Couldn't update item locally. ")));

        // The same save with the store writable again shows that the refusal left nothing behind
        // that blocks a second attempt.
        RefusingVfs::allow();
        cards.saveEditedContent(milk, QStringLiteral("Oat milk"));
        QTest::qWait(20);
        QVERIFY(!workspace.column().editingItemId());
        QCOMPARE(world.engine->selectedBoard().items.first().content, QStringLiteral("Oat milk"));
    }

    // The store refuses a new item, so nothing is sent: the composer gives
    // the text back. Saved again, edited or not, and even after a sync of
    // the board, it is one item: one copy on the service and on the board.
    void draftGivenBackIsSavedAgainAsTheSameItem_data()
    {
        QTest::addColumn<QString>("savedAgain");
        QTest::addColumn<bool>("syncedBetween");
        QTest::newRow("as it was") << QStringLiteral("Eggs") << false;
        QTest::newRow("edited") << QStringLiteral("Eggs and ham") << false;
        QTest::newRow("after a sync brought it") << QStringLiteral("Eggs and ham") << true;
    }
    void draftGivenBackIsSavedAgainAsTheSameItem()
    {
        QFETCH(QString, savedAgain);
        QFETCH(bool, syncedBetween);
        RefusingVfs::Allowing allowing;
        ItemWorld world;
        // A cloud board is needed here, since the question is whether the service ends up with one
        // copy or two.
        QCoro::waitFor(world.vm().selectBoard(world.board(true), world.context()));
        WorkspaceViewModel workspace(world.vm(), world.context(), *world.harness->settings);

        // Counted after the board is selected, so requests made by the selection are not mistaken
        // for a sent item.
        const qsizetype requestsBefore = world.service.http().requests().size();
        RefusingVfs::refuse();
        workspace.beginNewItem();
        workspace.setNewItemDraft(QStringLiteral("Eggs"));
        workspace.submitNewItem(QStringLiteral("Eggs"), nullptr);
        // Allows 10 seconds instead of the macro's usual 5, since the add on a cloud board takes
        // several asynchronous steps.
        QTRY_VERIFY_WITH_TIMEOUT(workspace.isShowingNewItemComposer(), 10000);
        RefusingVfs::allow();
        QCOMPARE(workspace.newItemDraft(), QStringLiteral("Eggs"));
        // No new request shows that the local write comes first: when it fails, the service never
        // hears of the item.
        QCOMPARE(world.service.http().requests().size(), requestsBefore); // nothing was sent
        QVERIFY(world.service.items(world.cloudId).isEmpty());

        if (syncedBetween) {
            // The service has no items yet, so the sync succeeds and leaves the board empty. The
            // draft kept in the composer must come through that and still be saved as one item.
            QVERIFY(QCoro::waitFor(world.vm().syncBoard(world.vm().selectedBoard(), world.context(), false)));
            QVERIFY(world.vm().selectedBoard().items.isEmpty());
        }
        workspace.setNewItemDraft(savedAgain);
        workspace.submitNewItem(savedAgain, nullptr);
        // The highlight appears once the item is added, so it serves as the sign that the service,
        // the board and the store can be compared.
        QTRY_VERIFY_WITH_TIMEOUT(workspace.highlightedItemId(), 10000);

        const QList<RemoteItem> onService = world.service.items(world.cloudId);
        QCOMPARE(onService.size(), 1);
        QCOMPARE(onService.first().content, savedAgain);
        const QList<Item> listed = world.vm().selectedBoard().items;
        QCOMPARE(listed.size(), 1);
        // The same id on both sides is what makes them one item. With two ids, a later sync could
        // list the text twice.
        QCOMPARE(listed.first().id, onService.first().id);
        QCOMPARE(listed.first().content, savedAgain);
        QCOMPARE(world.stored(listed.first().id)->content, savedAgain);

        // The next draft is a new item. The service holds it before the app
        // has its answer: the test waits for the add to end here too.
        workspace.beginNewItem();
        workspace.submitNewItem(QStringLiteral("Bread"), nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(world.vm().selectedBoard().items.size(), 2, 10000);
        QCOMPARE(world.service.items(world.cloudId).size(), 2);
    }

    // Asking for a new item while the composer is open must not start a fresh draft, or pressing
    // the shortcut twice would lose the text. Cancelling is what empties it.
    void beginAgainKeepsTheText()
    {
        World world;
        world.workspace->beginNewItem();
        world.workspace->setNewItemDraft(QStringLiteral("half written"));
        world.workspace->beginNewItem();
        QCOMPARE(world.workspace->newItemDraft(), QStringLiteral("half written"));
        world.workspace->cancelNewItem();
        QVERIFY(!world.workspace->isShowingNewItemComposer());
        QVERIFY(world.workspace->newItemDraft().isEmpty());
    }

    // The tab counts follow the search and the assignee filter.
    void countsFollowTheFilters()
    {
        World world;
        const QUuid bob = QUuid::createUuid();
        world.add(QStringLiteral("Buy milk"), ItemStatus::todo, bob);
        world.add(QStringLiteral("Milk the cow"), ItemStatus::done);
        world.add(QStringLiteral("Paint"), ItemStatus::inProgress);
        // This is an ordinary done item: add sets no archivedAt, so it counts towards the 2 in the
        // done column.
        Item archived = world.add(QStringLiteral("old milk"), ItemStatus::done);
        WorkspaceViewModel& workspace = *world.workspace;
        QCOMPARE(StatusCounts::of(workspace.filteredItems()), (StatusCounts{1, 1, 2}));

        // The query is trimmed and case is ignored, so "milk" matches three items and drops
        // "Paint": the middle count goes from 1 to 0.
        world.engine->setSearchQuery(QStringLiteral("  MILK "));
        QCOMPARE(StatusCounts::of(workspace.filteredItems()), (StatusCounts{1, 0, 2}));
        QCOMPARE(StatusCounts::of(workspace.filteredItems()).tabTitle(ViewMode::done), QStringLiteral("Done (2)"));
        workspace.selectUnassignedFilter();
        QCOMPARE(StatusCounts::of(workspace.filteredItems()), (StatusCounts{0, 0, 2}));
        // Choosing an assignee replaces the unassigned filter instead of adding to it; both at
        // once would leave nothing.
        workspace.selectAssigneeFilter(bob);
        QCOMPARE(StatusCounts::of(workspace.filteredItems()), (StatusCounts{1, 0, 0}));
        // Closing the search also empties the query, so with the assignee filter cleared the first
        // counts come back.
        workspace.closeSearch();
        workspace.clearAssigneeFilter();
        QCOMPARE(StatusCounts::of(workspace.filteredItems()), (StatusCounts{1, 1, 2}));
        Q_UNUSED(archived);
    }

    // A drop on a tab moves the item and reports for 2.5 s, errors too.
    void dropOnTab()
    {
        World world;
        const Item item = world.add(QStringLiteral("move me"), ItemStatus::todo);
        WorkspaceViewModel& workspace = *world.workspace;
        // A drop without a transfer is turned down at once through the return value.
        QVERIFY(!workspace.dropOnTab(std::nullopt, ViewMode::done));

        // True means the drop was taken, not that the move worked. The outcome comes later as a
        // toast, hence the polling.
        QVERIFY(workspace.dropOnTab(ItemTransfer::fromItem(item), ViewMode::done));
        QTRY_COMPARE(world.lastToast(), QStringLiteral("Item moved successfully"));
        QCOMPARE(world.shownToasts.last().second, 2500);
        QCOMPARE(world.toasts.toast()->type, ToastType::Success);
        QCOMPARE(StatusCounts::of(workspace.filteredItems()).done, 1);

        // The transfer made from the snapshot is the same as before, although the item has moved
        // since. The engine compares with the item's present status, so the repeated drop ends in
        // an error.
        QVERIFY(workspace.dropOnTab(ItemTransfer::fromItem(item), ViewMode::done));
        QTRY_COMPARE(world.lastToast(), QStringLiteral("Item is already in this status"));
        QCOMPARE(world.shownToasts.last().second, 2500);
        QCOMPARE(world.toasts.toast()->type, ToastType::Error);

        // An unknown item id is still taken as a drop, and the failure is reported by toast like
        // any other outcome.
        QVERIFY(workspace.dropOnTab(ItemTransfer{QUuid::createUuid(), item.boardId}, ViewMode::todo));
        QTRY_COMPARE(world.lastToast(), QStringLiteral("Failed to move"));
        QCOMPARE(world.shownToasts.last().second, 2500);
    }

    void archiveDropAndCopy()
    {
        World world;
        const Item item = world.add(QStringLiteral("  spaced\n"), ItemStatus::done);
        WorkspaceViewModel& workspace = *world.workspace;
        workspace.setCurrentView(ViewMode::done);
        QVERIFY(workspace.dropOnArchivedSection(ItemTransfer::fromItem(item)));
        // Archiving ends later. The next drop relies on archivedAt being set, so the test must not
        // go on before it is.
        QTRY_VERIFY(world.engine->selectedBoard().items.first().archivedAt.has_value());
        // Once archived it is refused.
        QVERIFY(!workspace.dropOnArchivedSection(ItemTransfer::fromItem(item)));

        // Copying acts on the hovered card, and an archived one counts too. The text reaches the
        // clipboard unchanged, with its leading spaces and line break, unlike a new item's text,
        // which is trimmed.
        workspace.column().setHoveredItemId(item.id);
        QVERIFY(workspace.copyHoveredItem());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("  spaced\n"));
        QCOMPARE(world.lastToast(), QStringLiteral("Copied item content"));
    }

    void inviteButton_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("storedTaps");
        QTest::addColumn<bool>("shown");
        QTest::newRow("local board") << false << "owner" << true << true << 0 << false;
        // This is the row that shows the button, with 2 stored taps as the highest count that
        // still does. The hidden rows each break one condition: cloud board, owner role, signed
        // in, active board, fewer than 3 taps.
        QTest::newRow("cloud, owner") << true << "owner" << true << true << 2 << true;
        QTest::newRow("cloud, editor") << true << "editor" << true << true << 0 << false;
        QTest::newRow("cloud, signed out") << true << "owner" << false << true << 0 << false;
        QTest::newRow("cloud, archived") << true << "owner" << true << false << 0 << false;
        QTest::newRow("cloud, three taps stored") << true << "owner" << true << true << 3 << false;
    }

    void inviteButton()
    {
        QFETCH(bool, cloud);
        QFETCH(QString, role);
        QFETCH(bool, signedIn);
        QFETCH(bool, active);
        QFETCH(int, storedTaps);
        QFETCH(bool, shown);
        World world(cloud);
        // The count is stored before a second workspace is built below. The one made by World
        // exists already and may have read the earlier value.
        world.harness.settings->set(qint64(storedTaps), LocalStoreKeys::inviteButtonTapCount());
        WorkspaceViewModel workspace(*world.engine, world.harness.context(), *world.harness.settings);
        const QUuid me = QUuid::createUuid();
        Board board = world.engine->selectedBoard();
        BoardUser member;
        member.userId = me;
        member.email = QStringLiteral("alice@example.com");
        // The member and the signed-in user share the id in me, so the role given here is the role
        // of the current user.
        member.role = role == "owner" ? BoardRole::owner() : BoardRole::editor();
        board.users = {member};
        board.isActive = active;
        world.engine->setSelectedBoard(board);
        if (signedIn)
            workspace.setCurrentUser(makeUser(me));
        QCOMPARE(workspace.isInviteButtonShown(), shown);
    }

    // The third use stores 3, hides the button and shows the hint for a while.
    void inviteTapsAreCounted()
    {
        World world;
        world.harness.settings->set(qint64(2), LocalStoreKeys::inviteButtonTapCount());
        WorkspaceViewModel::Timing timing;
        // No scheduler is set in this Timing, so the tip runs on its default timing and its end is
        // polled instead of being reached with a manual clock.
        timing.inviteTipMs = 50;
        WorkspaceViewModel workspace(*world.engine, world.harness.context(), *world.harness.settings, timing);
        QCOMPARE(workspace.inviteButtonTapCount(), 2);
        workspace.recordInviteTap();
        QCOMPARE(workspace.inviteButtonTapCount(), 3);
        QCOMPARE(world.harness.settings->value(LocalStoreKeys::inviteButtonTapCount()), qint64(3));
        QVERIFY(workspace.isShowingInviteRelocationTip());
        QTRY_VERIFY(!workspace.isShowingInviteRelocationTip());
        // The count stops at 3: a fourth use leaves the stored value as it is.
        workspace.recordInviteTap();
        QCOMPARE(world.harness.settings->value(LocalStoreKeys::inviteButtonTapCount()), qint64(3));
    }

    void searchOpenClearClose()
    {
        World world;
        WorkspaceViewModel& workspace = *world.workspace;
        // Attached before the first opening, so the counts below cover every focus request: two
        // from opening and a third from clearing.
        QSignalSpy focus(&workspace, &WorkspaceViewModel::searchFocusRequested);
        workspace.openSearch();
        QVERIFY(workspace.isShowingSearch());
        const QUuid first = workspace.searchFocusToken();
        // Opening again keeps it open and asks for the focus once more.
        workspace.openSearch();
        QVERIFY(workspace.isShowingSearch());
        // The token changes with each request. A view that compares tokens can then see a second
        // request even though the search was open all along.
        QVERIFY(workspace.searchFocusToken() != first);
        QCOMPARE(focus.count(), 2);

        // A lone space filters nothing once trimmed, but it is still text in the field, so the
        // clear button has to be offered.
        world.engine->setSearchQuery(QStringLiteral(" "));
        QVERIFY(workspace.showsClearSearch());
        workspace.clearSearch();
        QVERIFY(world.engine->searchQuery().isEmpty());
        QVERIFY(workspace.isShowingSearch());
        QCOMPARE(focus.count(), 3);

        world.engine->setSearchQuery(QStringLiteral("milk"));
        // Clearing keeps the search open and asks for focus; closing empties the query and hides
        // the field.
        workspace.closeSearch();
        QVERIFY(!workspace.isShowingSearch());
        QVERIFY(world.engine->searchQuery().isEmpty());
    }

    void refreshOfALocalBoardExplains()
    {
        World world;
        // A local board is answered on the spot, so the toast and the idle state are read without
        // polling.
        world.workspace->refreshBoard();
        QCOMPARE(world.lastToast(), QStringLiteral("Refresh is only available for cloud boards"));
        QCOMPARE(world.shownToasts.last().second, 2500);
        QVERIFY(!world.workspace->isRefreshing());
    }

    // Another board: composer, filter, info popover and highlight reset; the search stays.
    void boardChangeResets()
    {
        World world;
        const Board other = world.harness.storeBoard(QStringLiteral("Other"), false);
        // The second board was stored after World had loaded its list. Without another load,
        // select would look up an id the engine does not know.
        world.engine->loadBoards(world.harness.context(), false);
        WorkspaceViewModel& workspace = *world.workspace;
        workspace.beginNewItem();
        workspace.setNewItemDraft(QStringLiteral("draft"));
        workspace.selectUnassignedFilter();
        workspace.setShowingBoardInfo(true);
        // The manual clock is never advanced in this test, so a highlight that is gone later was
        // ended by the board change and not by its timeout.
        workspace.highlightItem(QUuid::createUuid());
        workspace.openSearch();
        world.engine->setSearchQuery(QStringLiteral("keep"));

        world.select(other.id);
        QVERIFY(!workspace.isShowingNewItemComposer());
        QVERIFY(workspace.newItemDraft().isEmpty());
        QVERIFY(!workspace.isFilteringUnassigned());
        QVERIFY(!workspace.isShowingBoardInfo());
        QVERIFY(!workspace.highlightedItemId());
        QVERIFY(workspace.isShowingSearch());
        QCOMPARE(world.engine->searchQuery(), QStringLiteral("keep"));
    }

    // A newer highlight replaces an older one and keeps its full time.
    void highlightReplaces()
    {
        World world;
        WorkspaceViewModel& workspace = *world.workspace;
        const QUuid a = QUuid::createUuid();
        const QUuid b = QUuid::createUuid();
        workspace.highlightItem(a);
        world.highlightClock.advance(40);
        // On the clock, a starts at 0 and is due at 60, while b starts at 40 and is due at 100.
        // The next step reaches 99, past a's end, and the last one reaches 100. A timer left over
        // from a would clear b too early.
        workspace.highlightItem(b);
        QCOMPARE(workspace.highlightedItemId(), std::optional<QUuid>(b));
        // Kept past the end a's time had (60 ms after a), cleared a full 60 ms after b.
        world.highlightClock.advance(59);
        QCOMPARE(workspace.highlightedItemId(), std::optional<QUuid>(b));
        world.highlightClock.advance(1);
        QVERIFY(!workspace.highlightedItemId());

        // A flash asked for on the engine ends up as the workspace's highlight, so code that knows
        // just the engine can use it.
        world.engine->flashItem(a);
        QCOMPARE(workspace.highlightedItemId(), std::optional<QUuid>(a));
    }
};

// The test class is declared in a source file, so the moc output is included after it; without
// that its meta-object would be undefined at link time.
QTEST_MAIN(WorkspaceViewModelTest)
#include "WorkspaceViewModelTest.moc"

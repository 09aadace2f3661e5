/*
 * Drives the item card view model against an in-memory board and checks what it reports. A test
 * builds a World, acts through its cards, then compares the recorded callbacks, the shared editing
 * and hover ids, and the state of each card. The environment lambdas read World's fields at call
 * time, so a test can change the board between two calls. The callbacks only record: nothing
 * writes a reported item back to the board or to the test's own copy. Improve requests stay
 * suspended until the test answers them, so the working phase can be checked too.
 */
#include "cards/ItemCardViewModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorosignal.h>

using namespace pellor;

namespace {

// One board, the column's two shared ids, and every callback recorded.
struct World {
    // The environment hands out a copy of this board on each call, so a change a test makes here,
    // such as isActive or users, is seen at the model's next query.
    Board board;
    QList<Board> archived;
    std::optional<QUuid> editing;
    std::optional<QUuid> hovered;
    QList<Item> updated, deleted, archivedItems, unarchivedItems;
    QList<QPair<Item, ItemTransfer>> merged;
    QStringList toasts;
    // Serves only as a signal source: its objectNameChanged wakes the suspended improve request.
    QObject answerGate;
    // Read when the request resumes, not when it starts. An empty optional plays the failed
    // request.
    std::optional<QString> answer;
    int improveCalls = 0;
    // Declared last, so it is destroyed first, while the fields its lambdas reach through this
    // still exist.
    std::unique_ptr<ItemCardViewModel> cards;

    // The lambdas capture this. The QObject member makes World neither copyable nor movable, so
    // that pointer stays valid for World's whole life.
    explicit World(bool cloud = true)
    {
        board.id = QUuid::createUuid();
        board.syncWithServer = cloud;
        ItemCardViewModel::Environment environment;
        environment.selectedBoard = [this] { return board; };
        environment.boards = [this] { return QList<Board>{board}; };
        environment.archivedBoards = [this] { return archived; };
        environment.editingItemId = [this] { return editing; };
        environment.setEditingItemId = [this](const std::optional<QUuid>& id) {
            // Setting the id it already has is no change, so the model gets no second
            // notification.
            if (editing == id)
                return;
            // Stored before the notification, so the model reads the new id if it asks for it
            // while handling the change.
            editing = id;
            // Passes the item as it stands in the board, or an empty optional when the id is
            // cleared or unknown. The cards pointer is still null while the model's constructor
            // runs, so this must not be reached from there.
            cards->editingItemIdChanged(id ? find(*id) : std::nullopt);
        };
        environment.hoveredItemId = [this] { return hovered; };
        environment.setHoveredItemId = [this](const std::optional<QUuid>& id) { hovered = id; };
        // A coroutine lambda keeps its captures in the lambda object, not in the coroutine frame,
        // so the stored function has to outlive any request still suspended in it.
        environment.improveText = [this](Item) -> QCoro::Task<std::optional<QString>> {
            // Counted before the first suspension, so a test can check the number right after
            // improveText returns, without running the event loop.
            ++improveCalls;
            co_await qCoro(&answerGate, &QObject::objectNameChanged);
            co_return answer;
        };
        environment.showInfoToast = [this](const QString& message, double) { toasts.append(message); };
        ItemCardViewModel::Callbacks callbacks;
        callbacks.updated = [this](const Item& item) { updated.append(item); };
        callbacks.deleted = [this](const Item& item) { deleted.append(item); };
        callbacks.archived = [this](const Item& item) { archivedItems.append(item); };
        callbacks.unarchived = [this](const Item& item) { unarchivedItems.append(item); };
        callbacks.merged = [this](const Item& target, const ItemTransfer& transfer) { merged.append({target, transfer}); };
        cards = std::make_unique<ItemCardViewModel>(environment, callbacks);
    }

    // Adds an item to the board and returns a separate copy; later changes to one do not reach the
    // other. The fixed past times let a test tell an untouched updatedAt from one set to the
    // current time.
    Item add(const QString& content, ItemStatus status = ItemStatus::todo)
    {
        Item item;
        item.id = QUuid::createUuid();
        item.boardId = board.id;
        item.content = content;
        item.status = status;
        item.createdAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);
        item.updatedAt = QDateTime(QDate(2025, 2, 1), QTime(9, 0), Qt::UTC);
        item.revision = 4;
        board.items.append(item);
        return item;
    }

    std::optional<Item> find(const QUuid& id) const
    {
        for (const Item& item : board.items) {
            if (item.id == id)
                return item;
        }
        return std::nullopt;
    }

    // Finishes the pending improve request with the given text. Call it after improveText: the
    // signal wakes only a coroutine already waiting, and one sent earlier is lost.
    void answerWith(const std::optional<QString>& text)
    {
        answer = text;
        // The signal fires only when the name really changes, so each answer uses a fresh unique
        // name. A fixed name would leave the second request of a test waiting.
        answerGate.setObjectName(QUuid::createUuid().toString());
    }
};

const QString tenWords = QStringLiteral("one two three four five six seven eight nine ten");

} // namespace

// Each test makes its own World, so no card state passes from one to the next. The clipboard is
// the exception, being shared by the whole process.
class ItemCardViewModelTest : public QObject {
    Q_OBJECT

private slots:
    // Pins the height limit from both sides: at 93 a click does nothing, at 94 the text counts as
    // truncated and a click expands it. An expanded card is no longer truncated, and the next
    // click collapses it again.
    void clickTogglesOnlyLongTexts()
    {
        World world;
        const Item item = world.add(QStringLiteral("text"));
        ItemCardViewModel& cards = *world.cards;
        cards.setContentHeight(item.id, 93);
        cards.click(item);
        QVERIFY(!cards.state(item.id).isExpanded);
        cards.setContentHeight(item.id, 94);
        QVERIFY(cards.isContentTruncated(item));
        cards.click(item);
        QVERIFY(cards.state(item.id).isExpanded);
        QVERIFY(!cards.isContentTruncated(item));
        cards.click(item);
        QVERIFY(cards.isContentTruncated(item));
    }

    // Starting on b while a is open moves the one shared editing id and drops a's typed text
    // without a callback. The second half changes the id behind the model's back, as another part
    // of the program could.
    void editingMovesBetweenCards()
    {
        World world;
        const Item a = world.add(QStringLiteral("alpha"));
        const Item b = world.add(QStringLiteral("beta"));
        ItemCardViewModel& cards = *world.cards;
        cards.startEditing(a, a.content);
        QCOMPARE(world.editing, a.id);
        QCOMPARE(cards.state(a.id).editedContent, QStringLiteral("alpha"));
        QVERIFY(cards.state(a.id).isExpanded);
        cards.setEditedContent(a.id, QStringLiteral("typed, never saved"));

        cards.startEditing(b, b.content);
        QCOMPARE(world.editing, b.id);
        QCOMPARE(cards.state(b.id).editedContent, QStringLiteral("beta"));
        QVERIFY(world.updated.isEmpty());

        // Made the edited card from outside: starts from the item's content.
        world.cards->setEditedContent(a.id, QStringLiteral("stale"));
        // Writing the field directly skips setEditingItemId and its notification, so the test has
        // to call editingItemIdChanged itself, once for closing and once for opening.
        world.editing.reset();
        cards.editingItemIdChanged(std::nullopt);
        world.editing = a.id;
        cards.editingItemIdChanged(a);
        QCOMPARE(cards.state(a.id).editedContent, QStringLiteral("alpha"));
    }

    // Saving trims both ends, closes the editor and reports a copy of the item in which updatedAt
    // and revision are unchanged.
    void saveTrimsAndCallsBackOnceWithUpdatedAtUnchanged()
    {
        World world;
        const Item item = world.add(QStringLiteral("old"));
        ItemCardViewModel& cards = *world.cards;
        cards.startEditing(item, item.content);
        cards.saveEditedContent(item, QStringLiteral("  fresh words\n"));
        QCOMPARE(world.updated.size(), 1);
        const Item saved = world.updated.first();
        QCOMPARE(saved.content, QStringLiteral("fresh words"));
        QCOMPARE(saved.updatedAt, item.updatedAt);
        QCOMPARE(saved.revision, item.revision);
        QCOMPARE(saved.id, item.id);
        QVERIFY(!world.editing);
        // The card's own text becomes the trimmed one as well, although the item passed in still
        // holds "old".
        QCOMPARE(cards.state(item.id).editedContent, QStringLiteral("fresh words"));

        // An unchanged text still saves.
        cards.startEditing(item, item.content);
        cards.saveEditedContent(item, item.content);
        QCOMPARE(world.updated.size(), 2);
    }

    // Cancelling closes the editor without a callback. Reopening then shows "kept", which proves
    // that "typed" was not carried over.
    void cancelRestoresTheItemsContent()
    {
        World world;
        const Item item = world.add(QStringLiteral("kept"));
        ItemCardViewModel& cards = *world.cards;
        cards.startEditing(item, item.content);
        cards.setEditedContent(item.id, QStringLiteral("typed"));
        cards.cancelEditing(item);
        QVERIFY(!world.editing);
        QVERIFY(world.updated.isEmpty());
        cards.startEditing(item, item.content);
        QCOMPARE(cards.state(item.id).editedContent, QStringLiteral("kept"));
    }

    void anInactiveBoardDoesNothing()
    {
        World world;
        const Item item = world.add(QStringLiteral("text"));
        world.board.isActive = false;
        ItemCardViewModel& cards = *world.cards;
        cards.startEditing(item, item.content);
        QVERIFY(!world.editing);
        // Set by hand because startEditing has just refused to do it. Saving must still close this
        // editor, but without reporting the new text.
        world.editing = item.id; // left open from before the board was archived
        cards.saveEditedContent(item, QStringLiteral("new"));
        QVERIFY(!world.editing);
        QVERIFY(world.updated.isEmpty());
        cards.updateAssignee(item, QUuid::createUuid());
        QVERIFY(world.updated.isEmpty());
        cards.improveText(item);
        QVERIFY(!cards.state(item.id).magicState.isShown());
        QVERIFY(!cards.isDragSource(item));
        // Only the two entries that leave the item unchanged remain in the menu.
        QCOMPARE(CardMenuModel::titles(cards.menu(item)), (QStringList{"Show details", "Copy content"}));
    }

    // Covers neighbouring cards whose events overlap. The late leave of a must not clear the hover
    // that b has already taken; only b's own leave ends it.
    void hoverEndsOnTheLastEnteredCard()
    {
        World world;
        const Item a = world.add(QStringLiteral("a"));
        const Item b = world.add(QStringLiteral("b"));
        ItemCardViewModel& cards = *world.cards;
        cards.pointerEntered(a);
        cards.pointerEntered(b); // B's enter before A's leave
        cards.pointerLeft(a);
        QCOMPARE(world.hovered, b.id);
        QVERIFY(cards.state(b.id).isHovering);
        cards.pointerLeft(b);
        QVERIFY(!world.hovered);
    }

    // A status change reports the item with its old updatedAt, unlike a change of assignee, which
    // sets a newer one.
    void statusChangeKeepsEveryOtherField()
    {
        World world;
        const Item item = world.add(QStringLiteral("x"), ItemStatus::inProgress);
        world.cards->trigger(item, CardMenuModel::Action::done);
        QCOMPARE(world.updated.size(), 1);
        QCOMPARE(world.updated.first().status, ItemStatus::done);
        QCOMPARE(world.updated.first().updatedAt, item.updatedAt);
        QCOMPARE(world.updated.first().content, item.content);
    }

    // Follows the assignee button and picker through assigning, repeating, removing and a member
    // who has left. Without hover or assignee the button is hidden; entering the card brings it
    // up.
    void assigneeChoices()
    {
        World world;
        BoardUser member;
        member.userId = QUuid::createUuid();
        member.email = QStringLiteral("ada@example.com");
        world.board.users = {member};
        Item item = world.add(QStringLiteral("x"));
        ItemCardViewModel& cards = *world.cards;
        QVERIFY(!cards.showsAssigneeButton(item));
        cards.pointerEntered(item);
        QVERIFY(cards.showsAssigneeButton(item));
        QCOMPARE(cards.assigneeHelpText(item), QStringLiteral("Assign to a board member"));

        cards.toggleAssigneePicker(item);
        QVERIFY(cards.state(item.id).isShowingAssigneePicker);
        cards.updateAssignee(item, member.userId);
        QCOMPARE(world.updated.size(), 1);
        QCOMPARE(world.updated.first().assignee, member.userId);
        // The item's own time lies in February 2025, so any current clock time is later.
        QVERIFY(world.updated.first().updatedAt > item.updatedAt);
        QVERIFY(!cards.state(item.id).isShowingAssigneePicker);

        // The callback only recorded the change, so the test puts the new assignee into its own
        // copy before going on.
        item.assignee = member.userId;
        QCOMPARE(cards.assigneeHelpText(item), QStringLiteral("Assigned to ada@example.com"));
        cards.toggleAssigneePicker(item);
        // Picking the current assignee closes the picker but reports nothing, so the count stays
        // at one.
        cards.updateAssignee(item, member.userId); // the same member again
        QCOMPARE(world.updated.size(), 1);
        QVERIFY(!cards.state(item.id).isShowingAssigneePicker);
        cards.updateAssignee(item, std::nullopt); // "Remove Assignee"
        QCOMPARE(world.updated.size(), 2);
        QVERIFY(!world.updated.last().assignee);

        // A member who left shows as unassigned; the editing card hides the button.
        world.board.users.clear();
        // The item still holds the member's id, but the lookup in the board's users finds no
        // match.
        QVERIFY(!cards.assignedUser(item));
        world.board.users = {member};
        // The pointer is still on the card and the member is back on the board, so editing alone
        // is what hides the button here.
        cards.startEditing(item, item.content);
        QVERIFY(!cards.showsAssigneeButton(item));
    }

    // Text made only of line breaks is refused, with no toast. Other text is copied as it stands,
    // with its outer spaces, whereas saving would trim them. While the card is being edited, the
    // unsaved text wins over the item's content.
    void copyTakesTheEditorsTextAndSkipsBlankText()
    {
        World world;
        const Item blank = world.add(QStringLiteral("\n\n\n"));
        const Item spaced = world.add(QStringLiteral("  words  "));
        ItemCardViewModel& cards = *world.cards;
        QVERIFY(!cards.copyContent(blank));
        QVERIFY(world.toasts.isEmpty());
        QVERIFY(cards.copyContent(spaced));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("  words  "));
        QCOMPARE(world.toasts, QStringList{"Copied item content"});
        cards.startEditing(spaced, spaced.content);
        cards.setEditedContent(spaced.id, QStringLiteral("unsaved"));
        QVERIFY(cards.copyContent(spaced));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("unsaved"));
    }

    // Checks the highlight while dragging and then the drop itself. A card refuses an empty list,
    // its own item and an id the board does not hold; an accepted drop is reported once and clears
    // the highlight.
    void mergeDrops()
    {
        World world;
        const Item target = world.add(QStringLiteral("target"));
        const Item dragged = world.add(QStringLiteral("dragged"));
        ItemCardViewModel& cards = *world.cards;
        const ItemTransfer self = ItemTransfer::fromItem(target);
        const ItemTransfer other = ItemTransfer::fromItem(dragged);

        cards.dragEntered(target, self);
        QVERIFY(!cards.state(target.id).isDropTargeted);
        cards.dragEntered(target, std::nullopt); // unreadable drag: highlight anyway
        QVERIFY(cards.state(target.id).isDropTargeted);
        // Ends the unreadable drag first, so the next highlight has to come from the readable one.
        cards.dragLeft(target);
        cards.dragEntered(target, other);
        QVERIFY(cards.state(target.id).isDropTargeted);

        QVERIFY(!cards.drop(target, {}));
        QVERIFY(!cards.drop(target, {self}));
        // Carries the right board id but a new item id, so the drop fails only because no such
        // item exists.
        ItemTransfer unknown{QUuid::createUuid(), world.board.id};
        QVERIFY(!cards.drop(target, {unknown}));
        QVERIFY(world.merged.isEmpty());
        // The list also holds the target itself; only the other item is merged.
        QVERIFY(cards.drop(target, {other, self}));
        QCOMPARE(world.merged.size(), 1);
        QCOMPARE(world.merged.first().first.id, target.id);
        QCOMPARE(world.merged.first().second, other);
        QVERIFY(!cards.state(target.id).isDropTargeted);

        // An archived item takes no drops.
        Item archived = target;
        // The same transfer was accepted a moment ago and its item is still on the board, so the
        // archive time alone makes this drop fail.
        archived.archivedAt = QDateTime::currentDateTimeUtc();
        QVERIFY(!cards.drop(archived, {other}));
    }

    void improveTextAllowance_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<bool>("requested");
        // Here setAiAllowance is never called and the remaining value goes unused. An allowance
        // not yet known refuses the request just like one that is used up.
        QTest::newRow("absent") << false << 0 << false;
        QTest::newRow("none left") << true << 0 << false;
        QTest::newRow("one left") << true << 1 << true;
    }

    // A refused request shows the limit message and leaves the card idle. An allowed one is
    // working as soon as improveText returns, and stays so until the answer comes.
    void improveTextAllowance()
    {
        QFETCH(bool, loaded);
        QFETCH(int, remaining);
        QFETCH(bool, requested);
        World world;
        const Item item = world.add(tenWords);
        ItemCardViewModel& cards = *world.cards;
        // The last two numbers add up to the first: with one left the model gets 10, 9 and 1.
        if (loaded)
            cards.setAiAllowance(EntitlementsStatus{10, 10 - remaining, remaining});
        cards.improveText(item);
        QCOMPARE(world.improveCalls, requested ? 1 : 0);
        if (!requested) {
            QCOMPARE(world.toasts, QStringList{ItemCardViewModel::aiLimitMessage()});
            QCOMPARE(cards.state(item.id).magicState, ItemCardMagicState{});
            return;
        }
        QVERIFY(cards.state(item.id).magicState.isWorking);
        world.answerWith(QStringLiteral("\n  Better words.  \n"));
        // The suspended coroutine resumes through the event loop, which this macro keeps running
        // while it waits.
        QTRY_VERIFY(!cards.state(item.id).magicState.isWorking);
        // The proposal is kept exactly as received; the outer white space goes only when it is
        // accepted.
        QCOMPARE(cards.state(item.id).magicState.result, QStringLiteral("\n  Better words.  \n"));
    }

    void proposalButtons()
    {
        World world;
        const Item item = world.add(tenWords);
        ItemCardViewModel& cards = *world.cards;
        // Ten left is enough for the five requests this test makes.
        cards.setAiAllowance(EntitlementsStatus{10, 0, 10});
        // Runs one request to its proposal. It relies on the step before having cleared the old
        // result, or the wait would end at once on that one. By default a failed wait leaves only
        // this lambda, not the test.
        auto propose = [&](const QString& text) {
            cards.improveText(item);
            world.answerWith(text);
            QTRY_VERIFY(cards.state(item.id).magicState.result.has_value());
        };

        propose(QStringLiteral("\n\nBetter.\n"));
        cards.acceptProposal(item);
        QCOMPARE(world.updated.size(), 1);
        QCOMPARE(world.updated.first().content, QStringLiteral("Better."));
        QCOMPARE(cards.state(item.id).magicState, ItemCardMagicState{});

        propose(QStringLiteral("Edited proposal"));
        // Moves the proposal into the editor without saving it. Cancelling the editor afterwards
        // therefore still leaves one reported update, the accepted one.
        cards.editProposal(item);
        QCOMPARE(world.editing, item.id);
        QCOMPARE(cards.state(item.id).editedContent, QStringLiteral("Edited proposal"));
        QVERIFY(!cards.state(item.id).magicState.isShown());
        cards.cancelEditing(item);
        QCOMPARE(world.updated.size(), 1);

        propose(QStringLiteral("Dropped"));
        cards.cancelProposal(item);
        QVERIFY(!cards.state(item.id).magicState.isShown());
        QCOMPARE(world.updated.size(), 1);

        // A failed request returns to idle without a proposal.
        cards.improveText(item);
        world.answerWith(std::nullopt);
        // Waits for the end of the work rather than for a result, since a failed request never
        // sets one.
        QTRY_VERIFY(!cards.state(item.id).magicState.isWorking);
        QVERIFY(!cards.state(item.id).magicState.result);

        // Accepting after the board became inactive only closes the overlay.
        propose(QStringLiteral("Late"));
        // Switched off only after the proposal has arrived, because improveText does nothing on an
        // inactive board.
        world.board.isActive = false;
        cards.acceptProposal(item);
        QCOMPARE(world.updated.size(), 1);
        QVERIFY(!cards.state(item.id).magicState.isShown());
    }
};

QTEST_MAIN(ItemCardViewModelTest)
#include "ItemCardViewModelTest.moc"

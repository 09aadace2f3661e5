// A change that waits for a sync of its board meets what that sync brings
// as the sync itself would, and waits no longer than the syncs already
// running. Here the sync's request waits at the service, unapplied, while
// the change is made and another member changes the item; it is applied
// after them, so its answer carries the other member's change.

#include "TwoComputers.h"

#include "boards/BoardViewModel.h"
#include "persistence/LocalDataService.h"
#include "support/WaitUntil.h"

#include "model/ItemTransfer.h"

#include <QSignalSpy>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

enum class Field { content, status, assignee, archive, deletion, merge };

QString syncPath(const QUuid& boardId)
{
    return QStringLiteral("/api/boards/%1/sync").arg(uuidText(boardId));
}

// The item with `field` set the way its member sets it (Bob only edits,
// sets the status or assigns).
Item changedBy(Item item, Field field, bool bob, const QUuid& assignee)
{
    switch (field) {
    case Field::content:
        item.content = bob ? QStringLiteral("Bob's words") : QStringLiteral("Alice's words");
        break;
    case Field::status:
        item.status = bob ? ItemStatus::done : ItemStatus::inProgress;
        break;
    case Field::assignee:
        item.assignee = assignee;
        break;
    case Field::archive:
    case Field::deletion:
    case Field::merge:
        break;
    }
    return item;
}

// Whether the service's copy holds what `field` was given.
bool holds(const std::optional<RemoteItem>& item, Field field, bool bob, const QUuid& assignee)
{
    if (field == Field::deletion)
        return !item;
    if (!item)
        return false;
    switch (field) {
    case Field::content:
        return item->content == (bob ? QStringLiteral("Bob's words") : QStringLiteral("Alice's words"));
    case Field::status:
        return item->status == (bob ? QStringLiteral("DONE") : QStringLiteral("IN_PROGRESS"));
    case Field::assignee:
        return item->assignee == assignee;
    case Field::archive:
        return item->archivedAt.has_value();
    case Field::merge:
        return item->content.endsWith(QStringLiteral("\n\nBeta"));
    case Field::deletion:
        break;
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Field)

class WaitingChangeTest : public QObject {
    Q_OBJECT

    // Alice changes `field` of the item on Plans, as its views do.
    static QCoro::Task<BoardViewModel::MoveResult> aliceChanges(TwoComputers& world, const QUuid& itemId, Field field,
                                                                QUuid betaId = {})
    {
        Computer& a = world.a;
        const Board plans = a.board(world.plans);
        const Item item = a.item(world.plans, itemId);
        switch (field) {
        case Field::status:
            a.vm().setSelectedBoard(plans);
            co_return co_await a.vm().changeItemStatus(item, ItemStatus::inProgress, a.context());
        case Field::archive:
            co_await a.vm().archiveItem(item, plans, a.context());
            break;
        case Field::deletion:
            co_await a.vm().deleteItem(item, plans, a.context());
            break;
        case Field::merge:
            co_await a.vm().mergeItem(ItemTransfer::fromItem(a.item(world.plans, betaId)), item, plans, a.context());
            break;
        case Field::content:
        case Field::assignee:
            co_await a.vm().updateItem(changedBy(item, field, false, world.alice), plans, a.context());
            break;
        }
        co_return BoardViewModel::MoveResult{};
    }

    // Bob changes `field` of the item, and the service answers him.
    static void bobChanges(TwoComputers& world, const QUuid& itemId, Field field)
    {
        Computer& b = world.b;
        const Board plans = b.board(world.plans);
        const Item item = b.item(world.plans, itemId);
        if (field == Field::status) {
            b.vm().setSelectedBoard(plans);
            const BoardViewModel::MoveResult moved
                = QCoro::waitFor(b.vm().changeItemStatus(item, ItemStatus::done, b.context()));
            QVERIFY2(!moved.isError, qPrintable(moved.message));
            return;
        }
        QVERIFY(QCoro::waitFor(b.vm().updateItem(changedBy(item, field, true, world.bob), plans, b.context())));
        QVERIFY(b.lastToast().contains(QStringLiteral("Item updated")));
    }

    static int toldSince(const Computer& computer, qsizetype from, const QString& words)
    {
        int told = 0;
        for (qsizetype index = from; index < computer.toastLog.size(); ++index)
            told += computer.toastLog.at(index).message.contains(words) ? 1 : 0;
        return told;
    }

private slots:
    // Alice changes a field while her sync of the board is out; Bob then
    // changes the same field, or another, and is answered; Alice's sync is
    // applied after both. The same field stays Bob's, and so does the item
    // Alice deleted, and Alice hears so, once, as a sync would tell her;
    // another field of Bob's stands beside Alice's change.
    void aWaitingChangeMeetsAnotherMembersLaterChange_data()
    {
        QTest::addColumn<Field>("alices");
        QTest::addColumn<Field>("bobs");
        QTest::addColumn<QString>("told"); // what Alice hears her change gave way to; empty: it is made
        const QString replaced = QStringLiteral("was replaced by the version on the server");
        const QString back = QStringLiteral("which you deleted, was changed on another computer and is back");
        QTest::newRow("Alice's text, Bob's text") << Field::content << Field::content << replaced;
        QTest::newRow("Alice's text, Bob's status") << Field::content << Field::status << QString();
        QTest::newRow("Alice's status, Bob's text") << Field::status << Field::content << QString();
        QTest::newRow("Alice's status, Bob's status") << Field::status << Field::status << replaced;
        QTest::newRow("Alice's assignee, Bob's text") << Field::assignee << Field::content << QString();
        QTest::newRow("Alice's assignee, Bob's status") << Field::assignee << Field::status << QString();
        QTest::newRow("Alice's assignee, Bob's assignee") << Field::assignee << Field::assignee << replaced;
        QTest::newRow("Alice archives, Bob's text") << Field::archive << Field::content << QString();
        QTest::newRow("Alice deletes, Bob's text") << Field::deletion << Field::content << back;
        QTest::newRow("Alice deletes, Bob's status") << Field::deletion << Field::status << back;
        QTest::newRow("Alice merges into it, Bob's text")
            << Field::merge << Field::content << QStringLiteral("is back: the item it was merged into was changed");
        QTest::newRow("Alice merges into it, Bob's status") << Field::merge << Field::status << QString();
    }

    void aWaitingChangeMeetsAnotherMembersLaterChange()
    {
        QFETCH(Field, alices);
        QFETCH(Field, bobs);
        QFETCH(QString, told);
        TwoComputers world;
        Computer& a = world.a;
        const QList<Item> items = world.shared(world.plans, {QStringLiteral("A1 review"), QStringLiteral("Beta")});
        const Item item = items.at(0);
        const QUuid betaId = items.at(1).id;
        const qsizetype toastsBefore = a.toastLog.size();

        world.service.holdNextRequest("POST", syncPath(world.plans));
        QCoro::Task<bool> sync = a.vm().syncBoard(a.board(world.plans), a.context(), false);
        QVERIFY(waitUntil([&] { return world.service.http().heldAnswerCount() == 1; }));
        QCoro::Task<BoardViewModel::MoveResult> change = aliceChanges(world, item.id, alices, betaId);
        QVERIFY(waitUntil([&] { return change.isReady() || a.vm().itemOperationsInFlight(); }));
        QVERIFY(!change.isReady());
        bobChanges(world, item.id, bobs);
        world.service.releaseHeldAnswers();
        QVERIFY(QCoro::waitFor(std::move(sync)));
        const BoardViewModel::MoveResult moved = QCoro::waitFor(std::move(change));

        const bool gaveWay = !told.isEmpty();
        QVERIFY2(holds(world.service.item(world.plans, item.id), bobs, true, world.bob),
                 "Bob's answered change was undone");
        QCOMPARE(holds(world.service.item(world.plans, item.id), alices, false, world.alice), !gaveWay);
        // A merge is whole, or not made: the item dragged is gone only with its text held.
        if (alices == Field::merge)
            QCOMPARE(world.service.item(world.plans, betaId).has_value(), gaveWay);
        // Told once: by a toast, or by the status change's own words.
        const auto toldTimes = [&](const QString& words) {
            return toldSince(a, toastsBefore, words) + (moved.message.contains(words) ? 1 : 0);
        };
        if (gaveWay)
            QCOMPARE(toldTimes(told), 1);
        QCOMPARE(moved.isError, gaveWay && alices == Field::status);
        for (const QString& wrong : {QStringLiteral("changed by someone else"), QStringLiteral("replaced"),
                                     QStringLiteral("is back"), QStringLiteral("Couldn't")}) {
            if (!gaveWay || !told.contains(wrong))
                QCOMPARE(toldTimes(wrong), 0);
        }

        world.syncEverywhere();
        for (Computer* computer : {&world.a, &world.b}) {
            const QString wrong = differsWhollyFromService(world, *computer, world.plans);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
        QVERIFY(holds(world.service.item(world.plans, item.id), bobs, true, world.bob));
        if (gaveWay)
            QCOMPARE(toldTimes(told), 1);
    }

    // During a sync Alice edits an item and a moment later sets it Done;
    // the edit's answer is lost. The edit carries only the text, so the
    // status change's own words are true however it ends.
    void aStatusChangeAfterAWaitingEditIsToldAsItEnds()
    {
        TwoComputers world;
        Computer& a = world.a;
        const Item item = world.shared(world.plans, QStringLiteral("Alpha task"));
        world.service.holdNextAnswer("POST", syncPath(world.plans));
        QCoro::Task<bool> sync = a.vm().syncBoard(a.board(world.plans), a.context(), false);
        QVERIFY(waitUntil([&] { return world.service.http().heldAnswerCount() == 1; }));
        const Board plans = a.board(world.plans);
        Item edited = a.item(world.plans, item.id);
        edited.content = QStringLiteral("Alpha task v2");
        QCoro::Task<bool> editing = a.vm().updateItem(edited, plans, a.context());
        a.vm().setSelectedBoard(a.board(world.plans));
        QCoro::Task<BoardViewModel::MoveResult> status
            = a.vm().changeItemStatus(a.item(world.plans, item.id), ItemStatus::done, a.context());
        QVERIFY(waitUntil([&] { return a.vm().itemOperationsInFlightCount() >= 2; }));
        world.service.loseNextAnswer("PATCH", world.itemPath(world.plans, item.id));
        world.service.releaseHeldAnswers();
        QVERIFY(QCoro::waitFor(std::move(sync)));
        QVERIFY(QCoro::waitFor(std::move(editing)));
        const BoardViewModel::MoveResult moved = QCoro::waitFor(std::move(status));

        world.syncEverywhere();
        const RemoteItem there = *world.service.item(world.plans, item.id);
        QCOMPARE(there.content, QStringLiteral("Alpha task v2"));
        QCOMPARE(there.status == QStringLiteral("DONE"), !moved.isError);
        const QString wrong = differsWhollyFromService(world, a, world.plans);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // A move between two cloud boards made while the source syncs goes
    // before a sync of the target that starts as the source's ends: its
    // wait is no longer than the sync that ran when it was made, even
    // should that later sync never be answered.
    void aWaitingMoveGoesBeforeASyncThatStartsLater()
    {
        TwoComputers world;
        Computer& a = world.a;
        const Item item = world.shared(world.plans, QStringLiteral("Alpha task"));
        world.service.holdNextAnswer("POST", syncPath(world.plans));
        world.service.holdNextAnswer("POST", syncPath(world.chores));
        QCoro::Task<bool> sync = a.vm().syncBoard(a.board(world.plans), a.context(), false);
        QVERIFY(waitUntil([&] { return world.service.http().heldAnswerCount() == 1; }));
        QCoro::Task<BoardViewModel::MoveResult> move
            = a.vm().moveItem(item.id, a.board(world.plans), a.board(world.chores), a.context());
        QVERIFY(waitUntil([&] { return a.vm().itemOperationsInFlight(); }));

        // As the source's sync ends, a sync of the target starts.
        std::optional<QCoro::Task<bool>> laterSync;
        const auto connection = connect(&a.vm(), &BoardViewModel::syncingBoardsChanged, this, [&] {
            if (!laterSync && !a.vm().syncingBoards().contains(world.plans))
                laterSync.emplace(a.vm().syncBoard(a.board(world.chores), a.context(), false));
        });
        world.service.http().releaseHeldAnswers(); // the source's answer only
        QVERIFY(QCoro::waitFor(std::move(sync)));
        disconnect(connection);
        QVERIFY(laterSync);
        // The move ends while the later sync's answer is still held.
        QVERIFY(waitUntil([&] { return move.isReady(); }));
        const BoardViewModel::MoveResult moved = QCoro::waitFor(std::move(move));
        QVERIFY2(!moved.isError, qPrintable(moved.message));
        QVERIFY(world.service.item(world.chores, item.id));

        QVERIFY(waitUntil([&] { return world.service.http().heldAnswerCount() == 1; }));
        world.service.releaseHeldAnswers();
        QCoro::waitFor(std::move(*laterSync));
        world.syncEverywhere();
        for (const QUuid& boardId : {world.plans, world.chores}) {
            const QString wrong = differsWhollyFromService(world, a, boardId);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }

    // Alice moves a card to another cloud board and edits or deletes it a
    // moment later, while the move's request is out: the change waits for
    // the move's answer and goes on the board and revision it gave, and
    // nobody is told of anyone else's change.
    void aChangeAMomentAfterAMoveGoesWhereTheMoveTookIt_data()
    {
        QTest::addColumn<bool>("deletes"); // else edits
        QTest::newRow("edit") << false;
        QTest::newRow("delete") << true;
    }

    void aChangeAMomentAfterAMoveGoesWhereTheMoveTookIt()
    {
        QFETCH(bool, deletes);
        TwoComputers world;
        Computer& a = world.a;
        const Item item = world.shared(world.plans, QStringLiteral("Alpha task"));
        const qsizetype toastsBefore = a.toastLog.size();
        world.service.holdNextAnswer("PATCH", world.itemPath(world.chores, item.id));
        world.service.holdNextAnswer("PATCH", world.itemPath(world.plans, item.id));
        QCoro::Task<BoardViewModel::MoveResult> move
            = a.vm().moveItem(item.id, a.board(world.plans), a.board(world.chores), a.context());
        QVERIFY(waitUntil([&] { return world.service.http().heldAnswerCount() == 1; }));
        const QUuid shownOn = a.listed(world.chores, item.id) ? world.chores : world.plans;
        Item edited = a.item(shownOn, item.id);
        edited.content = QStringLiteral("Alpha task, edited");
        QCoro::Task<> changing = deletes ? a.vm().deleteItem(edited, a.board(shownOn), a.context())
                                         : [](QCoro::Task<bool> task) -> QCoro::Task<> { co_await std::move(task); }(
                                               a.vm().updateItem(edited, a.board(shownOn), a.context()));
        world.service.releaseHeldAnswers();
        const BoardViewModel::MoveResult moved = QCoro::waitFor(std::move(move));
        QCoro::waitFor(std::move(changing));
        QVERIFY2(!moved.isError, qPrintable(moved.message));

        const std::optional<RemoteItem> there = world.service.item(world.chores, item.id);
        QCOMPARE(there.has_value(), !deletes);
        if (!deletes)
            QCOMPARE(there->content, QStringLiteral("Alpha task, edited"));
        QVERIFY(!world.service.item(world.plans, item.id));
        QCOMPARE(toldSince(a, toastsBefore, QStringLiteral("Couldn't")), 0);
        QCOMPARE(toldSince(a, toastsBefore, QStringLiteral("someone else")), 0);
        world.syncEverywhere();
        for (const QUuid& boardId : {world.plans, world.chores}) {
            const QString wrong = differsWhollyFromService(world, a, boardId);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }
};

QTEST_GUILESS_MAIN(WaitingChangeTest)
#include "WaitingChangeTest.moc"

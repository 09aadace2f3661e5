#include "TwoComputers.h"
#include "support/OneWriteRefused.h"
#include "support/RefusingVfs.h"
#include "support/WaitUntil.h"

#include "model/ItemTransfer.h"

#include <QJsonObject>
#include <QTest>

#include <algorithm>

using namespace pellor;
using namespace pellor::test;

namespace {

// How the app ends while a change's request is out.
enum class Ending { quit, kill };

// What the service does with the request that is out.
enum class Fate { applied, notApplied };

} // namespace

Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(Fate)

// Changes cut off halfway: by the app ending while their request is out, by
// a write the store refuses, by a sign-out, or by a second change of the
// same item. Whatever ends them, after the next start and sync the item is
// on the service and here once, as the change left it or as it was.
class ChangeCutOffTest : public QObject {
    Q_OBJECT

private slots:
    // Alice moves a card from Plans onto her local board; the app ends
    // while the deletion on Plans is out. Bob may edit the item meanwhile.
    void aMoveOffTheCloudCutOffEndsWithTheItemOnce_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<Fate>("fate");
        QTest::addColumn<bool>("bobEdits");
        for (const Ending ending : {Ending::quit, Ending::kill}) {
            const char* how = ending == Ending::quit ? "quit" : "kill";
            QTest::addRow("%s, applied", how) << ending << Fate::applied << false;
            QTest::addRow("%s, not applied", how) << ending << Fate::notApplied << false;
            QTest::addRow("%s, not applied, edited on both sides", how) << ending << Fate::notApplied << true;
        }
    }

    void aMoveOffTheCloudCutOffEndsWithTheItemOnce()
    {
        QFETCH(Ending, ending);
        QFETCH(Fate, fate);
        QFETCH(bool, bobEdits);
        TwoComputers world;
        Computer& alice = world.a;
        const QString content = QStringLiteral("varnish the door");
        const Item item = world.shared(world.plans, content);
        const QString path = world.itemPath(world.plans, item.id);
        if (fate == Fate::applied)
            world.service.holdNextAnswer("DELETE", path);
        else
            world.service.failNext("DELETE", path, heldUnreadableAnswer());
        QObject::connect(&world.service.http(), &FakeService::requestReceived, &world.service,
                         [&](const RecordedRequest& request) {
                             if (ending == Ending::kill && request.method == "DELETE" && request.path == path)
                                 alice.keepWhatAKillLeaves();
                         });

        QCoro::Task<BoardViewModel::MoveResult> move = alice.vm().moveItem(
            item.id, alice.board(world.plans), alice.board(alice.localBoardId), alice.context());
        QVERIFY(waitUntil([&] { return world.service.http().count("DELETE", path) == 1; }));
        if (ending == Ending::quit)
            alice.harness->engine.reset();
        world.service.releaseHeldAnswers();
        QCoro::waitFor(std::move(move));
        if (ending == Ending::quit)
            alice.restart();
        else
            alice.restartAfterKill();

        QString alicesText = content;
        const QString bobsText = QStringLiteral("varnish the door twice");
        if (bobEdits) {
            Item bobs = world.b.item(world.plans, item.id);
            bobs.content = bobsText;
            QVERIFY(QCoro::waitFor(world.b.vm().updateItem(bobs, world.b.board(world.plans), world.b.context())));
            const std::optional<Board> local = alice.vm().board(alice.localBoardId);
            QVERIFY(local && local->items.size() == 1);
            Item alices = local->items.first();
            alicesText = alices.content = QStringLiteral("varnish the front door");
            QVERIFY(QCoro::waitFor(alice.vm().updateItem(alices, *local, alice.context())));
        }
        QVERIFY(alice.refreshEverything({world.plans, world.chores}));
        world.syncEverywhere(2);

        // Alice's item is on her local board once, as she left it; with its
        // own id again once the cloud board let it go.
        QCOMPARE(alice.storedWith(alice.localBoardId, alicesText), 1);
        QCOMPARE(alice.listedWith(alice.localBoardId, alicesText), 1);
        if (!bobEdits)
            QCOMPARE(alice.stored(item.id)->boardId, alice.localBoardId);
        if (bobEdits) {
            // Bob's edit brings his copy back on Plans, and Alice hears of it.
            QCOMPARE(world.onServiceWith(world.plans, bobsText), 1);
            QCOMPARE(alice.storedWith(world.plans, bobsText), 1);
            QVERIFY(alice.told(QStringLiteral("is back")));
        } else {
            QVERIFY(world.service.items(world.plans).isEmpty());
            QVERIFY(alice.harness->storedItems(world.plans).isEmpty());
            QVERIFY(world.b.harness->storedItems(world.plans).isEmpty());
        }
    }

    // The card moved onto a local board shows there at once; moved back
    // while the first move is out, it is refused with words that say so,
    // and ends once, wherever the first move's answer leaves it.
    void aMoveBackWhileTheFirstIsOutIsRefused_data()
    {
        QTest::addColumn<bool>("firstSucceeds");
        QTest::newRow("the first move fails") << false;
        QTest::newRow("the first move succeeds") << true;
    }

    void aMoveBackWhileTheFirstIsOutIsRefused()
    {
        QFETCH(bool, firstSucceeds);
        TwoComputers world;
        Computer& alice = world.a;
        const QString content = QStringLiteral("return the ladder");
        const Item item = world.shared(world.plans, content);
        const QString path = world.itemPath(world.plans, item.id);
        if (firstSucceeds)
            world.service.holdNextAnswer("DELETE", path);
        else
            world.service.failNext("DELETE", path, heldFailure(500, QStringLiteral("SERVER_ERROR")));

        QCoro::Task<BoardViewModel::MoveResult> first = alice.vm().moveItem(
            item.id, alice.board(world.plans), alice.board(alice.localBoardId), alice.context());
        QVERIFY(waitUntil([&] { return world.service.http().count("DELETE", path) == 1; }));
        const QList<Item> onLocal = alice.board(alice.localBoardId).items;
        QCOMPARE(onLocal.size(), 1);
        const qsizetype requestsBefore = world.service.http().requests().size();
        const BoardViewModel::MoveResult back = QCoro::waitFor(alice.vm().moveItem(
            onLocal.first().id, alice.board(alice.localBoardId), alice.board(world.plans), alice.context()));
        QVERIFY(back.isError);
        QVERIFY2(back.message.contains(QStringLiteral("has not ended yet")), qPrintable(back.message));
        QCOMPARE(world.service.http().requests().size(), requestsBefore);

        world.service.releaseHeldAnswers();
        const BoardViewModel::MoveResult ended = QCoro::waitFor(std::move(first));
        QCOMPARE(ended.isError, !firstSucceeds);
        if (firstSucceeds) {
            // Ended, it may move again.
            const QList<Item> moved = alice.board(alice.localBoardId).items;
            QCOMPARE(moved.size(), 1);
            QCOMPARE(moved.first().id, item.id);
            QVERIFY(!QCoro::waitFor(alice.vm().moveItem(item.id, alice.board(alice.localBoardId),
                                                        alice.board(world.plans), alice.context()))
                         .isError);
        }
        QVERIFY(alice.refreshEverything({world.plans, world.chores}));
        QCOMPARE(world.onServiceWith(world.plans, content), 1);
        QCOMPARE(alice.storedWith(world.plans, content), 1);
        QCOMPARE(alice.listedWith(world.plans, content), 1);
        QCOMPARE(alice.storedWith(alice.localBoardId, content), 0);
        QCOMPARE(alice.listedWith(alice.localBoardId, content), 0);
    }

    // Alice logs out while a move waits for its answer, which is lost: the
    // sign-out waits for it, and what the move left waiting goes up before
    // the cloud boards leave. The item ends once, and shows where it is.
    void aSignOutWaitsForAMoveOnItsWay_data()
    {
        QTest::addColumn<bool>("offTheCloud"); // Plans to her local board, else the other way
        QTest::addColumn<Fate>("fate");
        QTest::newRow("off the cloud, not applied") << true << Fate::notApplied;
        QTest::newRow("off the cloud, applied") << true << Fate::applied;
        QTest::newRow("onto the cloud, not applied") << false << Fate::notApplied;
        QTest::newRow("onto the cloud, applied") << false << Fate::applied;
    }

    void aSignOutWaitsForAMoveOnItsWay()
    {
        QFETCH(bool, offTheCloud);
        QFETCH(Fate, fate);
        TwoComputers world;
        Computer& alice = world.a;
        const QString content = QStringLiteral("sweep the porch");
        const Item item = offTheCloud ? world.shared(world.plans, content) : alice.add(alice.localBoardId, content);
        const QUuid source = offTheCloud ? world.plans : alice.localBoardId;
        const QUuid target = offTheCloud ? alice.localBoardId : world.plans;
        const QByteArray method = offTheCloud ? "DELETE" : "POST";
        const auto carries = [&](const RecordedRequest& request) {
            return request.method == method && request.path.contains(QStringLiteral("/items/"));
        };
        bool arrived = false;
        QObject::connect(&world.service.http(), &FakeService::requestReceived, &world.service,
                         [&](const RecordedRequest& request) {
                             if (arrived || !carries(request))
                                 return;
                             arrived = true;
                             if (fate == Fate::applied)
                                 world.service.loseNextAnswer(request.method, request.path);
                             else
                                 world.service.failNext(request.method, request.path, heldUnreadableAnswer());
                         });

        QCoro::Task<BoardViewModel::MoveResult> move
            = alice.vm().moveItem(item.id, alice.board(source), alice.board(target), alice.context());
        QVERIFY(waitUntil([&] { return arrived; }));
        QCoro::Task<int> upload = alice.vm().uploadUnsyncedCloudChanges(alice.context());
        if (fate == Fate::notApplied) {
            // One change on its way, as the sign-out says.
            QCOMPARE(alice.vm().itemOperationsInFlightCount(), 1);
            QVERIFY(!upload.isReady());
            world.service.releaseHeldAnswers();
        }
        QCoro::waitFor(std::move(move));
        QCOMPARE(QCoro::waitFor(std::move(upload)), 0);
        QVERIFY(QCoro::waitFor(alice.vm().clearCloudData(alice.context())));

        // Once on the service or once here, never both, never neither.
        const int onService = world.onServiceWith(world.plans, content);
        const int here = alice.storedWith(alice.localBoardId, content);
        QCOMPARE(onService + here, 1);
        QCOMPARE(alice.listedWith(alice.localBoardId, content), here);
        QCOMPARE(here, offTheCloud ? 1 : 0);
    }

    // Signed out at once (the service turned the tokens down, say) while a
    // move onto Plans waits for an answer that never comes: the cloud boards
    // leave, and the item is back on Alice's local board, shown there.
    void aSignOutThatCannotWaitGivesAMovedItemBack()
    {
        TwoComputers world;
        Computer& alice = world.a;
        const QString content = QStringLiteral("fold the towels");
        const Item item = alice.add(alice.localBoardId, content);
        bool arrived = false;
        QObject::connect(&world.service.http(), &FakeService::requestReceived, &world.service,
                         [&](const RecordedRequest& request) {
                             if (arrived || request.method != "POST" || !request.path.contains(QStringLiteral("/items/")))
                                 return;
                             arrived = true;
                             world.service.failNext(request.method, request.path, heldUnreadableAnswer());
                         });

        QCoro::Task<BoardViewModel::MoveResult> move = alice.vm().moveItem(
            item.id, alice.board(alice.localBoardId), alice.board(world.plans), alice.context());
        QVERIFY(waitUntil([&] { return arrived; }));
        QCOMPARE(alice.listedWith(alice.localBoardId, content), 0);
        QVERIFY(QCoro::waitFor(alice.vm().clearCloudData(alice.context())));
        QCOMPARE(alice.listedWith(alice.localBoardId, content), 1);
        world.service.releaseHeldAnswers();
        QVERIFY(QCoro::waitFor(std::move(move)).isError);

        QCOMPARE(alice.storedWith(alice.localBoardId, content), 1);
        QCOMPARE(alice.listedWith(alice.localBoardId, content), 1);
        QCOMPARE(world.onServiceWith(world.plans, content), 0);
    }

    // The disk fills while an archive's request is out: the service takes
    // it, the store refuses its answer. Once there is room, the next sync
    // brings the archive here, and a later edit keeps it.
    void anArchiveWhoseAnswerTheDiskRefusedArrivesWithTheNextSync()
    {
        const RefusingVfs::Allowing allowing;
        TwoComputers world;
        Computer& alice = world.a;
        const Item item = world.shared(world.plans, QStringLiteral("file the receipts"));
        // On the board shown, an answer's revision may move its checkpoint.
        QCoro::waitFor(alice.vm().selectBoard(alice.board(world.plans), alice.context()));
        const QString path = world.itemPath(world.plans, item.id);
        QObject::connect(&world.service.http(), &FakeService::requestReceived, &world.service,
                         [&](const RecordedRequest& request) {
                             if (request.method == "PATCH" && request.path == path)
                                 RefusingVfs::refuse();
                         });
        QCoro::waitFor(alice.vm().archiveItem(alice.item(world.plans, item.id), alice.board(world.plans),
                                              alice.context()));
        QVERIFY(RefusingVfs::refusedWrites() > 0);
        QVERIFY(world.service.item(world.plans, item.id)->archivedAt.has_value());
        RefusingVfs::allow();
        QObject::disconnect(&world.service.http(), &FakeService::requestReceived, &world.service, nullptr);

        QVERIFY(alice.sync(world.plans));
        LocalItem stored = *alice.stored(item.id);
        QVERIFY(stored.archivedAt.has_value());
        QVERIFY(stored.didSync);
        QCOMPARE(stored.revision, world.service.item(world.plans, item.id)->revision);

        Item edited = alice.item(world.plans, item.id);
        edited.content = QStringLiteral("file the receipts by March");
        QVERIFY(QCoro::waitFor(alice.vm().updateItem(edited, alice.board(world.plans), alice.context())));
        world.syncEverywhere(2);
        const RemoteItem onService = *world.service.item(world.plans, item.id);
        QCOMPARE(onService.content, edited.content);
        QVERIFY(onService.archivedAt.has_value());
        for (Computer* computer : {&world.a, &world.b}) {
            QVERIFY(computer->stored(item.id)->archivedAt.has_value());
            QCOMPARE(computer->stored(item.id)->content, edited.content);
            QVERIFY(computer->stored(item.id)->didSync);
        }
    }

    // Bob deletes an item; Alice edits it while a sync of the board runs,
    // and the disk fills before the edit's refusal arrives. The sync left
    // the deletion for the edit; nothing the store refuses keeps the item
    // here for good: with room, the next sync removes it, and says why.
    void aDeletionHeldForAnEditIsCarriedOutLater()
    {
        const RefusingVfs::Allowing allowing;
        TwoComputers world;
        Computer& alice = world.a;
        const Item item = world.shared(world.plans, QStringLiteral("book the hall"));
        QCoro::waitFor(world.b.vm().deleteItem(world.b.item(world.plans, item.id), world.b.board(world.plans),
                                               world.b.context()));
        const QString path = world.itemPath(world.plans, item.id);
        world.service.failNext("PATCH", path, heldFailure(404, QStringLiteral("ITEM_NOT_FOUND")));

        Item edited = alice.item(world.plans, item.id);
        edited.content = QStringLiteral("book the hall for Sunday");
        QCoro::Task<bool> edit = alice.vm().updateItem(edited, alice.board(world.plans), alice.context());
        QVERIFY(waitUntil([&] { return world.service.http().count("PATCH", path) == 1; }));
        QVERIFY(alice.sync(world.plans));
        QVERIFY(alice.stored(item.id).has_value()); // left for the edit
        RefusingVfs::refuse();
        world.service.releaseHeldAnswers();
        QCoro::waitFor(std::move(edit));
        RefusingVfs::allow();

        QVERIFY(alice.sync(world.plans));
        QVERIFY(alice.sync(world.plans));
        QVERIFY(!alice.stored(item.id).has_value());
        QVERIFY(!alice.listed(world.plans, item.id).has_value());
        QVERIFY(!world.service.item(world.plans, item.id).has_value());
        QVERIFY(alice.told(QStringLiteral("was deleted on another computer")));
    }

    // Bob deletes an item while Alice's move of it to Chores is out; her
    // sync meanwhile leaves the row for the move, whose refusal comes when
    // the disk has filled, so the row it leaves cannot be removed. With
    // room, the next sync removes it.
    void aRowLeftForAFailedMoveGoesWithTheNextSync()
    {
        const RefusingVfs::Allowing allowing;
        TwoComputers world;
        Computer& alice = world.a;
        const Item item = world.shared(world.plans, QStringLiteral("sort the screws"));
        QVERIFY(alice.sync(world.chores));
        const QString path = world.itemPath(world.chores, item.id);
        world.service.failNext("PATCH", path, heldFailure(404, QStringLiteral("ITEM_NOT_FOUND")));

        QCoro::Task<BoardViewModel::MoveResult> move = alice.vm().moveItem(
            item.id, alice.board(world.plans), alice.board(world.chores), alice.context());
        QVERIFY(waitUntil([&] { return world.service.http().count("PATCH", path) == 1; }));
        world.service.deleteItem(world.plans, item.id);
        QVERIFY(alice.sync(world.plans));
        RefusingVfs::refuse();
        world.service.releaseHeldAnswers();
        QVERIFY(QCoro::waitFor(std::move(move)).isError);
        RefusingVfs::allow();

        QVERIFY(alice.sync(world.plans));
        QVERIFY(!alice.stored(item.id).has_value());
        QVERIFY(!alice.listed(world.plans, item.id).has_value());
    }

    // Alice's access to Chores is taken away while her move to it is out;
    // the service had taken the move. The item does not come back on a board
    // this computer no longer holds, and leaves the one it left.
    void anAnswerAfterTheTargetWasTakenAwayWritesNothingThere()
    {
        TwoComputers world;
        Computer& alice = world.a;
        const Item item = world.shared(world.plans, QStringLiteral("oil the lock"));
        QVERIFY(alice.sync(world.chores));
        const QString path = world.itemPath(world.chores, item.id);
        world.service.holdNextAnswer("PATCH", path);

        QCoro::Task<BoardViewModel::MoveResult> move = alice.vm().moveItem(
            item.id, alice.board(world.plans), alice.board(world.chores), alice.context());
        QVERIFY(waitUntil([&] { return world.service.http().count("PATCH", path) == 1; }));
        world.service.removeMember(world.chores, world.alice);
        QVERIFY(!alice.sync(world.chores)); // refused: Chores is removed here
        QVERIFY(!alice.vm().board(world.chores));
        world.service.releaseHeldAnswers();
        QVERIFY(!QCoro::waitFor(std::move(move)).isError);

        QVERIFY(!alice.stored(item.id).has_value());
        QVERIFY(!alice.listed(world.plans, item.id).has_value());
        QVERIFY(alice.harness->storedItems(world.chores).isEmpty());
        QVERIFY(alice.sync(world.plans));
        QVERIFY(!alice.stored(item.id).has_value());
    }

    // Alice moves an item from her local board onto Chores, which she was
    // just removed from: the add is refused. The store refuses one of the
    // move's writes, or none: the move itself (nothing is sent), or the
    // removal of Chores that gives the item back. The item comes back to
    // her board once, and the move says it failed.
    void aMoveOntoABoardTakenAwayGivesTheItemBack_data()
    {
        QTest::addColumn<int>("refusedWrite"); // 0: none
        QTest::newRow("no write refused") << 0;
        QTest::newRow("the move refused") << 1;
        QTest::newRow("the board's removal refused") << 2;
    }

    void aMoveOntoABoardTakenAwayGivesTheItemBack()
    {
        QFETCH(int, refusedWrite);
        TwoComputers world;
        Computer& alice = world.a;
        const QString content = QStringLiteral("fetch the parcel");
        const Item item = alice.add(alice.localBoardId, content);
        world.service.removeMember(world.chores, world.alice);
        std::unique_ptr<OneWriteRefused> refusing;
        if (refusedWrite > 0)
            refusing = std::make_unique<OneWriteRefused>(alice.context().handle(), refusedWrite);

        const BoardViewModel::MoveResult moved = QCoro::waitFor(alice.vm().moveItem(
            item.id, alice.board(alice.localBoardId), alice.board(world.chores), alice.context()));
        QVERIFY(moved.isError);
        QVERIFY(refusedWrite == 0 || (refusing && refusing->refused()));
        refusing.reset();

        QVERIFY(QCoro::waitFor(alice.vm().refreshAllBoards(alice.context(), false)));
        QVERIFY(alice.sync(world.plans));
        QCOMPARE(alice.storedWith(alice.localBoardId, content), 1);
        QCOMPARE(alice.listedWith(alice.localBoardId, content), 1);
        QVERIFY(!alice.vm().board(world.chores));
        QVERIFY(!alice.harness->boardStored(world.chores));
        QCOMPARE(world.onServiceWith(world.chores, content), 0);
        alice.restart();
        QCOMPARE(alice.storedWith(alice.localBoardId, content), 1);
        QCOMPARE(alice.listedWith(alice.localBoardId, content), 1);
    }

    // Alice merges one item into another while her connection drops every
    // request: the merge stands here, and goes up with her next sync. Should
    // Bob have edited the item she merged into meanwhile, his text stands,
    // she is told, and the item she merged away is back: nothing of either
    // is lost, and nothing is there twice.
    void aMergeTheServiceDidNotConfirmEndsWholeOrNotAtAll_data()
    {
        QTest::addColumn<bool>("bobEdits");
        QTest::newRow("nobody else changes it") << false;
        QTest::newRow("Bob edits the item merged into") << true;
    }

    void aMergeTheServiceDidNotConfirmEndsWholeOrNotAtAll()
    {
        QFETCH(bool, bobEdits);
        TwoComputers world;
        Computer& alice = world.a;
        const Item target = world.shared(world.plans, QStringLiteral("plan the trip"));
        const Item source = world.shared(world.plans, QStringLiteral("book the ferry"));
        world.service.setOffline(alice.token, true);
        QCoro::waitFor(alice.vm().mergeItem(ItemTransfer::fromItem(alice.item(world.plans, source.id)),
                                            alice.item(world.plans, target.id), alice.board(world.plans),
                                            alice.context()));
        world.service.setOffline(alice.token, false);
        const QString merged = QStringLiteral("plan the trip\n\nbook the ferry");
        QCOMPARE(alice.item(world.plans, target.id).content, merged);
        QVERIFY(!alice.listed(world.plans, source.id));
        QVERIFY2(alice.lastToast().startsWith(QStringLiteral("Couldn't sync the merge. Merged locally.")),
                 qPrintable(alice.lastToast()));

        const QString bobsText = QStringLiteral("plan the trip to the coast");
        if (bobEdits) {
            Item bobs = world.b.item(world.plans, target.id);
            bobs.content = bobsText;
            QVERIFY(QCoro::waitFor(world.b.vm().updateItem(bobs, world.b.board(world.plans), world.b.context())));
        }
        world.syncEverywhere(2);

        const std::optional<RemoteItem> targetThere = world.service.item(world.plans, target.id);
        const std::optional<RemoteItem> sourceThere = world.service.item(world.plans, source.id);
        QVERIFY(targetThere.has_value());
        if (bobEdits) {
            QCOMPARE(targetThere->content, bobsText);
            QVERIFY(sourceThere.has_value());
            QCOMPARE(sourceThere->content, source.content);
            // Said first: what shows, the item merged away back on the board.
            QVERIFY2(alice.told(QStringLiteral("\u201Cbook the ferry\u201D is back: the item it was merged into was "
                                               "changed or deleted on another computer. Also: your change to \u201Cplan the "
                                               "trip book the\u2026\u201D was replaced.")),
                     qPrintable(alice.lastToast()));
        } else {
            QCOMPARE(targetThere->content, merged);
            QVERIFY(!sourceThere.has_value());
        }
        for (Computer* computer : {&world.a, &world.b}) {
            QCOMPARE(computer->stored(target.id)->content, targetThere->content);
            QCOMPARE(computer->stored(source.id).has_value(), sourceThere.has_value());
            QCOMPARE(computer->listed(world.plans, source.id).has_value(), sourceThere.has_value());
            QVERIFY(computer->stored(target.id)->didSync);
        }
    }

    // A move between two cloud boards whose answer is lost says what the
    // service did, learnt from the target's sync: moved when it was made,
    // an error when it was not.
    void aMoveWhoseAnswerIsLostSaysWhatHappened_data()
    {
        QTest::addColumn<Fate>("fate");
        QTest::newRow("applied") << Fate::applied;
        QTest::newRow("not applied") << Fate::notApplied;
    }

    void aMoveWhoseAnswerIsLostSaysWhatHappened()
    {
        QFETCH(Fate, fate);
        TwoComputers world;
        Computer& alice = world.a;
        const Item item = world.shared(world.plans, QStringLiteral("tune the piano"));
        const QString path = world.itemPath(world.chores, item.id);
        if (fate == Fate::applied)
            world.service.loseNextAnswer("PATCH", path);
        else
            world.service.stallNext("PATCH", path);

        const BoardViewModel::MoveResult moved = QCoro::waitFor(
            alice.vm().moveItem(item.id, alice.board(world.plans), alice.board(world.chores), alice.context()));

        const QUuid endsOn = fate == Fate::applied ? world.chores : world.plans;
        QCOMPARE(moved.isError, fate == Fate::notApplied);
        QVERIFY2(moved.message == QStringLiteral("Item moved successfully")
                     || moved.message == QStringLiteral("Network error: could not move item"),
                 qPrintable(moved.message));
        QCOMPARE(alice.stored(item.id)->boardId, endsOn);
        QVERIFY(alice.listed(endsOn, item.id).has_value());
        world.syncEverywhere(2);
        QVERIFY(world.service.item(endsOn, item.id).has_value());
        QCOMPARE(alice.stored(item.id)->boardId, endsOn);
        QCOMPARE(world.b.stored(item.id)->boardId, endsOn);
    }
};

QTEST_GUILESS_MAIN(ChangeCutOffTest)
#include "ChangeCutOffTest.moc"

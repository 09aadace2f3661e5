// A merge or a move the user makes while a sync of its board is on its way
// is the user's from the moment it is made: written down at once, so that a
// kill, a quit or a sign-out while it waits for its turn loses nothing. The
// running sync's answer is held at the service until the change waits, so
// the race happens every time.

#include "TwoComputers.h"

#include "boards/BoardViewModel.h"
#include "persistence/LocalDataService.h"
#include "support/WaitUntil.h"

#include "model/ItemTransfer.h"

#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

// What Alice drops while Plans syncs: Beta onto Alpha (a merge), Alpha onto
// Chores or onto her local board, or Gamma from her local board onto Plans.
enum class Change { merge, moveToCloud, moveToLocal, moveOntoTheCloud };
// A quit leaves the store as a kill at the same moment does: every write is
// committed when it is made, and nothing runs on the way out.
enum class Cut { kill, signOut };

QString syncPath(const QUuid& boardId)
{
    return QStringLiteral("/api/boards/%1/sync").arg(uuidText(boardId));
}

// Words that are never true in these scenarios.
const QStringList wrongWords{QStringLiteral("Network error"), QStringLiteral("Failed to move"),
                             QStringLiteral("CONFLICT"),      QStringLiteral("Couldn't"),
                             QStringLiteral("ApiError"),      QStringLiteral("replaced")};

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Cut)

class WaitingMergeMoveTest : public QObject {
    Q_OBJECT

    struct Scene {
        TwoComputers world;
        QUuid alphaId;
        QUuid betaId;
        QUuid gammaId; // on Alice's local board

        Scene()
        {
            const QList<Item> items
                = world.shared(world.plans, {QStringLiteral("Alpha task"), QStringLiteral("Beta")});
            alphaId = items.at(0).id;
            betaId = items.at(1).id;
            gammaId = world.a.add(world.a.localBoardId, QStringLiteral("Gamma")).id;
        }
    };

    static QCoro::Task<std::optional<BoardViewModel::MoveResult>> makeChange(Scene& scene, Change change)
    {
        TwoComputers& world = scene.world;
        Computer& a = world.a;
        switch (change) {
        case Change::merge:
            co_await a.vm().mergeItem(ItemTransfer::fromItem(a.item(world.plans, scene.betaId)),
                                      a.item(world.plans, scene.alphaId), a.board(world.plans), a.context());
            co_return std::nullopt;
        case Change::moveToCloud:
            co_return co_await a.vm().moveItem(scene.alphaId, a.board(world.plans), a.board(world.chores),
                                               a.context());
        case Change::moveToLocal:
            co_return co_await a.vm().moveItem(scene.alphaId, a.board(world.plans), a.board(a.localBoardId),
                                               a.context());
        case Change::moveOntoTheCloud:
            co_return co_await a.vm().moveItem(scene.gammaId, a.board(a.localBoardId), a.board(world.plans),
                                               a.context());
        }
        co_return std::nullopt;
    }

    // Starts a sync of Plans on Alice's computer whose answer the service
    // holds once it has applied it.
    static QCoro::Task<bool> startHeldSync(TwoComputers& world)
    {
        const int syncsBefore = world.service.syncCount(world.plans);
        world.service.holdNextAnswer("POST", syncPath(world.plans));
        QCoro::Task<bool> sync = world.a.vm().syncBoard(world.a.board(world.plans), world.a.context(), false);
        if (!waitUntil([&] { return world.service.syncCount(world.plans) > syncsBefore; }))
            qFatal("The sync never reached the service");
        return sync;
    }

    // Alice signs out as the account page does: what is on its way first,
    // then what waits for upload, then the account's boards go.
    static QCoro::Task<> signOut(Computer& computer)
    {
        co_await computer.vm().waitForItemOperations();
        co_await computer.vm().uploadUnsyncedCloudChanges(computer.context());
        co_await computer.vm().clearCloudData(computer.context());
    }

    static QStringList toastsSince(const Computer& computer, qsizetype from)
    {
        QStringList told;
        for (qsizetype index = from; index < computer.toastLog.size(); ++index)
            told.append(computer.toastLog.at(index).message);
        return told;
    }

    static void checkMade(Scene& scene, Change change, bool bobAssigned)
    {
        TwoComputers& world = scene.world;
        switch (change) {
        case Change::merge: {
            const std::optional<RemoteItem> alpha = world.service.item(world.plans, scene.alphaId);
            QVERIFY(alpha);
            QCOMPARE(alpha->content, QStringLiteral("Alpha task\n\nBeta"));
            QVERIFY(!world.service.item(world.plans, scene.betaId));
            if (bobAssigned)
                QVERIFY(alpha->assignee == world.bob);
            break;
        }
        case Change::moveToCloud: {
            QVERIFY(!world.service.item(world.plans, scene.alphaId));
            const std::optional<RemoteItem> alpha = world.service.item(world.chores, scene.alphaId);
            QVERIFY(alpha);
            if (bobAssigned)
                QVERIFY(alpha->assignee == world.bob);
            break;
        }
        case Change::moveToLocal: {
            // Another member's change after the move brings their copy back
            // on the cloud board, and Alice hears of it.
            const std::optional<RemoteItem> left = world.service.item(world.plans, scene.alphaId);
            QCOMPARE(left.has_value(), bobAssigned);
            if (bobAssigned) {
                QVERIFY(left->assignee == world.bob);
                QCOMPARE(world.a.toastLog.count() > 0 && world.a.told(QStringLiteral("is back")), true);
            }
            const QList<LocalItem> local = world.a.harness->storedItems(world.a.localBoardId);
            const int alphas = int(std::count_if(local.cbegin(), local.cend(), [](const LocalItem& item) {
                return item.content.startsWith(QStringLiteral("Alpha task")) && !item.deletedAt;
            }));
            QCOMPARE(alphas, 1);
            break;
        }
        case Change::moveOntoTheCloud:
            QCOMPARE(world.onServiceWith(world.plans, QStringLiteral("Gamma")), 1);
            QCOMPARE(world.a.storedWith(world.a.localBoardId, QStringLiteral("Gamma")), 0);
            break;
        }
    }

private slots:
    // Alice drops the card while Plans syncs; the app is killed (or quit)
    // while the change waits for that sync (another member assigning the
    // item before the next start), or she signs out. The change is made,
    // once, and both computers end holding what the service holds.
    void aChangeWaitingForASyncIsKeptWhenCut_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<Cut>("cut");
        QTest::addColumn<bool>("bobAssigns");
        QTest::addColumn<bool>("ownSync"); // no other sync: the move's own sync of the board it leaves is held
        const QList<std::pair<const char*, Change>> changes{{"merge", Change::merge},
                                                            {"move to a cloud board", Change::moveToCloud},
                                                            {"move to the local board", Change::moveToLocal},
                                                            {"move onto the cloud", Change::moveOntoTheCloud}};
        for (const auto& [name, change] : changes) {
            QTest::addRow("%s, killed", name) << change << Cut::kill << false << false;
            QTest::addRow("%s, signed out", name) << change << Cut::signOut << false << false;
            if (change != Change::moveOntoTheCloud)
                QTest::addRow("%s, killed, another member assigns", name) << change << Cut::kill << true << false;
        }
        QTest::newRow("move to a cloud board, killed in its own sync") << Change::moveToCloud << Cut::kill << false << true;
        QTest::newRow("move to the local board, killed in its own sync") << Change::moveToLocal << Cut::kill << false << true;
        QTest::newRow("move to a cloud board, killed in its own sync, another member assigns")
            << Change::moveToCloud << Cut::kill << true << true;
    }

    void aChangeWaitingForASyncIsKeptWhenCut()
    {
        QFETCH(Change, change);
        QFETCH(Cut, cut);
        QFETCH(bool, bobAssigns);
        QFETCH(bool, ownSync);
        Scene scene;
        TwoComputers& world = scene.world;
        Computer& a = world.a;
        Computer& b = world.b;
        const qsizetype toastsBefore = a.toastLog.size();

        const int syncsBefore = world.service.syncCount(world.plans);
        std::optional<QCoro::Task<bool>> sync;
        if (ownSync)
            world.service.holdNextAnswer("POST", syncPath(world.plans));
        else
            sync.emplace(startHeldSync(world));
        QCoro::Task<std::optional<BoardViewModel::MoveResult>> made = makeChange(scene, change);
        QVERIFY(waitUntil([&] {
            return made.isReady()
                   || (a.vm().itemOperationsInFlight() && world.service.syncCount(world.plans) > syncsBefore);
        }));
        QVERIFY2(!made.isReady(), "the change did not wait for the sync");
        std::optional<QCoro::Task<>> signingOut;
        if (cut == Cut::kill) {
            a.keepWhatAKillLeaves();
            // Nothing of the killed launch reaches the service after this.
            world.service.setOffline(a.token, true);
        } else {
            signingOut.emplace(signOut(a));
        }
        world.service.releaseHeldAnswers();
        if (sync)
            QCoro::waitFor(std::move(*sync));
        const std::optional<BoardViewModel::MoveResult> moved = QCoro::waitFor(std::move(made));
        if (signingOut) {
            QCoro::waitFor(std::move(*signingOut));
            // The sign-out waited for the change, which was made.
            if (moved)
                QVERIFY2(!moved->isError, qPrintable(moved->message));
            checkMade(scene, change, false);
            for (const QString& message : toastsSince(a, toastsBefore)) {
                for (const QString& words : wrongWords)
                    QVERIFY2(!message.contains(words), qPrintable(message));
            }
            return;
        }

        world.service.setOffline(a.token, false);
        if (bobAssigns) {
            QVERIFY(b.sync(world.plans));
            Item assigned = b.item(world.plans, scene.alphaId);
            assigned.assignee = world.bob;
            QVERIFY(QCoro::waitFor(b.vm().updateItem(assigned, b.board(world.plans), b.context())));
        }
        a.restartAfterKill();
        const qsizetype toastsAfterStart = a.toastLog.size();
        QVERIFY(a.refreshEverything({world.plans, world.chores}));
        world.syncEverywhere(3);

        checkMade(scene, change, bobAssigns);
        if (QTest::currentTestFailed())
            return;
        const QStringList told = toastsSince(a, toastsAfterStart);
        for (const QString& message : told) {
            for (const QString& words : wrongWords)
                QVERIFY2(!message.contains(words), qPrintable(message));
        }
        // A move the next start made is told, once.
        if (change == Change::moveToCloud) {
            QCOMPARE(told.filter(QStringLiteral("where you moved it")).size(), 1);
        }
        for (const QUuid& boardId : {world.plans, world.chores}) {
            for (Computer* computer : {&a, &b}) {
                const QString wrong = differsWhollyFromService(world, *computer, boardId);
                QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            }
        }
    }

    // Another member changes the item (its text, or another field) after
    // the running sync's upload and before its answer, and Alice drops the
    // card while that answer is on its way. What the service holds, what
    // Alice's computer holds and what she is told are what the same drop
    // makes with no sync running.
    void aChangeWaitingForASyncEndsAsWithNoSync_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("sameField"); // else Bob changes another field
        QTest::addColumn<bool>("bobDeletes");
        const QList<std::pair<const char*, Change>> changes{{"merge", Change::merge},
                                                            {"move to a cloud board", Change::moveToCloud},
                                                            {"move to the local board", Change::moveToLocal}};
        for (const auto& [name, change] : changes) {
            QTest::addRow("%s, Bob edits the text", name) << change << true << false;
            QTest::addRow("%s, Bob sets the status", name) << change << false << false;
            QTest::addRow("%s, Bob deletes it", name) << change << false << true;
        }
    }

    void aChangeWaitingForASyncEndsAsWithNoSync()
    {
        QFETCH(Change, change);
        QFETCH(bool, sameField);
        QFETCH(bool, bobDeletes);
        struct Outcome {
            QStringList onService;
            QStringList told;
            std::optional<bool> moveFailed;
        };
        const auto run = [&](bool syncRuns) {
            Scene scene;
            TwoComputers& world = scene.world;
            Computer& a = world.a;
            Computer& b = world.b;
            const auto bobChanges = [&] {
                Item theirs = b.item(world.plans, scene.alphaId);
                if (bobDeletes) {
                    QCoro::waitFor(b.vm().deleteItem(theirs, b.board(world.plans), b.context()));
                    if (world.service.item(world.plans, scene.alphaId))
                        qFatal("Bob's deletion was not made");
                    return;
                }
                if (sameField)
                    theirs.content = QStringLiteral("Bob's words");
                else
                    theirs.status = ItemStatus::done;
                if (!QCoro::waitFor(b.vm().updateItem(theirs, b.board(world.plans), b.context())))
                    qFatal("Bob's change was not made");
            };
            const qsizetype toastsBefore = a.toastLog.size();
            std::optional<BoardViewModel::MoveResult> moved;
            if (syncRuns) {
                QCoro::Task<bool> sync = startHeldSync(world);
                bobChanges();
                QCoro::Task<std::optional<BoardViewModel::MoveResult>> made = makeChange(scene, change);
                waitUntil([&] { return made.isReady() || a.vm().itemOperationsInFlight(); });
                world.service.releaseHeldAnswers();
                QCoro::waitFor(std::move(sync));
                moved = QCoro::waitFor(std::move(made));
            } else {
                bobChanges();
                moved = QCoro::waitFor(makeChange(scene, change));
            }
            Outcome outcome;
            outcome.told = toastsSince(a, toastsBefore);
            outcome.told.removeAll(QStringLiteral("Board refreshed"));
            if (moved)
                outcome.moveFailed = moved->isError;
            world.syncEverywhere(3);
            for (const QUuid& boardId : {world.plans, world.chores}) {
                for (const RemoteItem& item : world.service.items(boardId)) {
                    outcome.onService.append(QStringLiteral("%1: %2, %3")
                                                 .arg(boardId == world.plans ? QStringLiteral("Plans") : QStringLiteral("Chores"),
                                                      item.content, item.status));
                }
                for (Computer* computer : {&a, &b}) {
                    const QString wrong = differsWhollyFromService(world, *computer, boardId);
                    if (!wrong.isEmpty())
                        outcome.told.append(QStringLiteral("differs: ") + wrong);
                }
            }
            // What Alice's local board holds counts too: a move onto it ends there.
            for (const LocalItem& item : a.harness->storedItems(a.localBoardId)) {
                outcome.onService.append(
                    QStringLiteral("Local: %1, %2, %3")
                        .arg(item.content, itemStatusText(item.status), item.deletedAt ? QStringLiteral("deleted") : QString()));
            }
            outcome.onService.sort();
            return outcome;
        };
        const Outcome withoutSync = run(false);
        const Outcome withSync = run(true);
        QCOMPARE(withSync.onService, withoutSync.onService);
        QCOMPARE(withSync.told, withoutSync.told);
        QCOMPARE(withSync.moveFailed, withoutSync.moveFailed);
        for (const QString& message : withSync.told) {
            // Bob's change came before the drop: nothing Alice removed comes back.
            QVERIFY2(!message.contains(QStringLiteral("is back")), qPrintable(message));
            QVERIFY2(!message.startsWith(QStringLiteral("differs")), qPrintable(message));
        }
    }

    // A move off a cloud board syncs that board first; a sign-out during
    // that sync waits for the move, which is made.
    void aSignOutDuringAMovesOwnSyncWaitsForIt()
    {
        Scene scene;
        TwoComputers& world = scene.world;
        Computer& a = world.a;
        const qsizetype toastsBefore = a.toastLog.size();
        const int syncsBefore = world.service.syncCount(world.plans);
        world.service.holdNextAnswer("POST", syncPath(world.plans));
        QCoro::Task<std::optional<BoardViewModel::MoveResult>> made = makeChange(scene, Change::moveToCloud);
        QVERIFY(waitUntil([&] { return world.service.syncCount(world.plans) > syncsBefore; }));
        QCoro::Task<> signingOut = signOut(a);
        world.service.releaseHeldAnswers();
        const std::optional<BoardViewModel::MoveResult> moved = QCoro::waitFor(std::move(made));
        QCoro::waitFor(std::move(signingOut));
        QVERIFY(moved);
        QVERIFY2(!moved->isError, qPrintable(moved->message));
        checkMade(scene, Change::moveToCloud, false);
        for (const QString& message : toastsSince(a, toastsBefore)) {
            for (const QString& words : wrongWords)
                QVERIFY2(!message.contains(words), qPrintable(message));
        }
    }

    // A board of the move is deleted on another computer while the move
    // waits for the sync of the board it leaves: the words say so, and
    // where the item is, not that the network failed.
    void aBoardRemovedWhileAMoveWaitsIsNamed_data()
    {
        QTest::addColumn<bool>("sourceRemoved"); // else the target
        QTest::addColumn<bool>("deleted"); // else Alice is taken off it
        QTest::newRow("the board it is on, deleted") << true << true;
        QTest::newRow("the board it is on, revoked") << true << false;
        QTest::newRow("the board it goes to, deleted") << false << true;
        QTest::newRow("the board it goes to, revoked") << false << false;
    }

    void aBoardRemovedWhileAMoveWaitsIsNamed()
    {
        QFETCH(bool, sourceRemoved);
        QFETCH(bool, deleted);
        Scene scene;
        TwoComputers& world = scene.world;
        Computer& a = world.a;
        QCoro::Task<bool> sync = startHeldSync(world);
        QCoro::Task<std::optional<BoardViewModel::MoveResult>> made = makeChange(scene, Change::moveToCloud);
        QVERIFY(waitUntil([&] { return made.isReady() || a.vm().itemOperationsInFlight(); }));
        const QUuid removed = sourceRemoved ? world.plans : world.chores;
        if (deleted)
            world.service.removeBoard(removed);
        else
            world.service.removeMember(removed, world.alice);
        world.service.releaseHeldAnswers();
        QCoro::waitFor(std::move(sync));
        const std::optional<BoardViewModel::MoveResult> moved = QCoro::waitFor(std::move(made));
        QVERIFY(moved && moved->isError);
        QVERIFY2(!moved->message.contains(QStringLiteral("Network error")), qPrintable(moved->message));
        QVERIFY2(moved->message.contains(sourceRemoved ? QStringLiteral("Plans") : QStringLiteral("Chores")),
                 qPrintable(moved->message));
        if (!sourceRemoved) {
            QVERIFY2(moved->message.contains(QStringLiteral("stays on \u201CPlans\u201D")), qPrintable(moved->message));
            QVERIFY(world.service.item(world.plans, scene.alphaId));
            QVERIFY(a.stored(scene.alphaId) && a.stored(scene.alphaId)->boardId == world.plans);
        }
        if (!deleted)
            QVERIFY(!a.vm().board(removed)); // a deleted board goes with the next refresh of the list
        QVERIFY(!LocalDataService::fetchPendingMove(scene.alphaId, a.context()));
    }

    // The same card dropped twice onto another while the board syncs is
    // one merge, made once and told once.
    void twoDropsOfTheSameCardAreOneMerge()
    {
        Scene scene;
        TwoComputers& world = scene.world;
        Computer& a = world.a;
        const qsizetype toastsBefore = a.toastLog.size();
        const QString alphaPath = world.itemPath(world.plans, scene.alphaId);
        const int patchesBefore = world.service.http().count("PATCH", alphaPath);
        const Item beta = a.item(world.plans, scene.betaId);
        const Item alpha = a.item(world.plans, scene.alphaId);
        const Board plans = a.board(world.plans);

        QCoro::Task<bool> sync = startHeldSync(world);
        QCoro::Task<> first = a.vm().mergeItem(ItemTransfer::fromItem(beta), alpha, plans, a.context());
        QVERIFY(waitUntil([&] { return first.isReady() || a.vm().itemOperationsInFlight(); }));
        QVERIFY(!a.listed(world.plans, scene.betaId)); // the window shows the merge at once
        // The second drop comes from the card as the view held it before.
        QCoro::Task<> second = a.vm().mergeItem(ItemTransfer::fromItem(beta), alpha, plans, a.context());
        world.service.releaseHeldAnswers();
        QVERIFY(QCoro::waitFor(std::move(sync)));
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));

        QCOMPARE(world.service.http().count("PATCH", alphaPath), patchesBefore + 1);
        QCOMPARE(world.service.item(world.plans, scene.alphaId)->content, QStringLiteral("Alpha task\n\nBeta"));
        QVERIFY(!world.service.item(world.plans, scene.betaId));
        const QStringList told = toastsSince(a, toastsBefore);
        QCOMPARE(told.filter(QStringLiteral("Items merged")).size(), 1);
        for (const QString& message : told) {
            for (const QString& words : wrongWords)
                QVERIFY2(!message.contains(words), qPrintable(message));
        }
        world.syncEverywhere();
        for (Computer* computer : {&a, &world.b}) {
            const QString wrong = differsWhollyFromService(world, *computer, world.plans);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }

    // The same card dropped twice onto another board while the board it
    // leaves syncs is one move, sent once and told once.
    void twoDropsOfTheSameCardAreOneMove_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("to a cloud board") << Change::moveToCloud;
        QTest::newRow("to the local board") << Change::moveToLocal;
    }

    void twoDropsOfTheSameCardAreOneMove()
    {
        QFETCH(Change, change);
        Scene scene;
        TwoComputers& world = scene.world;
        Computer& a = world.a;
        const QString movePath = world.itemPath(world.chores, scene.alphaId);
        const QString deletePath = world.itemPath(world.plans, scene.alphaId);
        QCoro::Task<bool> sync = startHeldSync(world);
        QCoro::Task<std::optional<BoardViewModel::MoveResult>> first = makeChange(scene, change);
        QVERIFY(waitUntil([&] { return first.isReady() || a.vm().itemOperationsInFlight(); }));
        const std::optional<BoardViewModel::MoveResult> second = QCoro::waitFor(makeChange(scene, change));
        QVERIFY(second);
        QVERIFY2(!second->isError && second->message.isEmpty(), qPrintable(second->message));
        world.service.releaseHeldAnswers();
        QVERIFY(QCoro::waitFor(std::move(sync)));
        const std::optional<BoardViewModel::MoveResult> moved = QCoro::waitFor(std::move(first));
        QVERIFY(moved);
        QVERIFY2(!moved->isError, qPrintable(moved->message));
        QCOMPARE(world.service.http().count("PATCH", movePath) + world.service.http().count("DELETE", deletePath), 1);
        checkMade(scene, change, false);
    }

    // A change of an item a moment after a merge into it, while the
    // merge's request is out or waits for the board's sync: the change goes
    // on the revision the merge's answer gave, and both are made.
    void aChangeAMomentAfterAMergeGoesOnItsRevision_data()
    {
        QTest::addColumn<bool>("syncRuns");
        QTest::addColumn<bool>("answerLost"); // the merge's answer never comes
        QTest::newRow("the merge's request out") << false << false;
        QTest::newRow("while the board syncs") << true << false;
        QTest::newRow("the merge's answer lost") << false << true;
    }

    void aChangeAMomentAfterAMergeGoesOnItsRevision()
    {
        QFETCH(bool, syncRuns);
        QFETCH(bool, answerLost);
        Scene scene;
        TwoComputers& world = scene.world;
        Computer& a = world.a;
        const qsizetype toastsBefore = a.toastLog.size();
        const Board plans = a.board(world.plans);
        const QString alphaPath = world.itemPath(world.plans, scene.alphaId);
        const int patchesBefore = world.service.http().count("PATCH", alphaPath);

        std::optional<QCoro::Task<bool>> sync;
        if (syncRuns)
            sync.emplace(startHeldSync(world));
        else if (answerLost) {
            // Applied, and its answer never comes: the test times it out.
            world.lateRequestsTimeOutAtOnce = false;
            world.service.faultNextRequest(a.token, StatefulFakeService::Fault::answerLate);
        } else
            world.service.holdNextAnswer("PATCH", alphaPath);
        QCoro::Task<> merged = a.vm().mergeItem(ItemTransfer::fromItem(a.item(world.plans, scene.betaId)),
                                                a.item(world.plans, scene.alphaId), plans, a.context());
        QVERIFY(waitUntil([&] {
            return merged.isReady() || world.service.http().count("PATCH", alphaPath) > patchesBefore
                   || a.vm().itemOperationsInFlight();
        }));
        QVERIFY(!merged.isReady());
        if (!syncRuns)
            QVERIFY(waitUntil([&] { return world.service.http().count("PATCH", alphaPath) > patchesBefore; }));
        a.vm().setSelectedBoard(a.board(world.plans));
        QCoro::Task<BoardViewModel::MoveResult> status
            = a.vm().changeItemStatus(a.item(world.plans, scene.alphaId), ItemStatus::done, a.context());
        world.service.releaseHeldAnswers();
        if (answerLost)
            QCOMPARE(a.timeouts.timeOut("PATCH", alphaPath), 1);
        if (sync)
            QVERIFY(QCoro::waitFor(std::move(*sync)));
        QCoro::waitFor(std::move(merged));
        const BoardViewModel::MoveResult changed = QCoro::waitFor(std::move(status));
        // The merge's answer lost, the status change meets the merge's
        // revision on the service, which is this computer's own: it goes
        // again on it.
        QVERIFY2(!changed.isError, qPrintable(changed.message));
        if (answerLost)
            world.syncEverywhere(); // the merge's deletion goes up with the next sync

        const std::optional<RemoteItem> alpha = world.service.item(world.plans, scene.alphaId);
        QVERIFY(alpha);
        QCOMPARE(alpha->content, QStringLiteral("Alpha task\n\nBeta"));
        QCOMPARE(alpha->status, QStringLiteral("DONE"));
        for (const QString& message : toastsSince(a, toastsBefore)) {
            // With its answer lost, the merge truly could not say it was made.
            if (answerLost && message.startsWith(QStringLiteral("Couldn't sync the merge. Merged locally.")))
                continue;
            for (const QString& words : wrongWords)
                QVERIFY2(!message.contains(words), qPrintable(message));
        }
        world.syncEverywhere();
        for (Computer* computer : {&a, &world.b}) {
            const QString wrong = differsWhollyFromService(world, *computer, world.plans);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }
};

QTEST_GUILESS_MAIN(WaitingMergeMoveTest)

#include "WaitingMergeMoveTest.moc"

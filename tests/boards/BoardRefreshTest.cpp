/*
 * Drives a board view model against a fake HTTP service and a local store, and checks what is left
 * in memory, in the store, in the settings and in the toast. Each test builds its own World, seeds
 * the service or the store, and refreshes or loads so that the view model holds the boards. It
 * then brings in a failure, a revocation or a sign-out and runs the operation to its end with
 * QCoro::waitFor. Many checks look at both the listed boards and the stored ones, because the two
 * can differ: after a clear that fails, the list is empty while the store still has the board.
 */
#include "EngineHarness.h"
#include "support/RefusingVfs.h"
#include "support/StatefulFakeService.h"

#include "model/UuidText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

// The full refresh of the board list, the sync of all cloud boards and the
// clean-up after sign-out.
class BoardRefreshTest : public QObject {
    Q_OBJECT

private:
    // The service is declared before the harness, so it is built first and destroyed last. The
    // harness is given its base URL and needs it for as long as it lives.
    struct World {
        StatefulFakeService service;
        QUuid alice;
        std::unique_ptr<EngineHarness> harness;

        World()
        {
            // The token registered here has to match the one the harness is given on the next
            // line; it is what ties the harness's requests to alice.
            alice = service.addUser(QStringLiteral("alice@example.com"), QStringLiteral("token-a"));
            harness = std::make_unique<EngineHarness>(service.baseUrl(), QStringLiteral("token-a"));
        }

        BoardViewModel& vm() { return harness->vm(); }
        ModelContext& context() { return harness->context(); }
        // Runs an event loop until the coroutine ends, so a test reads the outcome in a straight
        // line. The result is false when the list could not be fetched or had to be dropped.
        bool refresh(bool showToast = false) { return QCoro::waitFor(vm().refreshAllBoards(context(), showToast)); }
        QList<QUuid> listedIds()
        {
            QList<QUuid> ids;
            for (const Board& board : vm().boards())
                ids.append(board.id);
            return ids;
        }
        // Sorted, so that comparisons depend on which boards are listed and not on the order the
        // view model keeps them in.
        QStringList listed()
        {
            QStringList names;
            for (const Board& board : vm().boards())
                names.append(board.name);
            names.sort();
            return names;
        }
    };

private slots:
    // Starts with one board of each kind: Local is only on this computer, Gone is stored as a
    // cloud board the service does not know, and Kept is only on the service. One refresh has to
    // leave Local alone, remove Gone and store Kept.
    void refreshFollowsTheServiceAndKeepsLocalBoards()
    {
        World world;
        const Board local = world.harness->storeBoard(QStringLiteral("Local"), false);
        const Item localItem = world.harness->storeItem(local.id, QStringLiteral("local item"), false);
        const Board gone = world.harness->storeBoard(QStringLiteral("Gone"), true);
        // An unsynced item does not save a cloud board that the service no longer lists; the item
        // goes with the board.
        world.harness->storeItem(gone.id, QStringLiteral("unsynced, but the board is gone"), false);
        world.harness->revisions->storeCheckpoint(gone.id, 4);
        const QUuid kept = world.service.addBoard(QStringLiteral("Kept"), world.alice);
        // The boards have to be in memory before the next line, which looks up Gone in the view
        // model to select it.
        QVERIFY(world.vm().loadBoards(world.context(), true));
        world.vm().setSelectedBoard(*world.vm().board(gone.id));

        QVERIFY(world.refresh(true));
        QCOMPARE(world.listed(), (QStringList{"Kept", "Local"}));
        QVERIFY(world.vm().board(kept)->items.isEmpty());
        QVERIFY(world.harness->boardStored(kept));
        QVERIFY(!world.harness->boardStored(gone.id));
        QVERIFY(world.harness->storedItems(gone.id).isEmpty());
        QVERIFY(!world.harness->checkpoint(gone.id).has_value());
        QVERIFY(world.harness->storedItem(localItem.id).has_value());
        // The selected board was Gone, so the selection has to move to a board that is still
        // displayed.
        QCOMPARE(world.vm().selectedBoard().id, world.vm().displayedBoards().first().id);
        QCOMPARE(world.harness->toastText(), QStringLiteral("Boards refreshed"));

        // The id stays the same, so the new name has to replace the old one in place: two boards
        // are listed afterwards, not three.
        world.service.renameBoard(kept, QStringLiteral("Kept, renamed"));
        QVERIFY(world.refresh());
        QCOMPARE(world.listed(), (QStringList{"Kept, renamed", "Local"}));
    }

    // If a failed request were taken for a list with no boards, the refresh would remove the cloud
    // boards from the store. Both failures below must leave Cloud stored.
    void aFailedFetchIsNotAnEmptyList()
    {
        World world;
        const Board cloud = world.harness->storeBoard(QStringLiteral("Cloud"), true);
        QVERIFY(world.vm().loadBoards(world.context(), true));
        world.service.failNext("GET", QStringLiteral("/api/boards"),
                               ScriptedResponse::json(500, QJsonObject{{"code", "SERVER_ERROR"}, {"message", "Oops."}}));

        QCOMPARE(world.refresh(false), false);
        // The refresh was asked to stay quiet, so the failure shows only in its result. The second
        // attempt asks for a toast and gets the message of the service's answer.
        QVERIFY(world.harness->toastText().isEmpty());
        QVERIFY(world.harness->boardStored(cloud.id));
        QCOMPARE(world.listed(), QStringList{"Cloud"});

        world.service.failNext("GET", QStringLiteral("/api/boards"),
                               ScriptedResponse::json(503, QJsonObject{{"code", "UNAVAILABLE"}, {"message", "Maintenance."}}));
        QCOMPARE(world.refresh(true), false);
        QCOMPARE(world.harness->toastText(), QStringLiteral("Maintenance."));
        QVERIFY(world.harness->boardStored(cloud.id));
    }

    void aListThatArrivesAfterSignOutIsDropped()
    {
        World world;
        const QUuid boardId = world.service.addBoard(QStringLiteral("Team"), world.alice);
        // The sign-out begins inside the handler, before the answer is built: a QCoro task starts
        // running when it is called. The list therefore reaches a refresh whose user has already
        // left.
        world.service.http().handle("GET", QStringLiteral("/api/boards"), [&](const RecordedRequest&) {
            auto done = world.vm().clearCloudDataAfterSignOut(world.context());
            // The answer still names the board, so a refresh that applied it would put cloud data
            // back after the clean-up.
            return ScriptedResponse::json(200, QJsonArray{QJsonObject{{"id", uuidText(boardId)},
                                                                      {"name", "Team"},
                                                                      {"createdAt", "2025-01-01T00:00:00Z"},
                                                                      {"updatedAt", "2025-01-01T00:00:00Z"},
                                                                      {"createdBy", "x"},
                                                                      {"revision", 0}}});
        });
        QCOMPARE(world.refresh(), false);
        QVERIFY(!world.harness->boardStored(boardId));
        QVERIFY(world.vm().boards().isEmpty());
    }

    // Alice stays a member on the service, so the list that arrives still names the board. What
    // keeps it from coming back is only what this computer learnt while the request was under way.
    void aBoardRemovedHereWhileTheListWasOnItsWayStaysRemoved()
    {
        World world;
        const QUuid boardId = world.service.addBoard(QStringLiteral("Team"), world.alice);
        QVERIFY(world.refresh());
        QVERIFY(world.harness->boardStored(boardId));

        // Another operation learns of the revocation while the list (which
        // was read before it) is still on its way.
        QObject::connect(&world.service.http(), &FakeService::requestReceived, &world.service,
                         [&](const RecordedRequest& request) {
                             if (request.path == QStringLiteral("/api/boards"))
                                 auto done = world.vm().handleRevokedBoard(boardId, world.context());
                         });
        // Unlike after a sign-out, the refresh as a whole succeeds; only the removed board is left
        // out of it.
        QVERIFY(world.refresh());
        QVERIFY(!world.harness->boardStored(boardId));
        QVERIFY(world.vm().boards().isEmpty()); // it stays the selection only, as the last board
    }

    // Three boards take part in the sync, so 0, 1 and 3 failures give the three possible
    // summaries: complete, partial and total failure.
    void syncingAllCloudBoards_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("type");
        QTest::newRow("none fails") << 0 << "Synced all cloud boards" << int(ToastType::Success);
        QTest::newRow("one fails") << 1 << "Some boards failed to sync" << int(ToastType::Error);
        QTest::newRow("all fail") << 3 << "Failed to sync cloud boards" << int(ToastType::Error);
    }

    void syncingAllCloudBoards()
    {
        QFETCH(int, failing);
        QFETCH(QString, toast);
        QFETCH(int, type);

        World world;
        QList<QUuid> boards;
        for (const QString name : {"One", "Two", "Three"})
            boards.append(world.service.addBoard(name, world.alice));
        // Neither the archived board nor the local one belongs in a sync of the active cloud
        // boards. The count of requests at the end checks this for the archived one.
        const QUuid archived = world.service.addBoard(QStringLiteral("Archived"), world.alice);
        world.service.setBoardActive(archived, false);
        world.harness->storeBoard(QStringLiteral("Local"), false);
        QVERIFY(world.refresh());
        // Fails the first boards in the list: with failing at 1, One gets the error while Two and
        // Three are answered normally.
        for (int index = 0; index < failing; ++index) {
            world.service.failNext("POST", QStringLiteral("/api/boards/%1/sync").arg(uuidText(boards.at(index))),
                                   ScriptedResponse::json(500, QJsonObject{{"message", "No."}}));
        }

        QCoro::waitFor(world.vm().syncAllCloudBoards(world.context(), true));
        QCOMPARE(world.harness->toastText(), toast);
        QCOMPARE(int(*world.harness->toastType()), type);
        const auto syncRequests = [&](const QUuid& id) {
            return world.service.http().count("POST", QStringLiteral("/api/boards/%1/sync").arg(uuidText(id)));
        };
        // Exactly one request for each board, whatever the row: a failure neither stops the boards
        // after it nor makes the sync try the same board again.
        for (const QUuid& id : boards)
            QCOMPARE(syncRequests(id), 1);
        QCOMPARE(syncRequests(archived), 0);
    }

    // The disk has no room for what a sync brings: the sync of the board,
    // and the sync of all boards, say so and what to do. Room made
    // meanwhile lets the next sync store it.
    void aSyncTheDiskHasNoRoomForSaysWhatToDo_data()
    {
        QTest::addColumn<bool>("allBoards");
        QTest::addColumn<QString>("toast");
        const QString fullDisk = QStringLiteral("The store could not save the change: the disk is full; free some space "
                                                "on it and try again");
        // A sync of one board shows the store's message as it is. A sync of all boards puts its
        // own summary in front, so the advice to free space is kept in both.
        QTest::newRow("sync of the board") << false << fullDisk;
        QTest::newRow("sync of all boards") << true << QStringLiteral("Failed to sync cloud boards. ") + fullDisk;
    }

    void aSyncTheDiskHasNoRoomForSaysWhatToDo()
    {
        QFETCH(bool, allBoards);
        QFETCH(QString, toast);
        // Declared before the World, so it is in place before the harness is built and is
        // destroyed after it.
        RefusingVfs::Allowing allowing;
        World world;
        const QUuid team = world.service.addBoard(QStringLiteral("Team"), world.alice);
        QVERIFY(world.refresh());
        const Item offline = world.harness->storeItem(team, QStringLiteral("written offline"), false);
        QVERIFY(world.vm().loadBoards(world.context(), true));

        // Refusing starts only here, because the setup above needs its own writes to succeed.
        RefusingVfs::refuse(RefusingVfs::Refusal::diskFull);
        if (allBoards)
            QCoro::waitFor(world.vm().syncAllCloudBoards(world.context(), true));
        else
            QVERIFY(!QCoro::waitFor(world.vm().syncBoard(*world.vm().board(team), world.context(), true)));
        // Proves that a write was really refused. Without it, a sync that failed for another
        // reason could not be told apart as clearly.
        QVERIFY(RefusingVfs::refusedWrites() > 0);
        QCOMPARE(world.harness->toastText(), toast);
        QCOMPARE(world.harness->toastType(), std::optional(ToastType::Error));

        RefusingVfs::allow();
        // The item was left unsynced by the failed attempt, so this sync can still send it and
        // mark it as synced.
        QVERIFY(QCoro::waitFor(world.vm().syncBoard(*world.vm().board(team), world.context(), true)));
        QVERIFY(world.harness->storedItem(offline.id)->didSync);
    }

    // A board taken away from the user is named in the same notice whether
    // a sync of it finds out (Ctrl+R) or the board list no longer has it
    // (Refresh All Boards, whose summary would otherwise hide the notice).
    void revokedBoardIsNamedOnEveryPath_data()
    {
        QTest::addColumn<bool>("refreshAll");
        QTest::addColumn<bool>("onlyCloudBoard");
        QTest::addColumn<QString>("toast");
        const QString notice = QStringLiteral("Access to \"Shared\" was revoked. The board has been removed.");
        QTest::newRow("sync of the board") << false << false << notice;
        QTest::newRow("refresh all boards") << true << false << QStringLiteral("Synced all cloud boards. ") + notice;
        // With Shared gone and no other cloud board, nothing is left to sync. The summary changes
        // to say so, and the notice still follows it.
        QTest::newRow("refresh all boards, the only cloud board")
            << true << true << QStringLiteral("No cloud boards to sync. ") + notice;
    }
    void revokedBoardIsNamedOnEveryPath()
    {
        QFETCH(bool, refreshAll);
        QFETCH(bool, onlyCloudBoard);
        QFETCH(QString, toast);
        World world;
        const QUuid bob = world.service.addUser(QStringLiteral("bob@example.com"), QStringLiteral("token-b"));
        const QUuid shared = world.service.addBoard(QStringLiteral("Shared"), bob);
        world.service.addMember(shared, world.alice);
        // Own gives the sync of all boards something to succeed on, which the row with the plain
        // summary needs.
        if (!onlyCloudBoard)
            world.service.addBoard(QStringLiteral("Own"), world.alice);
        QVERIFY(world.refresh());
        QVERIFY(world.vm().loadBoards(world.context(), true));
        world.service.removeMember(shared, world.alice);

        if (refreshAll) {
            // The refresh is what finds the board missing, but the toast is read only after the
            // sync of all boards. The notice has to last through loadBoards and end up in that
            // summary.
            QVERIFY(world.refresh());
            world.vm().loadBoards(world.context(), true);
            QCoro::waitFor(world.vm().syncAllCloudBoards(world.context(), true));
        } else {
            // The sync is told not to show a toast, yet the notice is expected: losing a board is
            // reported even by a quiet sync.
            QVERIFY(!QCoro::waitFor(world.vm().syncBoard(*world.vm().board(shared), world.context(), false)));
        }
        QCOMPARE(world.harness->toastText(), toast);
        QVERIFY(!world.listedIds().contains(shared));
        QVERIFY(!world.harness->boardStored(shared));
    }

    // The only cloud board is active and the call asks for the archived ones, so there is nothing
    // to do. That is reported as information, not as an error.
    void syncingArchivedModeWithNoArchivedCloudBoard()
    {
        World world;
        world.service.addBoard(QStringLiteral("Active"), world.alice);
        QVERIFY(world.refresh());
        QCoro::waitFor(world.vm().syncAllCloudBoards(world.context(), false));
        QCOMPARE(world.harness->toastText(), QStringLiteral("No cloud boards to sync."));
        QCOMPARE(world.harness->toastType(), std::optional(ToastType::Info));
    }

    void signOutClearsEveryCloudBoard()
    {
        World world;
        const QUuid first = world.service.addBoard(QStringLiteral("Cloud 1"), world.alice);
        const QUuid second = world.service.addBoard(QStringLiteral("Cloud 2"), world.alice);
        QVERIFY(world.refresh());
        const Board local = world.harness->storeBoard(QStringLiteral("Local"), false);
        const Item localItem = world.harness->storeItem(local.id, QStringLiteral("local item"));
        world.harness->storeItem(first, QStringLiteral("unsynced cloud item"), false);
        world.harness->revisions->storeCheckpoint(first, 3);
        world.harness->revisions->storeCheckpoint(second, 5);
        // This id belongs to no board. The clean-up takes only the ids of the boards it removes
        // out of the highlights, so of first and stray just stray remains.
        const QUuid stray = QUuid::createUuid();
        world.harness->settings->set(QSet<QUuid>{first, stray}, LocalStoreKeys::highlightedBoards());
        QVERIFY(world.vm().loadBoards(world.context(), true));
        world.vm().setSelectedBoard(*world.vm().board(first));

        QCoro::waitFor(world.vm().clearCloudDataAfterSignOut(world.context()));

        QCOMPARE(world.listed(), QStringList{"Local"});
        QCOMPARE(world.vm().selectedBoard().id, local.id);
        QCOMPARE(world.vm().selectedBoard().items.size(), 1);
        QVERIFY(!world.harness->boardStored(first) && !world.harness->boardStored(second));
        QVERIFY(world.harness->storedItems(first).isEmpty());
        QVERIFY(world.harness->storedItem(localItem.id).has_value());
        // Looks through the keys by prefix instead of asking for the two known boards, so a
        // checkpoint left under another id would be found too.
        for (const QString& key : world.harness->settings->defaults().allKeys())
            QVERIFY2(!key.startsWith(QStringLiteral("checkpoint.")), qPrintable(key));
        QCOMPARE(world.vm().highlightedBoards(), QSet<QUuid>{stray});
        QCOMPARE(world.harness->toastText(), QStringLiteral("Signed out. Local sync data cleared."));
    }

    // A store that refuses to delete keeps the boards, and with them the
    // record of whose they are and their checkpoints; nothing claims they
    // were cleared, and the next clear removes them.
    void aFailedClearKeepsWhoseDataIsLeft()
    {
        World world;
        const QUuid cloud = world.service.addBoard(QStringLiteral("Cloud"), world.alice);
        QVERIFY(world.refresh());
        world.harness->storeItem(cloud, QStringLiteral("unsynced cloud item"), false);
        world.harness->revisions->storeCheckpoint(cloud, 3);
        world.harness->settings->set(std::optional<QUuid>(world.alice), LocalStoreKeys::cloudDataUserId());
        QVERIFY(world.vm().loadBoards(world.context(), true));

        // With zero statements allowed, the clean-up's first statement in the store already fails.
        world.context().failAfterStatements(0);
        QCoro::waitFor(world.vm().clearCloudDataAfterSignOut(world.context()));
        // The board leaves the list even though its rows could not be deleted, so the user does
        // not see cloud data after signing out.
        QVERIFY(!world.listedIds().contains(cloud));
        QVERIFY(world.harness->boardStored(cloud));
        QCOMPARE(world.harness->storedItems(cloud).size(), 1);
        // The owner's id has to stay as long as the rows do; otherwise nothing would tell whose
        // data is left in the store.
        QCOMPARE(world.harness->settings->value(LocalStoreKeys::cloudDataUserId()), std::optional<QUuid>(world.alice));
        QCOMPARE(world.harness->checkpoint(cloud), std::optional<qint64>(3));
        QCOMPARE(world.harness->toastType(), std::optional(ToastType::Error));
        QVERIFY2(world.harness->toastText().startsWith(QStringLiteral("Couldn't clear the cloud boards")),
                 qPrintable(world.harness->toastText()));

        // Once the rows can be deleted, the owner's id and the checkpoint go with them.
        QVERIFY(QCoro::waitFor(world.vm().clearCloudData(world.context())));
        QVERIFY(!world.harness->boardStored(cloud));
        QVERIFY(world.harness->storedItems(cloud).isEmpty());
        QVERIFY(!world.harness->settings->value(LocalStoreKeys::cloudDataUserId()).has_value());
        QVERIFY(!world.harness->checkpoint(cloud).has_value());
    }

    void signOutWithOnlyCloudBoards()
    {
        World world;
        const QUuid cloud = world.service.addBoard(QStringLiteral("Cloud"), world.alice);
        QVERIFY(world.refresh());
        // The stored selection and the highlights both point at the board about to be removed.
        // With no other board to move to, the selection has to be erased and not left on a missing
        // id.
        world.harness->settings->set(std::optional<QUuid>(cloud), LocalStoreKeys::selectedBoardId());
        world.harness->settings->set(QSet<QUuid>{cloud}, LocalStoreKeys::highlightedBoards());
        QVERIFY(world.vm().loadBoards(world.context(), true));

        QCoro::waitFor(world.vm().clearCloudDataAfterSignOut(world.context()));
        QVERIFY(world.vm().boards().isEmpty());
        QVERIFY(!world.harness->settings->value(LocalStoreKeys::selectedBoardId()).has_value());
        QVERIFY(world.vm().highlightedBoards().isEmpty());
    }

    void signOutWithNoCloudBoardEmptiesTheHighlights()
    {
        World world;
        const Board local = world.harness->storeBoard(QStringLiteral("Local"), false);
        // With no cloud board to remove, the highlights are emptied as a whole, the local board's
        // id included. This differs from a sign-out that removes boards, where ids of other boards
        // stay.
        world.harness->settings->set(QSet<QUuid>{local.id, QUuid::createUuid()}, LocalStoreKeys::highlightedBoards());
        QVERIFY(world.vm().loadBoards(world.context(), false));
        QCoro::waitFor(world.vm().clearCloudDataAfterSignOut(world.context()));
        QVERIFY(world.vm().highlightedBoards().isEmpty());
        // The view model and the settings each hold the highlights, so both are checked.
        QVERIFY(world.harness->settings->value(LocalStoreKeys::highlightedBoards()).isEmpty());
    }
};

// Runs the tests with a QCoreApplication: they get the event loop that the coroutines need, but no
// display.
QTEST_GUILESS_MAIN(BoardRefreshTest)
#include "BoardRefreshTest.moc"

/*
 * Syncs one cloud board between a view model with its local store and a fake service that counts
 * revisions, and checks that both sides end up with the same items. A test usually lets the
 * computer learn of the board by a refresh, changes one side or both, and then syncs. A sync sends
 * the stored checkpoint and the unsynced items, stores the answer and moves the checkpoint on.
 * Hooks on the service and on the store's background work place an edit, a sign-out or a store
 * failure at a chosen moment of that exchange. The failure tests then sync once more, to show that
 * nothing was lost.
 */
#include "EngineHarness.h"
#include "support/StatefulFakeService.h"

#include "model/UuidText.h"
#include "model/WireDate.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSemaphore>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

// The incremental sync of a cloud board against a service that keeps state.
class BoardSyncTest : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the harness goes before the service it talks to.
    // The board exists on the service from the start, but the view model has no entry for it until
    // learnBoard has run.
    struct World {
        StatefulFakeService service;
        QUuid alice;
        QUuid boardId;
        std::unique_ptr<EngineHarness> harness;

        World()
        {
            alice = service.addUser(QStringLiteral("alice@example.com"), QStringLiteral("token-a"));
            boardId = service.addBoard(QStringLiteral("Team"), alice);
            harness = std::make_unique<EngineHarness>(service.baseUrl(), QStringLiteral("token-a"));
        }

        BoardViewModel& vm() { return harness->vm(); }
        ModelContext& context() { return harness->context(); }
        // Returns a copy of the view model's current entry, so call it again after a sync to see
        // the changes. The board has to be listed: the optional is dereferenced without a check.
        Board board() { return *vm().board(boardId); }

        // The board as this computer first learns of it: listed by the service.
        void learnBoard()
        {
            QVERIFY(QCoro::waitFor(vm().refreshAllBoards(context(), false)));
            QVERIFY(vm().board(boardId).has_value());
        }

        // Takes a fresh copy of the board for each call, so a second sync works with what the
        // first one left.
        bool sync(bool showToast = false) { return QCoro::waitFor(vm().syncBoard(board(), context(), showToast)); }
    };

    // Builds an item as the service would hold it, with a random id and a creator who is not
    // alice. Times are in the text form used on the wire, and the update time equals the creation
    // time, as for an item that was never edited.
    static RemoteItem remoteItem(const QUuid& boardId, const QString& content)
    {
        RemoteItem item;
        item.id = QUuid::createUuid();
        item.content = content;
        item.status = QStringLiteral("TODO");
        item.boardId = boardId;
        item.createdAt = WireDate::format(QDateTime::currentDateTimeUtc());
        item.createdBy = QUuid::createUuid();
        item.updatedAt = item.createdAt;
        return item;
    }

    // A set ignores order but also merges equal texts, so the tests that use it give their items
    // different contents.
    static QSet<QString> contents(const QList<Item>& items)
    {
        QSet<QString> texts;
        for (const Item& item : items)
            texts.insert(item.content);
        return texts;
    }

    // Leaves out items that carry a deletion time, since those stay in the store until a sync has
    // settled them. Keyed by id, so two stores match only if the same item has the same text.
    static QMap<QUuid, QString> storedContents(EngineHarness& harness, const QUuid& boardId)
    {
        QMap<QUuid, QString> byId;
        for (const LocalItem& item : harness.storedItems(boardId)) {
            if (!item.deletedAt)
                byId.insert(item.id, item.content);
        }
        return byId;
    }

    // An offline edit, as the item operations leave one: stored, unsynced, newer.
    static void editOffline(EngineHarness& harness, const QUuid& itemId, const QString& content)
    {
        // The item has to be in the store already. Its update time moves 60 seconds on from the
        // stored one, so the edit counts as newer even when the test made the item only a moment
        // ago.
        LocalItem item = *harness.storedItem(itemId);
        item.content = content;
        item.updatedAt = item.updatedAt.addSecs(60);
        item.didSync = false;
        LocalDataService::updateLocalItem(item.toItem(), harness.context());
    }

private slots:
    // One item waits on the service and one is written here, so a single exchange has to carry one
    // each way and leave two on both sides.
    void firstSyncSendsCheckpointZeroAndAppliesEverything()
    {
        World world;
        world.service.putItem(world.boardId, remoteItem(world.boardId, QStringLiteral("from the service")));
        world.learnBoard();
        const Item offline = world.harness->storeItem(world.boardId, QStringLiteral("written offline"), false);

        QVERIFY(world.sync(true));

        const QList<RecordedRequest> syncs
            = world.service.http().requestsTo(QStringLiteral("/api/boards/%1/sync").arg(uuidText(world.boardId)));
        QCOMPARE(syncs.size(), 1);
        const QJsonObject body = syncs.first().json().object();
        // Learning of the board stored no checkpoint, and the sync sends 0 in that case, which
        // asks for everything.
        QCOMPARE(body.value(QStringLiteral("checkpoint")).toInteger(), 0);
        QCOMPARE(body.value(QStringLiteral("items")).toArray().size(), 1);
        QCOMPARE(body.value(QStringLiteral("items")).toArray().first().toObject().value(QStringLiteral("id")).toString(),
                 uuidText(offline.id));

        // The checkpoint has to match the service's revision after the upload. If it stopped at
        // the revision before, the next sync would fetch this computer's own item again.
        QCOMPARE(world.harness->checkpoint(world.boardId), std::optional<qint64>(world.service.revision(world.boardId)));
        const QList<LocalItem> stored = world.harness->storedItems(world.boardId);
        QCOMPARE(stored.size(), 2);
        for (const LocalItem& item : stored)
            QVERIFY2(item.didSync, qPrintable(item.content));
        QCOMPARE(contents(world.board().items), (QSet<QString>{"from the service", "written offline"}));
        QCOMPARE(world.service.items(world.boardId).size(), 2);

        QCOMPARE(world.harness->toastText(), QStringLiteral("Board refreshed"));
        QCOMPARE(world.vm().refreshState(world.boardId), std::optional(BoardViewModel::BoardRefreshState::success));
        // The mark that a sync is running has to be taken off at the end, because a marked board
        // refuses further syncs.
        QVERIFY(!world.vm().syncingBoards().contains(world.boardId));
        const QList<TrackedEvent> events = world.harness->eventsNamed(AnalyticsEvent::boardRefreshCompleted);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().properties.value(QStringLiteral("result")).toString(), QStringLiteral("success"));
        QCOMPARE(events.first().properties.value(QStringLiteral("storage")).toString(), QStringLiteral("cloud"));

        // The next sync starts from the stored checkpoint and uploads nothing.
        QVERIFY(world.sync());
        const QJsonObject second = world.service.http()
                                       .requestsTo(QStringLiteral("/api/boards/%1/sync").arg(uuidText(world.boardId)))
                                       .last()
                                       .json()
                                       .object();
        QCOMPARE(second.value(QStringLiteral("checkpoint")).toInteger(), world.service.revision(world.boardId));
        QVERIFY(second.value(QStringLiteral("items")).toArray().isEmpty());
    }

    void aSecondSyncWhileOneRunsIsRefused()
    {
        World world;
        world.learnBoard();
        // The delay of 100 milliseconds keeps the first sync waiting for its answer while the
        // second one is tried.
        world.service.http().script("POST", QStringLiteral("/api/boards/%1/sync").arg(uuidText(world.boardId)),
                                    ScriptedResponse::json(200, SyncResponse{QStringLiteral("Team"), 0, {}, {}, {}, {}}.toJson())
                                        .after(std::chrono::milliseconds(100)));

        // The task is kept and not awaited. It runs up to its first suspension within this call,
        // so the mark and the refreshing state can be checked on the next lines.
        QCoro::Task<bool> running = world.vm().syncBoard(world.board(), world.context(), false);
        QVERIFY(world.vm().syncingBoards().contains(world.boardId));
        QCOMPARE(world.vm().refreshState(world.boardId), std::optional(BoardViewModel::BoardRefreshState::refreshing));
        // Refused without a toast although one was asked for: a sync is already under way, so
        // there is no failure to report.
        QCOMPARE(QCoro::waitFor(world.vm().syncBoard(world.board(), world.context(), true)), false);
        QVERIFY(world.harness->toastText().isEmpty());

        // A QCoro task can only be moved, so it is handed over to be awaited to its end.
        QVERIFY(QCoro::waitFor(std::move(running)));
        QCOMPARE(world.service.http().count("POST", QStringLiteral("/api/boards/%1/sync").arg(uuidText(world.boardId))), 1);
    }

    void renamesAndDeletionsOnTheServiceArrive()
    {
        World world;
        const RemoteItem kept = remoteItem(world.boardId, QStringLiteral("kept"));
        const RemoteItem doomed = remoteItem(world.boardId, QStringLiteral("doomed"));
        world.service.putItem(world.boardId, kept);
        world.service.putItem(world.boardId, doomed);
        world.learnBoard();
        // Stores both items and a checkpoint, so that the changes below have to arrive as
        // differences from it.
        QVERIFY(world.sync());
        QVERIFY(world.harness->storedItem(doomed.id).has_value());

        world.service.renameBoard(world.boardId, QStringLiteral("Team renamed"));
        world.service.deleteItem(world.boardId, doomed.id);
        // Keeps the id of the first item, so the service takes it as an edit and the board must
        // end with one item and not two.
        RemoteItem changed = kept;
        changed.content = QStringLiteral("kept, edited elsewhere");
        world.service.putItem(world.boardId, changed);

        QVERIFY(world.sync());
        QCOMPARE(world.board().name, QStringLiteral("Team renamed"));
        QCOMPARE(LocalDataService::fetchBoards(world.context()).first().name, QStringLiteral("Team renamed"));
        // A deletion that comes from the service removes the row itself; no row with a deletion
        // time is left behind.
        QVERIFY(!world.harness->storedItem(doomed.id).has_value());
        QCOMPARE(contents(world.board().items), QSet<QString>{"kept, edited elsewhere"});
    }

    void revokedAccessRemovesTheBoardSilently()
    {
        World world;
        world.service.putItem(world.boardId, remoteItem(world.boardId, QStringLiteral("shared")));
        // Gives the selection a board to move to once Team is gone.
        const Board local = world.harness->storeBoard(QStringLiteral("Mine"), false);
        world.learnBoard();
        QVERIFY(world.sync());
        QVERIFY(world.harness->checkpoint(world.boardId).has_value());
        // The stored selection names the board that is about to be revoked, to check that the
        // removal erases it there as well as in memory.
        world.harness->settings->set(std::optional<QUuid>(world.boardId), LocalStoreKeys::selectedBoardId());

        world.service.removeMember(world.boardId, world.alice);
        // The sync reports false, yet the toast checked below is information and not an error, and
        // the board keeps no failure state.
        QCOMPARE(world.sync(true), false);

        QVERIFY(!world.vm().board(world.boardId) || world.vm().boards().isEmpty());
        QVERIFY(!world.harness->boardStored(world.boardId));
        QVERIFY(world.harness->storedItems(world.boardId).isEmpty());
        QVERIFY(!world.harness->checkpoint(world.boardId).has_value());
        QVERIFY(!world.harness->settings->value(LocalStoreKeys::selectedBoardId()).has_value());
        QVERIFY(!world.vm().refreshState(world.boardId).has_value());
        QVERIFY(!world.vm().syncingBoards().contains(world.boardId));
        QCOMPARE(world.vm().selectedBoard().id, local.id);
        QCOMPARE(world.harness->toastType(), std::optional(ToastType::Info));
        QCOMPARE(world.harness->toastText(), QStringLiteral("Access to \"Team\" was revoked. The board has been removed."));
        // The attempt that met the revocation adds no event of its own, neither a success nor a
        // failure.
        QVERIFY(world.harness->eventsNamed(AnalyticsEvent::boardRefreshCompleted).size() == 1); // the first sync only
    }

    void aFailedRequestKeepsEverythingForTheNextAttempt()
    {
        World world;
        world.learnBoard();
        const Item offline = world.harness->storeItem(world.boardId, QStringLiteral("offline"), false);
        world.service.failNext("POST", QStringLiteral("/api/boards/%1/sync").arg(uuidText(world.boardId)),
                               ScriptedResponse::json(500, QJsonObject{{"code", "SERVER_ERROR"}, {"message", "Try again later."}}));

        QCOMPARE(world.sync(true), false);
        QCOMPARE(world.harness->toastType(), std::optional(ToastType::Error));
        QCOMPARE(world.harness->toastText(), QStringLiteral("Try again later."));
        QCOMPARE(world.vm().refreshState(world.boardId), std::optional(BoardViewModel::BoardRefreshState::failure));
        // The item stays unsynced and no checkpoint is stored, so the next attempt starts from
        // zero again and uploads the item. Marking either too early would lose the change.
        QVERIFY(!world.harness->storedItem(offline.id)->didSync);
        QVERIFY(!world.harness->checkpoint(world.boardId).has_value());
        QCOMPARE(world.harness->eventsNamed(AnalyticsEvent::boardRefreshCompleted)
                     .first()
                     .properties.value(QStringLiteral("result"))
                     .toString(),
                 QStringLiteral("failure"));

        QVERIFY(world.sync());
        QVERIFY(world.harness->storedItem(offline.id)->didSync);
        QVERIFY(world.service.item(world.boardId, offline.id).has_value());
    }

    // The uploads of a long offline spell are noted away from the window's
    // thread: the sync hands it back before they are, and its request
    // leaves only once every note is stored. An answer settles the notes; a
    // refusal takes them back.
    void thousandsOfUploadsAreNotedAwayFromTheWindow_data()
    {
        // Both rows must end with no notes in the store; they differ in whether the service took
        // the items.
        QTest::addColumn<bool>("refused");
        QTest::newRow("answered") << false;
        QTest::newRow("refused") << true;
    }

    void thousandsOfUploadsAreNotedAwayFromTheWindow()
    {
        QFETCH(bool, refused);
        World world;
        world.learnBoard();
        constexpr int offlineCount = 2000;
        // One transaction around the 2000 inserts, so the store commits once and not for each
        // item.
        world.context().transaction([&] {
            for (int index = 0; index < offlineCount; ++index)
                world.harness->storeItem(world.boardId, QStringLiteral("offline %1").arg(index), false);
        });
        // Counts the items that carry a note of an unanswered upload. It gives -1 when the query
        // returns no row, so that cannot pass for a count of zero.
        const auto notedRows = [&] {
            RowReader row = world.context().select(
                QStringLiteral("SELECT COUNT(*) FROM LocalItem WHERE unansweredWrites IS NOT NULL"));
            return row.next() ? row.integer(0) : -1;
        };
        qint64 notedWhenSent = -1;
        // Reads the count at the moment the service handles the request. For the answered row it
        // has to be the full 2000, which shows that the request waited for the notes.
        world.service.setSyncHook([&](const QUuid&) { notedWhenSent = notedRows(); });
        if (refused) {
            world.service.failNext("POST", QStringLiteral("/api/boards/%1/sync").arg(uuidText(world.boardId)),
                                   ScriptedResponse::json(409, QJsonObject{{"code", "SYNC_REFUSED"}, {"message", "Not now."}}));
        }

        QCoro::Task<bool> sync = world.vm().syncBoard(world.board(), world.context(), false);
        // Read as soon as the call returns at its first suspension. A full count here would mean
        // that the notes had been written on this thread before it was handed back.
        QVERIFY(notedRows() < offlineCount);
        QCOMPARE(QCoro::waitFor(std::move(sync)), !refused);
        // The hook refers to local variables of this test, so it is taken off once the sync is
        // over.
        world.service.setSyncHook({});
        if (!refused)
            QCOMPARE(notedWhenSent, offlineCount);
        QCOMPARE(notedRows(), 0);
        // After a refusal the service holds none of the items, otherwise all 2000. The notes are
        // gone either way.
        QCOMPARE(world.service.items(world.boardId).size(), refused ? 0 : offlineCount);
    }

    void aStoreFailureWhileApplyingChangesNothing_data()
    {
        QTest::addColumn<int>("statementsBeforeFailure");
        // The different counts let the store fail at different points: with 0 the first statement
        // fails, with 5 the sixth. Wherever it happens, the result has to be the same.
        for (int statements : {0, 1, 2, 3, 5, 8})
            QTest::addRow("after %d statements", statements) << statements;
    }

    void aStoreFailureWhileApplyingChangesNothing()
    {
        QFETCH(int, statementsBeforeFailure);
        World world;
        const RemoteItem first = remoteItem(world.boardId, QStringLiteral("first"));
        const RemoteItem second = remoteItem(world.boardId, QStringLiteral("second"));
        world.service.putItem(world.boardId, first);
        world.service.putItem(world.boardId, second);
        world.learnBoard();
        QVERIFY(world.sync());
        const qint64 checkpoint = *world.harness->checkpoint(world.boardId);
        const Item offline = world.harness->storeItem(world.boardId, QStringLiteral("offline"), false);

        // The answer will bring a rename, a deletion, an edit and a new item, and it also settles
        // the upload of the offline item. A half-stored answer would therefore show in at least
        // one of the checks.
        world.service.renameBoard(world.boardId, QStringLiteral("Renamed"));
        world.service.deleteItem(world.boardId, first.id);
        RemoteItem edited = second;
        edited.content = QStringLiteral("second, edited");
        world.service.putItem(world.boardId, edited);
        world.service.putItem(world.boardId, remoteItem(world.boardId, QStringLiteral("third")));
        // Taken after the offline item was stored, so it holds first, second and offline, with
        // their old contents.
        const QMap<QUuid, QString> before = storedContents(*world.harness, world.boardId);

        // Fails in the middle of storing the answer, after the request went out.
        world.service.setSyncHook([&](const QUuid&) { world.context().failAfterStatements(statementsBeforeFailure); });
        QCOMPARE(world.sync(true), false);
        world.service.setSyncHook({});

        QCOMPARE(storedContents(*world.harness, world.boardId), before);
        QCOMPARE(LocalDataService::fetchBoards(world.context()).first().name, QStringLiteral("Team"));
        QVERIFY(!world.harness->storedItem(offline.id)->didSync);
        // The old checkpoint is what makes the retry work: had it moved on, the service would no
        // longer send the changes that were not stored.
        QCOMPARE(world.harness->checkpoint(world.boardId), std::optional<qint64>(checkpoint));
        QCOMPARE(world.vm().refreshState(world.boardId), std::optional(BoardViewModel::BoardRefreshState::failure));
        QCOMPARE(world.harness->toastType(), std::optional(ToastType::Error));

        // The next sync fetches the same changes again.
        QVERIFY(world.sync());
        // Here first has been deleted, second carries its edit, third is new, and offline went up
        // with this sync.
        QCOMPARE(contents(world.board().items), (QSet<QString>{"second, edited", "third", "offline"}));
        QCOMPARE(world.board().name, QStringLiteral("Renamed"));
        QVERIFY(world.harness->storedItem(offline.id)->didSync);
    }

    // The service takes v1 and echoes it; the newer v2 made meanwhile
    // survives, and goes up in one more exchange before the sync ends.
    void anEditDuringTheRequestGoesUpBeforeTheSyncEnds()
    {
        World world;
        world.learnBoard();
        const Item item = world.harness->storeItem(world.boardId, QStringLiteral("v1"), false);
        const Item other = world.harness->storeItem(world.boardId, QStringLiteral("other"), false);

        // The first call of the hook makes the edit while the request with v1 is already on its
        // way; the second call looks at both sides between the two exchanges.
        int syncs = 0;
        world.service.setSyncHook([&](const QUuid&) {
            if (++syncs == 1) {
                editOffline(*world.harness, item.id, QStringLiteral("v2"));
            } else {
                // At the second exchange the service still has v1 from the first, while the store
                // has v2, unsynced. The echo of v1 has neither overwritten the edit nor marked it
                // as sent.
                QCOMPARE(world.service.item(world.boardId, item.id)->content, QStringLiteral("v1"));
                QCOMPARE(world.harness->storedItem(item.id)->content, QStringLiteral("v2"));
                QVERIFY(!world.harness->storedItem(item.id)->didSync);
            }
        });
        QVERIFY(world.sync());
        world.service.setSyncHook({});

        // Two exchanges and no more: the second one sends v2, and nothing is left after it that
        // would need a third.
        QCOMPARE(syncs, 2);
        QCOMPARE(world.service.item(world.boardId, item.id)->content, QStringLiteral("v2"));
        QVERIFY(world.harness->storedItem(item.id)->didSync);
        QVERIFY(world.harness->storedItem(other.id)->didSync);
        QCOMPARE(contents(world.board().items), (QSet<QString>{"v2", "other"}));

        // In step: the next sync is one exchange.
        const int before = world.service.syncCount(world.boardId);
        QVERIFY(world.sync());
        // Compares the count before and after, since the earlier exchanges are included in it.
        QCOMPARE(world.service.syncCount(world.boardId) - before, 1);
        QCOMPARE(world.service.item(world.boardId, item.id)->content, QStringLiteral("v2"));
    }

    // The store's second connection is held after the answer is handed to
    // it and before it writes; meanwhile the user archives the board or
    // changes its description. The sync writes only the name it learnt, so
    // the change stays in the store as in memory (a restart lists the board
    // as the user left it).
    void aBoardChangeWhileTheAnswerWaitsIsKept_data()
    {
        QTest::addColumn<bool>("archive"); // else the description
        QTest::newRow("archive") << true;
        QTest::newRow("description") << false;
    }

    void aBoardChangeWhileTheAnswerWaitsIsKept()
    {
        QFETCH(bool, archive);
        World world;
        world.learnBoard();
        world.service.renameBoard(world.boardId, QStringLiteral("Team, renamed"));
        // The first semaphore tells this thread that the background work has been reached, and the
        // second keeps that work waiting until the board has been changed.
        QSemaphore handedOver;
        QSemaphore carryOn;
        world.context().holdNextBackgroundWork([&] {
            handedOver.release();
            carryOn.acquire();
        });
        QCoro::Task<bool> sync = world.vm().syncBoard(world.board(), world.context(), false);
        // Keeps the event loop running while it waits, which the sync needs to send its request
        // and receive the answer. Asking for the available count does not take the permit.
        QTRY_VERIFY(handedOver.available() > 0);

        Board changed = world.board();
        if (archive) {
            // Has to finish while the background work is still held, so the archiving cannot
            // depend on that work being done first.
            QCoro::waitFor(world.vm().archiveBoard(changed, world.context()));
        } else {
            changed.info = QStringLiteral("What the team does");
            // The changed copy is put into the view model first, then updateBoardInfo stores it.
            world.vm().setSelectedBoard(changed);
            QCoro::waitFor(world.vm().updateBoardInfo(changed, world.context()));
        }
        // Must come before the wait for the sync, which could not end while its background work is
        // held.
        carryOn.release();
        QVERIFY(QCoro::waitFor(std::move(sync)));

        const Board stored = LocalDataService::fetchBoards(world.context()).first();
        // In the archive row the stored board ends up renamed and inactive with no description; in
        // the other row it is renamed, still active and has the new description. Writing back the
        // whole board as the sync first saw it would undo the user's part.
        QCOMPARE(stored.name, QStringLiteral("Team, renamed"));
        QCOMPARE(stored.isActive, !archive);
        QCOMPARE(stored.info, archive ? std::nullopt : std::optional<QString>(QStringLiteral("What the team does")));
        QCOMPARE(world.board().isActive, stored.isActive);
        QCOMPARE(world.board().info, stored.info);
        QCOMPARE(world.board().name, stored.name);
    }

    void nothingComesBackForABoardRemovedDuringTheRequest()
    {
        World world;
        world.service.putItem(world.boardId, remoteItem(world.boardId, QStringLiteral("shared")));
        world.learnBoard();

        // Signing out while the answer is on its way.
        world.service.setSyncHook([&](const QUuid&) { auto done = world.vm().clearCloudDataAfterSignOut(world.context()); });
        // The sync ends with false and stores nothing from the answer. A board, item or checkpoint
        // written now would bring cloud data back after the sign-out.
        QCOMPARE(world.sync(), false);

        QVERIFY(!world.harness->boardStored(world.boardId));
        QVERIFY(world.harness->storedItems(world.boardId).isEmpty());
        QVERIFY(!world.harness->checkpoint(world.boardId).has_value());
        QVERIFY(!world.vm().syncingBoards().contains(world.boardId));
    }

    void twoComputersEditingOfflineConverge()
    {
        World world;
        const QUuid bob = world.service.addUser(QStringLiteral("bob@example.com"), QStringLiteral("token-b"));
        world.service.addMember(world.boardId, bob);
        const RemoteItem shared = remoteItem(world.boardId, QStringLiteral("shared"));
        const RemoteItem alsoShared = remoteItem(world.boardId, QStringLiteral("also shared"));
        world.service.putItem(world.boardId, shared);
        world.service.putItem(world.boardId, alsoShared);

        // A second computer with its own view model, signed in to the same service with bob's
        // token.
        EngineHarness bobs(world.service.baseUrl(), QStringLiteral("token-b"));
        world.learnBoard();
        QVERIFY(QCoro::waitFor(bobs.vm().refreshAllBoards(bobs.context(), false)));
        // Both start from the same synced state, so the later differences come only from the
        // offline work.
        QVERIFY(world.sync());
        QVERIFY(QCoro::waitFor(bobs.vm().syncBoard(*bobs.vm().board(world.boardId), bobs.context(), false)));

        // Both work offline: each adds an item and edits a different shared one.
        world.harness->storeItem(world.boardId, QStringLiteral("added by alice"), false);
        editOffline(*world.harness, shared.id, QStringLiteral("shared, edited by alice"));
        bobs.storeItem(world.boardId, QStringLiteral("added by bob"), false);
        editOffline(bobs, alsoShared.id, QStringLiteral("also shared, edited by bob"));

        const auto syncBob = [&] {
            return QCoro::waitFor(bobs.vm().syncBoard(*bobs.vm().board(world.boardId), bobs.context(), false));
        };
        // Three syncs are enough. Alice sends her two changes, bob sends his and fetches hers, and
        // alice then fetches his. Without her second sync she would lack bob's item and his edit.
        QVERIFY(world.sync());
        QVERIFY(syncBob());
        QVERIFY(world.sync());

        const QMap<QUuid, QString> alices = storedContents(*world.harness, world.boardId);
        const QMap<QUuid, QString> bobsItems = storedContents(bobs, world.boardId);
        QMap<QUuid, QString> services;
        for (const RemoteItem& item : world.service.items(world.boardId))
            services.insert(item.id, item.content);
        // Compared by id and content, with the service as the reference: equal texts under
        // different ids would not pass.
        QCOMPARE(alices, services);
        QCOMPARE(bobsItems, services);
        QCOMPARE(QSet<QString>(services.cbegin(), services.cend()),
                 (QSet<QString>{"shared, edited by alice", "also shared, edited by bob", "added by alice", "added by bob"}));
        for (const LocalItem& item : world.harness->storedItems(world.boardId))
            QVERIFY(item.didSync);
        for (const LocalItem& item : bobs.storedItems(world.boardId))
            QVERIFY(item.didSync);
        // Alice synced last, so her checkpoint has to be the service's newest revision.
        QCOMPARE(world.harness->checkpoint(world.boardId), std::optional<qint64>(world.service.revision(world.boardId)));
    }

    void anItemDeletedOfflineLeavesBothSides()
    {
        World world;
        const RemoteItem item = remoteItem(world.boardId, QStringLiteral("to delete"));
        world.service.putItem(world.boardId, item);
        world.learnBoard();
        QVERIFY(world.sync());

        // The offline form of a deletion: a deletion time, unsynced.
        LocalItem deleted = *world.harness->storedItem(item.id);
        deleted.deletedAt = QDateTime::currentDateTimeUtc();
        deleted.didSync = false;
        LocalDataService::updateLocalItem(deleted.toItem(), world.context());
        // Reloads the items from the store. The row is still there with its deletion time, but it
        // must no longer be shown.
        world.vm().loadItems(world.boardId, world.context());
        QVERIFY(world.board().items.isEmpty());

        QVERIFY(world.sync());
        // The row stays until the service has learnt of the deletion. Removing it earlier would
        // leave the sync with nothing to send, and the item would remain on the service.
        QVERIFY(!world.service.item(world.boardId, item.id).has_value());
        QVERIFY(!world.harness->storedItem(item.id).has_value());
    }
};

// The class is declared in a source file, so the generated meta-object code is included after it;
// without that code the test slots could not be found.
QTEST_GUILESS_MAIN(BoardSyncTest)
#include "BoardSyncTest.moc"

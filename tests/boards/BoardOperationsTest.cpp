/*
 * Runs the board operations of BoardViewModel against a fake service that keeps its own state,
 * then compares the service, the store, the list, the selection and the toast. World sets the
 * usual scene: a cloud board "Team" owned by alice and a local board "Mine", both listed by a
 * refresh. QCoro::waitFor drives each operation to its end, so the checks see the settled result.
 * Failures are prepared before the operation that meets them, by removing alice from the board or
 * by scripting an answer with failNext. Tests that need no service use a bare EngineHarness.
 */
#include "EngineHarness.h"
#include "support/StatefulFakeService.h"
#include "support/TaskOutcome.h"

#include "model/JsonDecodingError.h"
#include "model/UuidText.h"
#include "model/WireDate.h"

#include <QJsonObject>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

// Selecting, describing, deleting and archiving boards; board details;
// revoked access.
class BoardOperationsTest : public QObject {
    Q_OBJECT

private:
    // The service is declared before the harness, so the harness is destroyed first and never
    // outlives the service it talks to. The harness sits behind a pointer because it can be built
    // only once the service has a user and a URL to give it.
    struct World {
        StatefulFakeService service;
        QUuid alice;
        QUuid boardId;
        std::unique_ptr<EngineHarness> harness;
        Board local;

        World()
        {
            alice = service.addUser(QStringLiteral("alice@example.com"), QStringLiteral("token-a"));
            boardId = service.addBoard(QStringLiteral("Team"), alice);
            harness = std::make_unique<EngineHarness>(service.baseUrl(), QStringLiteral("token-a"));
            local = harness->storeBoard(QStringLiteral("Mine"), false);
            // Without this refresh the view model would not list "Team", and cloud() would have
            // nothing to return.
            QCoro::waitFor(vm().refreshAllBoards(context(), false));
        }

        BoardViewModel& vm() { return harness->vm(); }
        ModelContext& context() { return harness->context(); }
        // Returns a copy as the list holds it now, so call it again after an operation to see the
        // change. The board must be listed: once it has been deleted or revoked, ask vm().board()
        // and check has_value() instead.
        Board cloud() { return *vm().board(boardId); }
        QString boardPath() const { return QStringLiteral("/api/boards/") + uuidText(boardId); }
        // Counts every request since the service started, the constructor's refresh included.
        // Tests take a reading just before the step they check and compare with that.
        int requests() { return service.http().requests().size(); }
    };

    // Builds an item in the form the service sends, with dates as text. Both dates are equal, as
    // for an item never edited, and each call makes a new id, so two calls give two separate
    // items.
    static RemoteItem remoteItem(const QUuid& boardId)
    {
        RemoteItem item;
        item.id = QUuid::createUuid();
        item.content = QStringLiteral("x");
        item.status = QStringLiteral("TODO");
        item.boardId = boardId;
        item.createdAt = WireDate::format(QDateTime::currentDateTimeUtc());
        item.updatedAt = item.createdAt;
        item.createdBy = QUuid::createUuid();
        return item;
    }

private slots:
    void selectingALocalBoardStaysOffTheNetwork()
    {
        World world;
        const int before = world.requests();
        QCoro::waitFor(world.vm().selectBoard(world.local, world.context()));
        QCOMPARE(world.vm().selectedBoard().id, world.local.id);
        QCOMPARE(world.requests(), before);
        const QList<TrackedEvent> selected = world.harness->eventsNamed(AnalyticsEvent::boardSelected);
        QCOMPARE(selected.size(), 1);
        // The whole map is compared, so an extra property, such as the board's name, would fail
        // here.
        QCOMPARE(selected.first().properties, (QVariantMap{{"storage", "local"}, {"state", "active"}}));
    }

    void selectingACloudBoardLoadsItsDetails()
    {
        World world;
        QCoro::waitFor(world.vm().selectBoard(world.cloud(), world.context()));
        const Board selected = world.vm().selectedBoard();
        QCOMPARE(selected.id, world.boardId);
        QCOMPARE(selected.users.size(), 1);
        // The owner and the entitlements come with the details that the selection requests;
        // picking a board already in the list is not enough to fill them.
        QCOMPARE(selected.boardOwner->userId, world.alice);
        QVERIFY(selected.entitlements.has_value());
        QCOMPARE(world.cloud().users.size(), 1); // the list has the merged board too
        QVERIFY(!world.vm().highlightedBoards().contains(world.boardId));
    }

    void selectingARevokedBoardRemovesIt()
    {
        World world;
        // Only the service knows of the removal. The list still has "Team", so the selection
        // itself has to find out from the refusal.
        world.service.removeMember(world.boardId, world.alice);
        QCoro::waitFor(world.vm().selectBoard(world.cloud(), world.context()));
        QVERIFY(!world.vm().board(world.boardId).has_value());
        // The selection falls back to the board that is left, "Mine".
        QCOMPARE(world.vm().selectedBoard().id, world.local.id);
        QCOMPARE(world.harness->toastText(), QStringLiteral("Access to \"Team\" was revoked. The board has been removed."));
    }

    void detailsOfABoardNotHeldYetAppendAndHighlight()
    {
        World world;
        // Added after World's refresh, so the view model has not heard of this board until its
        // details are loaded.
        const QUuid other = world.service.addBoard(QStringLiteral("New"), world.alice);
        world.service.putItem(other, remoteItem(other));

        const BoardDetails details = QCoro::waitFor(world.vm().loadBoardDetails(other));
        QCOMPARE(details.board.id, other);
        QCOMPARE(world.vm().boards().last().id, other);
        // The service holds one item for this board, but details bring none; items arrive through
        // a sync.
        QVERIFY(world.vm().boards().last().items.isEmpty());
        QVERIFY(world.vm().highlightedBoards().contains(other));
        // The highlight is written to the settings as well as kept in memory, so a later
        // loadBoards can restore it.
        QVERIFY(world.harness->settings->value(LocalStoreKeys::highlightedBoards()).contains(other));
    }

    void detailsOfAHeldBoardKeepItsItems()
    {
        World world;
        world.service.putItem(world.boardId, remoteItem(world.boardId));
        QVERIFY(QCoro::waitFor(world.vm().syncBoard(world.cloud(), world.context(), false)));
        Board held = world.cloud();
        // Gives the held copy the service's current revision. The details then bring nothing
        // newer, and the board is not highlighted below.
        held.revision = world.service.revision(world.boardId);
        world.vm().upsertBoard(held);

        QCoro::waitFor(world.vm().loadBoardDetails(world.boardId));
        // The details have users but no items, so merging them must fill in the one and leave the
        // synced item of the other alone.
        QCOMPARE(world.cloud().items.size(), 1);
        QCOMPARE(world.cloud().users.size(), 1);
        QVERIFY(!world.vm().highlightedBoards().contains(world.boardId));
    }

    void detailsFailuresReachTheCaller()
    {
        World world;
        world.service.failNext("GET", world.boardPath(), StatefulFakeService::accessDenied());
        // awaitOutcome catches what the coroutine throws and keeps it as a value, so the error's
        // type and code can be examined.
        const Outcome<BoardDetails> outcome = awaitOutcome(world.vm().loadBoardDetails(world.boardId));
        QCOMPARE(outcome.error<ApiError>()->code, QStringLiteral("BOARD_ACCESS_DENIED"));
        QVERIFY(world.vm().board(world.boardId).has_value()); // the callers decide
    }

    void describingALocalBoardStaysOffTheNetwork()
    {
        World world;
        Board board = world.local;
        board.info = QStringLiteral("plans");
        const int before = world.requests();
        QCoro::waitFor(world.vm().updateBoardInfo(board, world.context()));
        QCOMPARE(world.requests(), before);
        QCOMPARE(LocalDataService::fetchBoards(world.context()).first().info, std::optional<QString>("plans"));
    }

    void describingACloudBoard()
    {
        World world;
        Board board = world.cloud();
        // A description that is unset goes out as an empty string, not as null or a missing key.
        // Comparing the whole body also shows that no other field is sent along.
        board.info = std::nullopt;
        QCoro::waitFor(world.vm().updateBoardInfo(board, world.context()));
        const QJsonObject body = world.service.http().requestsTo(world.boardPath()).last().json().object();
        QCOMPARE(body, (QJsonObject{{"info", ""}}));

        board.info = QStringLiteral("shared plans");
        QCoro::waitFor(world.vm().updateBoardInfo(board, world.context()));
        QCOMPARE(world.service.boardInfo(world.boardId), std::optional<QString>("shared plans"));
        // A description that was saved gives no toast; only a failure does, as the next test
        // shows.
        QVERIFY(world.harness->toastText().isEmpty());
    }

    void aRefusedDescriptionIsReportedAndKeptHere()
    {
        World world;
        Board board = world.cloud();
        board.info = QStringLiteral("kept");
        world.service.failNext("PATCH", world.boardPath(),
                               ScriptedResponse::json(500, QJsonObject{{"code", "SERVER_ERROR"}, {"message", "Down."}}));
        QCoro::waitFor(world.vm().updateBoardInfo(board, world.context()));
        QCOMPARE(world.harness->toastType(), std::optional(ToastType::Error));
        // Only the end is compared, because the toast may put its own words before the service's
        // message.
        QVERIFY(world.harness->toastText().endsWith(QStringLiteral("Down.")));
        // Id and text must match on the same board. Unlike a refused archive, a refused
        // description leaves the new text in the store, so what the user typed is not lost.
        bool stored = false;
        for (const Board& b : LocalDataService::fetchBoards(world.context()))
            stored = stored || (b.id == world.boardId && b.info == std::optional<QString>("kept"));
        QVERIFY(stored);
    }

    void deletingBoards()
    {
        World world;
        const int before = world.requests();
        QCoro::waitFor(world.vm().deleteBoard(world.local, world.context()));
        QCOMPARE(world.requests(), before);
        QVERIFY(!world.harness->boardStored(world.local.id));
        QCOMPARE(world.harness->toastText(), QStringLiteral("Deleted board \"Mine\""));

        // Stored directly, so that the deletion has an item to take along; the check on
        // storedItems below would otherwise pass without proving anything.
        world.harness->storeItem(world.boardId, QStringLiteral("item"));
        QCoro::waitFor(world.vm().deleteBoard(world.cloud(), world.context()));
        QVERIFY(!world.service.hasBoard(world.boardId));
        QVERIFY(!world.harness->boardStored(world.boardId));
        QVERIFY(world.harness->storedItems(world.boardId).isEmpty());
        QVERIFY(world.vm().boards().isEmpty());
        QCOMPARE(world.vm().selectedBoard().id, world.boardId); // nothing left to select
        const QList<TrackedEvent> deleted = world.harness->eventsNamed(AnalyticsEvent::boardDeleted);
        // One event for each of the two deletions. The last belongs to the cloud board, hence the
        // storage value "cloud".
        QCOMPARE(deleted.size(), 2);
        QCOMPARE(deleted.last().properties, (QVariantMap{{"storage", "cloud"}, {"state", "active"}}));
    }

    void deletingARevokedBoardShowsOnlyTheNotice()
    {
        World world;
        // The service now refuses alice's deletion. That refusal is treated as revoked access: the
        // board still leaves the store, and the user sees an Info notice in place of an error or
        // the "Deleted board" text.
        world.service.removeMember(world.boardId, world.alice);
        QCoro::waitFor(world.vm().deleteBoard(world.cloud(), world.context()));
        QCOMPARE(world.harness->toastType(), std::optional(ToastType::Info));
        QVERIFY(world.harness->toastText().startsWith(QStringLiteral("Access to \"Team\" was revoked")));
        QVERIFY(!world.harness->boardStored(world.boardId));
    }

    void archivingTheSelectedBoardKeepsItSelected()
    {
        World world;
        QCoro::waitFor(world.vm().selectBoard(world.cloud(), world.context()));
        QCoro::waitFor(world.vm().archiveBoard(world.cloud(), world.context()));
        QCOMPARE(world.service.boardActive(world.boardId), std::optional<bool>(false));
        QCOMPARE(world.vm().selectedBoard().id, world.boardId);
        QVERIFY(!world.vm().selectedBoard().isActive);
        QCOMPARE(world.vm().archivedBoards().size(), 1);
        // Of the two boards one is archived and one displayed. The archived one remains selected
        // although displayedBoards() no longer counts it.
        QCOMPARE(world.vm().displayedBoards().size(), 1);
        QCOMPARE(world.harness->toastText(), QStringLiteral("Archived board \"Team\""));
        // The store is read separately, because the flag in memory alone would be lost at the next
        // start.
        bool storedArchived = false;
        for (const Board& b : LocalDataService::fetchBoards(world.context()))
            storedArchived = storedArchived || (b.id == world.boardId && !b.isActive);
        QVERIFY(storedArchived);
    }

    void unarchivingReturnsTheBoardToTheList_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::newRow("local") << false;
        QTest::newRow("cloud") << true;
    }

    void unarchivingReturnsTheBoardToTheList()
    {
        QFETCH(bool, cloud);
        World world;
        const QUuid id = cloud ? world.boardId : world.local.id;
        QCoro::waitFor(world.vm().archiveBoard(*world.vm().board(id), world.context()));
        QCOMPARE(world.vm().archivedBoards().size(), 1);
        // Read after the archive step, so that the comparison at the end covers the unarchiving
        // alone.
        const int before = world.requests();

        // The board is looked up again so that the call gets the archived state; a copy taken
        // before archiving would still say it is active.
        QCoro::waitFor(world.vm().unarchiveBoard(*world.vm().board(id), world.context()));
        QVERIFY(world.vm().board(id)->isActive);
        QCOMPARE(world.vm().archivedBoards().size(), 0);
        QCOMPARE(world.vm().displayedBoards().size(), 2);
        const QString name = cloud ? QStringLiteral("Team") : QStringLiteral("Mine");
        QCOMPARE(world.harness->toastText(), QStringLiteral("Unarchived board \"%1\"").arg(name));
        bool storedActive = false;
        for (const Board& b : LocalDataService::fetchBoards(world.context()))
            storedActive = storedActive || (b.id == id && b.isActive);
        QVERIFY(storedActive);
        if (cloud)
            QCOMPARE(world.service.boardActive(id), std::optional<bool>(true));
        else
            QCOMPARE(world.requests(), before); // a local board stays off the network
    }

    void aRefusedUnarchiveKeepsTheBoardArchived()
    {
        World world;
        QCoro::waitFor(world.vm().archiveBoard(world.cloud(), world.context()));
        // Scripted only after the archive has succeeded. Archiving sends a PATCH to the same path
        // and would otherwise use up this answer.
        world.service.failNext("PATCH", world.boardPath(),
                               ScriptedResponse::json(409, QJsonObject{{"code", "CONFLICT"}, {"message", "Board is busy."}}));
        QCoro::waitFor(world.vm().unarchiveBoard(world.cloud(), world.context()));
        QCOMPARE(world.harness->toastText(), QStringLiteral("Board is busy."));
        // The list, the service and the archived count all still say archived, so a refusal does
        // not let them drift apart.
        QVERIFY(!world.cloud().isActive);
        QCOMPARE(world.service.boardActive(world.boardId), std::optional<bool>(false));
        QCOMPARE(world.vm().archivedBoards().size(), 1);
    }

    void aRefusedArchiveChangesNothing()
    {
        World world;
        world.service.failNext("PATCH", world.boardPath(),
                               ScriptedResponse::json(409, QJsonObject{{"code", "CONFLICT"}, {"message", "Board is busy."}}));
        QCoro::waitFor(world.vm().archiveBoard(world.cloud(), world.context()));
        QCOMPARE(world.harness->toastText(), QStringLiteral("Board is busy."));
        QCOMPARE(world.harness->toastType(), std::optional(ToastType::Error));
        // The board is still active in the list after the refusal, and the toast carries the
        // service's message unchanged.
        QVERIFY(world.cloud().isActive);
        QCOMPARE(world.vm().archivedBoards().size(), 0);
    }

    void recognisingARevokedAccess_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("revoked");
        QTest::newRow("exact code") << "BOARD_ACCESS_DENIED" << true;
        QTest::newRow("other case") << "board_access_denied" << false;
        QTest::newRow("other code") << "FORBIDDEN" << false;
    }

    void recognisingARevokedAccess()
    {
        QFETCH(QString, code);
        QFETCH(bool, revoked);
        World world;
        // The status is 403 in every row, so the code alone decides. The match is exact:
        // "board_access_denied" in lower case is not taken as a revocation.
        const ApiError error = ApiError::make(403, code, QStringLiteral("no"), QString());
        const bool answer = QCoro::waitFor(
            world.vm().handleBoardAccessError(std::make_exception_ptr(error), world.boardId, world.context()));
        // The answer true goes together with removal: the board leaves both the list and the
        // store. With false, both keep it, and the error is left for the caller to deal with.
        QCOMPARE(answer, revoked);
        QCOMPARE(world.vm().board(world.boardId).has_value(), !revoked);
        QCOMPARE(world.harness->boardStored(world.boardId), !revoked);
    }

    void otherFailuresAreNotRevokedAccess()
    {
        World world;
        // The handler accepts any exception, not just an ApiError. For another type it answers
        // false without throwing, and the board stays.
        const bool answer = QCoro::waitFor(world.vm().handleBoardAccessError(
            std::make_exception_ptr(JsonDecodingError(QStringLiteral("board"), QStringLiteral("missing"))), world.boardId, world.context()));
        QVERIFY(!answer);
        QVERIFY(world.vm().board(world.boardId).has_value());
    }

    void aRevokedBoardNotInMemoryIsStillClearedFromTheStore()
    {
        EngineHarness harness;
        const Board stored = harness.storeBoard(QStringLiteral("Hidden"), true);
        harness.storeItem(stored.id, QStringLiteral("item"));
        // The checkpoint has to go together with the items. One left at 12 would claim changes as
        // already received that the store no longer holds.
        harness.revisions->storeCheckpoint(stored.id, 12);
        QVERIFY(harness.vm().loadBoards(harness.context(), false)); // signed out: not listed

        QCoro::waitFor(harness.vm().handleRevokedBoard(stored.id, harness.context()));
        QVERIFY(!harness.boardStored(stored.id));
        QVERIFY(harness.storedItems(stored.id).isEmpty());
        QVERIFY(!harness.checkpoint(stored.id).has_value());
        QVERIFY(harness.toastText().isEmpty()); // nothing on screen was removed
    }

    void revokingTheOnlyBoardKeepsItSelected()
    {
        EngineHarness harness;
        const Board stored = harness.storeBoard(QStringLiteral("Only"), true);
        QVERIFY(harness.vm().loadBoards(harness.context(), true));
        QCoro::waitFor(harness.vm().handleRevokedBoard(stored.id, harness.context()));
        QVERIFY(harness.vm().boards().isEmpty());
        // With no other board to fall back to, the selection keeps the removed one, as it does
        // after the last board is deleted. A selected board is therefore not proof that the list
        // contains it.
        QCOMPARE(harness.vm().selectedBoard().id, stored.id);
        QCOMPARE(harness.toastText(), QStringLiteral("Access to \"Only\" was revoked. The board has been removed."));
    }

    // A cloud board never synced on this computer is fetched when it is
    // first shown, without a toast; showing it again fetches nothing more.
    void firstSelectionOfANeverSyncedBoardFetchesItOnce()
    {
        World world;
        world.service.putItem(world.boardId, remoteItem(world.boardId));
        // World's refresh lists the board but syncs no items and stores no checkpoint. That makes
        // this the first fetch, and the count of 1 below belongs to the selection alone.
        QVERIFY(!world.harness->checkpoint(world.boardId).has_value());
        QVERIFY(world.cloud().items.isEmpty());

        QCoro::waitFor(world.vm().selectBoard(world.cloud(), world.context()));
        QCOMPARE(world.service.syncCount(world.boardId), 1);
        QCOMPARE(world.vm().selectedBoard().items.size(), 1);
        QCOMPARE(world.vm().refreshState(world.boardId), std::optional(BoardViewModel::BoardRefreshState::success));
        QVERIFY(world.harness->toastText().isEmpty());

        // Moving to "Mine" and back makes the second selection a real change of board. The sync
        // count stays at 1, and the item is still there from the first fetch.
        QCoro::waitFor(world.vm().selectBoard(world.local, world.context()));
        QCoro::waitFor(world.vm().selectBoard(world.cloud(), world.context()));
        QCOMPARE(world.service.syncCount(world.boardId), 1);
        QCOMPARE(world.vm().selectedBoard().items.size(), 1);
    }
};

QTEST_GUILESS_MAIN(BoardOperationsTest)
#include "BoardOperationsTest.moc"

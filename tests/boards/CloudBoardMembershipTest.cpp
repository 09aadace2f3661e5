/*
 * Exercises the view model's cloud board calls against a stateful service: create, join, remove a
 * member and transfer ownership. Every test builds its own ItemWorld, so no state carries over
 * between tests or data rows. The usual path is to arrange the service, await the call as an
 * Outcome, then compare what the caller got with the listed boards, the stored boards, the toasts,
 * the recorded requests or the analytics events. Baselines such as the selected id or a board
 * count have to be read before the call under test.
 */
#include "ItemWorld.h"
#include "support/TaskOutcome.h"

#include "model/RemoteBoard.h"

#include <QJsonObject>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

// Creating and joining cloud boards, removing members and handing over
// ownership, against a service that keeps state.
class CloudBoardMembershipTest : public QObject {
    Q_OBJECT

private:
    // Names need not be unique among boards, so this counts matches instead of looking for one. A
    // result of 1 rules out both a missing entry and a duplicate.
    static int countNamed(BoardViewModel& vm, const QString& name)
    {
        // count_if returns the iterator's difference type; the cast gives QCOMPARE the same type
        // on both sides when the expected value is an int literal.
        return int(std::count_if(vm.boards().cbegin(), vm.boards().cend(),
                                 [&](const Board& board) { return board.name == name; }));
    }

    // Matches on the user id and takes the board as an argument, so the listed board and the
    // selected board can be checked separately.
    static bool hasMember(const Board& board, const QUuid& userId)
    {
        return std::any_of(board.users.cbegin(), board.users.cend(),
                           [&](const BoardUser& user) { return user.userId == userId; });
    }

private slots:
    // ---- Creating ------------------------------------------------------------

    void createStoresAndListsWithoutSelecting()
    {
        ItemWorld world;
        const QUuid selectedBefore = world.vm().selectedBoard().id;
        // The service may answer under another name; the toast says what was typed.
        RemoteBoard answer;
        answer.id = QUuid::createUuid();
        answer.name = QStringLiteral("Plans (2)");
        answer.createdAt = QStringLiteral("2025-03-01T10:00:00Z");
        answer.updatedAt = answer.createdAt;
        answer.createdBy = uuidText(world.alice);
        // The scripted response here is a 200 carrying a board, so despite the call's name the
        // next POST succeeds, with an id the test already knows.
        world.service.failNext("POST", QStringLiteral("/api/boards"), ScriptedResponse::json(200, answer.toJson()));

        const Outcome<void> outcome = awaitOutcome(world.vm().createCloudBoard(QStringLiteral("Plans"), world.context()));

        QVERIFY(outcome.succeeded());
        const QList<RecordedRequest> creates = world.requestsTo(QStringLiteral("/api/boards"));
        // Compares the whole body, so an extra field in the request would fail the test just as a
        // wrong name would.
        QCOMPARE(creates.last().json().object(), (QJsonObject{{"name", "Plans"}}));
        QCOMPARE(world.lastToast(), QStringLiteral("Created board \"Plans\""));
        QCOMPARE(world.lastToastType(), std::optional(ToastType::Success));
        // Looked up by the id from the answer, which shows that the service's id is kept. The
        // dereference needs the board to be listed already when the awaited call ends.
        const Board created = *world.vm().board(answer.id);
        QVERIFY(created.syncWithServer);
        QCOMPARE(created.name, QStringLiteral("Plans (2)"));
        QCOMPARE(countNamed(world.vm(), created.name), 1);
        QVERIFY(world.harness->boardStored(answer.id));
        QCOMPARE(world.vm().selectedBoard().id, selectedBefore);
        QCOMPARE(world.harness->eventsNamed(AnalyticsEvent::boardCreated).first().properties,
                 (QVariantMap{{"storage", "cloud"}}));
    }

    // A failed create has to reach the user as an error toast and the caller as an ApiError with
    // the same message, while leaving no board and no event behind.
    void createThatFailsShowsAndThrows()
    {
        ItemWorld world;
        world.service.failNext("POST", QStringLiteral("/api/boards"), ItemWorld::failure());
        const int boardsBefore = world.vm().boards().size();

        const Outcome<void> outcome = awaitOutcome(world.vm().createCloudBoard(QStringLiteral("Plans"), world.context()));

        QCOMPARE(outcome.error<ApiError>()->message, ItemWorld::serviceMessage);
        QCOMPARE(world.lastToast(), ItemWorld::serviceMessage);
        QCOMPARE(world.lastToastType(), std::optional(ToastType::Error));
        QCOMPARE(world.vm().boards().size(), boardsBefore);
        // The store is checked apart from the view model's list. Using the same baseline for both
        // means the two must hold equally many boards at the start.
        QCOMPARE(LocalDataService::fetchBoards(world.context()).size(), boardsBefore);
        QVERIFY(world.harness->eventsNamed(AnalyticsEvent::boardCreated).isEmpty());
    }

    // ---- Joining -------------------------------------------------------------

    void joinNewBoardListsItWithoutSelecting()
    {
        ItemWorld world;
        const QUuid bob = world.service.addUser(QStringLiteral("bob@example.com"), QStringLiteral("token-b"));
        // Bob owns this board and it is never seeded locally, so joining has to take the path for
        // a board that is new to this client.
        const QUuid shared = world.service.addBoard(QStringLiteral("Shared"), bob);
        const QString code = world.service.createInvitation(shared);
        const QUuid selectedBefore = world.vm().selectedBoard().id;

        QVERIFY(awaitOutcome(world.vm().joinBoard(code, world.context())).succeeded());

        const Board joined = *world.vm().board(shared);
        QCOMPARE(joined.name, QStringLiteral("Shared"));
        QVERIFY(joined.items.isEmpty());
        QVERIFY(world.harness->boardStored(shared));
        QCOMPARE(world.vm().selectedBoard().id, selectedBefore);
        // Joining a new board is silent, unlike creating one, which reports success in a toast.
        QVERIFY(world.toastLog.isEmpty());
        QCOMPARE(world.harness->eventsNamed(AnalyticsEvent::boardJoined).first().properties,
                 (QVariantMap{{"storage", "cloud"}, {"result", "joined"}}));
    }

    // Joining a board that is already stored must refresh and select it, not add a second copy.
    void joinStoredBoardSelectsIt()
    {
        ItemWorld world;
        const Item item = world.seedItem(true, QStringLiteral("kept"));
        // Moves the selection off the cloud board first; otherwise the later check on the selected
        // id could pass without the join selecting anything.
        world.vm().setSelectedBoard(world.board(false));
        // Renamed on the service after the local copy exists, so the new name can show up locally
        // only if the join takes over the service's data.
        world.service.renameBoard(world.cloudId, QStringLiteral("Team, renamed"));
        const QString code = world.service.createInvitation(world.cloudId);

        QVERIFY(awaitOutcome(world.vm().joinBoard(code, world.context())).succeeded());

        QCOMPARE(world.vm().selectedBoard().id, world.cloudId);
        QCOMPARE(world.vm().selectedBoard().name, QStringLiteral("Team, renamed"));
        // The item seeded before the join must survive the refresh of the board's other data.
        QVERIFY(world.listed(world.cloudId, item.id));
        QCOMPARE(countNamed(world.vm(), QStringLiteral("Team, renamed")), 1);
        QCOMPARE(LocalDataService::fetchCloudBoards(world.context()).first().name, QStringLiteral("Team, renamed"));
        QCOMPARE(world.toastLog.first().message, QStringLiteral("Board already exists locally. Selecting it instead."));
        QCOMPARE(world.toastLog.first().type, ToastType::Info);
        QCOMPARE(world.harness->eventsNamed(AnalyticsEvent::boardJoined).first().properties,
                 (QVariantMap{{"storage", "cloud"}, {"result", "existing_local"}}));
    }

    void joinWithAWrongCodeThrowsAndStoresNothing()
    {
        ItemWorld world;
        const int boardsBefore = world.vm().boards().size();

        // The code was not issued by createInvitation in this world, so the service answers with
        // its own error code, which must reach the caller unchanged.
        const Outcome<void> outcome = awaitOutcome(world.vm().joinBoard(QStringLiteral("NOPE"), world.context()));

        QCOMPARE(outcome.error<ApiError>()->code, QStringLiteral("INVITATION_NOT_FOUND"));
        QCOMPARE(world.vm().boards().size(), boardsBefore);
        // No toast appears for a failed join, in contrast to a failed create; the error reaches
        // the caller alone.
        QVERIFY(world.toastLog.isEmpty());
        QVERIFY(world.harness->eventsNamed(AnalyticsEvent::boardJoined).isEmpty());
    }

    // ---- Members -------------------------------------------------------------

    void membershipChanges_data()
    {
        QTest::addColumn<bool>("transfer"); // else remove
        QTest::addColumn<ServiceOutcome>("outcome");
        QTest::newRow("remove") << false << ServiceOutcome::accepted;
        QTest::newRow("remove fails") << false << ServiceOutcome::failed;
        QTest::newRow("remove refused") << false << ServiceOutcome::denied;
        QTest::newRow("transfer") << true << ServiceOutcome::accepted;
        QTest::newRow("transfer fails") << true << ServiceOutcome::failed;
        QTest::newRow("transfer refused") << true << ServiceOutcome::denied;
    }

    void membershipChanges()
    {
        QFETCH(bool, transfer);
        QFETCH(ServiceOutcome, outcome);

        ItemWorld world;
        const QUuid bob = world.service.addUser(QStringLiteral("bob@example.com"), QStringLiteral("token-b"));
        world.service.addMember(world.cloudId, bob);
        // Has to come after addMember, since the members loaded here must already include Bob for
        // the next check and for the removal to mean anything.
        QCoro::waitFor(world.vm().selectBoard(world.board(true), world.context())); // loads the members
        QVERIFY(hasMember(world.vm().selectedBoard(), bob));
        // The same path both prepares the service's answer and finds the recorded request
        // afterwards, so the two cannot drift apart.
        const QString path = transfer ? QStringLiteral("/api/boards/%1/users/transfer-ownership").arg(uuidText(world.cloudId))
                                      : QStringLiteral("/api/boards/%1/users").arg(uuidText(world.cloudId));
        world.prepare(outcome, transfer ? "POST" : "DELETE", path);

        const Outcome<void> result
            = transfer ? awaitOutcome(world.vm().transferOwnership(world.board(true), bob, world.context()))
                       : awaitOutcome(world.vm().removeMember(bob, world.board(true), world.context()));

        QCOMPARE(result.succeeded(), outcome == ServiceOutcome::accepted);
        // Exactly one request, also in the failed and denied rows: a retry would make this fail.
        QCOMPARE(world.requestsTo(path).size(), 1);
        // Bob's id travels in the JSON body for a transfer but in the query string for a removal.
        if (transfer)
            QCOMPARE(world.requestsTo(path).first().json().object().value("newOwnerId").toString(), uuidText(bob));
        else
            QCOMPARE(world.requestsTo(path).first().queryValue("userId"), std::optional(uuidText(bob)));

        // A refusal means access to the board is gone, so it must vanish from the list and the
        // store, with a notice. The return is needed because the checks below read a board that is
        // no longer held.
        if (outcome == ServiceOutcome::denied) {
            QVERIFY(!world.vm().board(world.cloudId));
            QVERIFY(!world.harness->boardStored(world.cloudId));
            QCOMPARE(world.lastToast(), ItemWorld::revokedNotice);
            return;
        }
        QVERIFY(world.toastLog.isEmpty());
        // Read again after the call, and from both places, because a change that reached the list
        // but not the selection would leave the two disagreeing.
        const Board board = world.board(true);
        const Board selected = world.vm().selectedBoard();
        if (outcome == ServiceOutcome::failed) {
            QCOMPARE(result.error<ApiError>()->message, ItemWorld::serviceMessage);
            // After a plain failure nothing may have changed locally: Bob is still a member and
            // Alice still the owner.
            QVERIFY(hasMember(board, bob));
            QCOMPARE(board.boardOwner->userId, world.alice);
        } else if (transfer) {
            QCOMPARE(board.boardOwner->userId, bob); // through the details the service sent again
            QCOMPARE(selected.boardOwner->userId, bob);
        } else {
            QVERIFY(!hasMember(board, bob));
            QVERIFY(!hasMember(selected, bob));
        }
    }

    void removingAMemberOfABoardNotHeldStillReloadsDetails()
    {
        ItemWorld world;
        const QUuid bob = world.service.addUser(QStringLiteral("bob@example.com"), QStringLiteral("token-b"));
        world.service.addMember(world.cloudId, bob);
        Board notHeld = world.board(true);
        world.vm().upsertBoard(world.board(false));
        const QString details = QStringLiteral("/api/boards/%1").arg(uuidText(world.cloudId));
        // Setting up may already have fetched the details, so the check is relative: with n
        // requests before the removal there must be n + 1 after it.
        const int detailsBefore = world.requestsTo(details).size();

        QVERIFY(awaitOutcome(world.vm().removeMember(bob, notHeld, world.context())).succeeded());

        QCOMPARE(world.requestsTo(details).size(), detailsBefore + 1);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include that follows
// is required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(CloudBoardMembershipTest)
#include "CloudBoardMembershipTest.moc"

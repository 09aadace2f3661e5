#include "TwoComputers.h"

#include "model/WireDate.h"
#include "support/AwkwardTexts.h"
#include "support/WaitUntil.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTime>
#include <QTest>

#include <algorithm>
#include <utility>

using namespace pellor;
using namespace pellor::test;

// Two computers sharing two cloud boards: a change made on either survives
// moves between boards, syncs that overlap operations, conflicts and answers
// that never arrive, and both computers end up holding what the service holds.
class TwoComputerSyncTest : public QObject {
    Q_OBJECT

private slots:
    void anItemMovedToAnotherBoardSurvivesTheOtherComputersSyncs()
    {
        TwoComputers world;
        const Item item = world.shared(world.chores, QStringLiteral("water the plants"));

        const auto moved = QCoro::waitFor(
            world.a.vm().moveItem(item.id, world.a.board(world.chores), world.a.board(world.plans), world.a.context()));
        QVERIFY(!moved.isError);

        // The usual order: the destination first, then the board it left.
        QVERIFY(world.b.sync(world.plans));
        QVERIFY(world.b.sync(world.chores));
        QVERIFY(world.a.sync(world.plans));
        QVERIFY(world.a.sync(world.chores));

        for (Computer* computer : {&world.a, &world.b}) {
            const std::optional<LocalItem> stored = computer->stored(item.id);
            QVERIFY(stored.has_value());
            QCOMPARE(stored->boardId, world.plans);
            QVERIFY(computer->listed(world.plans, item.id).has_value());
            QVERIFY(!computer->listed(world.chores, item.id).has_value());
        }
        QVERIFY(world.service.item(world.plans, item.id).has_value());
    }

    void aStaleCopyNeverWritesItsOldBoardBack_data()
    {
        QTest::addColumn<bool>("archive"); // else delete
        QTest::newRow("archive") << true;
        QTest::newRow("delete") << false;
    }

    void aStaleCopyNeverWritesItsOldBoardBack()
    {
        QFETCH(bool, archive);
        TwoComputers world;
        const Item item = world.shared(world.plans, QStringLiteral("book the venue"));
        const Item stale = world.b.item(world.plans, item.id);

        QVERIFY(!QCoro::waitFor(world.a.vm().moveItem(item.id, world.a.board(world.plans), world.a.board(world.chores),
                                                      world.a.context()))
                     .isError);
        QVERIFY(world.b.sync(world.chores));
        // No board held in memory keeps a copy of an item stored elsewhere.
        QVERIFY(!world.b.listed(world.plans, item.id).has_value());
        QVERIFY(world.b.listed(world.chores, item.id).has_value());

        // A view that still showed the old copy acts on it: the service no
        // longer has the item on that board, and the change stays here.
        if (archive)
            QCoro::waitFor(world.b.vm().archiveItem(stale, world.b.board(world.plans), world.b.context()));
        else
            QCoro::waitFor(world.b.vm().deleteItem(stale, world.b.board(world.plans), world.b.context()));
        const std::optional<LocalItem> stored = world.b.stored(item.id);
        QVERIFY(stored.has_value());
        QCOMPARE(stored->boardId, world.chores);
        QVERIFY(stored->revision >= world.service.item(world.chores, item.id)->revision);

        world.syncEverywhere();
        const std::optional<RemoteItem> onService = world.service.item(world.chores, item.id);
        if (archive) {
            QVERIFY(onService.has_value());
            QVERIFY(onService->archivedAt.has_value());
            for (Computer* computer : {&world.a, &world.b}) {
                QCOMPARE(computer->stored(item.id)->boardId, world.chores);
                QVERIFY(computer->stored(item.id)->archivedAt.has_value());
                QVERIFY(computer->stored(item.id)->didSync);
            }
        } else {
            QVERIFY(!onService.has_value());
            QVERIFY(!world.a.stored(item.id).has_value());
            QVERIFY(!world.b.stored(item.id).has_value());
        }
    }

    void aChangeMadeWhileItsUploadIsUnderWayIsKept()
    {
        TwoComputers world;
        world.service.setOffline(world.b.token, true);
        const Item item = world.b.add(world.plans, QStringLiteral("call the plumber"));
        world.service.setOffline(world.b.token, false);
        QCOMPARE(world.b.stored(item.id)->revision, 0);

        // The user archives the item while the sync uploading it is out.
        bool archivedOnce = false;
        world.service.setSyncHook([&](const QUuid&) {
            if (std::exchange(archivedOnce, true))
                return;
            LocalItem archived = *world.b.stored(item.id);
            archived.archivedAt = QDateTime::currentDateTimeUtc();
            archived.updatedAt = archived.archivedAt.value();
            LocalDataService::updateLocalItem(archived.toItem(), world.b.context());
        });
        QVERIFY(world.b.sync(world.plans));
        world.service.setSyncHook({});

        // The newer local change is kept over the service's copy and goes up
        // before the sync ends.
        const LocalItem afterFirst = *world.b.stored(item.id);
        QCOMPARE(afterFirst.revision, world.service.item(world.plans, item.id)->revision);
        QVERIFY(afterFirst.archivedAt.has_value());
        QVERIFY(afterFirst.didSync);
        QVERIFY(world.service.item(world.plans, item.id)->archivedAt.has_value());

        QVERIFY(world.b.sync(world.plans));
        QVERIFY(world.service.item(world.plans, item.id)->archivedAt.has_value());
        QVERIFY(world.b.stored(item.id)->didSync);
        QVERIFY(world.service.items(world.plans).size() == 1);
    }

    void aFallbackNeverLowersTheRevisionASyncStored()
    {
        TwoComputers world;
        const Item item = world.shared(world.plans, QStringLiteral("paint the fence"));
        Item edited = world.a.item(world.plans, item.id);
        edited.content = QStringLiteral("paint the fence green");
        QCoro::waitFor(world.a.vm().updateItem(edited, world.a.board(world.plans), world.a.context()));

        // Bob archives from the copy he shows; the service fails the call,
        // but only after Bob's sync has brought Alice's edit.
        const Item shown = world.b.item(world.plans, item.id);
        ScriptedResponse late = ScriptedResponse::json(
            500, QJsonObject{{QStringLiteral("code"), QStringLiteral("SERVER_ERROR")}, {QStringLiteral("message"), QStringLiteral("Busy")}});
        const QString path = world.itemPath(world.plans, item.id);
        const int sentBefore = world.service.http().count("PATCH", path);
        world.service.http().script("PATCH", path, late.heldBack());
        QCoro::Task<> archiving = world.b.vm().archiveItem(shown, world.b.board(world.plans), world.b.context());
        QVERIFY(world.b.sync(world.plans));
        QVERIFY(waitUntil([&] { return world.service.http().count("PATCH", path) > sentBefore; }));
        world.service.releaseHeldAnswers();
        QCoro::waitFor(std::move(archiving));
        world.service.http().clearScripts();

        // The sync that ran while the archive was out left the item to it:
        // the archive waits for upload, and the next sync brings Alice's edit
        // and sends the archive over it.
        QVERIFY(world.b.stored(item.id)->archivedAt.has_value());
        QVERIFY(!world.b.stored(item.id)->didSync);
        QVERIFY(world.b.sync(world.plans));
        const LocalItem stored = *world.b.stored(item.id);
        QCOMPARE(stored.content, QStringLiteral("paint the fence green"));
        QVERIFY(stored.archivedAt.has_value());
        QCOMPARE(stored.revision, world.service.item(world.plans, item.id)->revision);

        world.syncEverywhere();
        const RemoteItem onService = *world.service.item(world.plans, item.id);
        QCOMPARE(onService.content, QStringLiteral("paint the fence green"));
        QVERIFY(onService.archivedAt.has_value());
        QVERIFY(world.a.stored(item.id)->archivedAt.has_value());
    }

    void onlyTheServicesRevisionsMoveACheckpoint()
    {
        TwoComputers world;
        QVERIFY(world.b.sync(world.plans));
        const qint64 checkpoint = *world.b.harness->checkpoint(world.plans);

        // Alice's next change takes the board's next revision...
        const Item alices = world.a.add(world.plans, QStringLiteral("alice's next change"));
        QCOMPARE(world.service.revision(world.plans), checkpoint + 1);

        // ...which an item on Bob's local board happens to carry as its own
        // revision when he moves it onto the board while the service fails.
        Item local = Item::makeNew(QStringLiteral("from my notes"), ItemStatus::todo, 0, world.b.localBoardId,
                                   std::nullopt, nullptr);
        local.revision = checkpoint + 1;
        world.b.context().insert(LocalItem::fromItem(local));
        world.b.vm().loadItems(world.b.localBoardId, world.b.context());
        world.b.vm().setSelectedBoard(world.b.board(world.plans));
        world.service.faultNextRequest(world.b.token, StatefulFakeService::Fault::refused);
        const auto moved = QCoro::waitFor(world.b.vm().moveItem(local.id, world.b.board(world.b.localBoardId),
                                                                world.b.board(world.plans), world.b.context()));
        QVERIFY(!moved.isError);
        QCOMPARE(world.b.harness->checkpoint(world.plans), std::optional<qint64>(checkpoint));

        QVERIFY(world.b.sync(world.plans));
        QVERIFY(world.b.stored(alices.id).has_value());
        QVERIFY(world.b.listed(world.plans, alices.id).has_value());
    }

    void aDeletionThatLostAConflictBringsTheItemBack()
    {
        TwoComputers world;
        const Item item = world.shared(world.plans, QStringLiteral("renew the passport"));
        Item edited = world.a.item(world.plans, item.id);
        edited.content = QStringLiteral("renew the passport before June");
        QCoro::waitFor(world.a.vm().updateItem(edited, world.a.board(world.plans), world.a.context()));

        world.service.setOffline(world.b.token, true);
        QCoro::waitFor(world.b.vm().deleteItem(world.b.item(world.plans, item.id), world.b.board(world.plans),
                                               world.b.context()));
        world.service.setOffline(world.b.token, false);
        QVERIFY(world.b.stored(item.id)->deletedAt.has_value());

        QVERIFY(world.b.sync(world.plans));
        const LocalItem stored = *world.b.stored(item.id);
        QVERIFY(!stored.deletedAt.has_value());
        QVERIFY(stored.didSync);
        QCOMPARE(stored.content, QStringLiteral("renew the passport before June"));
        QVERIFY(world.b.listed(world.plans, item.id).has_value());
        QVERIFY(world.b.lastToast().contains(QStringLiteral("renew the passport")));
    }

    void aCloudToLocalMoveWithoutAnAnswerKeepsTheItem_data()
    {
        QTest::addColumn<bool>("applied");
        QTest::newRow("the service deleted it") << true;
        QTest::newRow("the service never got it") << false;
    }

    void aCloudToLocalMoveWithoutAnAnswerKeepsTheItem()
    {
        QFETCH(bool, applied);
        TwoComputers world;
        const Item item = world.shared(world.plans, QStringLiteral("sort the photos"));
        if (applied)
            world.service.loseNextAnswer("DELETE", world.itemPath(world.plans, item.id));
        else
            world.service.stallNext("DELETE", world.itemPath(world.plans, item.id));

        const auto moved = QCoro::waitFor(world.b.vm().moveItem(item.id, world.b.board(world.plans),
                                                                world.b.board(world.b.localBoardId), world.b.context()));
        QVERIFY(!moved.isError);
        QVERIFY(moved.message.contains(QStringLiteral("next sync")));
        QVERIFY(!world.b.listed(world.plans, item.id).has_value());
        const QList<Item> local = world.b.board(world.b.localBoardId).items;
        QCOMPARE(local.size(), 1);
        QCOMPARE(local.first().content, QStringLiteral("sort the photos"));

        world.syncEverywhere();
        QVERIFY(!world.service.item(world.plans, item.id).has_value());
        QVERIFY(!world.a.stored(item.id).has_value());
        QCOMPARE(world.b.harness->storedItems(world.b.localBoardId).size(), 1);
        // Once the cloud board let it go, the item has its own id again.
        QCOMPARE(world.b.stored(item.id)->boardId, world.b.localBoardId);
        QVERIFY(world.b.listed(world.b.localBoardId, item.id).has_value());
    }

    void aLaterChangeSurvivesAnEarlierWriteWhoseAnswerWasLost()
    {
        TwoComputers world;
        const Item item = world.shared(world.plans, QStringLiteral("fix the bike"));
        Item edited = world.b.item(world.plans, item.id);
        edited.content = QStringLiteral("fix the bike's brakes");
        world.service.loseNextAnswer("PATCH", world.itemPath(world.plans, item.id));
        QCoro::waitFor(world.b.vm().updateItem(edited, world.b.board(world.plans), world.b.context()));
        QCOMPARE(world.service.item(world.plans, item.id)->content, QStringLiteral("fix the bike's brakes"));

        // The later change, made offline on top of the edit.
        world.service.setOffline(world.b.token, true);
        QCoro::waitFor(
            world.b.vm().archiveItem(world.b.item(world.plans, item.id), world.b.board(world.plans), world.b.context()));
        world.service.setOffline(world.b.token, false);

        // Bob's first sync finds his own edit on the service and keeps the
        // archive on top of it; his next one uploads it; Alice's after that
        // receives it.
        world.syncEverywhere(3);
        const RemoteItem onService = *world.service.item(world.plans, item.id);
        QCOMPARE(onService.content, QStringLiteral("fix the bike's brakes"));
        QVERIFY(onService.archivedAt.has_value());
        QVERIFY(world.a.stored(item.id)->archivedAt.has_value());
        QVERIFY(world.b.stored(item.id)->didSync);
    }

    // ---- Writes whose answer was lost, then a later change --------------------------

    void aLaterArchiveSurvivesAStatusChangeWhoseAnswerWasLost_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("same run") << false;
        QTest::newRow("restarted in between") << true;
    }

    void aLaterArchiveSurvivesAStatusChangeWhoseAnswerWasLost()
    {
        QFETCH(bool, restart);
        TwoComputers world;
        const Item item = world.shared(world.plans, QStringLiteral("clean the gutters"));
        world.b.vm().setSelectedBoard(world.b.board(world.plans));
        world.service.loseNextAnswer("PATCH", world.itemPath(world.plans, item.id));
        const auto moved = QCoro::waitFor(
            world.b.vm().changeItemStatus(world.b.item(world.plans, item.id), ItemStatus::done, world.b.context()));
        QVERIFY(moved.isError);
        QCOMPARE(world.service.item(world.plans, item.id)->status, QStringLiteral("DONE"));
        if (restart)
            world.b.restart();

        world.service.setOffline(world.b.token, true);
        QCoro::waitFor(
            world.b.vm().archiveItem(world.b.item(world.plans, item.id), world.b.board(world.plans), world.b.context()));
        world.service.setOffline(world.b.token, false);

        world.syncEverywhere(3);
        QVERIFY(world.service.item(world.plans, item.id)->archivedAt.has_value());
        for (Computer* computer : {&world.a, &world.b}) {
            QVERIFY(computer->stored(item.id)->archivedAt.has_value());
            QVERIFY(computer->stored(item.id)->didSync);
        }
        QVERIFY2(!world.b.lastToast().contains(QStringLiteral("replaced")), qPrintable(world.b.lastToast()));
    }

    void aLaterChangeSurvivesAMoveWhoseAnswerWasLost_data()
    {
        QTest::addColumn<bool>("towardsChores"); // the board it leaves syncs first, else last
        QTest::addColumn<bool>("deleteIt");      // else edit it
        QTest::addColumn<bool>("restart");
        for (const bool restart : {false, true}) {
            const char* when = restart ? ", restarted in between" : "";
            QTest::addRow("edit, source synced first%s", when) << true << false << restart;
            QTest::addRow("edit, target synced first%s", when) << false << false << restart;
            QTest::addRow("delete, source synced first%s", when) << true << true << restart;
            QTest::addRow("delete, target synced first%s", when) << false << true << restart;
        }
    }

    void aLaterChangeSurvivesAMoveWhoseAnswerWasLost()
    {
        QFETCH(bool, towardsChores);
        QFETCH(bool, deleteIt);
        QFETCH(bool, restart);
        TwoComputers world;
        const QUuid source = towardsChores ? world.plans : world.chores;
        const QUuid target = towardsChores ? world.chores : world.plans;
        const Item item = world.shared(source, QStringLiteral("order the tiles"));

        world.loseMoveUnconfirmed(target, item.id);
        const auto moved = QCoro::waitFor(
            world.b.vm().moveItem(item.id, world.b.board(source), world.b.board(target), world.b.context()));
        QVERIFY(moved.isError);
        QVERIFY(world.service.item(target, item.id).has_value());
        if (restart)
            world.b.restart();

        world.service.setOffline(world.b.token, true);
        const Item shown = world.b.item(source, item.id);
        if (deleteIt) {
            QCoro::waitFor(world.b.vm().deleteItem(shown, world.b.board(source), world.b.context()));
        } else {
            Item edited = shown;
            edited.content = QStringLiteral("order the blue tiles");
            QCoro::waitFor(world.b.vm().updateItem(edited, world.b.board(source), world.b.context()));
        }
        world.service.setOffline(world.b.token, false);

        world.syncEverywhere(3);
        QVERIFY(!world.service.item(source, item.id).has_value());
        if (deleteIt) {
            QVERIFY(!world.service.item(target, item.id).has_value());
            QVERIFY(!world.a.stored(item.id).has_value());
            QVERIFY(!world.b.stored(item.id).has_value());
        } else {
            QCOMPARE(world.service.item(target, item.id)->content, QStringLiteral("order the blue tiles"));
            for (Computer* computer : {&world.a, &world.b}) {
                QCOMPARE(computer->stored(item.id)->boardId, target);
                QCOMPARE(computer->stored(item.id)->content, QStringLiteral("order the blue tiles"));
                QVERIFY(computer->stored(item.id)->didSync);
                QVERIFY(computer->listed(target, item.id).has_value());
                QVERIFY(!computer->listed(source, item.id).has_value());
            }
        }
        for (const Toast& toast : std::as_const(world.b.toastLog))
            QVERIFY2(!toast.message.contains(QStringLiteral("another computer")), qPrintable(toast.message));
    }

    // ---- An item another member moved to another board ------------------------------

    // Alice changes the item offline while Bob moves it from one board to
    // the other, perhaps editing it there too. Whichever board Alice syncs
    // first, her change follows the item: an edit stands over the fields
    // Bob left alone and meets his edit as a conflict; a deletion gives way
    // to his move, which is a change of the item as much as an edit, and
    // she is told the item is back.
    void anOfflineChangeFollowsAnItemMovedElsewhere_data()
    {
        QTest::addColumn<bool>("deleteIt");    // else edit it
        QTest::addColumn<bool>("editedThere"); // Bob edits it after the move
        QTest::addColumn<QString>("order");    // how Alice syncs
        const QString sourceFirst = QStringLiteral("source first");
        const QString targetFirst = QStringLiteral("target first");
        const QString allSourceListedFirst = QStringLiteral("sync all, source listed first");
        const QString allTargetListedFirst = QStringLiteral("sync all, target listed first");
        QTest::newRow("edit, source synced first") << false << false << sourceFirst;
        QTest::newRow("edit, target synced first") << false << false << targetFirst;
        QTest::newRow("edit, sync all, source listed first") << false << false << allSourceListedFirst;
        QTest::newRow("edit, sync all, target listed first") << false << false << allTargetListedFirst;
        QTest::newRow("edit meets an edit there, source synced first") << false << true << sourceFirst;
        QTest::newRow("edit meets an edit there, target synced first") << false << true << targetFirst;
        QTest::newRow("delete, source synced first") << true << false << sourceFirst;
        QTest::newRow("delete, target synced first") << true << false << targetFirst;
    }

    void anOfflineChangeFollowsAnItemMovedElsewhere()
    {
        QFETCH(bool, deleteIt);
        QFETCH(bool, editedThere);
        QFETCH(QString, order);
        TwoComputers world;
        const bool syncAll = order.startsWith(QStringLiteral("sync all"));
        QList<QUuid> listed; // Alice's cloud boards, in her list's order
        for (const Board& board : world.a.vm().boards()) {
            if (board.syncWithServer)
                listed.append(board.id);
        }
        QCOMPARE(listed.size(), 2);
        const bool sourceListedFirst = order != QStringLiteral("sync all, target listed first");
        const QUuid source = sourceListedFirst ? listed.first() : listed.last();
        const QUuid target = sourceListedFirst ? listed.last() : listed.first();
        const Item item = world.shared(source, QStringLiteral("repaint the porch"));

        world.service.setOffline(world.a.token, true);
        if (deleteIt) {
            QCoro::waitFor(
                world.a.vm().deleteItem(world.a.item(source, item.id), world.a.board(source), world.a.context()));
        } else {
            Item edited = world.a.item(source, item.id);
            edited.content = QStringLiteral("repaint the porch white");
            QCoro::waitFor(world.a.vm().updateItem(edited, world.a.board(source), world.a.context()));
        }
        world.service.setOffline(world.a.token, false);

        QVERIFY(!QCoro::waitFor(world.b.vm().moveItem(item.id, world.b.board(source), world.b.board(target),
                                                      world.b.context()))
                     .isError);
        if (editedThere) {
            Item edited = world.b.item(target, item.id);
            edited.content = QStringLiteral("repaint the porch and the steps");
            QCoro::waitFor(world.b.vm().updateItem(edited, world.b.board(target), world.b.context()));
        }

        if (syncAll) {
            QCoro::waitFor(world.a.vm().syncAllCloudBoards(world.a.context(), true));
        } else {
            const bool sourceSyncedFirst = order == QStringLiteral("source first");
            QVERIFY(world.a.sync(sourceSyncedFirst ? source : target));
            QVERIFY(world.a.sync(sourceSyncedFirst ? target : source));
        }
        // What Alice holds now went up in the syncs she just made.
        QVERIFY(!world.service.item(source, item.id).has_value());
        const std::optional<RemoteItem> onService = world.service.item(target, item.id);
        QVERIFY(onService.has_value());
        QCOMPARE(onService->content, editedThere ? QStringLiteral("repaint the porch and the steps")
                                     : deleteIt  ? QStringLiteral("repaint the porch")
                                                 : QStringLiteral("repaint the porch white"));

        world.syncEverywhere();
        for (Computer* computer : {&world.a, &world.b}) {
            const std::optional<LocalItem> stored = computer->stored(item.id);
            QVERIFY(!computer->listed(source, item.id).has_value());
            QVERIFY(stored.has_value());
            QCOMPARE(stored->boardId, target);
            QCOMPARE(stored->content, onService->content);
            QVERIFY(stored->didSync);
            QVERIFY(computer->listed(target, item.id).has_value());
        }
        const bool toldReplaced = std::any_of(world.a.toastLog.cbegin(), world.a.toastLog.cend(), [](const Toast& toast) {
            return toast.message.contains(QStringLiteral("replaced by the version on the server"));
        });
        QCOMPARE(toldReplaced, editedThere && !deleteIt);
        const bool toldBack = std::any_of(world.a.toastLog.cbegin(), world.a.toastLog.cend(), [](const Toast& toast) {
            return toast.message.contains(QStringLiteral("which you deleted, was changed on another computer and is back"));
        });
        QCOMPARE(toldBack, deleteIt);
        if (!deleteIt) {
            for (const Toast& toast : std::as_const(world.a.toastLog))
                QVERIFY2(!toast.message.contains(QStringLiteral("another computer")), qPrintable(toast.message));
        }
    }

    // Bob moves the item to a board Alice is no member of while she edits
    // it offline: found on none of her boards, it is gone for her, and she
    // is told her change was not kept. Until every one of her boards has
    // answered, the change waits.
    void anOfflineEditOfAnItemMovedOutOfReachWaitsForEveryBoard()
    {
        TwoComputers world;
        const QUuid errands = world.service.addBoard(QStringLiteral("Errands"), world.bob);
        QVERIFY(QCoro::waitFor(world.b.vm().refreshAllBoards(world.b.context(), false)));
        const Item item = world.shared(world.plans, QStringLiteral("post the parcel"));

        world.service.setOffline(world.a.token, true);
        Item edited = world.a.item(world.plans, item.id);
        edited.content = QStringLiteral("post the parcel to Ann");
        QCoro::waitFor(world.a.vm().updateItem(edited, world.a.board(world.plans), world.a.context()));
        world.service.setOffline(world.a.token, false);
        QVERIFY(!QCoro::waitFor(world.b.vm().moveItem(item.id, world.b.board(world.plans), world.b.board(errands),
                                                      world.b.context()))
                     .isError);

        // Chores does not answer: the item may be there, so the edit waits.
        world.service.failNext("POST", QStringLiteral("/api/boards/%1/sync").arg(uuidText(world.chores)),
                               ScriptedResponse::json(500, QJsonObject{{QStringLiteral("code"), QStringLiteral("SERVER_ERROR")},
                                                                       {QStringLiteral("message"), QStringLiteral("Busy")}}));
        QVERIFY(world.a.sync(world.plans));
        const std::optional<LocalItem> waiting = world.a.stored(item.id);
        QVERIFY(waiting.has_value());
        QCOMPARE(waiting->content, QStringLiteral("post the parcel to Ann"));
        QVERIFY(!waiting->didSync);
        for (const Toast& toast : std::as_const(world.a.toastLog))
            QVERIFY2(!toast.message.contains(QStringLiteral("another computer")), qPrintable(toast.message));

        QVERIFY(world.a.sync(world.plans));
        QVERIFY(!world.a.stored(item.id).has_value());
        QVERIFY(!world.a.listed(world.plans, item.id).has_value());
        QVERIFY2(world.a.lastToast().contains(QStringLiteral("\u201Cpost the parcel to Ann\u201D was deleted on another computer")),
                 qPrintable(world.a.lastToast()));
        QCOMPARE(world.service.item(errands, item.id)->content, QStringLiteral("post the parcel"));
        QVERIFY(!world.service.item(world.plans, item.id).has_value());
    }

    // ---- Field by field: a coincidence or a partial request reverts nothing ----------

    // Bob makes a change and hears back; Alice, offline, makes the same one
    // (her request's fate unknown) and then edits the text. Or Alice edits
    // offline first and then sends a change of one field whose answer is
    // lost. Every change reaches the service and both computers, and nobody
    // is told a change was replaced.
    void aSameOrPartialChangeRevertsNothing_data()
    {
        QTest::addColumn<QString>("change"); // status, archive, assignee or move
        QTest::addColumn<bool>("bobFirst");  // Bob makes the same change first; else Alice's answer is lost
        QTest::addColumn<bool>("editBefore");
        QTest::addColumn<bool>("editAfter");
        QTest::newRow("same status on both, then an offline edit") << "status" << true << false << true;
        QTest::newRow("both archive, then an offline edit") << "archive" << true << false << true;
        QTest::newRow("same assignee on both, then an offline edit") << "assignee" << true << false << true;
        QTest::newRow("offline edit, then a status change whose answer is lost") << "status" << false << true << false;
        QTest::newRow("offline edit, then an archive whose answer is lost") << "archive" << false << true << false;
        QTest::newRow("offline edit, then a move whose answer is lost") << "move" << false << true << false;
        QTest::newRow("edits before and after a status change whose answer is lost")
            << "status" << false << true << true;
    }

    void aSameOrPartialChangeRevertsNothing()
    {
        QFETCH(QString, change);
        QFETCH(bool, bobFirst);
        QFETCH(bool, editBefore);
        QFETCH(bool, editAfter);
        TwoComputers world;
        const Item item = world.shared(world.plans, QStringLiteral("water the ferns"));
        const QUuid target = change == QLatin1String("move") ? world.chores : world.plans;

        const auto make = [&](Computer& computer) {
            const Item shown = computer.item(world.plans, item.id);
            const Board board = computer.board(world.plans);
            if (change == QLatin1String("status")) {
                computer.vm().setSelectedBoard(board);
                QCoro::waitFor(computer.vm().changeItemStatus(shown, ItemStatus::done, computer.context()));
            } else if (change == QLatin1String("archive")) {
                QCoro::waitFor(computer.vm().archiveItem(shown, board, computer.context()));
            } else if (change == QLatin1String("assignee")) {
                Item assigned = shown;
                assigned.assignee = world.bob;
                QCoro::waitFor(computer.vm().updateItem(assigned, board, computer.context()));
            } else {
                QCoro::waitFor(computer.vm().moveItem(item.id, board, computer.board(world.chores), computer.context()));
            }
        };
        int edits = 0;
        const auto editOffline = [&] {
            world.service.setOffline(world.a.token, true);
            Item edited = world.a.item(world.plans, item.id);
            edited.content = QStringLiteral("water the ferns, edit %1").arg(++edits);
            QCoro::waitFor(world.a.vm().updateItem(edited, world.a.board(world.plans), world.a.context()));
            world.service.setOffline(world.a.token, false);
        };

        if (bobFirst)
            make(world.b);
        if (editBefore)
            editOffline();
        if (bobFirst)
            world.service.setOffline(world.a.token, true);
        else
            world.service.loseNextAnswer("PATCH", world.itemPath(target, item.id));
        make(world.a);
        world.service.setOffline(world.a.token, false);
        if (editAfter)
            editOffline();

        world.syncEverywhere(3);
        const std::optional<RemoteItem> onService = world.service.item(target, item.id);
        QVERIFY(onService.has_value());
        QVERIFY(!world.service.item(target == world.plans ? world.chores : world.plans, item.id).has_value());
        const QString content = edits > 0 ? QStringLiteral("water the ferns, edit %1").arg(edits)
                                          : QStringLiteral("water the ferns");
        QCOMPARE(onService->content, content);
        QCOMPARE(onService->status, change == QLatin1String("status") ? QStringLiteral("DONE") : QStringLiteral("TODO"));
        QCOMPARE(onService->archivedAt.has_value(), change == QLatin1String("archive"));
        QCOMPARE(onService->assignee, change == QLatin1String("assignee") ? std::optional<QUuid>(world.bob)
                                                                          : std::optional<QUuid>());
        for (Computer* computer : {&world.a, &world.b}) {
            const std::optional<LocalItem> stored = computer->stored(item.id);
            QVERIFY(stored.has_value());
            QVERIFY(stored->didSync);
            QCOMPARE(stored->boardId, target);
            QCOMPARE(stored->content, onService->content);
            QCOMPARE(itemStatusText(stored->status), onService->status);
            QCOMPARE(stored->archivedAt.has_value(), onService->archivedAt.has_value());
            QCOMPARE(stored->assignee, onService->assignee);
            QVERIFY(computer->listed(target, item.id).has_value());
            for (const Toast& toast : std::as_const(computer->toastLog))
                QVERIFY2(!toast.message.contains(QStringLiteral("replaced"))
                             && !toast.message.contains(QStringLiteral("another computer")),
                         qPrintable(toast.message));
        }
    }

    // A new item whose add was answered only after the time-out, then edited
    // while the service refuses requests: the edit is kept here, and the sync
    // meets it with the service's copy, which it keeps it over. That one sync
    // uploads it, so both computers agree after it.
    void aChangeKeptOverTheServicesCopyGoesUpInTheSameSync()
    {
        TwoComputers world;
        world.service.faultNextRequest(world.a.token, StatefulFakeService::Fault::answerLate);
        const Item added = world.a.add(world.plans, QStringLiteral("mend the net"));
        QVERIFY(world.service.item(world.plans, added.id).has_value());
        QVERIFY(!world.a.stored(added.id)->didSync);

        Item edited = world.a.item(world.plans, added.id);
        edited.content = QStringLiteral("mend the net before Sunday");
        world.service.faultNextRequest(world.a.token, StatefulFakeService::Fault::refused);
        QCoro::waitFor(world.a.vm().updateItem(edited, world.a.board(world.plans), world.a.context()));
        QCOMPARE(world.service.item(world.plans, added.id)->content, QStringLiteral("mend the net"));

        const int syncsBefore = world.service.syncCount(world.plans);
        QVERIFY(world.a.sync(world.plans));
        QCOMPARE(world.service.syncCount(world.plans) - syncsBefore, 2);
        QCOMPARE(world.service.item(world.plans, added.id)->content, QStringLiteral("mend the net before Sunday"));
        QVERIFY(world.a.stored(added.id)->didSync);
        QVERIFY(world.b.sync(world.plans));
        QCOMPARE(world.b.stored(added.id)->content, QStringLiteral("mend the net before Sunday"));
        QVERIFY2(!world.a.lastToast().contains(QStringLiteral("replaced")), qPrintable(world.a.lastToast()));
    }

    // Alice writes an item whose text opens with U+FEFF, as text pasted from
    // some files does. Bob changes it offline while Alice assigns it: his
    // change and her text both stand, on the service and on both computers,
    // and nobody is told a change was replaced.
    void aTextThatOpensWithU_FEFFIsTheSameTextEverywhere_data()
    {
        QTest::addColumn<bool>("editsText"); // else Bob changes the status
        QTest::newRow("Bob edits the text") << true;
        QTest::newRow("Bob changes the status") << false;
    }

    void aTextThatOpensWithU_FEFFIsTheSameTextEverywhere()
    {
        QFETCH(bool, editsText);
        TwoComputers world;
        const QString text = QChar(0xFEFF) + QStringLiteral("water the plants");
        const Item item = world.shared(world.plans, text);
        QCOMPARE(world.service.item(world.plans, item.id)->content, text);
        QCOMPARE(world.b.stored(item.id)->content, text);

        Item assigned = world.a.item(world.plans, item.id);
        assigned.assignee = world.alice;
        QCoro::waitFor(world.a.vm().updateItem(assigned, world.a.board(world.plans), world.a.context()));

        world.service.setOffline(world.b.token, true);
        Item changed = world.b.item(world.plans, item.id);
        if (editsText)
            changed.content += QStringLiteral(" on Friday");
        else
            changed.status = ItemStatus::done;
        QCoro::waitFor(world.b.vm().updateItem(changed, world.b.board(world.plans), world.b.context()));
        world.service.setOffline(world.b.token, false);

        QVERIFY(world.b.sync(world.plans));
        world.syncEverywhere();
        const RemoteItem held = *world.service.item(world.plans, item.id);
        QCOMPARE(held.content, editsText ? text + QStringLiteral(" on Friday") : text);
        QCOMPARE(held.status, editsText ? QStringLiteral("TODO") : QStringLiteral("DONE"));
        QCOMPARE(held.assignee, std::optional<QUuid>(world.alice));
        for (Computer* computer : {&world.a, &world.b}) {
            const LocalItem stored = *computer->stored(item.id);
            QCOMPARE(stored.content, held.content);
            QVERIFY(stored.didSync);
            QCOMPARE(computer->item(world.plans, item.id).content, held.content);
            for (const Toast& toast : std::as_const(computer->toastLog))
                QVERIFY2(!toast.message.contains(QStringLiteral("replaced")), qPrintable(toast.message));
        }
    }

    // The service sends an item whose text holds half a surrogate pair
    // ("\ud800" in its answer). Both computers keep it with U+FFFD in that
    // place, as they read every later answer. Bob edits it offline while
    // another member marks it done and Alice assigns it: his edit uploads,
    // nobody is told a change was replaced, and every copy is the service's.
    void halfASurrogatePairFromTheServiceIsReadTheSameEverywhere_data()
    {
        addLoneSurrogateRows(QStringLiteral("water the plants"));
    }

    void halfASurrogatePairFromTheServiceIsReadTheSameEverywhere()
    {
        QFETCH(QString, text);
        QFETCH(QString, wellFormed);
        TwoComputers world;
        RemoteItem sent;
        sent.id = QUuid::createUuid();
        sent.content = text;
        sent.status = QStringLiteral("TODO");
        sent.boardId = world.plans;
        sent.createdAt = WireDate::format(QDateTime::currentDateTimeUtc());
        sent.createdBy = world.alice;
        sent.updatedAt = sent.createdAt;
        world.service.putItem(world.plans, sent);
        world.syncEverywhere();
        for (Computer* computer : {&world.a, &world.b}) {
            QCOMPARE(computer->stored(sent.id)->content, wellFormed);
            QCOMPARE(computer->item(world.plans, sent.id).content, wellFormed);
        }

        world.service.setOffline(world.b.token, true);
        Item edited = world.b.item(world.plans, sent.id);
        edited.content += QStringLiteral(" on Friday");
        QCoro::waitFor(world.b.vm().updateItem(edited, world.b.board(world.plans), world.b.context()));
        world.service.setOffline(world.b.token, false);

        // The service's copy still holds the half pair it was sent with.
        RemoteItem done = *world.service.item(world.plans, sent.id);
        done.status = QStringLiteral("DONE");
        world.service.putItem(world.plans, done);
        QVERIFY(world.b.sync(world.plans));
        QCOMPARE(world.b.stored(sent.id)->content, wellFormed + QStringLiteral(" on Friday"));
        QCOMPARE(world.b.stored(sent.id)->status, ItemStatus::done);

        Item assigned = world.a.item(world.plans, sent.id);
        assigned.assignee = world.alice;
        QCoro::waitFor(world.a.vm().updateItem(assigned, world.a.board(world.plans), world.a.context()));
        world.syncEverywhere();
        const RemoteItem held = *world.service.item(world.plans, sent.id);
        QCOMPARE(held.content, wellFormed + QStringLiteral(" on Friday"));
        QCOMPARE(held.status, QStringLiteral("DONE"));
        QCOMPARE(held.assignee, std::optional<QUuid>(world.alice));
        for (Computer* computer : {&world.a, &world.b}) {
            const LocalItem stored = *computer->stored(sent.id);
            QCOMPARE(stored.content, held.content);
            QCOMPARE(stored.assignee, held.assignee);
            QVERIFY(stored.didSync);
            QCOMPARE(computer->item(world.plans, sent.id).content, held.content);
            for (const Toast& toast : std::as_const(computer->toastLog))
                QVERIFY2(!toast.message.contains(QStringLiteral("replaced")), qPrintable(toast.message));
        }
        // Nothing sent to the service holds half a pair, escaped or as "?".
        static const QRegularExpression escapedSurrogate(QStringLiteral(R"(\\u[dD][89a-fA-F])"));
        for (const RecordedRequest& request : world.service.http().requests()) {
            const QString body = QString::fromUtf8(request.body);
            QVERIFY2(!body.contains(QLatin1Char('?')) && !body.contains(escapedSurrogate), request.body.constData());
        }
    }

    // Alice edits offline and moves the item to Chores, but Bob had deleted
    // it: the move is refused and its answer lost. Her edit goes nowhere and
    // she is told; the item is not made anew on Chores.
    void aLostMoveOfAnItemDeletedElsewhereMakesNothingAnew_data()
    {
        QTest::addColumn<bool>("sourceFirst");
        QTest::newRow("the board it left synced first") << true;
        QTest::newRow("the board it went to synced first") << false;
    }

    void aLostMoveOfAnItemDeletedElsewhereMakesNothingAnew()
    {
        QFETCH(bool, sourceFirst);
        TwoComputers world;
        const Item item = world.shared(world.plans, QStringLiteral("sand the table"));
        QCoro::waitFor(world.b.vm().deleteItem(world.b.item(world.plans, item.id), world.b.board(world.plans),
                                               world.b.context()));
        QVERIFY(!world.service.item(world.plans, item.id).has_value());

        world.service.setOffline(world.a.token, true);
        Item edited = world.a.item(world.plans, item.id);
        edited.content = QStringLiteral("sand and oil the table");
        QCoro::waitFor(world.a.vm().updateItem(edited, world.a.board(world.plans), world.a.context()));
        world.service.setOffline(world.a.token, false);
        world.loseMoveUnconfirmed(world.chores, item.id);
        QVERIFY(QCoro::waitFor(world.a.vm().moveItem(item.id, world.a.board(world.plans), world.a.board(world.chores),
                                                     world.a.context()))
                    .isError);

        for (int round = 0; round < 2; ++round) {
            QVERIFY(world.a.sync(sourceFirst ? world.plans : world.chores));
            QVERIFY(world.a.sync(sourceFirst ? world.chores : world.plans));
        }
        world.syncEverywhere();
        QVERIFY(!world.service.item(world.chores, item.id).has_value());
        QVERIFY(!world.service.item(world.plans, item.id).has_value());
        QVERIFY(!world.a.stored(item.id).has_value());
        QVERIFY(!world.b.stored(item.id).has_value());
        const bool told = std::any_of(world.a.toastLog.cbegin(), world.a.toastLog.cend(), [](const Toast& toast) {
            return toast.message.contains(QStringLiteral("was deleted on another computer"));
        });
        QVERIFY(told);
    }

    // Alice moves the item to Chores and the answer is lost, then edits it
    // offline; her sync of Plans sends the edit after the item. Bob then
    // moves it back to Plans, or deletes it. Chores no longer holds it: her
    // edit follows it back to Plans, or she is told it was deleted.
    void aLostMoveOfAnItemMovedOnFollowsIt_data()
    {
        QTest::addColumn<bool>("deletedThere"); // else moved back to Plans
        QTest::newRow("moved back") << false;
        QTest::newRow("deleted there") << true;
    }

    void aLostMoveOfAnItemMovedOnFollowsIt()
    {
        QFETCH(bool, deletedThere);
        TwoComputers world;
        const Item item = world.shared(world.plans, QStringLiteral("paint the shed"));
        world.loseMoveUnconfirmed(world.chores, item.id);
        QVERIFY(QCoro::waitFor(world.a.vm().moveItem(item.id, world.a.board(world.plans), world.a.board(world.chores),
                                                     world.a.context()))
                    .isError);
        QVERIFY(world.service.item(world.chores, item.id).has_value());

        world.service.setOffline(world.a.token, true);
        Item edited = world.a.item(world.plans, item.id);
        edited.content = QStringLiteral("paint the shed red");
        QCoro::waitFor(world.a.vm().updateItem(edited, world.a.board(world.plans), world.a.context()));
        world.service.setOffline(world.a.token, false);
        QVERIFY(world.a.sync(world.plans));
        QCOMPARE(world.a.stored(item.id)->boardId, world.chores);

        QVERIFY(world.b.sync(world.chores));
        if (deletedThere) {
            QCoro::waitFor(world.b.vm().deleteItem(world.b.item(world.chores, item.id), world.b.board(world.chores),
                                                   world.b.context()));
        } else {
            QVERIFY(!QCoro::waitFor(world.b.vm().moveItem(item.id, world.b.board(world.chores),
                                                          world.b.board(world.plans), world.b.context()))
                         .isError);
        }

        QVERIFY(world.a.sync(world.chores));
        world.syncEverywhere(2);
        const bool toldDeleted = std::any_of(world.a.toastLog.cbegin(), world.a.toastLog.cend(), [](const Toast& toast) {
            return toast.message.contains(QStringLiteral("was deleted on another computer"));
        });
        QCOMPARE(toldDeleted, deletedThere);
        QVERIFY(!world.service.item(world.chores, item.id).has_value());
        if (deletedThere) {
            QVERIFY(!world.service.item(world.plans, item.id).has_value());
            QVERIFY(!world.a.stored(item.id).has_value());
            return;
        }
        QCOMPARE(world.service.item(world.plans, item.id)->content, edited.content);
        for (Computer* computer : {&world.a, &world.b}) {
            QCOMPARE(computer->stored(item.id)->boardId, world.plans);
            QCOMPARE(computer->item(world.plans, item.id).content, edited.content);
            QVERIFY(computer->stored(item.id)->didSync);
        }
    }

    // Bob edits the item; Alice, who has not synced since, moves it to her
    // local board: what moves is the item as the service has it, Bob's edit
    // included, rather than her older copy.
    void aMoveOffTheCloudTakesTheServicesCopy()
    {
        TwoComputers world;
        const Item item = world.shared(world.plans, QStringLiteral("book the hall"));
        Item edited = world.b.item(world.plans, item.id);
        edited.content = QStringLiteral("book the hall for Saturday");
        QCoro::waitFor(world.b.vm().updateItem(edited, world.b.board(world.plans), world.b.context()));

        const auto moved = QCoro::waitFor(world.a.vm().moveItem(item.id, world.a.board(world.plans),
                                                                world.a.board(world.a.localBoardId), world.a.context()));
        QVERIFY(!moved.isError);
        QVERIFY(!world.service.item(world.plans, item.id).has_value());
        const QList<Item> local = world.a.board(world.a.localBoardId).items;
        QCOMPARE(local.size(), 1);
        QCOMPARE(local.first().content, QStringLiteral("book the hall for Saturday"));
        QCOMPARE(world.a.stored(local.first().id)->content, QStringLiteral("book the hall for Saturday"));
    }

    // Bob archives the item. Alice, whose requests the service refuses,
    // archives it and then takes the archive back: her copy shows the value
    // she last saw from the service, but she set it, so it meets Bob's
    // archive as a conflict. The service's value wins and she is told; her
    // edit still goes up.
    void aFieldSetAndSetBackHereMeetsAnotherChangeAsAConflict()
    {
        TwoComputers world;
        const Item item = world.shared(world.plans, QStringLiteral("sweep the yard"));
        QCoro::waitFor(world.b.vm().archiveItem(
            world.b.item(world.plans, item.id), world.b.board(world.plans), world.b.context()));
        QVERIFY(world.service.item(world.plans, item.id)->archivedAt.has_value());

        world.service.setOutage(true); // refused: nothing of Alice's reaches the service
        QCoro::waitFor(world.a.vm().archiveItem(
            world.a.item(world.plans, item.id), world.a.board(world.plans), world.a.context()));
        QCoro::waitFor(world.a.vm().unarchiveItem(
            world.a.item(world.plans, item.id), world.a.board(world.plans), world.a.context()));
        Item edited = world.a.item(world.plans, item.id);
        edited.content = QStringLiteral("sweep the yard and the path");
        QCoro::waitFor(world.a.vm().updateItem(edited, world.a.board(world.plans), world.a.context()));
        world.service.setOutage(false);

        QVERIFY(world.a.sync(world.plans));
        const RemoteItem held = *world.service.item(world.plans, item.id);
        QVERIFY(held.archivedAt.has_value());
        QCOMPARE(held.content, QStringLiteral("sweep the yard and the path"));
        QVERIFY(world.a.stored(item.id)->archivedAt.has_value());
        QVERIFY(world.a.stored(item.id)->didSync);
        QVERIFY2(world.a.lastToast().contains(QStringLiteral("replaced by the version on the server")),
            qPrintable(world.a.lastToast()));
    }

    // Bob saves an edit of the copy he has; no answer comes, and while he
    // waits for it a sync brings Alice's newer text. His edit was made on the
    // older text, which the service no longer holds: it meets hers as a
    // conflict, which hers wins, and he is told. Nothing of his goes up over
    // hers later. His edit of another field, made the same way, is kept.
    void aChangeWhoseCopyASyncReplacedMeetsTheNewerAsAConflict_data()
    {
        QTest::addColumn<bool>("assignsToo");
        QTest::newRow("the text alone") << false;
        QTest::newRow("the text and the assignee") << true;
    }

    void aChangeWhoseCopyASyncReplacedMeetsTheNewerAsAConflict()
    {
        QFETCH(bool, assignsToo);
        TwoComputers world;
        world.lateRequestsTimeOutAtOnce = false;
        const Item item = world.shared(world.plans, QStringLiteral("mow the lawn"));
        Item alices = world.a.item(world.plans, item.id);
        alices.content = QStringLiteral("mow the lawn on Friday");
        QCoro::waitFor(world.a.vm().updateItem(alices, world.a.board(world.plans), world.a.context()));

        Item bobs = world.b.item(world.plans, item.id);
        bobs.content = QStringLiteral("mow the lawn and the verge");
        if (assignsToo)
            bobs.assignee = world.bob;
        world.service.faultNextRequest(world.b.token, StatefulFakeService::Fault::answerLate);
        QCoro::Task<bool> edit = world.b.vm().updateItem(bobs, world.b.board(world.plans), world.b.context());
        QVERIFY(waitUntil([&] { return world.service.lostAnswers() == 1; })); // his request has arrived
        QVERIFY(world.b.sync(world.plans));
        // His edit times out only now, after the sync.
        QCOMPARE(world.b.timeouts.timeOut("PATCH", world.itemPath(world.plans, item.id)), 1);
        QCoro::waitFor(std::move(edit));
        // The sync that ran while the edit was out left the item to it: the
        // edit waits for upload, on the text it was made on, and meets hers
        // with the next sync.
        QCOMPARE(world.b.stored(item.id)->content, QStringLiteral("mow the lawn and the verge"));
        QVERIFY(world.b.sync(world.plans));
        QCOMPARE(world.b.stored(item.id)->content, QStringLiteral("mow the lawn on Friday"));
        QVERIFY2(world.b.lastToast().contains(QStringLiteral("replaced by the version on the server")),
                 qPrintable(world.b.lastToast()));

        world.syncEverywhere();
        const RemoteItem held = *world.service.item(world.plans, item.id);
        QCOMPARE(held.content, QStringLiteral("mow the lawn on Friday"));
        QCOMPARE(held.assignee, assignsToo ? std::optional<QUuid>(world.bob) : std::nullopt);
        QCOMPARE(world.b.stored(item.id)->content, QStringLiteral("mow the lawn on Friday"));
        QVERIFY(world.b.stored(item.id)->didSync);
    }

    // Bob edits the item; Alice moves it from Plans to Chores and archives it
    // there. Bob, who has seen neither, moves it to Chores too, but the sync
    // his move starts with loses its answer. His copy's revision on Plans
    // happens to equal the item's on Chores (revisions are counted per
    // board), so the service would take the move and his older archive date
    // with it: from a copy it could not confirm, the move waits.
    void aMoveFromAnUnconfirmedCopyWaits()
    {
        TwoComputers world;
        const Item item = world.shared(world.plans, QStringLiteral("wash the car"));
        Item edited = world.b.item(world.plans, item.id);
        edited.content = QStringLiteral("wash and wax the car");
        QCoro::waitFor(world.b.vm().updateItem(edited, world.b.board(world.plans), world.b.context()));
        QVERIFY(!QCoro::waitFor(
            world.a.vm().moveItem(item.id, world.a.board(world.plans), world.a.board(world.chores), world.a.context()))
                     .isError);
        QCoro::waitFor(world.a.vm().archiveItem(
            world.a.item(world.chores, item.id), world.a.board(world.chores), world.a.context()));

        QCOMPARE(world.b.stored(item.id)->revision, world.service.item(world.chores, item.id)->revision);
        world.service.faultNextRequest(world.b.token, StatefulFakeService::Fault::answerLost);
        const auto moved = QCoro::waitFor(
            world.b.vm().moveItem(item.id, world.b.board(world.plans), world.b.board(world.chores), world.b.context()));
        QVERIFY(moved.isError);
        QVERIFY(world.service.item(world.chores, item.id)->archivedAt.has_value());

        QVERIFY(world.b.sync(world.plans));
        QVERIFY(world.b.sync(world.chores));
        QVERIFY(world.b.stored(item.id)->archivedAt.has_value());
        QCOMPARE(world.b.stored(item.id)->boardId, world.chores);
    }

    // ---- What the user is told when a change made here was not kept ----------------

    void aChangeToAnItemDeletedElsewhereSaysSo()
    {
        TwoComputers world;
        const Item first = world.shared(world.plans, QStringLiteral("fix the shed door"));
        const Item second = world.shared(world.plans, QStringLiteral("oil the hinges"));
        for (const Item& item : {first, second})
            QCoro::waitFor(world.a.vm().deleteItem(world.a.item(world.plans, item.id), world.a.board(world.plans),
                                                   world.a.context()));

        world.service.setOffline(world.b.token, true);
        for (const Item& item : {first, second}) {
            Item edited = world.b.item(world.plans, item.id);
            edited.content += QStringLiteral(" today");
            QCoro::waitFor(world.b.vm().updateItem(edited, world.b.board(world.plans), world.b.context()));
        }
        world.service.setOffline(world.b.token, false);

        QVERIFY(world.b.sync(world.plans));
        QVERIFY(!world.b.stored(first.id).has_value());
        QVERIFY(!world.b.stored(second.id).has_value());
        const QString told = world.b.lastToast();
        QVERIFY2(told.contains(QStringLiteral("was deleted on another computer")), qPrintable(told));
        QVERIFY2(!told.contains(QStringLiteral("replaced by the version on the server")), qPrintable(told));
        // The other one is named for what became of it.
        QVERIFY2(told.endsWith(QStringLiteral(" Also: \u201Coil the hinges today\u201D was deleted on another computer."))
                     || told.endsWith(QStringLiteral(" Also: \u201Cfix the shed door today\u201D was deleted on another "
                                                     "computer.")),
                 qPrintable(told));
    }

    void anItemDeletedHereThatComesBackOnAnotherBoardIsNamed()
    {
        TwoComputers world;
        const Item item = world.shared(world.plans, QStringLiteral("return the drill"));
        QVERIFY(!QCoro::waitFor(world.a.vm().moveItem(item.id, world.a.board(world.plans), world.a.board(world.chores),
                                                      world.a.context()))
                     .isError);

        Item edited = world.a.item(world.chores, item.id);
        edited.content = QStringLiteral("return the drill to Sam");
        QCoro::waitFor(world.a.vm().updateItem(edited, world.a.board(world.chores), world.a.context()));

        world.service.setOffline(world.b.token, true);
        QCoro::waitFor(world.b.vm().deleteItem(world.b.item(world.plans, item.id), world.b.board(world.plans),
                                               world.b.context()));
        world.service.setOffline(world.b.token, false);

        // The board it left first: Bob's deletion follows the item to the
        // board Alice moved it to, where her edit brings it back.
        QVERIFY(world.b.sync(world.plans));
        QVERIFY(world.b.sync(world.chores));
        QVERIFY(world.b.stored(item.id).has_value());
        QVERIFY(world.b.listed(world.chores, item.id).has_value());
        QVERIFY2(world.b.lastToast().contains(QStringLiteral("\u201Creturn the drill\u201D, which you deleted")),
                 qPrintable(world.b.lastToast()));
    }

    void aChangeThatLostAConflictIsNamed()
    {
        TwoComputers world;
        const Item item = world.shared(world.plans, QStringLiteral("plan the summer trip"));
        Item alices = world.a.item(world.plans, item.id);
        alices.content = QStringLiteral("plan the summer trip to Lisbon");
        QCoro::waitFor(world.a.vm().updateItem(alices, world.a.board(world.plans), world.a.context()));

        world.service.setOffline(world.b.token, true);
        Item bobs = world.b.item(world.plans, item.id);
        bobs.content = QStringLiteral("plan the summer trip to Oslo");
        QCoro::waitFor(world.b.vm().updateItem(bobs, world.b.board(world.plans), world.b.context()));
        world.service.setOffline(world.b.token, false);

        QVERIFY(world.b.sync(world.plans));
        QCOMPARE(world.b.stored(item.id)->content, QStringLiteral("plan the summer trip to Lisbon"));
        QVERIFY(world.b.stored(item.id)->didSync);
        QCOMPARE(world.b.toastLog.last().type, ToastType::Info);
        QVERIFY2(world.b.lastToast().contains(QStringLiteral("plan the summer trip to")), qPrintable(world.b.lastToast()));
    }

    // ---- Every upload is remembered until its answer is stored -------------------------

    // Bob's change reaches the service in an exchange whose answer is not
    // stored in time, or never: his next change still stands over his own
    // earlier one, and nobody is told it was replaced. A change whose request
    // surely never left meets Alice's equal value as a conflict, with a word.
    // A deletion made while the board syncs, after a move whose answer was
    // lost, stays deleted.
    void anUploadWhoseAnswerIsNotStoredYetLosesNothing_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("an edit while the answer waits, over a change kept offline") << "edit while held";
        QTest::newRow("an archive while the answer waits, of an item added in an outage") << "archive added while held";
        QTest::newRow("killed between request and answer, then an edit") << "killed";
        QTest::newRow("storing the answer fails, then an edit") << "store fails";
        QTest::newRow("a change refused at connect meets an equal value") << "refused at connect";
        QTest::newRow("a delete during a sync of its board, after a lost move and a restart") << "delete during sync";
    }

    void anUploadWhoseAnswerIsNotStoredYetLosesNothing()
    {
        QFETCH(QString, shape);
        TwoComputers world;
        Computer& bob = world.b;
        const auto edit = [&](const QUuid& itemId, const QString& content) {
            Item edited = bob.item(world.plans, itemId);
            edited.content = content;
            QCoro::waitFor(bob.vm().updateItem(edited, bob.board(world.plans), bob.context()));
        };
        const auto archive = [&](Computer& computer, const QUuid& itemId) {
            QCoro::waitFor(computer.vm().archiveItem(computer.item(world.plans, itemId), computer.board(world.plans),
                                                     computer.context()));
        };
        // Bob's sync of Plans, its answer held back from the store while the
        // change `meanwhile` starts; the change's request waits for the sync.
        const auto syncHolding = [&](const std::function<QCoro::Task<>()>& meanwhile) {
            QSemaphore handedOver;
            QSemaphore carryOn;
            bob.context().holdNextBackgroundWork([&] {
                handedOver.release();
                wakeMainThread();
                carryOn.acquire();
            });
            QCoro::Task<bool> sync = bob.vm().syncBoard(bob.board(world.plans), bob.context(), false);
            QVERIFY(waitUntil([&] { return handedOver.available() > 0; }));
            QCoro::Task<> change = meanwhile();
            QVERIFY(waitUntil([&] { return change.isReady() || bob.vm().itemOperationsInFlight(); }));
            carryOn.release();
            QCoro::waitFor(std::move(sync));
            QCoro::waitFor(std::move(change));
        };
        const auto startEdit = [&](const QUuid& itemId, const QString& content) -> QCoro::Task<> {
            Item edited = bob.item(world.plans, itemId);
            edited.content = content;
            co_await bob.vm().updateItem(edited, bob.board(world.plans), bob.context());
        };
        const auto toldOfReplacement = [&] {
            return std::any_of(bob.toastLog.cbegin(), bob.toastLog.cend(), [](const Toast& toast) {
                return toast.message.contains(QStringLiteral("replaced"))
                       || toast.message.contains(QStringLiteral("another computer"));
            });
        };
        const auto everywhere = [&](const QUuid& boardId, const QUuid& itemId) -> std::optional<RemoteItem> {
            const std::optional<RemoteItem> onService = world.service.item(boardId, itemId);
            for (Computer* computer : {&world.a, &world.b}) {
                const std::optional<LocalItem> stored = computer->stored(itemId);
                if (stored.has_value() != onService.has_value())
                    return std::nullopt;
                if (stored && (stored->content != onService->content || !stored->didSync
                               || stored->archivedAt.has_value() != onService->archivedAt.has_value()))
                    return std::nullopt;
            }
            return onService;
        };

        if (shape == QLatin1String("edit while held") || shape == QLatin1String("killed")
            || shape == QLatin1String("store fails")) {
            const Item item = world.shared(world.plans, QStringLiteral("sand the deck"));
            // A change kept here: the service answered, and did not apply it.
            world.service.setOutage(true);
            edit(item.id, QStringLiteral("sand the deck v1"));
            world.service.setOutage(false);
            if (shape == QLatin1String("edit while held")) {
                syncHolding([&] { return startEdit(item.id, QStringLiteral("sand the deck v2")); });
            } else {
                bool once = false;
                world.service.setSyncHook([&](const QUuid&) {
                    if (std::exchange(once, true))
                        return;
                    if (shape == QLatin1String("killed"))
                        bob.keepWhatAKillLeaves();
                    else
                        bob.context().failAfterStatements(0);
                });
                bob.sync(world.plans);
                world.service.setSyncHook({});
                QCOMPARE(world.service.item(world.plans, item.id)->content, QStringLiteral("sand the deck v1"));
                if (shape == QLatin1String("killed"))
                    bob.restartAfterKill();
                edit(item.id, QStringLiteral("sand the deck v2"));
            }
            world.syncEverywhere(3);
            const std::optional<RemoteItem> settled = everywhere(world.plans, item.id);
            QVERIFY(settled.has_value());
            QCOMPARE(settled->content, QStringLiteral("sand the deck v2"));
            QVERIFY(!toldOfReplacement());
        } else if (shape.startsWith(QLatin1String("archive"))) {
            world.service.setOutage(true);
            const Item added = bob.add(world.plans, QStringLiteral("oil the hinges"));
            world.service.setOutage(false);
            QCOMPARE(bob.stored(added.id)->revision, 0);
            syncHolding([&] {
                return bob.vm().archiveItem(bob.item(world.plans, added.id), bob.board(world.plans), bob.context());
            });
            world.syncEverywhere(3);
            const std::optional<RemoteItem> settled = everywhere(world.plans, added.id);
            QVERIFY(settled.has_value());
            QVERIFY(settled->archivedAt.has_value());
            QVERIFY(!toldOfReplacement());
        } else if (shape == QLatin1String("refused at connect")) {
            const Item item = world.shared(world.plans, QStringLiteral("feed the cat"));
            // Both archive dates fall within one second, apart by less than it.
            const QDateTime second = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 1, Qt::UTC);
            bob.harness->now = [second] { return second.addMSecs(100); };
            world.a.harness->now = [second] { return second.addMSecs(600); };
            world.service.setUnreachable(true);
            archive(bob, item.id);
            world.service.setUnreachable(false);
            archive(world.a, item.id);
            bob.harness->now = world.a.harness->now = {};
            QCOMPARE(*world.service.item(world.plans, item.id)->archivedAt,
                     WireDate::format(*bob.stored(item.id)->archivedAt));
            world.service.setUnreachable(true);
            QCoro::waitFor(bob.vm().unarchiveItem(bob.item(world.plans, item.id), bob.board(world.plans), bob.context()));
            world.service.setUnreachable(false);
            QVERIFY(!bob.stored(item.id)->archivedAt.has_value());

            // Bob's unarchive and Alice's archive are a conflict: hers holds,
            // and he is told.
            world.syncEverywhere(2);
            const std::optional<RemoteItem> settled = everywhere(world.plans, item.id);
            QVERIFY(settled.has_value());
            QVERIFY(settled->archivedAt.has_value());
            QVERIFY(toldOfReplacement());
        } else {
            const Item item = world.shared(world.plans, QStringLiteral("fix the gate"));
            world.loseMoveUnconfirmed(world.chores, item.id);
            QVERIFY(QCoro::waitFor(bob.vm().moveItem(item.id, bob.board(world.plans), bob.board(world.chores),
                                                     bob.context()))
                        .isError);
            QVERIFY(world.service.item(world.chores, item.id).has_value());
            bob.restart();

            // The deletion goes out while Bob's sync of Plans is under way;
            // its refusal (the item is on Chores now) comes after the sync
            // has stored its answer.
            const QString path = world.itemPath(world.plans, item.id);
            const int sentBefore = world.service.http().count("DELETE", path);
            world.service.failNext("DELETE", path,
                                   ScriptedResponse::json(404, QJsonObject{{QStringLiteral("code"), QStringLiteral("ITEM_NOT_FOUND")},
                                                                           {QStringLiteral("message"), QStringLiteral("Item not found.")},
                                                                           {QStringLiteral("path"), path}})
                                       .heldBack());
            const Item shown = bob.item(world.plans, item.id);
            std::optional<QCoro::Task<>> deletion;
            world.service.setSyncHook([&](const QUuid& boardId) {
                if (boardId == world.plans && !deletion)
                    deletion.emplace(bob.vm().deleteItem(shown, bob.board(world.plans), bob.context()));
            });
            QVERIFY(bob.sync(world.plans));
            world.service.setSyncHook({});
            QVERIFY(deletion.has_value());
            QVERIFY(waitUntil([&] { return world.service.http().count("DELETE", path) > sentBefore; }));
            world.service.releaseHeldAnswers();
            QCoro::waitFor(std::move(*deletion));

            world.syncEverywhere(3);
            QVERIFY(!world.service.item(world.plans, item.id).has_value());
            QVERIFY(!world.service.item(world.chores, item.id).has_value());
            QVERIFY(!world.a.stored(item.id).has_value());
            QVERIFY(!bob.stored(item.id).has_value());
        }
    }

    // ---- Answers that arrive after sign-out ------------------------------------------

    void anAddAnsweredAfterSignOutLeavesNothing()
    {
        TwoComputers world;
        const Item item = Item::makeNew(QStringLiteral("too late"), ItemStatus::todo, 0, world.plans, std::nullopt, nullptr);
        ScriptedResponse answer = ScriptedResponse::json(
            200, QJsonObject{{QStringLiteral("id"), uuidText(item.id)},
                             {QStringLiteral("revision"), 7},
                             {QStringLiteral("updatedAt"), QStringLiteral("2026-01-01T00:00:00Z")}});
        world.b.harness->settings->set(std::optional<QUuid>(), LocalStoreKeys::selectedBoardId());
        const QString path = world.itemPath(world.plans, item.id);
        world.service.http().script("POST", path, answer.heldBack());

        QCoro::Task<bool> adding = world.b.vm().addItem(item, world.b.board(world.plans), world.b.context());
        QCoro::waitFor(world.b.vm().clearCloudDataAfterSignOut(world.b.context()));
        // The answer comes after the sign-out, once the request is there.
        QVERIFY(waitUntil([&] { return world.service.http().count("POST", path) > 0; }));
        world.service.releaseHeldAnswers();
        QCoro::waitFor(std::move(adding));

        QVERIFY(!world.b.stored(item.id).has_value());
        QVERIFY(!world.b.vm().board(world.plans).has_value());
        QCOMPARE(world.b.lastToast(), QStringLiteral("Signed out. Local sync data cleared."));
    }

    void aBoardCreatedOrJoinedAfterSignOutLeavesNothing_data()
    {
        QTest::addColumn<bool>("join");
        QTest::newRow("create") << false;
        QTest::newRow("join") << true;
    }

    void aBoardCreatedOrJoinedAfterSignOutLeavesNothing()
    {
        QFETCH(bool, join);
        TwoComputers world;
        const QUuid boardId = QUuid::createUuid();
        const QJsonObject board{{QStringLiteral("id"), uuidText(boardId)},
                                {QStringLiteral("name"), QStringLiteral("Late board")},
                                {QStringLiteral("createdAt"), QStringLiteral("2026-01-01T00:00:00Z")},
                                {QStringLiteral("updatedAt"), QStringLiteral("2026-01-01T00:00:00Z")},
                                {QStringLiteral("createdBy"), uuidText(world.bob)},
                                {QStringLiteral("active"), true},
                                {QStringLiteral("revision"), 0}};
        const QByteArray method = join ? "PATCH" : "POST";
        const QString path = join ? QStringLiteral("/api/boards/invitations") : QStringLiteral("/api/boards");
        world.service.http().script(method, path, ScriptedResponse::json(200, board).heldBack());
        QCoro::Task<> request = join ? world.b.vm().joinBoard(QStringLiteral("ABCD1234"), world.b.context())
                                     : world.b.vm().createCloudBoard(QStringLiteral("Late board"), world.b.context());
        QCoro::waitFor(world.b.vm().clearCloudDataAfterSignOut(world.b.context()));
        // The answer comes after the sign-out, once the request is there.
        QVERIFY(waitUntil([&] { return world.service.http().count(method, path) > 0; }));
        world.service.releaseHeldAnswers();
        QCoro::waitFor(std::move(request));

        QVERIFY(!world.b.harness->boardStored(boardId));
        QVERIFY(!world.b.vm().board(boardId).has_value());
        QCOMPARE(world.b.lastToast(), QStringLiteral("Signed out. Local sync data cleared."));
    }
};

QTEST_GUILESS_MAIN(TwoComputerSyncTest)
#include "TwoComputerSyncTest.moc"

/*
 * Puts an item on a local or a cloud board, sets how the service will answer, runs one change
 * through the engine and then compares the places that must agree: the stored row, the engine's
 * listed copy, the service's copy, the toast and the tracked event. The data-driven tests share a
 * pattern in which prepare comes before the change, since it decides the answer to the coming
 * request, and a denied cloud board ends with the board gone. Later tests chain several changes,
 * lose or delay answers, or make the store refuse writes, and often finish with a sync to show
 * that nothing unsent was forgotten.
 */
#include "ItemWorld.h"
#include "support/OneWriteRefused.h"
#include "support/RefusingVfs.h"

#include "model/ItemResponse.h"
#include "model/WireDate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

// Adding, editing, deleting, archiving and changing the status of an item,
// each over what the service does with it: a local board makes no call, the
// service accepts, fails, or refuses the board.
class ItemChangeTest : public QObject {
    Q_OBJECT

private:
    // QJsonObject returns its keys sorted, so the expected lists are written in alphabetical
    // order. Comparing the whole list fails on an extra field as well as on a missing one.
    static QStringList keys(const RecordedRequest& request) { return request.json().object().keys(); }

    // The board must have left both the engine's list and the store. Checking only the list would
    // miss a board that comes back with the next start.
    static bool boardGone(ItemWorld& world) { return !world.vm().board(world.cloudId) && !world.harness->boardStored(world.cloudId); }

private slots:
    // ---- Adding --------------------------------------------------------------

    void add_data()
    {
        QTest::addColumn<ServiceOutcome>("outcome");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("didSync");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<ToastType>("toastType");
        // A new local item keeps the didSync of false it was created with, because no service ever
        // confirms it. It is still a full success for the user, hence the same toast as for an
        // accepted add.
        QTest::newRow("local") << ServiceOutcome::local << true << false << "Item added" << ToastType::Success;
        QTest::newRow("accepted") << ServiceOutcome::accepted << true << true << "Item added" << ToastType::Success;
        QTest::newRow("failed") << ServiceOutcome::failed << true << false
                                << "Couldn't sync item to server. Added local only. Server exploded" << ToastType::Info;
        // The didSync value of this row is not compared: when nothing is kept, the test returns
        // before it gets there.
        QTest::newRow("denied") << ServiceOutcome::denied << false << false << ItemWorld::revokedNotice << ToastType::Info;
    }

    void add()
    {
        QFETCH(ServiceOutcome, outcome);
        QFETCH(bool, kept);
        QFETCH(bool, didSync);
        QFETCH(QString, toast);
        QFETCH(ToastType, toastType);

        ItemWorld world;
        const bool cloud = outcome != ServiceOutcome::local;
        const Board board = world.board(cloud);
        // An item already on the board gives the check for the last place something to tell apart;
        // on an empty board first and last would be the same.
        world.seedItem(cloud, QStringLiteral("first"));
        Item item = EngineHarness::makeItem(board.id, QStringLiteral("buy milk"), false);
        item.status = ItemStatus::inProgress;
        item.order = 3;
        item.assignee = QUuid::createUuid();
        const QString path = world.itemPath(board.id, item.id);
        world.prepare(outcome, "POST", path);
        // The limit lies one second before the call, so a stamp cut down to whole seconds still
        // passes.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

        QCoro::waitFor(world.vm().addItem(item, board, world.context()));

        QCOMPARE(world.lastToast(), toast);
        QCOMPARE(world.lastToastType(), std::optional(toastType));
        QCOMPARE(world.requestsTo(path).size(), cloud ? 1 : 0);
        if (cloud) {
            // An add sends no revision, unlike an edit, since the item has none from the service
            // yet. Its id travels in the path and not in the body.
            QCOMPARE(keys(world.requestsTo(path).first()),
                     (QStringList{"assignee", "boardId", "content", "createdAt", "order", "status"}));
            const QJsonObject body = world.requestsTo(path).first().json().object();
            QCOMPARE(body.value("status").toString(), QStringLiteral("IN_PROGRESS"));
            QCOMPARE(body.value("content").toString(), QStringLiteral("buy milk"));
        }
        const QList<TrackedEvent> events = world.harness->eventsNamed(AnalyticsEvent::itemAdded);
        // A refused board takes the new item with it, although an add stores the item before
        // sending it. No event is tracked for an item that did not last.
        if (!kept) {
            QVERIFY(!world.stored(item.id));
            QVERIFY(boardGone(world));
            QVERIFY(events.isEmpty());
            return;
        }

        const Item stored = *world.stored(item.id);
        QCOMPARE(stored.didSync, didSync);
        QCOMPARE(stored.content, item.content);
        const Item listed = *world.listed(board.id, item.id);
        QCOMPARE(world.board(cloud).items.last().id, item.id); // appended at the end
        QCOMPARE(listed.didSync, didSync);
        // The revision in the service's answer has to reach three places: the stored item, the
        // board in the engine's list and, by way of the service's own count, the comparison here.
        // Without an accepted answer the item stays at revision 0.
        if (outcome == ServiceOutcome::accepted) {
            const qint64 revision = world.service.revision(board.id);
            QCOMPARE(stored.revision, revision);
            QCOMPARE(world.board(cloud).revision, revision);
            QCOMPARE(world.service.item(board.id, item.id)->content, QStringLiteral("buy milk"));
        } else {
            QCOMPARE(stored.revision, 0);
        }
        // A failed upload stamps the item with the current time, well past the fixed 1'700'000'000
        // that makeItem gives it. A local add leaves that fixed time alone.
        if (outcome == ServiceOutcome::failed)
            QVERIFY(stored.updatedAt >= before);
        else if (outcome == ServiceOutcome::local)
            QCOMPARE(stored.updatedAt, item.updatedAt);

        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().properties,
                 (QVariantMap{{"storage", cloud ? "cloud" : "local"}, {"synced", didSync}, {"status", "IN_PROGRESS"}}));
    }

    void addThatCannotBeStoredSaysSo()
    {
        ItemWorld world;
        const Board board = world.board(false);
        const Item item = EngineHarness::makeItem(board.id, QStringLiteral("lost?"), false);
        // With 0 the very next statement on the store fails, which is the add's own write. It has
        // to be set after the world is built, or the setup would fail instead.
        world.context().failAfterStatements(0);

        QCoro::waitFor(world.vm().addItem(item, board, world.context()));

        QVERIFY(world.lastToast().startsWith(QStringLiteral("Couldn't save item locally. ")));
        QCOMPARE(world.lastToastType(), std::optional(ToastType::Error));
        // The item is not listed when it could not be stored; otherwise the user would see an item
        // that is missing after the next start.
        QVERIFY(!world.listed(board.id, item.id));
        QVERIFY(world.harness->eventsNamed(AnalyticsEvent::itemAdded).isEmpty());
    }

    void addToABoardRemovedMeanwhileStoresOnly()
    {
        ItemWorld world;
        // This board is made but neither stored nor listed, which is how a board looks to the
        // engine once it was removed while the user was still typing.
        Board gone = EngineHarness::makeBoard(QStringLiteral("Gone"), false);
        const Item item = EngineHarness::makeItem(gone.id, QStringLiteral("kept anyway"), false);
        const int boardsBefore = world.vm().boards().size();

        QCoro::waitFor(world.vm().addItem(item, gone, world.context()));

        // The add does not depend on finding the board: the item is written, the toast is the
        // usual one, and no board is added to the list to hold it.
        QVERIFY(world.stored(item.id));
        QCOMPARE(world.vm().boards().size(), boardsBefore);
        QCOMPARE(world.lastToast(), QStringLiteral("Item added"));
    }

    // The window closes while an add's answer is on its way, taking the
    // engine or the store with it: once the answer comes, the add ends
    // without touching what went. The item was stored before it was sent,
    // so it waits on this computer for the next sync.
    void addOutlivingItsEngineOrStoreEnds_data()
    {
        QTest::addColumn<bool>("engineGoes");
        QTest::addColumn<bool>("storeGoes");
        QTest::newRow("engine") << true << false;
        QTest::newRow("store") << false << true;
        QTest::newRow("both") << true << true;
    }

    void addOutlivingItsEngineOrStoreEnds()
    {
        QFETCH(bool, engineGoes);
        QFETCH(bool, storeGoes);
        ItemWorld world;
        const Board board = world.board(true);
        const Item item = EngineHarness::makeItem(board.id, QStringLiteral("on its way"), false);
        const QString path = world.itemPath(board.id, item.id);
        world.service.holdNextAnswer("POST", path);

        // The task is kept instead of waited for, so the test can act between the request and its
        // answer. The answer must be held before this call, or it could arrive before anything was
        // destroyed.
        QCoro::Task<bool> adding = world.vm().addItem(item, board, world.context());
        // Runs the event loop until the request has reached the service. Ending the engine sooner
        // would test an add that was never sent.
        QTRY_COMPARE(world.service.http().count("POST", path), 1);
        // When both go, the engine goes before the store it works on.
        if (engineGoes)
            world.harness->engine.reset();
        if (storeGoes)
            world.harness->container.reset();
        world.service.releaseHeldAnswers();

        // The add still ends with true although its engine or store is gone. The service holds the
        // item as well, because only the answer was held back, not the request.
        QVERIFY(QCoro::waitFor(std::move(adding)));
        QCOMPARE(world.service.items(world.cloudId).size(), 1);
        // If the store went, the same file is opened again, so the check reads what really reached
        // the disk before the end.
        if (!world.harness->container)
            world.harness->container = std::make_unique<ModelContainer>(
                world.harness->folder.filePath(QStringLiteral("default.store")));
        QCOMPARE(world.harness->storedItem(item.id)->content, item.content);
    }

    // ---- Editing -------------------------------------------------------------

    void edit_data()
    {
        QTest::addColumn<ServiceOutcome>("outcome");
        QTest::addColumn<QString>("storedContent");
        QTest::addColumn<bool>("didSync");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<ToastType>("toastType");
        QTest::addColumn<QString>("result"); // empty: no event
        QTest::newRow("local") << ServiceOutcome::local << "edited" << true << "Item updated" << ToastType::Success
                               << "success";
        QTest::newRow("accepted") << ServiceOutcome::accepted << "edited" << true << "Item updated"
                                  << ToastType::Success << "success";
        QTest::newRow("failed") << ServiceOutcome::failed << "edited" << false
                                << "Couldn't update the item. Updated locally. Server exploded" << ToastType::Info
                                << "local_only";
        // The empty result marks the early return in the test: with the board gone there is no
        // item left to compare, so storedContent and didSync go unused here.
        QTest::newRow("denied") << ServiceOutcome::denied << "" << false << ItemWorld::revokedNotice << ToastType::Info
                                << "";
    }

    void edit()
    {
        QFETCH(ServiceOutcome, outcome);
        QFETCH(QString, storedContent);
        QFETCH(bool, didSync);
        QFETCH(QString, toast);
        QFETCH(ToastType, toastType);
        QFETCH(QString, result);

        ItemWorld world;
        const bool cloud = outcome != ServiceOutcome::local;
        const Board board = world.board(cloud);
        const Item other = world.seedItem(cloud, QStringLiteral("other"));
        Item item = world.seedItem(cloud, QStringLiteral("original"));
        item.assignee = QUuid::createUuid();
        // The assignee is added after seeding, so the service, the store and the engine's list
        // each have to be brought up to date. putItem returns the new revision; an edit sent with
        // the older one would not start from what the service holds.
        if (cloud)
            item.revision = world.service.putItem(board.id, LocalItem::fromItem(item).toRemoteItem());
        LocalDataService::updateLocalItem(item, world.context());
        world.vm().loadItems(board.id, world.context());
        Item edited = item;
        edited.content = QStringLiteral("edited");
        edited.assignee.reset(); // removing the assignee must clear it on the service
        const QString path = world.itemPath(board.id, item.id);
        world.prepare(outcome, "PATCH", path);
        QSignalSpy flashes(&world.vm(), &BoardViewModel::recentlyUpdatedItemIdChanged);

        QCoro::waitFor(world.vm().updateItem(edited, board, world.context()));

        QCOMPARE(world.lastToast(), toast);
        QCOMPARE(world.lastToastType(), std::optional(toastType));
        if (cloud) {
            QCOMPARE(world.requestsTo(path).size(), 1);
            const QJsonObject body = world.requestsTo(path).first().json().object();
            // An edit sends the item's editable fields in full, including those that are empty,
            // together with the revision it was based on.
            QCOMPARE(body.keys(), (QStringList{"archivedAt", "assignee", "boardId", "content", "order", "revision",
                                               "status"}));
            // isNull is true only for a null that is really in the body; a missing key gives an
            // undefined value and fails. The null matters because it is what clears the field on
            // the service.
            QVERIFY(body.value("assignee").isNull());
            QVERIFY(body.value("archivedAt").isNull());
            QCOMPARE(body.value("content").toString(), QStringLiteral("edited"));
            // The revision sent is the one from before the edit. The new one is known only once
            // the answer is in.
            QCOMPARE(body.value("revision").toInteger(), item.revision);
        }
        const QList<TrackedEvent> events = world.harness->eventsNamed(AnalyticsEvent::itemUpdated);
        if (result.isEmpty()) {
            QVERIFY(boardGone(world));
            QVERIFY(!world.stored(item.id));
            QVERIFY(events.isEmpty());
            return;
        }
        const Item stored = *world.stored(item.id);
        QCOMPARE(stored.content, storedContent);
        QCOMPARE(stored.didSync, didSync);
        QVERIFY(!stored.assignee);
        const QList<Item> items = world.board(cloud).items;
        // The edited item replaces its old copy in the list: there are still two items, and the
        // other one is untouched.
        QCOMPARE(items.size(), 2);
        QCOMPARE(world.listed(board.id, item.id)->content, storedContent);
        QCOMPARE(world.listed(board.id, other.id)->content, QStringLiteral("other"));
        QCOMPARE(world.vm().recentlyUpdatedItemId(), std::optional(item.id));
        // Setting the id once would give a single signal. The test asks for at least two by the
        // time the call returns, with the edited item's id as the final value.
        QVERIFY(flashes.size() >= 2);
        // The revision moves only when the service accepts. A failed edit keeps the old one, so
        // the item still names the version it was based on when it is sent again.
        if (outcome == ServiceOutcome::accepted) {
            QCOMPARE(stored.revision, world.service.revision(board.id));
            QCOMPARE(world.board(cloud).revision, stored.revision);
            QVERIFY(!world.service.item(board.id, item.id)->assignee);
        } else {
            QCOMPARE(stored.revision, item.revision);
        }
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().properties, (QVariantMap{{"storage", cloud ? "cloud" : "local"},
                                                         {"synced", didSync},
                                                         {"status", "TODO"},
                                                         {"result", result}}));
    }

    void editOfAnItemNotListedStoresSilently()
    {
        ItemWorld world;
        const Board board = world.board(false);
        Item item = EngineHarness::makeItem(board.id, QStringLiteral("stored only"));
        // Inserted straight into the store without loading the items afterwards, so the engine's
        // list does not know this item.
        world.context().insert(LocalItem::fromItem(item));
        item.content = QStringLiteral("changed");

        QCoro::waitFor(world.vm().updateItem(item, board, world.context()));

        QCOMPARE(world.stored(item.id)->content, QStringLiteral("changed"));
        // With no listed item to replace there is no toast and no highlight. The change is
        // nevertheless stored and tracked as a success.
        QVERIFY(world.toastLog.isEmpty());
        QVERIFY(!world.vm().recentlyUpdatedItemId());
        QCOMPARE(world.harness->eventsNamed(AnalyticsEvent::itemUpdated).first().properties.value("result").toString(),
                 QStringLiteral("success"));
    }

    // ---- Deleting ------------------------------------------------------------

    void remove_data()
    {
        QTest::addColumn<ServiceOutcome>("outcome");
        QTest::addColumn<bool>("storedAsDeleted"); // else gone from the store
        QTest::addColumn<QString>("toast");
        QTest::addColumn<ToastType>("toastType");
        QTest::addColumn<bool>("synced");
        QTest::addColumn<QString>("result");
        QTest::newRow("local") << ServiceOutcome::local << false << "Item deleted" << ToastType::Success << false
                               << "success";
        QTest::newRow("accepted") << ServiceOutcome::accepted << false << "Item deleted" << ToastType::Success << true
                                  << "success";
        // The row stays in the store, marked as deleted and unsynced, so that the deletion is not
        // lost. The user sees the item disappear all the same.
        QTest::newRow("failed") << ServiceOutcome::failed << true << ItemWorld::serviceMessage << ToastType::Error
                                << false << "local_only";
        // A denied deletion is tracked as failed, whereas a denied add or edit leaves no event.
        QTest::newRow("denied") << ServiceOutcome::denied << false << ItemWorld::revokedNotice << ToastType::Info
                                << false << "failed";
    }

    void remove()
    {
        QFETCH(ServiceOutcome, outcome);
        QFETCH(bool, storedAsDeleted);
        QFETCH(QString, toast);
        QFETCH(ToastType, toastType);
        QFETCH(bool, synced);
        QFETCH(QString, result);

        ItemWorld world;
        const bool cloud = outcome != ServiceOutcome::local;
        const Board board = world.board(cloud);
        const Item item = world.seedItem(cloud, QStringLiteral("doomed"));
        const Item other = world.seedItem(cloud, QStringLiteral("stays"));
        const QString path = world.itemPath(board.id, item.id);
        world.prepare(outcome, "DELETE", path);

        QCoro::waitFor(world.vm().deleteItem(item, board, world.context()));

        QCOMPARE(world.lastToast(), toast);
        QCOMPARE(world.lastToastType(), std::optional(toastType));
        QCOMPARE(world.requestsTo(path).size(), cloud ? 1 : 0);
        const std::optional<Item> stored = world.stored(item.id);
        QCOMPARE(stored.has_value(), storedAsDeleted);
        if (storedAsDeleted) {
            // The kept row holds what a later sync needs: the time of deletion, the unsynced mark
            // and the last revision known from the service.
            QVERIFY(stored->deletedAt);
            QVERIFY(!stored->didSync);
            QCOMPARE(stored->revision, item.revision);
        }
        if (outcome == ServiceOutcome::denied) {
            QVERIFY(boardGone(world));
        } else {
            // The item leaves the list even when its row stays in the store, so the stored rows
            // and the list differ on purpose after a failed deletion.
            QVERIFY(!world.listed(board.id, item.id));
            QVERIFY(world.listed(board.id, other.id));
        }
        if (outcome == ServiceOutcome::accepted) {
            QVERIFY(!world.service.item(board.id, item.id));
            QCOMPARE(world.board(cloud).revision, world.service.revision(board.id));
        }
        const QList<TrackedEvent> events = world.harness->eventsNamed(AnalyticsEvent::itemDeleted);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().properties,
                 (QVariantMap{{"storage", cloud ? "cloud" : "local"}, {"synced", synced}, {"result", result}}));
    }

    void deleteThatCannotBeStoredSaysSoAndKeepsTheItem()
    {
        ItemWorld world;
        const Board board = world.board(false);
        const Item item = world.seedItem(false, QStringLiteral("still here"));
        // Set after seeding, so that the first statement of the deletion is the one to fail.
        world.context().failAfterStatements(0);

        QCoro::waitFor(world.vm().deleteItem(item, board, world.context()));

        QVERIFY(world.lastToast().startsWith(QStringLiteral("Couldn't delete item locally. ")));
        QCOMPARE(world.lastToastType(), std::optional(ToastType::Error));
        // The store is written before the list: as the write failed, the item remains in both, and
        // what the user sees matches what is stored.
        QVERIFY(world.listed(board.id, item.id));
        QVERIFY(world.stored(item.id));
        QCOMPARE(world.harness->eventsNamed(AnalyticsEvent::itemDeleted).first().properties.value("result").toString(),
                 QStringLiteral("failed"));
    }

    void offlineDeletionUploadsWithTheNextSync()
    {
        ItemWorld world;
        const Board board = world.board(true);
        const Item item = world.seedItem(true, QStringLiteral("doomed"));
        world.prepare(ServiceOutcome::failed, "DELETE", world.itemPath(board.id, item.id));
        QCoro::waitFor(world.vm().deleteItem(item, board, world.context()));
        // The service still has the item after the failed request. This makes sure that the sync
        // below is what removes it, and not the deletion itself.
        QVERIFY(world.service.item(board.id, item.id));

        QVERIFY(QCoro::waitFor(world.vm().syncBoard(world.board(true), world.context(), false)));

        QVERIFY(!world.service.item(board.id, item.id));
        // Once the sync has delivered the deletion, the row marked as deleted has served its
        // purpose and is gone from the store too.
        QVERIFY(!world.stored(item.id));
    }

    // ---- Status --------------------------------------------------------------

    void status_data()
    {
        QTest::addColumn<ServiceOutcome>("outcome");
        QTest::addColumn<bool>("archivedAndAssigned");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("isError");
        QTest::newRow("local") << ServiceOutcome::local << false << "Item moved successfully" << false;
        QTest::newRow("accepted") << ServiceOutcome::accepted << false << "Item moved successfully" << false;
        QTest::newRow("accepted, archived and assigned") << ServiceOutcome::accepted << true
                                                         << "Item moved successfully" << false;
        // A failed status change is taken back, unlike a failed edit, which is kept as a local
        // change. The answer to the caller is an error and the item returns to its old status.
        QTest::newRow("failed") << ServiceOutcome::failed << false << "Failed to move" << true;
        QTest::newRow("denied") << ServiceOutcome::denied << false << "Network error: could not move item" << true;
    }

    void status()
    {
        QFETCH(ServiceOutcome, outcome);
        QFETCH(bool, archivedAndAssigned);
        QFETCH(QString, message);
        QFETCH(bool, isError);

        ItemWorld world;
        const bool cloud = outcome != ServiceOutcome::local;
        const Board board = world.board(cloud);
        Item item = world.seedItem(cloud, QStringLiteral("task"));
        const QDateTime archivedAt = QDateTime::fromSecsSinceEpoch(1'710'000'000, Qt::UTC).addMSecs(250);
        if (archivedAndAssigned) {
            item.assignee = QUuid::createUuid();
            item.archivedAt = archivedAt;
            // Only this computer's store gets the assignee and the archive date, not the service,
            // so their values in the request can only come from the local item.
            LocalDataService::updateLocalItem(item, world.context());
        }
        // The items are loaded before the board is selected, because the selection gets a copy of
        // the board as it is listed at that moment. changeItemStatus takes no board and looks for
        // the item on the selected one.
        world.vm().loadItems(board.id, world.context());
        world.vm().setSelectedBoard(world.board(cloud));
        const QString path = world.itemPath(board.id, item.id);
        world.prepare(outcome, "PATCH", path);
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

        const BoardViewModel::MoveResult answer
            = QCoro::waitFor(world.vm().changeItemStatus(item, ItemStatus::done, world.context()));

        QCOMPARE(answer.message, message);
        QCOMPARE(answer.isError, isError);
        QVERIFY(world.toastLog.isEmpty() || outcome == ServiceOutcome::denied); // only the revoked notice
        if (cloud) {
            QCOMPARE(world.requestsTo(path).size(), 1);
            const QJsonObject body = world.requestsTo(path).first().json().object();
            // The text is not part of a status request, so a status change cannot deliver an
            // unsent edit. The assignee and the archive date are included, and must hold the
            // item's own values, since a null would clear them.
            QCOMPARE(body.keys(), (QStringList{"archivedAt", "assignee", "revision", "status"}));
            QCOMPARE(body.value("status").toString(), QStringLiteral("DONE"));
            QCOMPARE(body.value("revision").toInteger(), item.revision);
            if (archivedAndAssigned) {
                QCOMPARE(body.value("assignee").toString(), uuidText(*item.assignee));
                // The date 1'710'000'000 is 2024-03-09 16:00:00 UTC. The 250 milliseconds added
                // above are dropped on the wire, which carries whole seconds.
                QCOMPARE(body.value("archivedAt").toString(), QStringLiteral("2024-03-09T16:00:00Z"));
            } else {
                QVERIFY(body.value("assignee").isNull());
                QVERIFY(body.value("archivedAt").isNull());
            }
        }
        const bool changed = !isError;
        if (outcome == ServiceOutcome::denied) {
            QVERIFY(boardGone(world));
        } else {
            const Item stored = *world.stored(item.id);
            // The store, the listed board and the selected board each hold the status, and all
            // three must follow both the change and its withdrawal. Updating only one would show
            // the item in different columns depending on the view.
            QCOMPARE(stored.status, changed ? ItemStatus::done : ItemStatus::todo);
            QCOMPARE(world.listed(board.id, item.id)->status, stored.status);
            QCOMPARE(world.vm().selectedBoard().items.first().status, stored.status);
            // Also true after a failure: once the change is taken back the item equals the
            // service's copy again, and nothing is left to upload.
            QVERIFY(stored.didSync);
            if (changed)
                QVERIFY(stored.updatedAt >= before);
            if (outcome == ServiceOutcome::accepted) {
                QCOMPARE(stored.revision, world.service.revision(board.id));
                QCOMPARE(world.vm().selectedBoard().revision, stored.revision);
                QCOMPARE(world.service.item(board.id, item.id)->status, QStringLiteral("DONE"));
            } else {
                QCOMPARE(stored.revision, item.revision);
            }
        }
        const QList<TrackedEvent> events = world.harness->eventsNamed(AnalyticsEvent::itemStatusChanged);
        // Each outcome leaves exactly one event, the denied one included. A local change counts as
        // synced here, whereas a local add or deletion does not.
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().properties, (QVariantMap{{"storage", cloud ? "cloud" : "local"},
                                                         {"result", changed ? "success" : "failed"},
                                                         {"synced", changed},
                                                         {"status", "DONE"}}));
    }

    void statusRefusals_data()
    {
        QTest::addColumn<bool>("sameStatus"); // else the item is not on the selected board
        QTest::addColumn<QString>("message");
        QTest::newRow("already in this status") << true << "Item is already in this status";
        QTest::newRow("not on the selected board") << false << "Failed to move";
    }

    void statusRefusals()
    {
        QFETCH(bool, sameStatus);
        QFETCH(QString, message);

        ItemWorld world;
        const Item item = world.seedItem(true, QStringLiteral("task"));
        // The item is on the cloud board, so selecting the local one puts it out of reach. In both
        // rows the item already has the status asked for, which shows that the search on the board
        // comes first: the second row fails with "Failed to move" and not with the message about
        // the same status.
        world.vm().setSelectedBoard(world.board(sameStatus));

        const BoardViewModel::MoveResult answer
            = QCoro::waitFor(world.vm().changeItemStatus(item, ItemStatus::todo, world.context()));

        QCOMPARE(answer.message, message);
        QVERIFY(answer.isError);
        // Both refusals are decided on this computer, without asking the service, yet each is
        // tracked as a failed change.
        QCOMPARE(world.requestsTo(world.itemPath(world.cloudId, item.id)).size(), 0);
        QCOMPARE(world.harness->eventsNamed(AnalyticsEvent::itemStatusChanged).first().properties.value("result"),
                 QVariant(QStringLiteral("failed")));
    }

    // The service refuses a status change, and the store refuses the write
    // that takes it back. Once, it is tried again: the change is taken back,
    // and said to have failed. On a full disk it stays here, the words say
    // so, and it goes up with the next sync once there is room; unless
    // another computer has set a status of its own meanwhile: that one
    // stands, as the words said it might, and the sync tells it.
    void statusRefusedWhoseTakeBackTheStoreRefuses_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<bool>("changedElsewhere");
        QTest::newRow("refused once") << false << false;
        QTest::newRow("on a full disk") << true << false;
        QTest::newRow("on a full disk, another status set elsewhere first") << true << true;
    }

    void statusRefusedWhoseTakeBackTheStoreRefuses()
    {
        QFETCH(bool, fullDisk);
        QFETCH(bool, changedElsewhere);
        // Declared ahead of the world, so it is destroyed after the world's store has been closed.
        const RefusingVfs::Allowing allowing;
        ItemWorld world;
        const Item item = world.seedItem(true, QStringLiteral("task"));
        world.vm().setSelectedBoard(world.board(true));
        const QString path = world.itemPath(world.cloudId, item.id);
        world.prepare(ServiceOutcome::failed, "PATCH", path);
        std::unique_ptr<OneWriteRefused> once;
        // The refusal is set up when the request arrives: by then the engine has stored the new
        // status, and it has not yet seen the answer. Any sooner, the first write would be refused
        // and nothing would be left to take back.
        QObject::connect(&world.service.http(), &FakeService::requestReceived, &world.service,
                         [&](const RecordedRequest& request) {
                             if (request.method != "PATCH" || request.path != path)
                                 return;
                             if (fullDisk)
                                 RefusingVfs::refuse();
                             else // the next write: the take-back
                                 once = std::make_unique<OneWriteRefused>(world.context().handle(), 1);
                         });

        const BoardViewModel::MoveResult answer
            = QCoro::waitFor(world.vm().changeItemStatus(item, ItemStatus::done, world.context()));
        // The handler refers to local variables and sets up a new refusal for every matching
        // request, so it is removed as soon as the call is over. Writes are allowed again before
        // the sync, which needs them.
        QObject::disconnect(&world.service.http(), &FakeService::requestReceived, &world.service, nullptr);
        RefusingVfs::allow();

        const QString status = itemStatusText(fullDisk ? ItemStatus::done : ItemStatus::todo);
        QCOMPARE(itemStatusText(world.stored(item.id)->status), status);
        QCOMPARE(itemStatusText(world.listed(world.cloudId, item.id)->status), status);
        if (!fullDisk) {
            // Makes sure that a write was really refused. Without it the test would also pass if
            // the take-back had simply worked at the first attempt.
            QVERIFY(once && once->refused());
            QCOMPARE(answer.message, QStringLiteral("Failed to move"));
            QVERIFY(answer.isError);
            return;
        }
        // A change that stays here and will be sent later is not an error, even though the service
        // refused it for now; the message explains the state instead.
        QVERIFY(!answer.isError);
        QVERIFY2(answer.message.startsWith(QStringLiteral("The server did not take the move now (Server exploded). It is "
                                                          "kept here and goes up with the next sync, unless the item's "
                                                          "status is changed on another computer first. This computer "
                                                          "could not take it back: ")),
                 qPrintable(answer.message));
        // Changes only the status on the service, starting from the copy it holds. The put gives
        // the item a newer revision than the one this computer's change was based on, so the
        // service's status wins in the sync.
        if (changedElsewhere) {
            RemoteItem there = *world.service.item(world.cloudId, item.id);
            there.status = QStringLiteral("IN_PROGRESS");
            world.service.putItem(world.cloudId, there);
        }
        // Counted just before the sync, so that only messages from the sync itself are compared
        // below.
        const qsizetype toastsBefore = world.toastLog.size();
        QVERIFY(QCoro::waitFor(world.vm().syncBoard(world.board(true), world.context(), false)));
        const QString kept = changedElsewhere ? QStringLiteral("IN_PROGRESS") : QStringLiteral("DONE");
        QCOMPARE(world.service.item(world.cloudId, item.id)->status, kept);
        QCOMPARE(itemStatusText(world.stored(item.id)->status), kept);
        QCOMPARE(itemStatusText(world.listed(world.cloudId, item.id)->status), kept);
        QVERIFY(world.stored(item.id)->didSync);
        // The status that gave way is told, even by a sync that shows no toast of its own.
        QStringList told;
        for (qsizetype index = toastsBefore; index < world.toastLog.size(); ++index)
            told.append(world.toastLog.at(index).message);
        if (changedElsewhere)
            QCOMPARE(told, QStringList{QStringLiteral("Your change to \u201Ctask\u201D was replaced by the version on the server.")});
        else
            QCOMPARE(told, QStringList{});
    }

    // The answer arrives after another board was selected: the change and
    // its revision go to the board it was made on, not to the selection.
    void statusAnswerAfterTheSelectionMoved()
    {
        ItemWorld world;
        const Item item = world.seedItem(true, QStringLiteral("task"));
        world.vm().setSelectedBoard(world.board(true));
        // Remembered so that the end of the test can show that the local board did not receive the
        // revision meant for the cloud board.
        const qint64 localRevision = world.board(false).revision;
        ItemResponse answer;
        answer.id = item.id;
        // A value far from the few revisions this short test produces, so finding 77 later shows
        // that it was taken from this answer.
        answer.revision = 77;
        answer.updatedAt = QDateTime::fromSecsSinceEpoch(1'720'000'000, Qt::UTC);
        // failNext sends whatever response it is given, here a success. The delay of 150
        // milliseconds leaves time to select the other board while the change is waiting.
        world.service.failNext("PATCH", world.itemPath(world.cloudId, item.id),
                               ScriptedResponse::json(200, answer.toJson()).after(std::chrono::milliseconds(150)));

        // A QCoro task starts running at once and returns at its first wait, so the item has
        // already been found on the cloud board when the selection moves on the next line. If it
        // started later, the item would not be on the selected board and the change would be
        // refused.
        QCoro::Task<BoardViewModel::MoveResult> change
            = world.vm().changeItemStatus(item, ItemStatus::done, world.context());
        world.vm().setSelectedBoard(world.board(false));
        const BoardViewModel::MoveResult result = QCoro::waitFor(std::move(change));

        QVERIFY(!result.isError);
        QCOMPARE(world.vm().selectedBoard().id, world.localId);
        QCOMPARE(world.vm().selectedBoard().revision, localRevision);
        // The revision and the new status reach the listed cloud board and the stored item,
        // although neither belongs to the selection any longer.
        QCOMPARE(world.board(true).revision, 77);
        QCOMPARE(world.listed(world.cloudId, item.id)->status, ItemStatus::done);
        QCOMPARE(world.stored(item.id)->revision, 77);
        QCOMPARE(world.stored(item.id)->updatedAt, answer.updatedAt);
    }

    // An edit that could not reach the service, then a status change that
    // could: the status request does not carry the text, so the item must
    // stay unsynced and the next sync must still upload the edit.
    void offlineEditSurvivesAStatusChange()
    {
        ItemWorld world;
        const Board board = world.board(true);
        const Item item = world.seedItem(true, QStringLiteral("draft"));
        world.vm().setSelectedBoard(world.board(true));
        Item edited = item;
        edited.content = QStringLiteral("written offline");
        // Only the next request to this path fails. The status change goes to the same path
        // afterwards and is accepted.
        world.prepare(ServiceOutcome::failed, "PATCH", world.itemPath(board.id, item.id));
        QCoro::waitFor(world.vm().updateItem(edited, world.board(true), world.context()));
        QVERIFY(!world.stored(item.id)->didSync);

        // Passes the item as it was before the edit, with the old text. The stored text must
        // survive this, so the change has to be applied to the stored row and not by writing back
        // the copy passed in.
        const BoardViewModel::MoveResult answer
            = QCoro::waitFor(world.vm().changeItemStatus(item, ItemStatus::inProgress, world.context()));
        QVERIFY(!answer.isError);
        QVERIFY(!world.stored(item.id)->didSync);
        QCOMPARE(world.stored(item.id)->content, QStringLiteral("written offline"));
        // The change itself succeeded, but the event says it is not synced, because the item still
        // has an edit to upload.
        QCOMPARE(world.harness->eventsNamed(AnalyticsEvent::itemStatusChanged).first().properties.value("synced"),
                 QVariant(false));

        QVERIFY(QCoro::waitFor(world.vm().syncBoard(world.board(true), world.context(), false)));

        const RemoteItem onService = *world.service.item(board.id, item.id);
        // Both changes meet on the service: the status from its own request, and the text from the
        // sync, which must not undo the status.
        QCOMPARE(onService.content, QStringLiteral("written offline"));
        QCOMPARE(onService.status, QStringLiteral("IN_PROGRESS"));
        QVERIFY(world.stored(item.id)->didSync);
    }

    // ---- Archive -------------------------------------------------------------

    void archive_data()
    {
        QTest::addColumn<ServiceOutcome>("outcome");
        QTest::addColumn<bool>("archiving");
        QTest::addColumn<bool>("didSync");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<ToastType>("toastType");
        const QString fallback = QStringLiteral("Couldn't sync archive change. Updated locally. Server exploded");
        QTest::newRow("local archive") << ServiceOutcome::local << true << true << "Item archived" << ToastType::Success;
        QTest::newRow("cloud archive") << ServiceOutcome::accepted << true << true << "Item archived"
                                       << ToastType::Success;
        QTest::newRow("cloud unarchive") << ServiceOutcome::accepted << false << true << "Item unarchived"
                                         << ToastType::Success;
        // An archive that fails is kept on this computer like a failed edit, and left unsynced for
        // the next sync. It is not taken back as a failed status change is.
        QTest::newRow("failed archive") << ServiceOutcome::failed << true << false << fallback << ToastType::Info;
        QTest::newRow("denied unarchive") << ServiceOutcome::denied << false << false << ItemWorld::revokedNotice
                                          << ToastType::Info;
    }

    void archive()
    {
        QFETCH(ServiceOutcome, outcome);
        QFETCH(bool, archiving);
        QFETCH(bool, didSync);
        QFETCH(QString, toast);
        QFETCH(ToastType, toastType);

        ItemWorld world;
        const bool cloud = outcome != ServiceOutcome::local;
        const Board board = world.board(cloud);
        Item item = world.seedItem(cloud, QStringLiteral("old news"));
        // Unarchiving needs an item that is archived everywhere, so the date is given to the
        // service, the store and the engine's list. Only a cloud item takes its revision from the
        // service.
        if (!archiving) {
            item.archivedAt = QDateTime::fromSecsSinceEpoch(1'705'000'000, Qt::UTC);
            if (cloud)
                item.revision = world.service.putItem(board.id, LocalItem::fromItem(item).toRemoteItem());
            LocalDataService::updateLocalItem(item, world.context());
            world.vm().loadItems(board.id, world.context());
        }
        const QString path = world.itemPath(board.id, item.id);
        world.prepare(outcome, "PATCH", path);

        if (archiving)
            QCoro::waitFor(world.vm().archiveItem(item, board, world.context()));
        else
            QCoro::waitFor(world.vm().unarchiveItem(item, board, world.context()));

        QCOMPARE(world.lastToast(), toast);
        QCOMPARE(world.lastToastType(), std::optional(toastType));
        if (cloud) {
            QCOMPARE(world.requestsTo(path).size(), 1);
            const QJsonObject body = world.requestsTo(path).first().json().object();
            // Neither the status nor the text is sent, so an archive leaves both alone on the
            // service. The assignee goes along with it, as in a status change.
            QCOMPARE(body.keys(), (QStringList{"archivedAt", "assignee", "revision"}));
            // Unarchiving sends an explicit null to clear the date, while archiving sends a date
            // that has to be readable in the wire format.
            QCOMPARE(body.value("archivedAt").isNull(), !archiving);
            if (archiving)
                QVERIFY(WireDate::parse(body.value("archivedAt").toString()));
            QCOMPARE(body.value("revision").toInteger(), item.revision);
        }
        // The two directions are tracked as different events, and a denied change is tracked as
        // neither.
        const AnalyticsEvent event = archiving ? AnalyticsEvent::itemArchived : AnalyticsEvent::itemUnarchived;
        if (outcome == ServiceOutcome::denied) {
            QVERIFY(boardGone(world));
            QVERIFY(world.harness->eventsNamed(event).isEmpty());
            return;
        }
        const Item stored = *world.stored(item.id);
        QCOMPARE(stored.archivedAt.has_value(), archiving);
        QCOMPARE(stored.didSync, didSync);
        QCOMPARE(stored.content, item.content);
        QCOMPARE(world.listed(board.id, item.id)->archivedAt.has_value(), archiving);
        if (outcome == ServiceOutcome::accepted) {
            QCOMPARE(stored.revision, world.service.revision(board.id));
            QCOMPARE(world.service.item(board.id, item.id)->archivedAt.has_value(), archiving);
        }
        const QList<TrackedEvent> events = world.harness->eventsNamed(event);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().properties, (QVariantMap{{"storage", cloud ? "cloud" : "local"},
                                                         {"synced", didSync},
                                                         {"state", archiving ? "archived" : "unarchived"}}));
    }

    void archiveWhatIsAlreadyArchivedDoesNothing()
    {
        ItemWorld world;
        Item archived = world.seedItem(true, QStringLiteral("archived"));
        // Set only on the copy passed in; the stored row is not archived. The engine therefore
        // judges by the item it is given.
        archived.archivedAt = QDateTime::currentDateTimeUtc();
        const Item active = world.seedItem(true, QStringLiteral("active"));

        QCoro::waitFor(world.vm().archiveItem(archived, world.board(true), world.context()));
        QCoro::waitFor(world.vm().unarchiveItem(active, world.board(true), world.context()));

        // Nothing may happen at all: no toast, no event, no request and no write. Otherwise a
        // second click on a button would cost a revision and show a second message.
        QVERIFY(world.toastLog.isEmpty());
        QVERIFY(world.harness->events.isEmpty());
        QCOMPARE(world.requestsTo(world.itemPath(world.cloudId, archived.id)).size(), 0);
        QCOMPARE(world.requestsTo(world.itemPath(world.cloudId, active.id)).size(), 0);
        QVERIFY(!world.stored(active.id)->archivedAt);
    }

    void archiveKeepsAnOfflineEditUnsynced()
    {
        ItemWorld world;
        const Item item = world.seedItem(true, QStringLiteral("draft"));
        Item edited = item;
        edited.content = QStringLiteral("written offline");
        world.prepare(ServiceOutcome::failed, "PATCH", world.itemPath(world.cloudId, item.id));
        QCoro::waitFor(world.vm().updateItem(edited, world.board(true), world.context()));

        // Passes the stored item, which already has the edited text. The archive succeeds, but its
        // request does not carry the text, so the item has to stay unsynced or the edit would
        // never leave this computer.
        QCoro::waitFor(world.vm().archiveItem(*world.stored(item.id), world.board(true), world.context()));
        QCOMPARE(world.lastToast(), QStringLiteral("Item archived"));
        QVERIFY(!world.stored(item.id)->didSync);

        QVERIFY(QCoro::waitFor(world.vm().syncBoard(world.board(true), world.context(), false)));
        QCOMPARE(world.service.item(world.cloudId, item.id)->content, QStringLiteral("written offline"));
    }

    // ---- Revisions of changes whose answers were lost ------------------------------

    // A change whose answer was lost took a revision of the board if the
    // service applied it: this computer's own. The board, which nobody else
    // uses, is not lit as changed elsewhere, neither by its details nor by
    // the next change's answer.
    void lostAnswersDoNotLightTheOwnBoard_data()
    {
        QTest::addColumn<QString>("change");
        for (const char* change : {"add", "edit", "status", "archive", "delete"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }

    void lostAnswersDoNotLightTheOwnBoard()
    {
        QFETCH(QString, change);
        ItemWorld world;
        const Item first = world.seedItem(true, QStringLiteral("first"));
        const Item second = world.seedItem(true, QStringLiteral("second"));
        // The sync and the selection bring the engine level with the service's revision first. Any
        // highlight after this can only come from the changes below.
        QVERIFY(QCoro::waitFor(world.vm().syncBoard(world.board(true), world.context(), false)));
        QCoro::waitFor(world.vm().selectBoard(world.board(true), world.context()));
        const Item shown = *world.listed(world.cloudId, first.id);

        if (change == QLatin1String("add")) {
            const Item added = EngineHarness::makeItem(world.cloudId, QStringLiteral("third"), false);
            // The service applies the request, but its answer never arrives. An add goes to the
            // path of the new item, while the other changes go to the first item's path.
            world.service.loseNextAnswer("POST", world.itemPath(world.cloudId, added.id));
            QCoro::waitFor(world.vm().addItem(added, world.board(true), world.context()));
        } else {
            world.service.loseNextAnswer(change == QLatin1String("delete") ? "DELETE" : "PATCH",
                                         world.itemPath(world.cloudId, first.id));
            if (change == QLatin1String("edit")) {
                Item edited = shown;
                edited.content = QStringLiteral("first, edited");
                QCoro::waitFor(world.vm().updateItem(edited, world.board(true), world.context()));
            } else if (change == QLatin1String("status")) {
                QCoro::waitFor(world.vm().changeItemStatus(shown, ItemStatus::done, world.context()));
            } else if (change == QLatin1String("archive")) {
                QCoro::waitFor(world.vm().archiveItem(shown, world.board(true), world.context()));
            } else {
                QCoro::waitFor(world.vm().deleteItem(shown, world.board(true), world.context()));
            }
        }
        // Guards the setup: if the method or the path did not match, no answer would be lost and
        // the checks below would pass without testing anything.
        QCOMPARE(world.service.lostAnswers(), 1);

        // Selecting the board again fetches its details, whose revision already includes the lost
        // change. The engine has to recognise that step as its own.
        QCoro::waitFor(world.vm().selectBoard(world.board(true), world.context()));
        QVERIFY(!world.vm().highlightedBoards().contains(world.cloudId));
        // A second item is edited so that its answer carries a revision beyond the lost one. Say
        // the board stood at 4, the lost change took 5 and this edit takes 6: the step from 4 to 6
        // looks just like a change made on another computer, and must not light the board.
        Item edited = *world.listed(world.cloudId, second.id);
        edited.content = QStringLiteral("second, edited");
        QCoro::waitFor(world.vm().updateItem(edited, world.board(true), world.context()));
        QVERIFY(world.stored(second.id)->didSync);
        QVERIFY(!world.vm().highlightedBoards().contains(world.cloudId));
        // The refresh highlight is checked apart from the set of highlighted boards, since the
        // user would see either as news from someone else.
        QVERIFY(!world.vm().shouldHighlightRefresh());
    }
};

// Runs the tests with a QCoreApplication: the event loop that the waits and requests need is
// there, and no display is required.
QTEST_GUILESS_MAIN(ItemChangeTest)
#include "ItemChangeTest.moc"

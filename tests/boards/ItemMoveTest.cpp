#include "ItemWorld.h"
#include "support/RefusingVfs.h"

#include "persistence/FullDisk.h"

#include <QJsonObject>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {
// When the disk fills: before the move, or while its request is out.
// With `answerLost`, the request is applied and its answer never comes.
enum class DiskFills { beforeTheMove, whileTheRequestIsOut, whileTheRequestIsOutAndItsAnswerIsLost };
} // namespace

Q_DECLARE_METATYPE(DiskFills)

// Moving an item between any two boards: local and cloud on either side, the
// service accepting, failing or refusing.
class ItemMoveTest : public QObject {
    Q_OBJECT

private:
    // A second cloud board ("Other") and a second local board ("Later").
    struct MoveWorld : ItemWorld {
        QUuid otherCloudId;
        QUuid otherLocalId;

        MoveWorld()
        {
            otherCloudId = service.addBoard(QStringLiteral("Other"), alice);
            otherLocalId = harness->storeBoard(QStringLiteral("Later"), false).id;
            QCoro::waitFor(vm().refreshAllBoards(context(), false));
        }

        QUuid boardFor(const QString& name) const
        {
            if (name == QStringLiteral("Team"))
                return cloudId;
            if (name == QStringLiteral("Other"))
                return otherCloudId;
            if (name == QStringLiteral("Notes"))
                return localId;
            return otherLocalId;
        }
    };

    static QVariantMap moveEvent(bool fromCloud, bool toCloud, bool success, bool synced)
    {
        return {{"from_storage", fromCloud ? "cloud" : "local"},
                {"to_storage", toCloud ? "cloud" : "local"},
                {"result", success ? "success" : "failed"},
                {"synced", synced}};
    }

    // The request that carries the item: the deletion on the source, the
    // change or the add on the target.
    static bool carriesTheItem(const RecordedRequest& request, const MoveWorld& world, bool fromCloud, bool toCloud)
    {
        if (!request.path.contains(QStringLiteral("/items/")))
            return false;
        if (fromCloud && !toCloud)
            return request.method == "DELETE";
        return request.method == (fromCloud ? "PATCH" : "POST") && request.path.contains(uuidText(world.otherCloudId));
    }

    // The item wherever it may be once the boards have synced: on the
    // service, in the store (soft-deleted rows left out) and in the lists.
    struct Whereabouts {
        QList<QUuid> onService;
        QList<QUuid> stored;
        QList<QUuid> listed;
    };

    static Whereabouts findEverywhere(MoveWorld& world, const QString& content)
    {
        Whereabouts found;
        for (const QUuid& boardId : {world.cloudId, world.otherCloudId, world.localId, world.otherLocalId}) {
            for (const RemoteItem& item : world.service.items(boardId)) {
                if (item.content == content)
                    found.onService.append(boardId);
            }
            for (const LocalItem& item : world.harness->storedItems(boardId)) {
                if (item.content == content && !item.deletedAt)
                    found.stored.append(boardId);
            }
            world.vm().loadItems(boardId, world.context());
            const Board shown = *world.vm().board(boardId);
            for (const Item& item : shown.items) {
                if (item.content == content)
                    found.listed.append(boardId);
            }
        }
        return found;
    }

private slots:
    void move_data()
    {
        QTest::addColumn<bool>("fromCloud");
        QTest::addColumn<bool>("toCloud");
        QTest::addColumn<bool>("offlineEdit"); // the item carries an edit the service has not seen
        QTest::addColumn<bool>("keepsId");
        QTest::addColumn<bool>("didSync");
        QTest::newRow("local to local") << false << false << false << true << true;
        QTest::newRow("cloud to cloud") << true << true << false << true << true;
        QTest::newRow("cloud to cloud uploads an offline edit first") << true << true << true << true << true;
        QTest::newRow("cloud to local") << true << false << false << true << false;
        QTest::newRow("local to cloud") << false << true << false << false << true;
    }

    void move()
    {
        QFETCH(bool, fromCloud);
        QFETCH(bool, toCloud);
        QFETCH(bool, offlineEdit);
        QFETCH(bool, keepsId);
        QFETCH(bool, didSync);

        MoveWorld world;
        const QUuid sourceId = fromCloud ? world.cloudId : world.localId;
        const QUuid targetId = toCloud ? world.otherCloudId : world.otherLocalId;
        world.seedItem(toCloud, QStringLiteral("already there")); // lands on Team/Notes, not the target
        Item item = world.seedItem(fromCloud, QStringLiteral("travelling"), 4);
        item.archivedAt = QDateTime::fromSecsSinceEpoch(1'706'000'000, Qt::UTC);
        if (fromCloud)
            item.revision = world.service.putItem(sourceId, LocalItem::fromItem(item).toRemoteItem());
        if (offlineEdit) {
            item.content = QStringLiteral("edited offline");
            item.didSync = false;
        }
        LocalDataService::updateLocalItem(item, world.context());
        world.vm().loadItems(sourceId, world.context());
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        const qsizetype requestsBefore = world.service.http().requests().size();
        const qint64 sourceRevisionBefore = world.vm().board(sourceId)->revision;

        const BoardViewModel::MoveResult answer = QCoro::waitFor(
            world.vm().moveItem(item.id, world.board(fromCloud), *world.vm().board(targetId), world.context()));

        QCOMPARE(answer.message, QStringLiteral("Item moved successfully"));
        QVERIFY(!answer.isError);
        // Gone from the source, in store and list; once on the target.
        QVERIFY(!world.listed(sourceId, item.id));
        const QList<Item> targetItems = world.vm().board(targetId)->items;
        QCOMPARE(targetItems.size(), 1);
        const Item listed = targetItems.first();
        QCOMPARE(listed.id == item.id, keepsId);
        if (!keepsId)
            QVERIFY(!world.stored(item.id));
        const Item stored = *world.stored(listed.id);
        QCOMPARE(stored.boardId, targetId);
        QCOMPARE(stored.content, item.content);
        QCOMPARE(stored.order, item.order);
        QCOMPARE(stored.archivedAt, item.archivedAt);
        QCOMPARE(stored.didSync, didSync);
        QCOMPARE(listed.didSync, didSync);
        QVERIFY(stored.updatedAt >= before);

        const QString sourcePath = world.itemPath(sourceId, item.id);
        const QString targetPath = world.itemPath(targetId, listed.id);
        // A move off a cloud board works on the service's copy: the board syncs first.
        QCOMPARE(world.service.http().count("POST", QStringLiteral("/api/boards/%1/sync").arg(uuidText(sourceId))),
                 fromCloud ? 1 : 0);
        if (fromCloud && toCloud) {
            QCOMPARE(world.requestsTo(targetPath).size(), 1);
            const QJsonObject body = world.requestsTo(targetPath).first().json().object();
            QCOMPARE(body.keys(), (QStringList{"archivedAt", "assignee", "boardId", "revision"}));
            QCOMPARE(body.value("boardId").toString(), uuidText(targetId));
            QVERIFY(body.value("assignee").isNull());
            QCOMPARE(body.value("archivedAt").toString(), QStringLiteral("2024-01-23T08:53:20Z"));
            // The board's sync before the move gave an offline edit its revision.
            if (!offlineEdit)
                QCOMPARE(body.value("revision").toInteger(), item.revision);
            QCOMPARE(world.service.item(targetId, item.id)->content, item.content);
            QVERIFY(!world.service.item(sourceId, item.id));
            QCOMPARE(stored.revision, world.service.revision(targetId));
            QCOMPARE(world.vm().board(targetId)->revision, stored.revision);
            // The answer's revision is the target's: the source keeps its own.
            QCOMPARE(world.vm().board(sourceId)->revision, sourceRevisionBefore);
        } else if (fromCloud) {
            QCOMPARE(world.requestsTo(sourcePath).size(), 1);
            QCOMPARE(world.requestsTo(sourcePath).first().method, QByteArray("DELETE"));
            QVERIFY(!world.service.item(sourceId, item.id));
            QCOMPARE(stored.revision, world.service.revision(sourceId));
        } else if (toCloud) {
            // Only what an add sends: the archive date and author stay here.
            QCOMPARE(world.requestsTo(targetPath).size(), 1);
            const QJsonObject body = world.requestsTo(targetPath).first().json().object();
            QVERIFY(!body.contains("archivedAt"));
            QCOMPARE(world.service.item(targetId, listed.id)->content, item.content);
            QCOMPARE(world.lastToast(), QStringLiteral("Item added")); // the add's own; the sidebar shows the move's
        } else {
            QCOMPARE(stored.revision, item.revision);
            QCOMPARE(world.service.http().requests().size(), requestsBefore);
        }

        const QList<TrackedEvent> moves = world.harness->eventsNamed(AnalyticsEvent::itemMoved);
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.first().properties, moveEvent(fromCloud, toCloud, true, fromCloud && !toCloud ? false : didSync));
        QCOMPARE(world.harness->eventsNamed(AnalyticsEvent::itemAdded).size(), !fromCloud && toCloud ? 1 : 0);
    }

    void failures_data()
    {
        QTest::addColumn<bool>("fromCloud");
        QTest::addColumn<bool>("toCloud");
        QTest::addColumn<ServiceOutcome>("outcome");
        QTest::addColumn<bool>("sourceKept");       // the item still stored on the source board
        QTest::addColumn<QStringList>("removed");    // boards removed from this computer
        QTest::addColumn<QString>("message");
        const QString network = QStringLiteral("Network error: could not move item");
        QTest::newRow("cloud to cloud fails") << true << true << ServiceOutcome::failed << true << QStringList{}
                                              << network;
        // A board that left names itself, and where the item is.
        QTest::newRow("cloud to cloud refused by the target: only the target goes")
            << true << true << ServiceOutcome::denied << true << QStringList{"Other"}
            << QStringLiteral("\u201Ctravelling\u201D could not move to \u201COther\u201D: access to \u201COther\u201D "
                              "was revoked. It stays on \u201CTeam\u201D.");
        QTest::newRow("cloud to cloud refused by the source: only the source goes")
            << true << true << ServiceOutcome::denied << false << QStringList{"Team"}
            << QStringLiteral("\u201Ctravelling\u201D could not move: access to \u201CTeam\u201D was revoked, and "
                              "the item went with it.");
        QTest::newRow("cloud to local fails") << true << false << ServiceOutcome::failed << true << QStringList{}
                                              << network;
        // The cloud board is gone from this computer; the item stays where it
        // was moved, and the words say the service keeps it on the board too.
        QTest::newRow("cloud to local refused")
            << true << false << ServiceOutcome::denied << false << QStringList{"Team"}
            << QStringLiteral("Item moved to \u201CLater\u201D. Access to \u201CTeam\u201D was revoked, so it could "
                              "not be taken off that board: the server keeps it there too.");
        // Made here, and said so, with where the card goes should the
        // cloud board leave before its next sync.
        QTest::newRow("local to cloud offline: kept unsynced, source deleted")
            << false << true << ServiceOutcome::failed << false << QStringList{}
            << QStringLiteral("Item moved. The server didn't take it yet (Server exploded): it goes up with the next "
                              "sync of \u201COther\u201D. Should \u201COther\u201D leave this computer first, the item "
                              "comes back to \u201CNotes\u201D.");
        QTest::newRow("local to cloud refused: the source stays")
            << false << true << ServiceOutcome::denied << true << QStringList{"Other"}
            << QStringLiteral("The item stays on \u201CNotes\u201D: access to \u201COther\u201D was revoked before the "
                              "move ended.");
    }

    void failures()
    {
        QFETCH(bool, fromCloud);
        QFETCH(bool, toCloud);
        QFETCH(ServiceOutcome, outcome);
        QFETCH(bool, sourceKept);
        QFETCH(QStringList, removed);
        QFETCH(QString, message);

        MoveWorld world;
        const QUuid sourceId = fromCloud ? world.cloudId : world.localId;
        const QUuid targetId = toCloud ? world.otherCloudId : world.otherLocalId;
        const Item item = world.seedItem(fromCloud, QStringLiteral("travelling"));
        // The one call that decides: the add or the change on the target, else the deletion on the source.
        if (toCloud) {
            if (fromCloud)
                world.prepare(outcome, "PATCH", world.itemPath(targetId, item.id));
            else // the copy's id is made by the move: answer the add by its method and board
                world.service.http().setFallback([&world, outcome](const RecordedRequest& request) {
                    if (request.method == "POST" && request.path.contains(uuidText(world.otherCloudId)))
                        return outcome == ServiceOutcome::denied ? StatefulFakeService::accessDenied(request.path)
                                                                 : ItemWorld::failure();
                    return ItemWorld::failure();
                });
        } else {
            world.prepare(outcome, "DELETE", world.itemPath(sourceId, item.id));
        }
        // A refusal is the service's own: the boards it is about no longer
        // have Alice as a member once the move's own request arrives.
        QObject::connect(&world.service.http(), &FakeService::requestReceived, &world.service,
                         [&](const RecordedRequest& request) {
                             if (outcome != ServiceOutcome::denied || request.path.endsWith(QStringLiteral("/sync")))
                                 return;
                             for (const QString& name : std::as_const(removed))
                                 world.service.removeMember(world.boardFor(name), world.alice);
                         });

        const BoardViewModel::MoveResult answer = QCoro::waitFor(
            world.vm().moveItem(item.id, world.board(fromCloud), *world.vm().board(targetId), world.context()));

        QCOMPARE(answer.message, message);
        QCOMPARE(answer.isError, message == QStringLiteral("Network error: could not move item")
                                     || message.startsWith(QStringLiteral("The item stays on"))
                                     || message.contains(QStringLiteral("could not move")));
        for (const QString& name : {QStringLiteral("Team"), QStringLiteral("Other"), QStringLiteral("Notes"),
                                    QStringLiteral("Later")}) {
            QCOMPARE(world.vm().board(world.boardFor(name)).has_value(), !removed.contains(name));
        }
        // A removed board takes its stored items with it.
        QCOMPARE(world.stored(item.id).has_value() && world.stored(item.id)->boardId == sourceId, sourceKept);
        if (sourceKept && world.vm().board(sourceId))
            QVERIFY(world.listed(sourceId, item.id));

        if (!fromCloud && toCloud && outcome == ServiceOutcome::failed) {
            const QList<Item> targetItems = world.vm().board(targetId)->items;
            QCOMPARE(targetItems.size(), 1);
            QVERIFY(!targetItems.first().didSync);
            QVERIFY(world.stored(targetItems.first().id));
        }
        if (fromCloud && !toCloud && outcome == ServiceOutcome::denied) {
            // Under an id of its own: the service still holds the item under its id.
            QVERIFY(!world.stored(item.id));
            const QList<Item> kept = world.vm().board(targetId)->items;
            QCOMPARE(kept.size(), 1);
            QCOMPARE(kept.first().content, item.content);
            QCOMPARE(world.stored(kept.first().id)->boardId, targetId);
        }
        const bool success = !answer.isError;
        // Off the cloud an item is never synced: a local board keeps it.
        const bool synced = success && item.didSync && !(fromCloud && !toCloud);
        const QList<TrackedEvent> moves = world.harness->eventsNamed(AnalyticsEvent::itemMoved);
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.first().properties, moveEvent(fromCloud, toCloud, success, synced));
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("sameBoard"); // else an id nothing is stored under
        QTest::addColumn<QString>("message");
        QTest::newRow("same board") << true << "Item is already in this board";
        QTest::newRow("not stored") << false << "Failed to move";
    }

    void refusals()
    {
        QFETCH(bool, sameBoard);
        QFETCH(QString, message);

        MoveWorld world;
        Item item = world.seedItem(false, QStringLiteral("stays"));
        if (!sameBoard) {
            // Shown in memory but not stored: the store decides.
            item.id = QUuid::createUuid();
        }
        const Board target = sameBoard ? world.board(false) : *world.vm().board(world.otherLocalId);

        const BoardViewModel::MoveResult answer
            = QCoro::waitFor(world.vm().moveItem(item.id, world.board(false), target, world.context()));

        QCOMPARE(answer.message, message);
        QVERIFY(answer.isError);
        QCOMPARE(world.board(false).items.size(), 1);
        QVERIFY(world.vm().board(world.otherLocalId)->items.isEmpty());
        QCOMPARE(world.harness->eventsNamed(AnalyticsEvent::itemMoved).first().properties,
                 moveEvent(false, false, false, false));
    }

    // Another member deletes the item while the move's request is out; the
    // service refuses the move, and its answer comes only after a sync here
    // has stored the deletion. The row the move carried goes, as the sync
    // would have taken it.
    void refusedAfterASyncFoundTheItemDeleted_data()
    {
        QTest::addColumn<bool>("toCloud");
        QTest::newRow("cloud to local") << false;
        QTest::newRow("cloud to cloud") << true;
    }

    void refusedAfterASyncFoundTheItemDeleted()
    {
        QFETCH(bool, toCloud);
        MoveWorld world;
        const Item item = world.seedItem(true, QStringLiteral("travelling"));
        const QUuid targetId = toCloud ? world.otherCloudId : world.otherLocalId;
        const QByteArray method = toCloud ? "PATCH" : "DELETE";
        const QString path = world.itemPath(toCloud ? targetId : world.cloudId, item.id);
        world.service.failNext(method, path,
                               ScriptedResponse::json(404, QJsonObject{{QStringLiteral("code"), QStringLiteral("ITEM_NOT_FOUND")},
                                                                       {QStringLiteral("message"), QStringLiteral("Item not found.")}})
                                   .heldBack());
        QObject::connect(&world.service.http(), &FakeService::requestReceived, &world.service,
                         [&](const RecordedRequest& request) {
                             if (request.method == method && request.path == path)
                                 world.service.deleteItem(world.cloudId, item.id);
                         });

        QCoro::Task<BoardViewModel::MoveResult> move
            = world.vm().moveItem(item.id, world.board(true), *world.vm().board(targetId), world.context());
        QTRY_COMPARE(world.service.http().count(method, path), 1);
        QVERIFY(QCoro::waitFor(world.vm().syncBoard(world.board(true), world.context(), false)));
        world.service.releaseHeldAnswers();
        const BoardViewModel::MoveResult answer = QCoro::waitFor(std::move(move));

        QVERIFY(answer.isError);
        QVERIFY(!world.stored(item.id));
        QVERIFY(!world.listed(world.cloudId, item.id));
        QVERIFY(world.vm().board(targetId)->items.isEmpty());
    }

    // The item shows on the local board as soon as its move is written down;
    // deleted there while the move's request is out, it stays deleted: the
    // move's end brings nothing back, on either board.
    void itemDeletedHereWhileTheMoveIsOut()
    {
        MoveWorld world;
        const Item item = world.seedItem(true, QStringLiteral("travelling"));
        const QString path = world.itemPath(world.cloudId, item.id);
        world.service.holdNextAnswer("DELETE", path);

        QCoro::Task<BoardViewModel::MoveResult> move = world.vm().moveItem(
            item.id, world.board(true), *world.vm().board(world.otherLocalId), world.context());
        QTRY_COMPARE(world.service.http().count("DELETE", path), 1);
        QVERIFY(!world.listed(world.cloudId, item.id));
        const QList<Item> shown = world.vm().board(world.otherLocalId)->items;
        QCOMPARE(shown.size(), 1);
        QCoro::waitFor(world.vm().deleteItem(shown.first(), *world.vm().board(world.otherLocalId), world.context()));
        world.service.releaseHeldAnswers();
        const BoardViewModel::MoveResult answer = QCoro::waitFor(std::move(move));

        QVERIFY2(!answer.isError, qPrintable(answer.message));
        QVERIFY(world.vm().board(world.otherLocalId)->items.isEmpty());
        QVERIFY(!world.listed(world.cloudId, item.id));
        QVERIFY(QCoro::waitFor(world.vm().syncBoard(world.board(true), world.context(), false)));
        QVERIFY(world.harness->storedItems(world.otherLocalId).isEmpty());
        QVERIFY(world.harness->storedItems(world.cloudId).isEmpty());
        QVERIFY(!world.service.item(world.cloudId, item.id));
    }

    void aFullDiskNeitherLosesNorDoublesTheItem_data()
    {
        QTest::addColumn<bool>("fromCloud");
        QTest::addColumn<bool>("toCloud");
        QTest::addColumn<DiskFills>("fills");
        QTest::addColumn<bool>("sourceChangedElsewhere"); // the source board's sync has something to store
        QTest::addColumn<bool>("moves");                  // else the item stays on its source board
        QTest::addColumn<bool>("namesTheFullDisk");
        const auto before = DiskFills::beforeTheMove;
        const auto meanwhile = DiskFills::whileTheRequestIsOut;
        QTest::newRow("cloud to local, full before") << true << false << before << false << false << true;
        QTest::newRow("cloud to local, fills meanwhile") << true << false << meanwhile << false << true << false;
        QTest::newRow("cloud to local, fills meanwhile, the answer is lost")
            << true << false << DiskFills::whileTheRequestIsOutAndItsAnswerIsLost << false << true << false;
        QTest::newRow("local to cloud, full before") << false << true << before << false << false << true;
        // The service has the copy, and the words say why this computer does not know it yet.
        QTest::newRow("local to cloud, fills meanwhile") << false << true << meanwhile << false << true << true;
        QTest::newRow("cloud to cloud, full before") << true << true << before << false << false << true;
        QTest::newRow("cloud to cloud, full before, source changed elsewhere")
            << true << true << before << true << false << true;
        QTest::newRow("cloud to cloud, fills meanwhile") << true << true << meanwhile << false << true << true;
        QTest::newRow("local to local, full before") << false << false << before << false << false << true;
    }

    // Whatever the store refuses, the item survives: once there is room and
    // the cloud boards have synced, it is on exactly one board, the same on
    // the service, in the store and in the lists, and the move said an
    // error exactly when that board is the one it came from.
    void aFullDiskNeitherLosesNorDoublesTheItem()
    {
        QFETCH(bool, fromCloud);
        QFETCH(bool, toCloud);
        QFETCH(DiskFills, fills);
        QFETCH(bool, sourceChangedElsewhere);
        QFETCH(bool, moves);
        QFETCH(bool, namesTheFullDisk);

        const RefusingVfs::Allowing allowing;
        MoveWorld world;
        const QUuid sourceId = fromCloud ? world.cloudId : world.localId;
        const QUuid targetId = toCloud ? world.otherCloudId : world.otherLocalId;
        const QString content = QStringLiteral("travelling");
        const Item item = world.seedItem(fromCloud, content);
        if (sourceChangedElsewhere) {
            RemoteItem other = LocalItem::fromItem(EngineHarness::makeItem(sourceId, QStringLiteral("theirs"), true))
                                   .toRemoteItem();
            world.service.putItem(sourceId, other);
        }
        int carrying = 0;
        QObject::connect(&world.service.http(), &FakeService::requestReceived, &world.service,
                         [&](const RecordedRequest& request) {
                             if (!carriesTheItem(request, world, fromCloud, toCloud))
                                 return;
                             // The disk fills while the move's own request is out
                             // (a sync may ask the service again later).
                             if (++carrying == 1 && fills != DiskFills::beforeTheMove)
                                 RefusingVfs::refuse();
                         });
        if (fills == DiskFills::beforeTheMove)
            RefusingVfs::refuse();
        if (fills == DiskFills::whileTheRequestIsOutAndItsAnswerIsLost)
            world.service.goDownAfterNext("DELETE", world.itemPath(sourceId, item.id));

        const BoardViewModel::MoveResult answer = QCoro::waitFor(
            world.vm().moveItem(item.id, world.board(fromCloud), *world.vm().board(targetId), world.context()));

        // A deletion left unanswered writes nothing more: the move was written down before it.
        QVERIFY(RefusingVfs::refusedWrites() > 0 || fills == DiskFills::whileTheRequestIsOutAndItsAnswerIsLost);
        QCOMPARE(answer.isError, !moves);
        QVERIFY2(answer.message.contains(QStringLiteral("the disk is full; free some space on it")) == namesTheFullDisk,
                 qPrintable(answer.message));
        if (!moves) {
            QVERIFY2(answer.message.startsWith(QStringLiteral("Failed to move. ")), qPrintable(answer.message));
            QCOMPARE(carrying, 0); // refused before anything was sent
        }

        RefusingVfs::allow();
        world.service.setUnreachable(false);
        for (const QUuid& boardId : {world.cloudId, world.otherCloudId})
            QVERIFY(QCoro::waitFor(world.vm().syncBoard(*world.vm().board(boardId), world.context(), false)));

        const Whereabouts found = findEverywhere(world, content);
        const QUuid endsOn = moves ? targetId : sourceId;
        QCOMPARE(found.stored, QList<QUuid>{endsOn});
        QCOMPARE(found.listed, QList<QUuid>{endsOn});
        const bool endsOnCloud = moves ? toCloud : fromCloud;
        QCOMPARE(found.onService, endsOnCloud ? QList<QUuid>{endsOn} : QList<QUuid>{});
    }

    // A store opened only for reading, after a start on a full disk, takes
    // no move: nothing goes to the service, and the item stays.
    void aStoreThatOnlyReadsSendsNothing_data()
    {
        QTest::addColumn<bool>("fromCloud");
        QTest::addColumn<bool>("toCloud");
        QTest::newRow("cloud to cloud") << true << true;
        QTest::newRow("cloud to local") << true << false;
        QTest::newRow("local to cloud") << false << true;
        QTest::newRow("local to local") << false << false;
    }

    void aStoreThatOnlyReadsSendsNothing()
    {
        QFETCH(bool, fromCloud);
        QFETCH(bool, toCloud);

        MoveWorld world;
        const QUuid targetId = toCloud ? world.otherCloudId : world.otherLocalId;
        const Item item = world.seedItem(fromCloud, QStringLiteral("staying"));
        world.context().refuseWrites(StoreError::fullDisk(FullDisk::Remedy::startAgain));
        const qsizetype requestsBefore = world.service.http().requests().size();

        const BoardViewModel::MoveResult answer = QCoro::waitFor(
            world.vm().moveItem(item.id, world.board(fromCloud), *world.vm().board(targetId), world.context()));

        QVERIFY(answer.isError);
        QCOMPARE(answer.message, QStringLiteral("Failed to move. The store could not save the change: the disk is "
                                                "full; free some space on it and start Pellor again"));
        QCOMPARE(world.service.http().requests().size(), requestsBefore);
        QCOMPARE(world.stored(item.id)->boardId, item.boardId);
        QVERIFY(world.listed(item.boardId, item.id));
        QVERIFY(world.vm().board(targetId)->items.isEmpty());
    }

    // A move between two cloud boards changes both on the service; neither
    // change lights a board's "new changes" dot, on the next look at either
    // board or after the next change made here.
    void ownMoveLightsNoDot()
    {
        MoveWorld world;
        const Item item = world.seedItem(true, QStringLiteral("moving"));
        const Item staying = world.seedItem(true, QStringLiteral("staying"));
        for (const QUuid& boardId : {world.cloudId, world.otherCloudId})
            QVERIFY(QCoro::waitFor(world.vm().syncBoard(*world.vm().board(boardId), world.context(), false)));
        QCoro::waitFor(world.vm().selectBoard(world.board(true), world.context()));

        const BoardViewModel::MoveResult result = QCoro::waitFor(
            world.vm().moveItem(item.id, world.board(true), *world.vm().board(world.otherCloudId), world.context()));
        QVERIFY2(!result.isError, qPrintable(result.message));

        QCoro::waitFor(world.vm().selectBoard(*world.vm().board(world.otherCloudId), world.context()));
        QCoro::waitFor(world.vm().selectBoard(world.board(true), world.context()));
        Item edited = *world.listed(world.cloudId, staying.id);
        edited.content = QStringLiteral("staying, edited");
        QCoro::waitFor(world.vm().updateItem(edited, world.board(true), world.context()));
        QVERIFY(world.vm().highlightedBoards().isEmpty());
        QVERIFY(!world.vm().shouldHighlightRefresh());
    }

    // A store whose file can only be read refuses a move between two local
    // boards: no network is involved, and the words say what is.
    void aStoreThatCannotBeWrittenRefusesAMoveInPlainWords()
    {
        const RefusingVfs::Allowing allowing;
        MoveWorld world;
        const Item item = world.seedItem(false, QStringLiteral("stays put"));
        RefusingVfs::refuse(RefusingVfs::Refusal::readOnly);

        const BoardViewModel::MoveResult answer = QCoro::waitFor(
            world.vm().moveItem(item.id, world.board(false), *world.vm().board(world.otherLocalId), world.context()));
        RefusingVfs::allow();

        QVERIFY(answer.isError);
        QCOMPARE(answer.message, QStringLiteral("Failed to move. The store could not save the change: ")
                                     + FullDisk::readOnlyReason());
        QCOMPARE(world.stored(item.id)->boardId, world.localId);
        QVERIFY(world.listed(world.localId, item.id));
    }
};

QTEST_GUILESS_MAIN(ItemMoveTest)
#include "ItemMoveTest.moc"

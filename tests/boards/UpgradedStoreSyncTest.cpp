#include "TwoComputers.h"

#include "model/UuidText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>

using namespace pellor;
using namespace pellor::test;

// Bob's store and settings as the last release of schema 1.1.0 wrote them
// (tests/persistence/fixtures/store-1.1.0), opened by this version and synced
// against a service holding what that release left there. Bob edited three
// items of "Plans"; each edit was applied but its answer lost. Then, offline,
// he edited the first again and archived the second.
class UpgradedStoreSyncTest : public QObject {
    Q_OBJECT

private:
    static QString fixture(const QString& name)
    {
        return QStringLiteral(PELLOR_FIXTURES_DIR "/store-1.1.0/") + name;
    }

    static QJsonObject serviceState()
    {
        QFile file(fixture(QStringLiteral("service.json")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // The service as the release left it: Bob a member of both boards, each
    // item at the revision he last saw or the one his lost answer carried.
    static void restoreService(StatefulFakeService& service, const QJsonObject& state)
    {
        const QUuid alice = service.addUser(QStringLiteral("alice@example.com"), QStringLiteral("token-a"));
        const QUuid bob = service.addUser(QStringLiteral("bob@example.com"), QStringLiteral("token-b"));
        for (const QJsonValue& value : state.value(QStringLiteral("boards")).toArray()) {
            const QJsonObject board = value.toObject();
            const QUuid boardId = *parseUuid(board.value(QStringLiteral("id")).toString());
            service.addBoard(board.value(QStringLiteral("name")).toString(), alice, boardId);
            service.addMember(boardId, bob);
            QList<RemoteItem> items;
            for (const QJsonValue& item : board.value(QStringLiteral("items")).toArray())
                items.append(RemoteItem::fromJson(item.toObject()));
            std::sort(items.begin(), items.end(),
                      [](const RemoteItem& a, const RemoteItem& b) { return a.revision < b.revision; });
            // Each item takes the board's next revision: put again until it
            // has the one it had.
            for (const RemoteItem& item : std::as_const(items)) {
                while (service.revision(boardId) < item.revision)
                    service.putItem(boardId, item);
            }
            QCOMPARE(service.revision(boardId), board.value(QStringLiteral("revision")).toInteger());
        }
    }

    // Replaces the computer's store and settings with the fixture's and
    // starts its engine over them, as the upgraded app starts.
    static void openFixture(Computer& computer)
    {
        EngineHarness& harness = *computer.harness;
        harness.engine.reset();
        harness.revisions.reset();
        harness.settings.reset();
        harness.container.reset();
        for (const QString& name : {QStringLiteral("default.store"), QStringLiteral("settings.ini")}) {
            const QString path = harness.folder.filePath(name);
            for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(path + suffix);
            QVERIFY2(QFile::copy(fixture(name), path), qPrintable(name));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
        harness.container = std::make_unique<ModelContainer>(harness.folder.filePath(QStringLiteral("default.store")));
        harness.settings = std::make_unique<LocalStore>(harness.folder.filePath(QStringLiteral("settings.ini")));
        harness.revisions = std::make_unique<RevisionHighlightController>(*harness.settings);
        computer.restart();
    }

private slots:
    void offlineChangesMadeOnTopOfALostAnswerSurviveTheUpgrade()
    {
        const QJsonObject state = serviceState();
        QVERIFY2(!state.isEmpty(), "the fixture's service state is missing");
        const QJsonObject ids = state.value(QStringLiteral("items")).toObject();
        const QUuid plans = *parseUuid(state.value(QStringLiteral("boards")).toArray().first()[QStringLiteral("id")].toString());
        const QUuid watered = *parseUuid(ids.value(QStringLiteral("watered")).toString());
        const QUuid bike = *parseUuid(ids.value(QStringLiteral("bike")).toString());
        const QUuid plumber = *parseUuid(ids.value(QStringLiteral("plumber")).toString());

        StatefulFakeService service;
        restoreService(service, state);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(service.item(plans, watered)->content, QStringLiteral("water the plants on Monday"));

        Computer bob;
        bob.token = QStringLiteral("token-b");
        bob.harness = std::make_unique<EngineHarness>(service.baseUrl(), bob.token);
        openFixture(bob);
        if (QTest::currentTestFailed())
            return;
        bob.logToasts();
        QVERIFY(bob.vm().board(plans).has_value());
        QCOMPARE(bob.stored(watered)->content, QStringLiteral("water the plants on Tuesday"));

        QVERIFY(QCoro::waitFor(bob.vm().refreshAllBoards(bob.context(), false)));
        QVERIFY(bob.sync(plans));
        QVERIFY(bob.sync(plans));

        // Every change stands, here and on the service, and is in step.
        const QList<std::tuple<QUuid, QString, bool>> expected{
            {watered, QStringLiteral("water the plants on Tuesday"), false},
            {bike, QStringLiteral("fix the bike's brakes"), true},
            {plumber, QStringLiteral("call the plumber about the sink"), false},
        };
        for (const auto& [itemId, content, archived] : expected) {
            const std::optional<LocalItem> stored = bob.stored(itemId);
            const std::optional<RemoteItem> onService = service.item(plans, itemId);
            QVERIFY(stored && onService);
            QCOMPARE(stored->content, content);
            QCOMPARE(onService->content, content);
            QCOMPARE(stored->archivedAt.has_value(), archived);
            QCOMPARE(onService->archivedAt.has_value(), archived);
            QVERIFY2(stored->didSync, qPrintable(content));
            QCOMPARE(stored->revision, onService->revision);
            QVERIFY(LocalDataService::unansweredWrites(itemId, bob.context()).isEmpty());
        }
        // Nothing was lost, so nothing is reported lost.
        for (const Toast& toast : std::as_const(bob.toastLog))
            QVERIFY2(toast.type == ToastType::Success, qPrintable(toast.message));
    }
};

QTEST_GUILESS_MAIN(UpgradedStoreSyncTest)
#include "UpgradedStoreSyncTest.moc"

#include "TwoComputers.h"

#include "support/OneWriteRefused.h"
#include "support/WaitUntil.h"

#include <QJsonObject>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

// A sync uploads a change made offline, the service applies it, and the
// sync's answer never comes: what the service holds of the item then is this
// computer's own. The user's next change of the item goes up as any other,
// and nobody is told of a change someone else made.
class OwnUploadAnswerLostTest : public QObject {
    Q_OBJECT

private:
    static QString syncPath(const QUuid& boardId)
    {
        return QStringLiteral("/api/boards/%1/sync").arg(uuidText(boardId));
    }

    // The item edited offline on Alice's computer, then uploaded by a sync
    // whose answer is lost.
    static void uploadWithAnswerLost(TwoComputers& world, const Item& item, const QString& content)
    {
        world.service.setOffline(world.a.token, true);
        Item edited = world.a.item(world.plans, item.id);
        edited.content = content;
        QVERIFY(QCoro::waitFor(world.a.vm().updateItem(edited, world.a.board(world.plans), world.a.context())));
        world.service.setOffline(world.a.token, false);
        QVERIFY(!world.a.stored(item.id)->didSync);

        world.service.loseNextAnswer("POST", syncPath(world.plans));
        QVERIFY(!world.a.sync(world.plans));
        QCOMPARE(world.service.item(world.plans, item.id)->content, content);
    }

    static void verifyNothingToldOfOthers(const Computer& computer)
    {
        for (const Toast& toast : computer.toastLog) {
            for (const char* words : {"someone else", "replaced by the version", "another computer", "Failed",
                                      "CONFLICT", "Conflict", "Couldn't"})
                QVERIFY2(!toast.message.contains(QLatin1String(words)), qPrintable(toast.message));
        }
    }

private slots:
    // The user's next change of the item, once online again: it goes up on
    // the first try, and the syncs after it keep it.
    void theNextChangeGoesUp_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("restart"); // the app restarted after the lost answer
        for (const char* change : {"edit", "assign", "archive", "status", "merge into it", "move"}) {
            QTest::addRow("%s", change) << QString::fromLatin1(change) << false;
            QTest::addRow("%s, after a restart", change) << QString::fromLatin1(change) << true;
        }
    }

    void theNextChangeGoesUp()
    {
        QFETCH(QString, change);
        QFETCH(bool, restart);
        TwoComputers world;
        const QList<Item> items
            = world.shared(world.plans, {QStringLiteral("Alpha task"), QStringLiteral("Beta task")});
        const Item& item = items.first();
        uploadWithAnswerLost(world, item, QStringLiteral("Alpha task v1"));
        if (restart)
            world.a.restart();
        world.a.toastLog.clear();

        Computer& a = world.a;
        const Item current = a.item(world.plans, item.id);
        if (change == QLatin1String("edit") || change == QLatin1String("assign")) {
            Item edited = current;
            if (change == QLatin1String("edit"))
                edited.content = QStringLiteral("Alpha task v2");
            else
                edited.assignee = world.bob;
            QVERIFY(QCoro::waitFor(a.vm().updateItem(edited, a.board(world.plans), a.context())));
        } else if (change == QLatin1String("archive")) {
            QCoro::waitFor(a.vm().archiveItem(current, a.board(world.plans), a.context()));
        } else if (change == QLatin1String("status")) {
            a.vm().setSelectedBoard(a.board(world.plans));
            const auto moved = QCoro::waitFor(a.vm().changeItemStatus(current, ItemStatus::done, a.context()));
            QVERIFY2(!moved.isError, qPrintable(moved.message));
            QCOMPARE(moved.message, QStringLiteral("Item moved successfully"));
        } else if (change == QLatin1String("move")) {
            const auto moved
                = QCoro::waitFor(a.vm().moveItem(item.id, a.board(world.plans), a.board(world.chores), a.context()));
            QCOMPARE(moved.message, QStringLiteral("Item moved successfully"));
        } else {
            QCoro::waitFor(a.vm().mergeItem(ItemTransfer::fromItem(a.item(world.plans, items.last().id)), current,
                                            a.board(world.plans), a.context()));
        }

        // Nobody else changed the board.
        QVERIFY(!a.vm().highlightedBoards().contains(world.plans));
        // On the service at once, with the upload's text.
        const QUuid boardId = change == QLatin1String("move") ? world.chores : world.plans;
        QVERIFY(world.service.item(boardId, item.id).has_value());
        const RemoteItem onService = *world.service.item(boardId, item.id);
        if (change == QLatin1String("edit"))
            QCOMPARE(onService.content, QStringLiteral("Alpha task v2"));
        else if (change == QLatin1String("merge into it"))
            QCOMPARE(onService.content, QStringLiteral("Alpha task v1\n\nBeta task"));
        else
            QCOMPARE(onService.content, QStringLiteral("Alpha task v1"));
        if (change == QLatin1String("assign"))
            QCOMPARE(onService.assignee, std::optional<QUuid>(world.bob));
        if (change == QLatin1String("archive"))
            QVERIFY(onService.archivedAt.has_value());
        if (change == QLatin1String("status"))
            QCOMPARE(onService.status, QStringLiteral("DONE"));
        if (change == QLatin1String("merge into it"))
            QVERIFY(!world.service.item(world.plans, items.last().id));

        world.syncEverywhere();
        // Nothing went up again: the change was stored as the service made it.
        QCOMPARE(world.service.item(boardId, item.id)->revision, onService.revision);
        verifyNothingToldOfOthers(a);
        for (const QUuid& board : {world.plans, world.chores}) {
            QCOMPARE(differsWhollyFromService(world, world.a, board), QString());
            QCOMPARE(differsWhollyFromService(world, world.b, board), QString());
        }
    }

    // The store refuses a write of the user's next change, each in turn:
    // the change itself (nothing is sent, nothing changes), or its answer
    // (the service has the change, which the next sync finds there as this
    // computer's own). Either way the data end as the service holds them,
    // and nobody is told of someone else's change.
    void aWriteOfTheNextChangeRefused_data()
    {
        QTest::addColumn<bool>("status"); // else an edit
        QTest::addColumn<int>("refusedWrite");
        for (const bool status : {false, true}) {
            for (const int write : {1, 2})
                QTest::addRow("%s, write %d refused", status ? "status" : "edit", write) << status << write;
        }
    }

    void aWriteOfTheNextChangeRefused()
    {
        QFETCH(bool, status);
        QFETCH(int, refusedWrite);
        TwoComputers world;
        const Item item = world.shared(world.plans, QStringLiteral("Alpha task"));
        uploadWithAnswerLost(world, item, QStringLiteral("Alpha task v1"));
        world.a.toastLog.clear();
        Computer& a = world.a;

        auto refusing = std::make_unique<OneWriteRefused>(a.context().handle(), refusedWrite);
        if (status) {
            a.vm().setSelectedBoard(a.board(world.plans));
            QCoro::waitFor(a.vm().changeItemStatus(a.item(world.plans, item.id), ItemStatus::done, a.context()));
        } else {
            Item edited = a.item(world.plans, item.id);
            edited.content = QStringLiteral("Alpha task v2");
            QCoro::waitFor(a.vm().updateItem(edited, a.board(world.plans), a.context()));
        }
        QVERIFY(refusing->refused());
        refusing.reset();
        const bool sent = refusedWrite > 1;
        const RemoteItem onService = *world.service.item(world.plans, item.id);
        QCOMPARE(onService.content, QString::fromLatin1(!status && sent ? "Alpha task v2" : "Alpha task v1"));
        QCOMPARE(onService.status, QString::fromLatin1(status && sent ? "DONE" : "TODO"));

        world.syncEverywhere();
        QCOMPARE(world.service.item(world.plans, item.id)->content, onService.content);
        QCOMPARE(world.service.item(world.plans, item.id)->status, onService.status);
        for (const Toast& toast : a.toastLog) {
            for (const char* words : {"someone else", "replaced by the version", "another computer", "CONFLICT"})
                QVERIFY2(!toast.message.contains(QLatin1String(words)), qPrintable(toast.message));
        }
        QCOMPARE(differsWhollyFromService(world, world.a, world.plans), QString());
        QCOMPARE(differsWhollyFromService(world, world.b, world.plans), QString());
    }

    // This computer is killed while the user's next edit waits for the
    // service: for its first request, for the look at what the service
    // holds, or for the request sent again. Bob moves the item to Done
    // before it starts again. Its next syncs put the edit and Bob's status
    // together, without a word of someone else's change.
    void killedWhileTheNextEditWaits_data()
    {
        QTest::addColumn<int>("waitingFor"); // 1: the first request, 2: the look, 3: the request sent again
        QTest::newRow("the first request") << 1;
        QTest::newRow("the look at the service") << 2;
        QTest::newRow("the request sent again") << 3;
    }

    void killedWhileTheNextEditWaits()
    {
        QFETCH(int, waitingFor);
        TwoComputers world;
        const Item item = world.shared(world.plans, QStringLiteral("Alpha task"));
        uploadWithAnswerLost(world, item, QStringLiteral("Alpha task v1"));
        Computer& a = world.a;
        const QString itemPath = world.itemPath(world.plans, item.id);
        const int looksBefore = world.service.http().count("POST", syncPath(world.plans));
        if (waitingFor == 1)
            world.service.holdNextAnswer("PATCH", itemPath);
        else
            world.service.holdNextAnswer("POST", syncPath(world.plans));

        Item edited = a.item(world.plans, item.id);
        edited.content = QStringLiteral("Alpha task v2");
        QCoro::Task<bool> edit = a.vm().updateItem(edited, a.board(world.plans), a.context());
        if (waitingFor == 3) {
            QVERIFY(waitUntil([&] { return world.service.http().count("POST", syncPath(world.plans)) > looksBefore; }));
            world.service.releaseHeldAnswers();
            world.service.holdNextAnswer("PATCH", itemPath);
            QVERIFY(waitUntil([&] { return world.service.http().count("PATCH", itemPath) == 2; }));
        } else if (waitingFor == 2) {
            QVERIFY(waitUntil([&] { return world.service.http().count("POST", syncPath(world.plans)) > looksBefore; }));
        } else {
            QVERIFY(waitUntil([&] { return world.service.http().count("PATCH", itemPath) == 1; }));
        }
        a.keepWhatAKillLeaves();
        world.service.releaseHeldAnswers();
        QCoro::waitFor(std::move(edit));

        RemoteItem bobs = *world.service.item(world.plans, item.id);
        bobs.status = QStringLiteral("DONE");
        world.service.putItem(world.plans, bobs);
        a.restartAfterKill();
        a.toastLog.clear();

        world.syncEverywhere();
        const RemoteItem onService = *world.service.item(world.plans, item.id);
        QCOMPARE(onService.content, QStringLiteral("Alpha task v2"));
        QCOMPARE(onService.status, QStringLiteral("DONE"));
        verifyNothingToldOfOthers(a);
        QCOMPARE(differsWhollyFromService(world, world.a, world.plans), QString());
        QCOMPARE(differsWhollyFromService(world, world.b, world.plans), QString());
    }

    // The service cannot be asked what it holds when the change is refused:
    // the change is kept here, and the next sync puts it on top of the
    // upload without a word of a change replaced.
    void aChangeKeptHereGoesUpWithTheNextSync()
    {
        TwoComputers world;
        const Item item = world.shared(world.plans, QStringLiteral("Alpha task"));
        uploadWithAnswerLost(world, item, QStringLiteral("Alpha task v1"));
        world.a.toastLog.clear();

        world.service.failNext("POST", syncPath(world.plans),
                               ScriptedResponse::json(500, QJsonObject{{QStringLiteral("code"), QStringLiteral("SERVER_ERROR")},
                                                                       {QStringLiteral("message"), QStringLiteral("Busy")}}));
        Item edited = world.a.item(world.plans, item.id);
        edited.content = QStringLiteral("Alpha task v2");
        QVERIFY(QCoro::waitFor(world.a.vm().updateItem(edited, world.a.board(world.plans), world.a.context())));
        QCOMPARE(world.service.item(world.plans, item.id)->content, QStringLiteral("Alpha task v1"));
        QCOMPARE(world.a.stored(item.id)->content, QStringLiteral("Alpha task v2"));

        world.syncEverywhere();
        QCOMPARE(world.service.item(world.plans, item.id)->content, QStringLiteral("Alpha task v2"));
        for (const Toast& toast : world.a.toastLog) {
            for (const char* words : {"replaced by the version", "another computer"})
                QVERIFY2(!toast.message.contains(QLatin1String(words)), qPrintable(toast.message));
        }
        QCOMPARE(differsWhollyFromService(world, world.a, world.plans), QString());
        QCOMPARE(differsWhollyFromService(world, world.b, world.plans), QString());
    }

    // Another member changed the item after the upload, before the user's
    // next change or while the service is asked what it holds: the change
    // is refused and said to be someone else's, as it is, kept here, and
    // put on top of the other member's by the next sync.
    void aChangeOfAnotherMemberIsStillSomeoneElses_data()
    {
        QTest::addColumn<bool>("whileAsked");
        QTest::newRow("before the change") << false;
        QTest::newRow("while the service is asked") << true;
    }

    void aChangeOfAnotherMemberIsStillSomeoneElses()
    {
        QFETCH(bool, whileAsked);
        TwoComputers world;
        const Item item = world.shared(world.plans, QStringLiteral("Alpha task"));
        uploadWithAnswerLost(world, item, QStringLiteral("Alpha task v1"));
        const auto bobMovesItToDone = [&] {
            RemoteItem bobs = *world.service.item(world.plans, item.id);
            bobs.status = QStringLiteral("DONE");
            world.service.putItem(world.plans, bobs);
        };
        if (!whileAsked)
            bobMovesItToDone();
        const int looksBefore = world.service.http().count("POST", syncPath(world.plans));
        if (whileAsked)
            world.service.holdNextAnswer("POST", syncPath(world.plans));

        Item edited = world.a.item(world.plans, item.id);
        edited.content = QStringLiteral("Alpha task v2");
        QCoro::Task<bool> edit = world.a.vm().updateItem(edited, world.a.board(world.plans), world.a.context());
        if (whileAsked) {
            // The service answered the look before Bob's change, and the
            // answer is on its way when he makes it.
            QVERIFY(waitUntil([&] { return world.service.http().count("POST", syncPath(world.plans)) > looksBefore; }));
            bobMovesItToDone();
            world.service.releaseHeldAnswers();
        }
        QVERIFY(QCoro::waitFor(std::move(edit)));
        QVERIFY2(world.a.lastToast().contains(QStringLiteral("changed by someone else")), qPrintable(world.a.lastToast()));
        QCOMPARE(world.service.item(world.plans, item.id)->content, QStringLiteral("Alpha task v1"));
        QCOMPARE(world.a.stored(item.id)->content, QStringLiteral("Alpha task v2"));

        world.syncEverywhere();
        const RemoteItem onService = *world.service.item(world.plans, item.id);
        QCOMPARE(onService.content, QStringLiteral("Alpha task v2"));
        QCOMPARE(onService.status, QStringLiteral("DONE"));
        QCOMPARE(differsWhollyFromService(world, world.a, world.plans), QString());
        QCOMPARE(differsWhollyFromService(world, world.b, world.plans), QString());
    }

    // The user edits the item while the sync that uploads it is out: the
    // edit waits for the sync, whose answer is lost, and then goes up.
    void aChangeMadeWhileTheUploadIsOutGoesUp()
    {
        TwoComputers world;
        world.lateRequestsTimeOutAtOnce = false;
        const Item item = world.shared(world.plans, QStringLiteral("Alpha task"));
        world.service.setOffline(world.a.token, true);
        Item offline = world.a.item(world.plans, item.id);
        offline.content = QStringLiteral("Alpha task v1");
        QVERIFY(QCoro::waitFor(world.a.vm().updateItem(offline, world.a.board(world.plans), world.a.context())));
        world.service.setOffline(world.a.token, false);
        world.a.toastLog.clear();

        world.service.faultNextRequest(world.a.token, StatefulFakeService::Fault::answerLate);
        QCoro::Task<bool> sync = world.a.vm().syncBoard(world.a.board(world.plans), world.a.context(), false);
        QVERIFY(waitUntil([&] { return world.service.lostAnswers() == 1; })); // the upload is applied
        Item edited = world.a.item(world.plans, item.id);
        edited.assignee = world.bob;
        QCoro::Task<bool> edit = world.a.vm().updateItem(edited, world.a.board(world.plans), world.a.context());
        QCOMPARE(world.a.timeouts.timeOut("POST", syncPath(world.plans)), 1);
        QVERIFY(!QCoro::waitFor(std::move(sync)));
        QVERIFY(QCoro::waitFor(std::move(edit)));

        const RemoteItem onService = *world.service.item(world.plans, item.id);
        QCOMPARE(onService.content, QStringLiteral("Alpha task v1"));
        QCOMPARE(onService.assignee, std::optional<QUuid>(world.bob));
        world.syncEverywhere();
        QCOMPARE(world.service.item(world.plans, item.id)->revision, onService.revision);
        verifyNothingToldOfOthers(world.a);
        QCOMPARE(differsWhollyFromService(world, world.a, world.plans), QString());
        QCOMPARE(differsWhollyFromService(world, world.b, world.plans), QString());
    }
};

QTEST_GUILESS_MAIN(OwnUploadAnswerLostTest)
#include "OwnUploadAnswerLostTest.moc"

#include "TwoComputers.h"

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
        for (const char* change : {"edit", "assign", "archive", "status", "merge into it"}) {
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
        } else {
            QCoro::waitFor(a.vm().mergeItem(ItemTransfer::fromItem(a.item(world.plans, items.last().id)), current,
                                            a.board(world.plans), a.context()));
        }

        // On the service at once, with the upload's text.
        const RemoteItem onService = *world.service.item(world.plans, item.id);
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
        QCOMPARE(world.service.item(world.plans, item.id)->revision, onService.revision);
        verifyNothingToldOfOthers(a);
        QCOMPARE(differsWhollyFromService(world, world.a, world.plans), QString());
        QCOMPARE(differsWhollyFromService(world, world.b, world.plans), QString());
    }

    // Another member changed the item after the upload: the user's next
    // change is refused and said to be someone else's, as it is, and the
    // other member's change stands.
    void aChangeOfAnotherMemberIsStillSomeoneElses()
    {
        TwoComputers world;
        const Item item = world.shared(world.plans, QStringLiteral("Alpha task"));
        uploadWithAnswerLost(world, item, QStringLiteral("Alpha task v1"));
        QVERIFY(world.b.sync(world.plans));
        world.b.vm().setSelectedBoard(world.b.board(world.plans));
        QVERIFY(!QCoro::waitFor(world.b.vm().changeItemStatus(world.b.item(world.plans, item.id), ItemStatus::done,
                                                              world.b.context()))
                     .isError);

        Item edited = world.a.item(world.plans, item.id);
        edited.content = QStringLiteral("Alpha task v2");
        QVERIFY(QCoro::waitFor(world.a.vm().updateItem(edited, world.a.board(world.plans), world.a.context())));
        QVERIFY2(world.a.lastToast().contains(QStringLiteral("changed by someone else")), qPrintable(world.a.lastToast()));
        QCOMPARE(world.service.item(world.plans, item.id)->content, QStringLiteral("Alpha task v1"));

        // The next sync puts the edit on top of the other member's status.
        world.syncEverywhere();
        const RemoteItem onService = *world.service.item(world.plans, item.id);
        QCOMPARE(onService.content, QStringLiteral("Alpha task v2"));
        QCOMPARE(onService.status, QStringLiteral("DONE"));
        QCOMPARE(differsWhollyFromService(world, world.a, world.plans), QString());
        QCOMPARE(differsWhollyFromService(world, world.b, world.plans), QString());
    }

    void mergedThenMoved_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("same run") << false;
        QTest::newRow("restarted before the sync") << true;
    }

    void mergedThenMoved()
    {
        QFETCH(bool, restart);
        TwoComputers world;
        const QList<Item> items
            = world.shared(world.plans, {QStringLiteral("A2 plan"), QStringLiteral("A21 draft")});
        const Item& target = items.first();
        const Item& source = items.last();
        Computer& a = world.a;

        world.service.setOffline(a.token, true);
        QCoro::waitFor(a.vm().mergeItem(ItemTransfer::fromItem(a.item(world.plans, source.id)),
                                        a.item(world.plans, target.id), a.board(world.plans), a.context()));
        const auto moved = QCoro::waitFor(
            a.vm().moveItem(target.id, a.board(world.plans), a.board(a.localBoardId), a.context()));
        QVERIFY2(!moved.isError, qPrintable(moved.message));
        world.service.setOffline(a.token, false);
        if (restart)
            a.restart();
        a.toastLog.clear();

        world.syncEverywhere();
        const QString both = QStringLiteral("A2 plan\n\nA21 draft");
        QCOMPARE(a.storedWith(a.localBoardId, both), 1);
        QCOMPARE(a.listedWith(a.localBoardId, both), 1);
        QCOMPARE(world.onServiceWith(world.plans, QStringLiteral("A21 draft")), 0);
        QCOMPARE(a.storedWith(world.plans, QStringLiteral("A21 draft")), 0);
        QCOMPARE(world.b.storedWith(world.plans, QStringLiteral("A21 draft")), 0);
        QVERIFY(world.service.items(world.plans).isEmpty());
        verifyNothingToldOfOthers(a);
        QCOMPARE(differsWhollyFromService(world, world.a, world.plans), QString());
        QCOMPARE(differsWhollyFromService(world, world.b, world.plans), QString());
    }

    void mergedAwayWhileAnotherMemberMovedIt_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("same run") << false;
        QTest::newRow("restarted before the sync") << true;
    }

    void mergedAwayWhileAnotherMemberMovedIt()
    {
        QFETCH(bool, restart);
        TwoComputers world;
        const QList<Item> items
            = world.shared(world.plans, {QStringLiteral("A2 plan"), QStringLiteral("A21 draft")});
        const Item& target = items.first();
        const Item& source = items.last();
        Computer& a = world.a;
        QVERIFY(!QCoro::waitFor(world.b.vm().moveItem(source.id, world.b.board(world.plans),
                                                      world.b.board(world.chores), world.b.context()))
                     .isError);

        QCoro::waitFor(a.vm().mergeItem(ItemTransfer::fromItem(a.item(world.plans, source.id)),
                                        a.item(world.plans, target.id), a.board(world.plans), a.context()));
        for (const Toast& t : a.toastLog) qInfo() << t.message;
        if (restart)
            a.restart();
        a.toastLog.clear();

        world.syncEverywhere();
        for (const Toast& t : a.toastLog) qInfo() << t.message;
        const QString both = QStringLiteral("A2 plan\n\nA21 draft");
        QCOMPARE(world.onServiceWith(world.plans, both), 1);
        QCOMPARE(world.onServiceWith(world.chores, QStringLiteral("A21 draft")), 0);
        QCOMPARE(a.storedWith(world.chores, QStringLiteral("A21 draft")), 0);
        QCOMPARE(differsWhollyFromService(world, world.a, world.plans), QString());
        QCOMPARE(differsWhollyFromService(world, world.a, world.chores), QString());
        QCOMPARE(differsWhollyFromService(world, world.b, world.chores), QString());
    }
};

QTEST_GUILESS_MAIN(OwnUploadAnswerLostTest)
#include "OwnUploadAnswerLostTest.moc"

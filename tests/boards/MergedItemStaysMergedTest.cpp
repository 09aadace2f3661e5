#include "TwoComputers.h"

#include <QTest>

using namespace pellor;
using namespace pellor::test;

// An item merged into another one is deleted for good once its text lives
// on in the other: when the user moves the item merged into off its cloud
// board before the merge reached the service, and when another member moved
// the merged item elsewhere before the merge's deletion reached it, also
// across a restart of this computer. Its text is then held once, and nobody
// is told of a change on another computer.
class MergedItemStaysMergedTest : public QObject {
    Q_OBJECT

private:
    static void verifyNothingToldOfOthers(const Computer& computer)
    {
        for (const Toast& toast : computer.toastLog) {
            for (const char* words : {"another computer", "is back", "replaced"})
                QVERIFY2(!toast.message.contains(QLatin1String(words)), qPrintable(toast.message));
        }
    }

private slots:
    // Offline, Alice merges "A21 draft" into "A2 plan" and moves that to
    // her local board.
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

    // Bob moves "A21 draft" to Chores; Alice, who has not seen that, merges
    // it into "A2 plan": the text goes up, the deletion finds the item gone
    // from Plans, and the next sync finds it on Chores.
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
        if (restart)
            a.restart();
        a.toastLog.clear();

        world.syncEverywhere();
        const QString both = QStringLiteral("A2 plan\n\nA21 draft");
        QCOMPARE(world.onServiceWith(world.plans, both), 1);
        QCOMPARE(world.onServiceWith(world.chores, QStringLiteral("A21 draft")), 0);
        QCOMPARE(a.storedWith(world.chores, QStringLiteral("A21 draft")), 0);
        verifyNothingToldOfOthers(a);
        QCOMPARE(differsWhollyFromService(world, world.a, world.plans), QString());
        QCOMPARE(differsWhollyFromService(world, world.a, world.chores), QString());
        QCOMPARE(differsWhollyFromService(world, world.b, world.chores), QString());
    }
};

QTEST_GUILESS_MAIN(MergedItemStaysMergedTest)
#include "MergedItemStaysMergedTest.moc"

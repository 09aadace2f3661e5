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
    // "Moved after": offline, Alice merges "A21 draft" into "A2 plan" and
    // moves that to her local board; the merge never reaches the service.
    // "Moved by Bob": Bob moves "A21 draft" to Chores, and Alice, who has
    // not seen that, merges it into "A2 plan": the text goes up, the
    // deletion finds the item gone from Plans, and a sync finds it on Chores.
    void mergedItemStaysMerged_data()
    {
        QTest::addColumn<bool>("movedAfter"); // else moved by Bob
        QTest::addColumn<bool>("restart");    // Alice's computer restarted before the syncs
        for (const bool movedAfter : {true, false}) {
            const char* how = movedAfter ? "the item merged into moved after" : "the merged item moved by Bob";
            QTest::addRow("%s", how) << movedAfter << false;
            QTest::addRow("%s, restarted", how) << movedAfter << true;
        }
    }

    void mergedItemStaysMerged()
    {
        QFETCH(bool, movedAfter);
        QFETCH(bool, restart);
        TwoComputers world;
        const QList<Item> items
            = world.shared(world.plans, {QStringLiteral("A2 plan"), QStringLiteral("A21 draft")});
        const Item& target = items.first();
        const Item& source = items.last();
        Computer& a = world.a;
        const auto merge = [&] {
            QCoro::waitFor(a.vm().mergeItem(ItemTransfer::fromItem(a.item(world.plans, source.id)),
                                            a.item(world.plans, target.id), a.board(world.plans), a.context()));
        };
        if (movedAfter) {
            world.service.setOffline(a.token, true);
            merge();
            const auto moved = QCoro::waitFor(
                a.vm().moveItem(target.id, a.board(world.plans), a.board(a.localBoardId), a.context()));
            QVERIFY2(!moved.isError, qPrintable(moved.message));
            world.service.setOffline(a.token, false);
        } else {
            QVERIFY(!QCoro::waitFor(world.b.vm().moveItem(source.id, world.b.board(world.plans),
                                                          world.b.board(world.chores), world.b.context()))
                         .isError);
            merge();
        }
        if (restart)
            a.restart();
        a.toastLog.clear();

        world.syncEverywhere();
        // The merged text once, where the item merged into is now; the merged item nowhere.
        const QString both = QStringLiteral("A2 plan\n\nA21 draft");
        if (movedAfter) {
            QCOMPARE(a.storedWith(a.localBoardId, both), 1);
            QCOMPARE(a.listedWith(a.localBoardId, both), 1);
            QVERIFY(world.service.items(world.plans).isEmpty());
        } else {
            QCOMPARE(world.onServiceWith(world.plans, both), 1);
        }
        for (const QUuid& boardId : {world.plans, world.chores}) {
            QCOMPARE(world.onServiceWith(boardId, source.content), 0);
            QCOMPARE(a.storedWith(boardId, source.content), 0);
            QCOMPARE(a.listedWith(boardId, source.content), 0);
            QCOMPARE(differsWhollyFromService(world, world.a, boardId), QString());
            QCOMPARE(differsWhollyFromService(world, world.b, boardId), QString());
        }
        verifyNothingToldOfOthers(a);
    }
};

QTEST_GUILESS_MAIN(MergedItemStaysMergedTest)
#include "MergedItemStaysMergedTest.moc"

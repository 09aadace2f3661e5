#include "ItemWorld.h"

#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

QCoro::Task<> moveInto(BoardViewModel& vm, QUuid itemId, Board source, Board target, ModelContext& context,
                       BoardViewModel::MoveResult& result)
{
    result = co_await vm.moveItem(itemId, source, target, context);
}

} // namespace

// An item operation on the cloud board whose request the service applied,
// and whose answer never came (the connection dropped and the service went
// down, so a resend was refused) or came only after a sync of the board had
// stored what the request did. Each operation still ends where the user sent
// it, and nothing is lost.
class AppliedUnansweredRequestTest : public QObject {
    Q_OBJECT

private slots:
    void operationEndsAsSent_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("late"); // else the service goes down
        for (const char* operation : {"move to a local board", "delete", "merge", "archive"}) {
            QTest::addRow("%s, the service goes down", operation) << QString::fromLatin1(operation) << false;
            QTest::addRow("%s, answered while a sync stores it", operation) << QString::fromLatin1(operation) << true;
        }
    }

    void operationEndsAsSent()
    {
        QFETCH(QString, operation);
        QFETCH(bool, late);
        const bool move = operation == QLatin1String("move to a local board");
        const bool merge = operation == QLatin1String("merge");
        const bool archive = operation == QLatin1String("archive");

        ItemWorld world;
        const Item item = world.seedItem(true, QStringLiteral("pack the tent"), 1);
        const Item other = world.seedItem(true, QStringLiteral("and the stove"), 2);
        const auto syncTeam = [&] {
            return QCoro::waitFor(world.vm().syncBoard(world.board(true), world.context(), false));
        };
        QVERIFY(syncTeam());

        // The request whose answer goes astray: a merge's is the deletion of the item folded in.
        const Item& touched = merge ? other : item;
        const QString path = world.itemPath(world.cloudId, touched.id);
        const QByteArray method = archive ? "PATCH" : "DELETE";
        if (late)
            world.service.holdNextAnswer(method, path);
        else
            world.service.goDownAfterNext(method, path);

        BoardViewModel::MoveResult moved;
        QCoro::Task<> running = [&]() -> QCoro::Task<> {
            if (move)
                return moveInto(world.vm(), item.id, world.board(true), world.board(false), world.context(), moved);
            if (merge)
                return world.vm().mergeItem(ItemTransfer::fromItem(other), item, world.board(true), world.context());
            if (archive)
                return world.vm().archiveItem(item, world.board(true), world.context());
            return world.vm().deleteItem(item, world.board(true), world.context());
        }();
        if (late) {
            QTRY_COMPARE(world.service.http().count(method, path), 1);
            QVERIFY(syncTeam());
            world.service.releaseHeldAnswers();
        }
        QCoro::waitFor(std::move(running));
        world.service.setUnreachable(false);
        QVERIFY(syncTeam());
        QVERIFY(syncTeam());

        if (move) {
            QVERIFY2(!moved.isError, qPrintable(moved.message));
            // On the local board once, under whatever id; on the cloud board nowhere.
            const QList<Item> kept = world.vm().board(world.localId)->items;
            QCOMPARE(kept.size(), 1);
            QCOMPARE(kept.first().content, item.content);
            QCOMPARE(world.stored(kept.first().id)->boardId, world.localId);
            QVERIFY(!world.service.item(world.cloudId, item.id));
            QVERIFY(!world.listed(world.cloudId, item.id));
            if (kept.first().id != item.id)
                QVERIFY(!world.stored(item.id));
        } else if (merge) {
            const QString both = item.content + QStringLiteral("\n\n") + other.content;
            QCOMPARE(world.service.item(world.cloudId, item.id)->content, both);
            QCOMPARE(world.stored(item.id)->content, both);
            QVERIFY(!world.service.item(world.cloudId, other.id));
            QVERIFY(!world.stored(other.id));
        } else if (archive) {
            QVERIFY(world.service.item(world.cloudId, item.id)->archivedAt.has_value());
            QVERIFY(world.stored(item.id)->archivedAt.has_value());
            QVERIFY(world.stored(item.id)->didSync);
        } else {
            QVERIFY(!world.service.item(world.cloudId, item.id));
            QVERIFY(!world.stored(item.id));
        }
        // The item beside it is untouched, and nobody was told of a change that was not made.
        if (!merge)
            QCOMPARE(world.stored(other.id)->content, other.content);
        for (const Toast& toast : world.toastLog) {
            for (const char* word : {"replaced", "another computer", "is back"})
                QVERIFY2(!toast.message.contains(QLatin1String(word)), qPrintable(toast.message));
        }
    }
};

QTEST_GUILESS_MAIN(AppliedUnansweredRequestTest)
#include "AppliedUnansweredRequestTest.moc"

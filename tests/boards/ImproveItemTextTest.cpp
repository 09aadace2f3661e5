/*
 * Scripts what the service answers to a request for a better text, makes the call with an item
 * whose text differs from the stored one, and checks what the caller gets back. Each row then
 * confirms that the stored and the listed item kept their text, or that the board went when access
 * was denied.
 */
#include "ItemWorld.h"

#include "model/ImproveTextResponse.h"

#include <QJsonObject>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

// Asking the service to rewrite an item's text: the answer goes back to the
// caller and nothing is applied.
class ImproveItemTextTest : public QObject {
    Q_OBJECT

private slots:
    void improve_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<ServiceOutcome>("outcome");
        QTest::addColumn<QString>("improved"); // empty: nothing comes back
        QTest::addColumn<QString>("toast");    // empty: none
        QTest::addColumn<bool>("boardRemoved");
        QTest::newRow("accepted") << true << ServiceOutcome::accepted << "Buy milk." << "" << false;
        QTest::newRow("accepted unchanged") << true << ServiceOutcome::accepted << "buy milk" << "" << false;
        QTest::newRow("failed") << true << ServiceOutcome::failed << "" << ItemWorld::serviceMessage << false;
        QTest::newRow("denied") << true << ServiceOutcome::denied << "" << ItemWorld::revokedNotice << true;
        QTest::newRow("local board still asks") << false << ServiceOutcome::accepted << "Buy milk." << "" << false;
        // The same refusal as the row above, but on a local board: the notice is worded
        // differently, and the board with its item stays.
        QTest::newRow("local board is never removed")
            << false << ServiceOutcome::denied << "" << "You no longer have access to this board." << false;
    }

    void improve()
    {
        QFETCH(bool, cloud);
        QFETCH(ServiceOutcome, outcome);
        QFETCH(QString, improved);
        QFETCH(QString, toast);
        QFETCH(bool, boardRemoved);

        ItemWorld world;
        const QUuid boardId = world.boardId(cloud);
        const Item item = world.seedItem(cloud, QStringLiteral("stored text"));
        Item shown = item;
        shown.content = QStringLiteral("buy milk"); // the card's text, not the store's
        const QString path = world.itemPath(boardId, item.id) + QStringLiteral("/improve");
        // An accepted answer needs a body of its own, with the original and the improved text; the
        // other outcomes come ready from prepare.
        if (outcome == ServiceOutcome::accepted) {
            ImproveTextResponse answer;
            answer.original = shown.content;
            answer.improved = improved;
            world.service.http().script("POST", path, ScriptedResponse::json(200, answer.toJson()));
        } else {
            world.prepare(outcome, "POST", path);
        }

        const std::optional<QString> result = QCoro::waitFor(world.vm().improveItemText(shown, world.context()));

        QCOMPARE(result.value_or(QString()), improved);
        // The result has to be absent, not merely empty, when nothing came back. The comparison
        // above cannot tell the two apart, because value_or turns both into an empty string.
        QCOMPARE(result.has_value(), !improved.isEmpty());
        QCOMPARE(world.requestsTo(path).size(), 1);
        QCOMPARE(world.requestsTo(path).first().json().object().value("content").toString(), shown.content);
        QCOMPARE(world.toastLog.size(), toast.isEmpty() ? 0 : 1);
        if (!toast.isEmpty())
            QCOMPARE(world.lastToast(), toast);
        // The expectation is turned round: board() finding nothing counts as removed.
        QCOMPARE(!world.vm().board(boardId), boardRemoved);
        if (!boardRemoved) {
            QCOMPARE(world.stored(item.id)->content, QStringLiteral("stored text"));
            QCOMPARE(world.listed(boardId, item.id)->content, QStringLiteral("stored text"));
        }
        // Holds for each row: neither an improved text nor a refusal is tracked.
        QVERIFY(world.harness->events.isEmpty());
    }
};

QTEST_GUILESS_MAIN(ImproveItemTextTest)
#include "ImproveItemTextTest.moc"

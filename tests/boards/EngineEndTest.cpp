// The engine goes (the window closes, the app quits) while a sync of a board
// waits for the service: when the answer comes at last, nothing resumes into
// the engine that went, nothing is written or told on its behalf, and the
// next start over the same store settles what was left as if it had been
// killed there.

#include "TwoComputers.h"

#include "boards/BoardViewModel.h"
#include "support/WaitUntil.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

// Where the sync waits when the engine goes.
enum class Held {
    upload,          // for the answer to its upload
    pendingMoves,    // for the board's changes, to settle a move whose answer was lost
    searchElsewhere, // for another board's sync, asked where an item that left went
    changeWaiting,   // for the answer to its upload, an edit waiting for its turn behind it
};

// What goes with it.
enum class Gone { engine, engineAndStore };

QString syncPath(const QUuid& boardId)
{
    return QStringLiteral("/api/boards/%1/sync").arg(uuidText(boardId));
}

// Every row of every table of the store, as text, in a stable order.
QStringList storeRows(ModelContext& context)
{
    QStringList tables;
    QSqlQuery names(context.database());
    names.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (names.next())
        tables.append(names.value(0).toString());
    QStringList rows;
    for (const QString& table : std::as_const(tables)) {
        QSqlQuery query(context.database());
        query.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        while (query.next()) {
            QStringList values{table};
            for (int column = 0; column < query.record().count(); ++column)
                values.append(query.value(column).toString());
            rows.append(values.join(u'|'));
        }
    }
    rows.sort();
    return rows;
}

QStringList settingsValues(LocalStore& settings)
{
    QStringList values;
    for (const QString& key : settings.defaults().allKeys())
        values.append(key + u'=' + settings.defaults().value(key).toString());
    values.sort();
    return values;
}

} // namespace

Q_DECLARE_METATYPE(Held)
Q_DECLARE_METATYPE(Gone)

class EngineEndTest : public QObject {
    Q_OBJECT

private slots:
    void anAnswerAfterTheEngineWentResumesNothing_data()
    {
        QTest::addColumn<Held>("held");
        QTest::addColumn<Gone>("gone");
        const QList<std::pair<const char*, Held>> stages{{"at its upload's answer", Held::upload},
                                                         {"settling a move", Held::pendingMoves},
                                                         {"searching another board", Held::searchElsewhere},
                                                         {"with a change waiting", Held::changeWaiting}};
        for (const auto& [name, held] : stages) {
            QTest::addRow("%s, the engine gone", name) << held << Gone::engine;
            QTest::addRow("%s, the engine and the store gone", name) << held << Gone::engineAndStore;
        }
    }

    void anAnswerAfterTheEngineWentResumesNothing()
    {
        QFETCH(Held, held);
        QFETCH(Gone, gone);
        TwoComputers world;
        Computer& a = world.a;
        Computer& b = world.b;
        const QList<Item> items = world.shared(world.plans, {QStringLiteral("Alpha task"), QStringLiteral("Beta")});
        const QUuid alphaId = items.at(0).id;
        const QUuid betaId = items.at(1).id;
        QVERIFY(a.sync(world.chores));
        QVERIFY(b.sync(world.chores));

        // Alice's edit made offline: the sync carries it.
        world.service.setOffline(a.token, true);
        Item offline = a.item(world.plans, alphaId);
        offline.content = QStringLiteral("Alpha task, edited offline");
        QCoro::waitFor(a.vm().updateItem(offline, a.board(world.plans), a.context()));
        world.service.setOffline(a.token, false);
        QVERIFY(!a.stored(alphaId)->didSync);

        QUuid heldBoard = world.plans;
        switch (held) {
        case Held::upload:
        case Held::changeWaiting:
            break;
        case Held::pendingMoves: {
            // Her move of Beta to Chores is made, but she never learns it.
            world.loseMoveUnconfirmed(world.chores, betaId);
            const BoardViewModel::MoveResult moved
                = QCoro::waitFor(a.vm().moveItem(betaId, a.board(world.plans), a.board(world.chores), a.context()));
            QVERIFY2(moved.message.startsWith(QStringLiteral("The server did not confirm the move.")),
                     qPrintable(moved.message));
            break;
        }
        case Held::searchElsewhere: {
            // Bob moved the item she edited to Chores: her sync of Plans asks Chores for it.
            QVERIFY(b.sync(world.plans));
            QVERIFY(!QCoro::waitFor(b.vm().moveItem(alphaId, b.board(world.plans), b.board(world.chores), b.context()))
                         .isError);
            heldBoard = world.chores;
            break;
        }
        }

        const int syncsBefore = world.service.syncCount(heldBoard);
        world.service.holdNextAnswer("POST", syncPath(heldBoard));
        QCoro::Task<bool> sync = a.vm().syncBoard(a.board(world.plans), a.context(), false);
        QVERIFY(waitUntil([&] { return world.service.syncCount(heldBoard) > syncsBefore; }));
        // The look at the board that settles the move asks for its changes
        // alone; the sync's own exchange carries the edit.
        const RecordedRequest heldRequest = world.service.http().requestsTo(syncPath(heldBoard)).last();
        QCOMPARE(heldRequest.json().object().value(QStringLiteral("items")).toArray().isEmpty(),
                 held == Held::pendingMoves || held == Held::searchElsewhere);
        std::optional<QCoro::Task<bool>> change;
        if (held == Held::changeWaiting) {
            Item edited = a.item(world.plans, betaId);
            edited.content = QStringLiteral("Beta, edited while the sync was out");
            change.emplace(a.vm().updateItem(edited, a.board(world.plans), a.context()));
            QVERIFY(waitUntil([&] { return a.vm().itemOperationsInFlight() > 0; }));
            QVERIFY(!change->isReady());
        }
        QVERIFY(!sync.isReady());

        // The window closes: the engine goes, and at a quit the store after it.
        const QStringList rowsBefore = storeRows(a.context());
        const QStringList settingsBefore = settingsValues(*a.harness->settings);
        const qsizetype toastsBefore = a.toastLog.size();
        const qsizetype eventsBefore = a.harness->events.size();
        const qsizetype requestsBefore = world.service.http().requests().size();
        a.harness->engine.reset();
        if (gone == Gone::engineAndStore)
            a.harness->container.reset();

        world.service.releaseHeldAnswers();
        QVERIFY(waitUntil([&] { return sync.isReady() && (!change || change->isReady()); }));
        QVERIFY(!QCoro::waitFor(std::move(sync)));
        if (change)
            QCoro::waitFor(std::move(*change));
        // Whatever else was queued for the engine's end has run.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(world.service.http().requests().size(), requestsBefore);
        QCOMPARE(a.toastLog.size(), toastsBefore);
        QCOMPARE(a.harness->events.size(), eventsBefore);
        QCOMPARE(settingsValues(*a.harness->settings), settingsBefore);
        if (gone == Gone::engineAndStore)
            a.harness->container = std::make_unique<ModelContainer>(
                a.harness->folder.filePath(QStringLiteral("default.store")));
        QCOMPARE(storeRows(a.context()), rowsBefore);

        // The next start finds everything where the end left it, and its
        // syncs bring both computers to what the service holds.
        a.restart();
        world.syncEverywhere();
        for (const QUuid& boardId : {world.plans, world.chores}) {
            for (Computer* computer : {&a, &b}) {
                const QString wrong = differsWhollyFromService(world, *computer, boardId);
                QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            }
        }
        const QUuid alphaOn = held == Held::searchElsewhere ? world.chores : world.plans;
        QCOMPARE(world.service.item(alphaOn, alphaId)->content, QStringLiteral("Alpha task, edited offline"));
        if (held == Held::changeWaiting)
            QCOMPARE(world.service.item(world.plans, betaId)->content,
                     QStringLiteral("Beta, edited while the sync was out"));
        if (held == Held::pendingMoves)
            QVERIFY(world.service.item(world.chores, betaId));
    }
};

QTEST_GUILESS_MAIN(EngineEndTest)
#include "EngineEndTest.moc"

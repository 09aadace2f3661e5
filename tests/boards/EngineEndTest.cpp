// The engine goes (the window closes, the app quits) while a sync of a board,
// or any other of its calls, waits for the service: when the answer comes at
// last, nothing resumes into the engine that went, nothing is sent, written
// or told on its behalf, and the next start over the same store settles what
// the sync left as if it had been killed there.

#include "TwoComputers.h"

#include "boards/BoardViewModel.h"
#include "support/WaitUntil.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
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

// A call of the engine that waits for the service, and what it asks.
enum class Call {
    refreshBoardList,
    syncAllBoards,
    uploadBeforeSignOut,
    selectBoard,
    describeBoard,
    archiveBoard,
    deleteBoard,
    createBoard,
    joinBoard,
    removeMember,
    transferOwnership,
    improveText,
};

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


// What Alice's computer holds and has told as her engine ends, to compare
// with what it holds once every answer the engine waited for has come.
struct EngineEnd {
    Gone gone;
    QStringList rows;
    QStringList settings;
    qsizetype toasts;
    qsizetype events;
    qsizetype requests;

    // Ends the engine of Alice's computer (and its store, when `gone` says so).
    static EngineEnd now(TwoComputers& world, Gone gone)
    {
        Computer& a = world.a;
        EngineEnd end{gone,
                      storeRows(a.context()),
                      settingsValues(*a.harness->settings),
                      a.toastLog.size(),
                      a.harness->events.size(),
                      world.service.http().requests().size()};
        a.harness->engine.reset();
        if (gone == Gone::engineAndStore)
            a.harness->container.reset();
        return end;
    }

    // What was sent, told, tracked or written since; empty when nothing.
    // The store is opened again if it went.
    QString changedSince(TwoComputers& world) const
    {
        Computer& a = world.a;
        // Whatever the engine's end queued has run.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!a.harness->container) {
            a.harness->container
                = std::make_unique<ModelContainer>(a.harness->folder.filePath(QStringLiteral("default.store")));
        }
        if (world.service.http().requests().size() != requests)
            return QStringLiteral("a request was sent: ") + world.service.http().requests().last().path;
        if (a.toastLog.size() != toasts)
            return QStringLiteral("told: ") + a.toastLog.last().message;
        if (a.harness->events.size() != events)
            return QStringLiteral("an analytics event was tracked");
        if (settingsValues(*a.harness->settings) != settings)
            return QStringLiteral("the settings changed");
        if (storeRows(a.context()) != rows)
            return QStringLiteral("the store changed");
        return {};
    }
};

} // namespace

Q_DECLARE_METATYPE(Held)
Q_DECLARE_METATYPE(Gone)
Q_DECLARE_METATYPE(Call)

class EngineEndTest : public QObject {
    Q_OBJECT

    // One row for each stage with the engine gone, and one with its store gone too.
    template <typename Stage>
    static void addRowsForEachEnd(const QList<std::pair<const char*, Stage>>& stages)
    {
        for (const auto& [name, stage] : stages) {
            QTest::addRow("%s, the engine gone", name) << stage << Gone::engine;
            QTest::addRow("%s, the engine and the store gone", name) << stage << Gone::engineAndStore;
        }
    }

    // Alice's computer makes `call`, as its views do; whatever it throws is
    // the call's own business.
    static QCoro::Task<> makeCall(TwoComputers& world, Call call, Item alpha, QString code)
    {
        Computer& a = world.a;
        BoardViewModel& engine = a.vm();
        ModelContext& context = a.context();
        Board plans = a.board(world.plans);
        try {
            switch (call) {
            case Call::refreshBoardList:
                co_await engine.refreshAllBoards(context, true);
                break;
            case Call::syncAllBoards:
                co_await engine.syncAllCloudBoards(context, true);
                break;
            case Call::uploadBeforeSignOut:
                co_await engine.uploadUnsyncedCloudChanges(context);
                break;
            case Call::selectBoard:
                co_await engine.selectBoard(plans, context);
                break;
            case Call::describeBoard:
                plans.info = QStringLiteral("What the board is for");
                co_await engine.updateBoardInfo(plans, context);
                break;
            case Call::archiveBoard:
                co_await engine.archiveBoard(plans, context);
                break;
            case Call::deleteBoard:
                co_await engine.deleteBoard(plans, context);
                break;
            case Call::createBoard:
                co_await engine.createCloudBoard(QStringLiteral("Errands"), context);
                break;
            case Call::joinBoard:
                co_await engine.joinBoard(code, context);
                break;
            case Call::removeMember:
                co_await engine.removeMember(world.bob, plans, context);
                break;
            case Call::transferOwnership:
                co_await engine.transferOwnership(plans, world.bob, context);
                break;
            case Call::improveText:
                co_await engine.improveItemText(alpha, context);
                break;
            }
        } catch (const std::exception&) {
        }
    }

private slots:
    void anAnswerAfterTheEngineWentResumesNothing_data()
    {
        QTest::addColumn<Held>("held");
        QTest::addColumn<Gone>("gone");
        const QList<std::pair<const char*, Held>> stages{{"at its upload's answer", Held::upload},
                                                         {"settling a move", Held::pendingMoves},
                                                         {"searching another board", Held::searchElsewhere},
                                                         {"with a change waiting", Held::changeWaiting}};
        addRowsForEachEnd(stages);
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
        world.editOffline(alphaId, QStringLiteral("Alpha task, edited offline"));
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
        // The look that settles the move, and the sync of Chores the search
        // asks for, carry nothing; Plans' own exchange carries the edit.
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
        const EngineEnd end = EngineEnd::now(world, gone);
        world.service.releaseHeldAnswers();
        QVERIFY(waitUntil([&] { return sync.isReady() && (!change || change->isReady()); }));
        QVERIFY(!QCoro::waitFor(std::move(sync)));
        if (change)
            QCoro::waitFor(std::move(*change));
        const QString left = end.changedSince(world);
        QVERIFY2(left.isEmpty(), qPrintable(left));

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

    // The same for every other call of the engine that waits for the
    // service: its answer, held until the engine has gone, resumes nothing.
    void aCallAnsweredAfterTheEngineWentResumesNothing_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<Gone>("gone");
        const QList<std::pair<const char*, Call>> calls{
            {"refresh of the board list", Call::refreshBoardList},
            {"sync of all boards", Call::syncAllBoards},
            {"upload before a sign-out", Call::uploadBeforeSignOut},
            {"selection of a board", Call::selectBoard},
            {"description of a board", Call::describeBoard},
            {"archive of a board", Call::archiveBoard},
            {"deletion of a board", Call::deleteBoard},
            {"creation of a board", Call::createBoard},
            {"joining a board", Call::joinBoard},
            {"removal of a member", Call::removeMember},
            {"transfer of ownership", Call::transferOwnership},
            {"improvement of a text", Call::improveText}};
        addRowsForEachEnd(calls);
    }

    void aCallAnsweredAfterTheEngineWentResumesNothing()
    {
        QFETCH(Call, call);
        QFETCH(Gone, gone);
        TwoComputers world;
        const Item alpha = world.shared(world.plans, QStringLiteral("Alpha task"));
        const QString plansPath = QStringLiteral("/api/boards/") + uuidText(world.plans);
        const QUuid bobsBoard = world.service.addBoard(QStringLiteral("Bob's own"), world.bob);
        const QString code = world.service.createInvitation(bobsBoard);
        if (call == Call::uploadBeforeSignOut)
            world.editOffline(alpha.id, QStringLiteral("Alpha task, edited offline"));

        const QMap<Call, std::pair<QByteArray, QString>> asked{
            {Call::refreshBoardList, {"GET", QStringLiteral("/api/boards")}},
            {Call::syncAllBoards, {"POST", syncPath(world.plans)}},
            {Call::uploadBeforeSignOut, {"POST", syncPath(world.plans)}},
            {Call::selectBoard, {"GET", plansPath}},
            {Call::describeBoard, {"PATCH", plansPath}},
            {Call::archiveBoard, {"PATCH", plansPath}},
            {Call::deleteBoard, {"DELETE", plansPath}},
            {Call::createBoard, {"POST", QStringLiteral("/api/boards")}},
            {Call::joinBoard, {"PATCH", QStringLiteral("/api/boards/invitations")}},
            {Call::removeMember, {"DELETE", plansPath + QStringLiteral("/users")}},
            {Call::transferOwnership, {"POST", plansPath + QStringLiteral("/users/transfer-ownership")}},
            {Call::improveText, {"POST", world.itemPath(world.plans, alpha.id) + QStringLiteral("/improve")}}};
        const QByteArray method = asked.value(call).first;
        const QString path = asked.value(call).second;
        // The sync of all boards goes through them in the sidebar's order:
        // whichever goes first is held.
        if (call == Call::syncAllBoards)
            world.service.holdNextAnswer("POST", syncPath(world.chores));
        // A description is stored before it is sent: only a refusal has more to do.
        if (call == Call::describeBoard)
            world.service.failNext(method, path, heldFailure(500, QStringLiteral("SERVER_ERROR")));
        else
            world.service.holdNextAnswer(method, path);
        const int askedBefore = world.service.http().count(method, path)
                                + (call == Call::syncAllBoards ? world.service.syncCount(world.chores) : 0);
        QCoro::Task<> calling = makeCall(world, call, alpha, code);
        QVERIFY(waitUntil([&] {
            return world.service.http().count(method, path)
                       + (call == Call::syncAllBoards ? world.service.syncCount(world.chores) : 0)
                   > askedBefore;
        }));
        QVERIFY(!calling.isReady());

        const EngineEnd end = EngineEnd::now(world, gone);
        world.service.releaseHeldAnswers();
        QVERIFY(waitUntil([&] { return calling.isReady(); }));
        QCoro::waitFor(std::move(calling));
        const QString left = end.changedSince(world);
        QVERIFY2(left.isEmpty(), qPrintable(left));
    }
};

QTEST_GUILESS_MAIN(EngineEndTest)
#include "EngineEndTest.moc"

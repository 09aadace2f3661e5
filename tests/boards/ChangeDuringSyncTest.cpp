// A change the user makes while a sync of its board is on its way ends as it
// would with no sync running: the sync's answer is held at the service until
// the change has gone as far as it goes, so the race happens every time.

#include "TwoComputers.h"

#include "boards/BoardViewModel.h"
#include "persistence/LocalDataService.h"
#include "support/RefusedWrites.h"
#include "support/WaitUntil.h"

#include "model/ItemTransfer.h"

#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

// `twoChanges`: Alice edits the item and sets the other one's status, both
// while the one sync runs.
enum class Change { status, edit, archive, assign, remove, merge, moveToCloud, moveToLocal, add, twoChanges };
enum class Later { nothing, otherEdits, otherMoves };

QString syncPath(const QUuid& boardId)
{
    return QStringLiteral("/api/boards/%1/sync").arg(uuidText(boardId));
}

// Words that tell the user someone else changed an item, or that the
// service refused a change: none is true in these scenarios.
const QStringList wrongWords{QStringLiteral("changed by someone else"), QStringLiteral("replaced"),
                             QStringLiteral("Failed to move"), QStringLiteral("Network error"),
                             QStringLiteral("CONFLICT"), QStringLiteral("Couldn't")};

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Later)

class ChangeDuringSyncTest : public QObject {
    Q_OBJECT

    // Runs `change` while a sync of `syncing` on Alice's computer waits for
    // its answer, the service having applied its upload; the answer comes
    // once the change has either ended or waits for the service. Gives
    // whether the sync succeeded.
    template <typename Started>
    static bool duringSync(TwoComputers& world, const QUuid& syncing, Started change)
    {
        Computer& a = world.a;
        const int syncsBefore = world.service.syncCount(syncing);
        world.service.holdNextAnswer("POST", syncPath(syncing));
        QCoro::Task<bool> sync = a.vm().syncBoard(a.board(syncing), a.context(), false);
        if (!waitUntil([&] { return world.service.syncCount(syncing) > syncsBefore; }))
            qFatal("The sync never reached the service");
        auto task = change();
        if (!waitUntil([&] { return task.isReady() || a.vm().itemOperationsInFlight(); }))
            qFatal("The change neither ended nor waited");
        world.service.releaseHeldAnswers();
        const bool synced = QCoro::waitFor(std::move(sync));
        QCoro::waitFor(std::move(task));
        return synced;
    }

    // Alice makes `change` of the item `alphaId` on Plans, as its views do
    // (merging `betaId` into it, for a merge).
    static QCoro::Task<> makeChange(TwoComputers& world, Change change, QUuid alphaId, QUuid betaId,
                                    std::optional<BoardViewModel::MoveResult>* moved, QUuid* changedId)
    {
        Computer& a = world.a;
        const Item alpha = a.item(world.plans, alphaId);
        const Board plans = a.board(world.plans);
        std::optional<BoardViewModel::MoveResult> result;
        switch (change) {
        case Change::status:
            a.vm().setSelectedBoard(plans);
            result = co_await a.vm().changeItemStatus(alpha, ItemStatus::inProgress, a.context());
            break;
        case Change::edit: {
            Item edited = alpha;
            edited.content = QStringLiteral("Alpha task v2");
            co_await a.vm().updateItem(edited, plans, a.context());
            break;
        }
        case Change::archive:
            co_await a.vm().archiveItem(alpha, plans, a.context());
            break;
        case Change::assign: {
            Item assigned = alpha;
            assigned.assignee = world.bob;
            co_await a.vm().updateItem(assigned, plans, a.context());
            break;
        }
        case Change::remove:
            co_await a.vm().deleteItem(alpha, plans, a.context());
            break;
        case Change::merge:
            co_await a.vm().mergeItem(ItemTransfer::fromItem(a.item(world.plans, betaId)), alpha, plans, a.context());
            break;
        case Change::moveToCloud:
            result = co_await a.vm().moveItem(alphaId, plans, a.board(world.chores), a.context());
            break;
        case Change::moveToLocal:
            result = co_await a.vm().moveItem(alphaId, plans, a.board(a.localBoardId), a.context());
            break;
        case Change::twoChanges: {
            Item edited = alpha;
            edited.content = QStringLiteral("Alpha task v2");
            a.vm().setSelectedBoard(plans);
            QCoro::Task<bool> editing = a.vm().updateItem(edited, plans, a.context());
            result = co_await a.vm().changeItemStatus(a.item(world.plans, betaId), ItemStatus::done, a.context());
            co_await std::move(editing);
            break;
        }
        case Change::add: {
            const Item added
                = Item::makeNew(QStringLiteral("Gamma"), ItemStatus::todo, 0, world.plans, std::nullopt, nullptr);
            if (changedId)
                *changedId = added.id;
            co_await a.vm().addItem(added, plans, a.context());
            break;
        }
        }
        if (moved)
            *moved = result;
    }

    // What Alice's computer told her since `from` toasts were shown,
    // those that name `words` only when given.
    static QStringList toastsSince(const Computer& computer, qsizetype from, const QString& words = {})
    {
        QStringList told;
        for (qsizetype index = from; index < computer.toastLog.size(); ++index) {
            const QString& message = computer.toastLog.at(index).message;
            if (words.isEmpty() || message.contains(words))
                told.append(message);
        }
        return told;
    }

    // Runs `scenario` with its first write refused, then its second, and so
    // on until it says it made fewer writes (or a check failed). Gives how
    // many scenarios ran.
    static int eachWriteRefused(const std::function<bool(int write)>& scenario)
    {
        int write = 1;
        while (scenario(write) && !QTest::currentTestFailed())
            ++write;
        return write;
    }

private slots:
    void initTestCase()
    {
        RefusedWrites::install(); // the store writers' connections count too
    }

    // Alice's item carries an edit she made offline; she syncs its board, and
    // before that sync's answer is back she changes the item (or another).
    // Her upload is never taken for someone else's change, and her change
    // goes on top of it, as if the sync had ended first.
    void aChangeWhileItsBoardSyncsEndsAsWithNoSync_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<Later>("later");
        QTest::addColumn<bool>("targetSyncs"); // else the source board syncs
        const QList<std::pair<const char*, Change>> changes{
            {"status", Change::status},          {"edit", Change::edit},
            {"archive", Change::archive},        {"assign", Change::assign},
            {"delete", Change::remove},          {"merge", Change::merge},
            {"move to a cloud board", Change::moveToCloud}, {"move to the local board", Change::moveToLocal},
            {"add", Change::add}, {"two changes", Change::twoChanges}};
        for (const auto& [name, change] : changes) {
            QTest::addRow("%s", name) << change << Later::nothing << false;
            if (change == Change::moveToLocal || change == Change::remove)
                continue; // nothing left on the cloud for another member to change
            QTest::addRow("%s, then another member edits", name) << change << Later::otherEdits << false;
            QTest::addRow("%s, then another member moves it", name) << change << Later::otherMoves << false;
        }
        for (const Later later : {Later::nothing, Later::otherEdits, Later::otherMoves}) {
            QTest::addRow("move to a cloud board while it syncs%s",
                          later == Later::nothing      ? ""
                          : later == Later::otherEdits ? ", then another member edits"
                                                       : ", then another member moves it")
                << Change::moveToCloud << later << true;
        }
    }

    void aChangeWhileItsBoardSyncsEndsAsWithNoSync()
    {
        QFETCH(Change, change);
        QFETCH(Later, later);
        QFETCH(bool, targetSyncs);
        TwoComputers world;
        Computer& a = world.a;
        Computer& b = world.b;
        const QList<Item> items = world.shared(world.plans, {QStringLiteral("Alpha task"), QStringLiteral("Beta")});
        const QUuid alphaId = items.at(0).id;
        const QUuid betaId = items.at(1).id;

        world.editOffline(alphaId, QStringLiteral("Alpha task v1"));
        QVERIFY(!a.stored(alphaId)->didSync);
        const qsizetype toastsBefore = a.toastLog.size();

        QUuid changedId = alphaId;
        std::optional<BoardViewModel::MoveResult> moved;
        QVERIFY(duringSync(world, targetSyncs ? world.chores : world.plans,
                           [&] { return makeChange(world, change, alphaId, betaId, &moved, &changedId); }));

        if (moved)
            QVERIFY2(!moved->isError, qPrintable(moved->message));
        for (const QString& message : toastsSince(a, toastsBefore)) {
            for (const QString& words : wrongWords)
                QVERIFY2(!message.contains(words), qPrintable(message));
        }

        // The service holds both the offline edit and the change.
        const QUuid onBoard = change == Change::moveToCloud ? world.chores : world.plans;
        if (change != Change::moveToLocal && change != Change::remove) {
            const std::optional<RemoteItem> there = world.service.item(onBoard, alphaId);
            QVERIFY(there);
            QCOMPARE(there->content, change == Change::edit || change == Change::twoChanges
                                         ? QStringLiteral("Alpha task v2")
                                     : change == Change::merge ? QStringLiteral("Alpha task v1\n\nBeta")
                                                               : QStringLiteral("Alpha task v1"));
            if (change == Change::status)
                QCOMPARE(there->status, QStringLiteral("IN_PROGRESS"));
            if (change == Change::archive)
                QVERIFY(there->archivedAt);
            if (change == Change::assign)
                QVERIFY(there->assignee == world.bob);
        } else {
            QVERIFY(!world.service.item(world.plans, alphaId));
        }
        if (change == Change::add)
            QVERIFY(world.service.item(world.plans, changedId));
        if (change == Change::twoChanges)
            QCOMPARE(world.service.item(world.plans, betaId)->status, QStringLiteral("DONE"));

        // Another member's later change lands on top of it, and stands.
        const qsizetype toastsAfterChange = a.toastLog.size();
        if (later != Later::nothing) {
            QVERIFY(b.sync(world.plans));
            QVERIFY(b.sync(world.chores));
            const QUuid laterOn = change == Change::moveToCloud ? world.chores : world.plans;
            const QUuid laterItem = change == Change::add ? changedId : alphaId;
            QVERIFY(b.listed(laterOn, laterItem));
            Item theirs = b.item(laterOn, laterItem);
            if (later == Later::otherEdits) {
                theirs.content = QStringLiteral("Bob's words");
                QCoro::waitFor(b.vm().updateItem(theirs, b.board(laterOn), b.context()));
                QCOMPARE(world.service.item(laterOn, laterItem)->content, QStringLiteral("Bob's words"));
            } else {
                const QUuid elsewhere = laterOn == world.plans ? world.chores : world.plans;
                const BoardViewModel::MoveResult bobMoved
                    = QCoro::waitFor(b.vm().moveItem(laterItem, b.board(laterOn), b.board(elsewhere), b.context()));
                QVERIFY2(!bobMoved.isError, qPrintable(bobMoved.message));
            }
        }
        world.syncEverywhere();
        for (const QString& message : toastsSince(a, toastsAfterChange)) {
            for (const QString& words : wrongWords)
                QVERIFY2(!message.contains(words), qPrintable(message));
        }
        for (const QUuid& boardId : {world.plans, world.chores}) {
            for (Computer* computer : {&a, &b}) {
                const QString wrong = differsWhollyFromService(world, *computer, boardId);
                QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            }
        }
        if (later == Later::otherEdits)
            QVERIFY(world.onServiceWith(world.plans, QStringLiteral("Bob's words"))
                    + world.onServiceWith(world.chores, QStringLiteral("Bob's words")) == 1);
    }

    // The same race cut into: each write of the sync and of the change
    // refused in turn by the store, or the app killed while the change
    // waits for the sync (another member assigning the item before the next
    // start). Nothing of the offline edit, the change or the other member's
    // assignee is lost, and once both computers have synced they hold what
    // the service holds.
    void aChangeWhileItsBoardSyncsLosesNothingWhenCut_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("killed"); // else each write refused in turn
        const QList<std::pair<const char*, Change>> changes{{"status", Change::status},
                                                            {"edit", Change::edit},
                                                            {"archive", Change::archive},
                                                            {"delete", Change::remove}};
        for (const auto& [name, change] : changes) {
            QTest::addRow("%s, each write refused", name) << change << false;
            QTest::addRow("%s, killed while it waits", name) << change << true;
        }
    }

    void aChangeWhileItsBoardSyncsLosesNothingWhenCut()
    {
        QFETCH(Change, change);
        QFETCH(bool, killed);
        // False once the write to refuse is past the last one made.
        const auto scenario = [&](int refusedWrite) {
            TwoComputers world;
            Computer& a = world.a;
            Computer& b = world.b;
            const Item item = world.shared(world.plans, QStringLiteral("Alpha task"));
            world.editOffline(item.id, QStringLiteral("Alpha task v1"));

            bool refused = false;
            {
                std::optional<RefusedWrites> writes;
                if (refusedWrite > 0) {
                    writes.emplace(a.context());
                    writes->refuse(refusedWrite, RefusedWrites::Refusal::alone);
                }
                duringSync(world, world.plans, [&]() -> QCoro::Task<> {
                    QCoro::Task<> made = makeChange(world, change, item.id, {}, nullptr, nullptr);
                    if (killed) {
                        // What the store holds while the change waits is what a kill leaves.
                        waitUntil([&] { return made.isReady() || a.vm().itemOperationsInFlight(); });
                        a.keepWhatAKillLeaves();
                    }
                    co_await std::move(made);
                });
                refused = writes && writes->refused() > 0;
            }
            if (refusedWrite > 0 && !refused)
                return false;
            // Between the kill and the next start another member assigns the item.
            const bool bobAssigns = killed && change != Change::remove;
            if (bobAssigns) {
                b.sync(world.plans);
                Item assigned = b.item(world.plans, item.id);
                assigned.assignee = world.bob;
                QCoro::waitFor(b.vm().updateItem(assigned, b.board(world.plans), b.context()));
            }
            if (killed)
                a.restartAfterKill();

            world.syncEverywhere(3);
            const QString cut = killed ? QStringLiteral("killed: ") : QStringLiteral("write %1 refused: ").arg(refusedWrite);
            const std::optional<RemoteItem> there = world.service.item(world.plans, item.id);
            [&] {
                // A status change the store refused to keep is told as failed
                // and not made; every other change stands.
                const bool statusNotKept = change == Change::status && refusedWrite > 0 && there
                                           && there->status != QStringLiteral("IN_PROGRESS");
                if (change == Change::remove) {
                    QVERIFY2(!there || refusedWrite > 0, qPrintable(cut + QStringLiteral("the item is still there")));
                } else {
                    QVERIFY2(there, qPrintable(cut + QStringLiteral("the item is gone")));
                    QVERIFY2(there->content.startsWith(QStringLiteral("Alpha task v")),
                             qPrintable(cut + there->content));
                    if (change == Change::edit && refusedWrite == 0)
                        QCOMPARE(there->content, QStringLiteral("Alpha task v2"));
                    if (change == Change::status && !statusNotKept)
                        QCOMPARE(there->status, QStringLiteral("IN_PROGRESS"));
                    if (change == Change::archive && refusedWrite == 0)
                        QVERIFY(there->archivedAt);
                    if (bobAssigns)
                        QVERIFY2(there->assignee == world.bob, qPrintable(cut + QStringLiteral("Bob's assignee is gone")));
                }
                for (Computer* computer : {&a, &b}) {
                    const QString wrong = differsWhollyFromService(world, *computer, world.plans);
                    QVERIFY2(wrong.isEmpty(), qPrintable(cut + wrong));
                }
            }();
            return true;
        };
        if (killed) {
            scenario(0);
            return;
        }
        QVERIFY2(eachWriteRefused(scenario) > 3, "the sync and the change made fewer writes than they do");
    }

    // Alice changes the item, and a moment later, before the first change's
    // answer is back, changes it again; perhaps both while a sync of its
    // board is on its way. Neither change is taken for someone else's: both
    // are made, and nobody is told otherwise.
    void aSecondChangeAMomentAfterIsMadeToo_data()
    {
        QTest::addColumn<Change>("first");
        QTest::addColumn<Change>("second");
        QTest::addColumn<bool>("syncRuns");
        const QList<std::tuple<const char*, Change, Change>> pairs{
            {"edit, then status", Change::edit, Change::status},
            {"status, then edit", Change::status, Change::edit},
            {"edit, then archive", Change::edit, Change::archive},
            {"assign, then edit", Change::assign, Change::edit}};
        for (const auto& [name, first, second] : pairs) {
            QTest::addRow("%s", name) << first << second << false;
            QTest::addRow("%s, while the board syncs", name) << first << second << true;
        }
    }

    void aSecondChangeAMomentAfterIsMadeToo()
    {
        QFETCH(Change, first);
        QFETCH(Change, second);
        QFETCH(bool, syncRuns);
        TwoComputers world;
        Computer& a = world.a;
        const Item item = world.shared(world.plans, QStringLiteral("Alpha task"));
        if (syncRuns)
            world.editOffline(item.id, QStringLiteral("Alpha task v1"));
        const qsizetype toastsBefore = a.toastLog.size();
        const auto both = [&]() -> QCoro::Task<> {
            const QString path = world.itemPath(world.plans, item.id);
            const int sentBefore = world.service.http().count("PATCH", path);
            QCoro::Task<> one = makeChange(world, first, item.id, {}, nullptr, nullptr);
            // The second starts once the first has gone out, or waits.
            waitUntil([&] {
                return one.isReady() || world.service.http().count("PATCH", path) > sentBefore
                       || a.vm().itemOperationsInFlight();
            });
            co_await makeChange(world, second, item.id, {}, nullptr, nullptr);
            co_await std::move(one);
        };
        if (syncRuns)
            QVERIFY(duringSync(world, world.plans, both));
        else
            QCoro::waitFor(both());
        for (const QString& message : toastsSince(a, toastsBefore)) {
            for (const QString& words : wrongWords)
                QVERIFY2(!message.contains(words), qPrintable(message));
        }
        world.syncEverywhere();
        const std::optional<RemoteItem> there = world.service.item(world.plans, item.id);
        QVERIFY(there);
        for (const Change change : {first, second}) {
            if (change == Change::edit)
                QCOMPARE(there->content, QStringLiteral("Alpha task v2"));
            if (change == Change::status)
                QCOMPARE(there->status, QStringLiteral("IN_PROGRESS"));
            if (change == Change::archive)
                QVERIFY(there->archivedAt);
            if (change == Change::assign)
                QVERIFY(there->assignee == world.bob);
        }
        for (Computer* computer : {&a, &world.b}) {
            const QString wrong = differsWhollyFromService(world, *computer, world.plans);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }

    // Alice signs out while a change waits for the sync of its board: the
    // change leaves with the account's boards, and nothing of it is sent
    // afterwards.
    void aSignOutWhileAChangeWaitsSendsNothing_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("status") << Change::status;
        QTest::newRow("edit") << Change::edit;
        QTest::newRow("delete") << Change::remove;
        QTest::newRow("move to a cloud board") << Change::moveToCloud;
    }

    void aSignOutWhileAChangeWaitsSendsNothing()
    {
        QFETCH(Change, change);
        TwoComputers world;
        Computer& a = world.a;
        const Item item = world.shared(world.plans, QStringLiteral("Alpha task"));
        const QString path = world.itemPath(world.plans, item.id);
        const QString movePath = world.itemPath(world.chores, item.id);
        const int patches = world.service.http().count("PATCH", path) + world.service.http().count("PATCH", movePath);
        const int deletions = world.service.http().count("DELETE", path);
        const int syncsBefore = world.service.syncCount(world.plans);
        world.service.holdNextAnswer("POST", syncPath(world.plans));
        QCoro::Task<bool> sync = a.vm().syncBoard(a.board(world.plans), a.context(), false);
        QVERIFY(waitUntil([&] { return world.service.syncCount(world.plans) > syncsBefore; }));
        QCoro::Task<> made = makeChange(world, change, item.id, {}, nullptr, nullptr);
        QVERIFY(waitUntil([&] { return made.isReady() || a.vm().itemOperationsInFlight(); }));
        QVERIFY(!made.isReady());
        QVERIFY(QCoro::waitFor(a.vm().clearCloudData(a.context())));
        world.service.releaseHeldAnswers();
        QCoro::waitFor(std::move(sync));
        QCoro::waitFor(std::move(made));
        QCOMPARE(world.service.http().count("PATCH", path) + world.service.http().count("PATCH", movePath), patches);
        QCOMPARE(world.service.http().count("DELETE", path), deletions);
        QVERIFY(!a.stored(item.id));
        QCOMPARE(world.service.item(world.plans, item.id)->content, QStringLiteral("Alpha task"));
    }

    // The board is renamed while its sync is on its way: the name the
    // sync's answer carries is older than the rename, which stands.
    void aRenameWhileItsBoardSyncsStands()
    {
        TwoComputers world;
        Computer& a = world.a;
        a.vm().setSelectedBoard(a.board(world.plans));
        const bool synced = duringSync(world, world.plans, [&]() -> QCoro::Task<> {
            Board renamed = a.vm().selectedBoard();
            renamed.name = QStringLiteral("Plans for May");
            a.vm().setSelectedBoard(renamed);
            a.vm().syncSelectedBoardIntoBoards();
            a.vm().noteBoardRenamedHere(renamed.id);
            LocalDataService::updateLocalBoard(renamed, a.context());
            co_await a.vm().boardRepository().renameBoard(renamed.id, renamed.name);
        });
        QVERIFY(synced);
        QCOMPARE(world.service.boardName(world.plans), QStringLiteral("Plans for May"));
        QCOMPARE(a.board(world.plans).name, QStringLiteral("Plans for May"));
        const QList<Board> stored = LocalDataService::fetchBoards(a.context());
        const auto plans = std::find_if(stored.cbegin(), stored.cend(),
                                        [&](const Board& board) { return board.id == world.plans; });
        QVERIFY(plans != stored.cend());
        QCOMPARE(plans->name, QStringLiteral("Plans for May"));
    }

    // A move whose outcome was left unknown, whose item a sync of the
    // target then stored there: should another member move it on, back, or
    // delete it before the source's next sync settles the move, the user is
    // told where it is, not where the row the sync stored says.
    void aMoveFoundByTheTargetsSyncIsToldWhereTheItemIsNow_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("told");
        QTest::newRow("stays") << "stays" << QStringLiteral("is on \u201CChores\u201D now, where you moved it.");
        QTest::newRow("moved on") << "moved on"
                                  << QStringLiteral("is on \u201CThird\u201D now: it was moved there on another computer.");
        QTest::newRow("moved back") << "moved back" << QStringLiteral("is back on \u201CPlans\u201D");
        QTest::newRow("deleted") << "deleted" << QStringLiteral("was deleted on another computer.");
    }

    void aMoveFoundByTheTargetsSyncIsToldWhereTheItemIsNow()
    {
        QFETCH(QString, then);
        QFETCH(QString, told);
        TwoComputers world;
        Computer& a = world.a;
        Computer& b = world.b;
        const QUuid third = world.addSharedBoard(QStringLiteral("Third"));
        const Item alpha = world.shared(world.plans, QStringLiteral("Alpha task"));
        QVERIFY(a.sync(world.chores));

        world.loseMoveUnconfirmed(world.chores, alpha.id);
        const BoardViewModel::MoveResult result
            = QCoro::waitFor(a.vm().moveItem(alpha.id, a.board(world.plans), a.board(world.chores), a.context()));
        QVERIFY(result.isError);
        QVERIFY2(result.message.contains(QStringLiteral("did not confirm")), qPrintable(result.message));

        // The target's sync finds the item there and stores its row.
        QVERIFY(a.sync(world.chores));
        QVERIFY(a.listed(world.chores, alpha.id));

        QVERIFY(b.sync(world.chores));
        QVERIFY(b.sync(third));
        if (then == QLatin1String("moved on")) {
            QVERIFY(!QCoro::waitFor(b.vm().moveItem(alpha.id, b.board(world.chores), b.board(third), b.context()))
                         .isError);
        } else if (then == QLatin1String("moved back")) {
            QVERIFY(b.sync(world.plans));
            QVERIFY(!QCoro::waitFor(b.vm().moveItem(alpha.id, b.board(world.chores), b.board(world.plans),
                                                    b.context()))
                         .isError);
        } else if (then == QLatin1String("deleted")) {
            QCoro::waitFor(b.vm().deleteItem(b.item(world.chores, alpha.id), b.board(world.chores), b.context()));
        }

        const qsizetype toastsBefore = a.toastLog.size();
        QVERIFY(a.sync(world.plans));
        const QStringList toasts = toastsSince(a, toastsBefore);
        QVERIFY2(toasts.join(u'\n').contains(told), qPrintable(toasts.join(u'\n')));
        if (then != QLatin1String("stays"))
            QVERIFY2(!toasts.join(u'\n').contains(QStringLiteral("where you moved it")), qPrintable(toasts.join(u'\n')));

        // Told once: the syncs that follow say nothing more of it.
        const qsizetype toastsAfter = a.toastLog.size();
        for (const QUuid& boardId : {world.plans, world.chores, third})
            a.sync(boardId);
        const QStringList toldAgain = toastsSince(a, toastsAfter, QStringLiteral("Alpha task"));
        QVERIFY2(toldAgain.isEmpty(), qPrintable(toldAgain.join(u'\n')));
        for (const QUuid& boardId : {world.plans, world.chores, third}) {
            const QString wrong = differsWhollyFromService(world, a, boardId);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }

    // A move between cloud boards made while a sync of its source or its
    // target is on its way, whose answer is lost and whose target cannot be
    // asked: the next sync of the source tells, once, what became of it,
    // whatever another member did with the item meanwhile.
    void anUnconfirmedMoveDuringASyncIsToldOnceAndTruly_data()
    {
        QTest::addColumn<bool>("targetSyncs");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("writesRefused");
        const QList<std::pair<const char*, const char*>> outcomes{
            {"nothing", "is on \u201CChores\u201D now, where you moved it."},
            {"moved on", "is on \u201CThird\u201D now: it was moved there on another computer."},
            {"moved back", "is back on \u201CPlans\u201D"},
            {"deleted", "was deleted on another computer."}};
        for (const bool targetSyncs : {false, true}) {
            for (const auto& [then, told] : outcomes) {
                for (const bool refused : {false, true}) {
                    QTest::addRow("%s syncs, then %s%s", targetSyncs ? "target" : "source", then,
                                  refused ? ", each write of the settling sync refused" : "")
                        << targetSyncs << QString::fromLatin1(then) << QString::fromUtf8(told) << refused;
                }
            }
        }
    }

    void anUnconfirmedMoveDuringASyncIsToldOnceAndTruly()
    {
        QFETCH(bool, targetSyncs);
        QFETCH(QString, then);
        QFETCH(QString, told);
        QFETCH(bool, writesRefused);
        // The scenario with the given write of the settling sync refused (0:
        // none); false when that sync made fewer writes.
        const auto scenario = [&](int refusedWrite) {
            TwoComputers world;
            Computer& a = world.a;
            Computer& b = world.b;
            const QUuid third = world.addSharedBoard(QStringLiteral("Third"));
            const Item alpha = world.shared(world.plans, QStringLiteral("Alpha task"));
            a.sync(world.chores);

            std::optional<BoardViewModel::MoveResult> moved;
            const QUuid syncing = targetSyncs ? world.chores : world.plans;
            const bool synced = duringSync(world, syncing, [&]() -> QCoro::Task<> {
                world.loseMoveUnconfirmed(world.chores, alpha.id);
                moved = co_await a.vm().moveItem(alpha.id, a.board(world.plans), a.board(world.chores), a.context());
            });
            [&] {
                QVERIFY(synced);
                QVERIFY(moved && moved->isError);
                QVERIFY2(moved->message.contains(QStringLiteral("did not confirm")), qPrintable(moved->message));
            }();

            b.sync(world.plans);
            b.sync(world.chores);
            b.sync(third);
            if (then == QLatin1String("moved on"))
                QCoro::waitFor(b.vm().moveItem(alpha.id, b.board(world.chores), b.board(third), b.context()));
            else if (then == QLatin1String("moved back"))
                QCoro::waitFor(b.vm().moveItem(alpha.id, b.board(world.chores), b.board(world.plans), b.context()));
            else if (then == QLatin1String("deleted"))
                QCoro::waitFor(b.vm().deleteItem(b.item(world.chores, alpha.id), b.board(world.chores), b.context()));

            const qsizetype toastsBefore = a.toastLog.size();
            if (refusedWrite > 0) {
                RefusedWrites writes(a.context());
                writes.refuse(refusedWrite, RefusedWrites::Refusal::alone);
                a.sync(world.plans);
                if (writes.refused() == 0)
                    return false;
            }
            for (int round = 0; round < 2; ++round) {
                for (const QUuid& boardId : {world.plans, world.chores, third})
                    a.sync(boardId);
            }
            const QString refusal = refusedWrite > 0 ? QStringLiteral("write %1 refused: ").arg(refusedWrite) : QString();
            const QStringList toasts = toastsSince(a, toastsBefore, QStringLiteral("Alpha task"));
            [&] {
                QVERIFY2(toasts.size() == 1, qPrintable(refusal + toasts.join(u'\n')));
                QVERIFY2(toasts.first().contains(told), qPrintable(refusal + toasts.first()));
                for (const QUuid& boardId : {world.plans, world.chores, third}) {
                    const QString wrong = differsWhollyFromService(world, a, boardId);
                    QVERIFY2(wrong.isEmpty(), qPrintable(refusal + wrong));
                }
            }();
            return true;
        };
        if (!writesRefused) {
            scenario(0);
            return;
        }
        eachWriteRefused(scenario);
    }

    // Alice deletes an item offline (or moves it to her local board); before
    // her next sync another member moves it to another board. The move is a
    // change of the item as much as an edit: it stands, and she is told.
    void anOfflineDeletionGivesWayToAnotherMembersMove_data()
    {
        QTest::addColumn<bool>("toLocal");
        QTest::newRow("deleted") << false;
        QTest::newRow("moved to the local board") << true;
    }

    void anOfflineDeletionGivesWayToAnotherMembersMove()
    {
        QFETCH(bool, toLocal);
        TwoComputers world;
        Computer& a = world.a;
        Computer& b = world.b;
        const Item alpha = world.shared(world.plans, QStringLiteral("Alpha task"));
        QVERIFY(a.sync(world.chores));
        QVERIFY(b.sync(world.chores));

        world.service.setOffline(a.token, true);
        if (toLocal)
            QCoro::waitFor(a.vm().moveItem(alpha.id, a.board(world.plans), a.board(a.localBoardId), a.context()));
        else
            QCoro::waitFor(a.vm().deleteItem(a.item(world.plans, alpha.id), a.board(world.plans), a.context()));
        world.service.setOffline(a.token, false);
        QVERIFY(!a.listed(world.plans, alpha.id));

        QVERIFY(!QCoro::waitFor(b.vm().moveItem(alpha.id, b.board(world.plans), b.board(world.chores), b.context()))
                     .isError);

        const qsizetype toastsBefore = a.toastLog.size();
        QVERIFY(a.sync(world.plans));
        a.sync(world.chores);
        const QStringList toasts = toastsSince(a, toastsBefore);
        QVERIFY2(toasts.join(u'\n').contains(
                     QStringLiteral("\u201CAlpha task\u201D, which you deleted, was changed on another computer and is back.")),
                 qPrintable(toasts.join(u'\n')));
        QCOMPARE(world.onServiceWith(world.chores, QStringLiteral("Alpha task")), 1);
        QVERIFY(a.listed(world.chores, alpha.id));
        world.syncEverywhere();
        QCOMPARE(world.onServiceWith(world.chores, QStringLiteral("Alpha task")), 1);
        for (const QUuid& boardId : {world.plans, world.chores}) {
            for (Computer* computer : {&a, &b}) {
                const QString wrong = differsWhollyFromService(world, *computer, boardId);
                QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            }
        }
    }
};

QTEST_GUILESS_MAIN(ChangeDuringSyncTest)
#include "ChangeDuringSyncTest.moc"

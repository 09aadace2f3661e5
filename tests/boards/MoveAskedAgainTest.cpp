#include "TwoComputers.h"
#include "support/OneWriteRefused.h"
#include "support/RefusedWrites.h"
#include "support/WaitUntil.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

// How the move is cut off before its outcome is stored.
enum class Cut {
    kill,       // the app is killed while the move's request is out
    answerLost, // its answer is lost, and the target board cannot be asked either
};

// What the service does with the move's request.
enum class Fate { applied, notApplied };

// What happens before Alice's computer syncs Plans again.
enum class Later {
    nothing,
    bobEdits,             // Bob rewrites the card, on the board it is on
    bobDeletes,
    bobMovesOn,           // Bob moves it to Third, whose revisions run ahead of the other boards'
    bobMovesOnAlike,      // the same, Third's revisions numbered as Plans' are
    aliceLeavesPlans,     // Alice is removed from Plans; she has an unsent edit on Chores
    aliceLeavesChores,    // Alice is removed from Chores
    choresDeleted,        // Chores is deleted on the service
    aliceEditsOffline,    // Alice rewrites the card while offline
    aliceFinishesOffline, // Alice marks it done in an edit while offline
    aliceAssignsOffline,  // Alice gives it to Bob while offline
    aliceArchivesOffline, // Alice archives it while offline
    aliceChangesAll,      // Alice rewrites, finishes, assigns and archives it while offline
    bobMovesBack,         // Bob moves the card back to Plans: from Chores, or to Chores and back
    bobMovesOnAndBack,    // Bob moves it on to Third, then back to Plans
};

// How Alice's computer meets the service again.
enum class Finish { sync, signOut };

// What stands in the way of a scenario, at each point in turn.
enum class Hazard { none, writeRefused, killed };

ScriptedResponse serverError()
{
    return ScriptedResponse::json(500, QJsonObject{{QStringLiteral("code"), QStringLiteral("SERVER_ERROR")},
                                                   {QStringLiteral("message"), QStringLiteral("Server exploded")}});
}

const QString alpha = QStringLiteral("Alpha task");
const QString bobsText = QStringLiteral("Alpha task, rewritten elsewhere");
const QString alicesText = QStringLiteral("Alpha task, rewritten offline");
const QString bravo = QStringLiteral("Bravo task");
const QString bravoEdited = QStringLiteral("Bravo task, edited offline");

// Where the card ends on the service, with which text, and what Alice is told.
struct Outcome {
    std::optional<QString> board; // the board's name; none: deleted
    QString text;
    QString told;
    // What Alice set offline, kept to the end.
    ItemStatus status;
    bool toBob;
    bool archived;
    // Also true: the words of a later sync that found the target gone from
    // this computer first.
    QString orTold;

    Outcome(std::optional<QString> board = std::nullopt, QString text = {}, QString told = {},
            ItemStatus status = ItemStatus::todo, bool toBob = false, bool archived = false, QString orTold = {})
        : board(std::move(board))
        , text(std::move(text))
        , told(std::move(told))
        , status(status)
        , toBob(toBob)
        , archived(archived)
        , orTold(std::move(orTold))
    {
    }

    // The card is named by its words when it is told of: its text then,
    // whichever it was, as each of its texts opens with the first.
    qsizetype timesTold(const Computer& computer) const
    {
        const QString named = QStringLiteral("\u201C%1\u201D");
        QStringList around = told.split(named.arg(alpha));
        for (QString& part : around)
            part = QRegularExpression::escape(part);
        const QRegularExpression sentence(
            around.join(named.arg(QRegularExpression::escape(alpha) + QStringLiteral("[^\u201D]*"))));
        return std::count_if(computer.toastLog.cbegin(), computer.toastLog.cend(),
                             [&](const Toast& toast) { return sentence.match(toast.message).hasMatch(); });
    }

    bool toldTo(const Computer& computer) const
    {
        return timesTold(computer) > 0 || (!orTold.isEmpty() && computer.told(orTold));
    }
};

// How a toast that tells of another card first names this outcome.
QString briefOf(const QString& told)
{
    if (told.endsWith(QStringLiteral(" now, where you moved it.")))
        return told.chopped(QStringLiteral(", where you moved it.").size());
    if (told.contains(QStringLiteral(" is back on ")))
        return told.section(QLatin1Char(':'), 0, 0);
    if (told.contains(QStringLiteral(" now: it was moved there on another computer.")))
        return told.section(QStringLiteral(" is on "), 0, 0) + QStringLiteral(" was moved to ")
               + told.section(QStringLiteral(" is on "), 1).section(QStringLiteral(" now:"), 0, 0);
    return told.chopped(1);
}

Outcome expectedOutcome(Later later, Fate fate)
{
    const bool applied = fate == Fate::applied;
    const QString onChores = QStringLiteral("\u201CAlpha task\u201D is on \u201CChores\u201D now, where you moved it.");
    const QString staysOnPlans = QStringLiteral(
        "\u201CAlpha task\u201D stays on \u201CPlans\u201D: the board you moved it to is no longer on this computer.");
    switch (later) {
    case Later::nothing: return {QStringLiteral("Chores"), alpha, onChores};
    case Later::bobEdits: return {QStringLiteral("Chores"), bobsText, onChores};
    case Later::aliceEditsOffline: return {QStringLiteral("Chores"), alicesText, onChores};
    case Later::aliceFinishesOffline: return {QStringLiteral("Chores"), alpha, onChores, ItemStatus::done};
    case Later::aliceAssignsOffline: return {QStringLiteral("Chores"), alpha, onChores, ItemStatus::todo, true};
    case Later::aliceArchivesOffline:
        return {QStringLiteral("Chores"), alpha, onChores, ItemStatus::todo, false, true};
    case Later::aliceChangesAll:
        return {QStringLiteral("Chores"), alicesText, onChores, ItemStatus::done, true, true};
    case Later::bobMovesBack:
    case Later::bobMovesOnAndBack:
        // Made and then moved back, Bob's later move stands; never made,
        // and the item never came to Chores, Alice's move is made.
        if (applied || later == Later::bobMovesBack)
            return {QStringLiteral("Plans"), alpha,
                    QStringLiteral("\u201CAlpha task\u201D is back on \u201CPlans\u201D: it was moved there on another "
                                   "computer after your move.")};
        return {QStringLiteral("Chores"), alpha, onChores};
    case Later::bobDeletes:
        return {std::nullopt, alpha, QStringLiteral("\u201CAlpha task\u201D was deleted on another computer.")};
    case Later::bobMovesOn:
    case Later::bobMovesOnAlike:
        return {QStringLiteral("Third"), alpha,
                QStringLiteral("\u201CAlpha task\u201D is on \u201CThird\u201D now: it was moved there on another computer.")};
    case Later::aliceLeavesPlans:
        return {applied ? QStringLiteral("Chores") : QStringLiteral("Plans"), alpha,
                QStringLiteral("Access to \"Plans\" was revoked. The board has been removed.")};
    case Later::aliceLeavesChores:
        if (applied)
            return {QStringLiteral("Chores"), alpha,
                    QStringLiteral("\u201CAlpha task\u201D is no longer on \u201CPlans\u201D, and access to \u201CChores\u201D, "
                                   "where you moved it, was revoked.")};
        return {QStringLiteral("Plans"), alpha,
                QStringLiteral("Access to \u201CChores\u201D was revoked, so \u201CAlpha task\u201D could not move there. "
                               "It stays on \u201CPlans\u201D."),
                ItemStatus::todo, false, false, staysOnPlans};
    case Later::choresDeleted:
        if (applied)
            return {std::nullopt, alpha,
                    QStringLiteral("\u201CAlpha task\u201D is no longer on \u201CPlans\u201D, and \u201CChores\u201D, where "
                                   "you moved it, is no longer on the server.")};
        return {QStringLiteral("Plans"), alpha,
                QStringLiteral("\u201CChores\u201D is no longer on the server, so \u201CAlpha task\u201D could not move "
                               "there. It stays on \u201CPlans\u201D."),
                ItemStatus::todo, false, false, staysOnPlans};
    }
    return {};
}

// Alice, Bob, Plans, Chores and Third, and the card "Alpha task" on Plans
// that Alice moves to Chores.
struct MoveWorld {
    TwoComputers world;
    QUuid third;
    Item alphaItem;
    Item bravoItem;

    explicit MoveWorld(bool revisionsAlike)
    {
        // A card is Plans' first: its revision there is 1, and so is the
        // first arrival's on a Third without filler.
        third = world.addSharedBoard(QStringLiteral("Third"), revisionsAlike ? 0 : 3);
        alphaItem = world.shared(world.plans, alpha);
        bravoItem = world.shared(world.chores, bravo);
        for (const QUuid& boardId : {world.chores, third}) {
            if (!world.a.sync(boardId))
                qFatal("Alice's computer could not sync a board");
        }
    }

    Computer& alice() { return world.a; }
    Computer& bob() { return world.b; }
    QString movePath() const { return world.itemPath(world.chores, alphaItem.id); }
    QUuid boardNamed(const QString& name) const
    {
        return name == QStringLiteral("Plans") ? world.plans : name == QStringLiteral("Chores") ? world.chores : third;
    }

    // Alice drags the card onto Chores, and the move is cut off.
    bool cutMove(Cut cut, Fate fate)
    {
        Computer& a = alice();
        const QString path = movePath();
        if (cut == Cut::answerLost) {
            if (fate == Fate::applied)
                world.loseMoveUnconfirmed(world.chores, alphaItem.id);
            else {
                world.service.stallNext("PATCH", path);
                world.service.failNext("POST", QStringLiteral("/api/boards/%1/sync").arg(uuidText(world.chores)),
                                       serverError());
            }
            const BoardViewModel::MoveResult result
                = QCoro::waitFor(a.vm().moveItem(alphaItem.id, a.board(world.plans), a.board(world.chores), a.context()));
            return result.message.startsWith(QStringLiteral("The server did not confirm the move."));
        }
        if (fate == Fate::applied)
            world.service.holdNextAnswer("PATCH", path);
        else
            world.service.failNext("PATCH", path, heldUnreadableAnswer());
        const QMetaObject::Connection killing = QObject::connect(
            &world.service.http(), &FakeService::requestReceived, &world.service, [&](const RecordedRequest& request) {
                if (request.method == "PATCH" && request.path == path)
                    a.keepWhatAKillLeaves();
            });
        QCoro::Task<BoardViewModel::MoveResult> move
            = a.vm().moveItem(alphaItem.id, a.board(world.plans), a.board(world.chores), a.context());
        const bool sent = waitUntil([&] { return world.service.http().count("PATCH", path) == 1; });
        QObject::disconnect(killing);
        a.restartAfterKill(); // nothing of that launch goes on, nor sends anything more
        world.service.releaseHeldAnswers();
        QCoro::waitFor(std::move(move));
        return sent;
    }

    // What happens before Alice's computer syncs Plans again.
    bool happenLater(Later later, Fate fate)
    {
        Computer& b = bob();
        const QUuid where = fate == Fate::applied ? world.chores : world.plans;
        switch (later) {
        case Later::nothing: return true;
        case Later::bobEdits: return bobRewrites(where);
        case Later::bobDeletes:
            if (!b.sync(where))
                return false;
            QCoro::waitFor(b.vm().deleteItem(b.item(where, alphaItem.id), b.board(where), b.context()));
            return !world.service.item(where, alphaItem.id).has_value();
        case Later::bobMovesOn:
        case Later::bobMovesOnAlike:
            if (!b.sync(where) || !b.sync(third))
                return false;
            return !QCoro::waitFor(b.vm().moveItem(alphaItem.id, b.board(where), b.board(third), b.context())).isError;
        case Later::aliceLeavesPlans:
            // An edit of hers on Chores waits to go up meanwhile.
            if (!editOffline(world.chores, bravoItem.id, bravoEdited))
                return false;
            world.service.removeMember(world.plans, world.alice);
            return true;
        case Later::aliceLeavesChores: world.service.removeMember(world.chores, world.alice); return true;
        case Later::choresDeleted: world.service.removeBoard(world.chores); return true;
        case Later::aliceEditsOffline: return editOffline(world.plans, alphaItem.id, alicesText);
        case Later::aliceFinishesOffline: return changeOffline({Change::status});
        case Later::aliceAssignsOffline: return changeOffline({Change::assignee});
        case Later::aliceArchivesOffline: return changeOffline({Change::archive});
        case Later::aliceChangesAll:
            return changeOffline({Change::text, Change::status, Change::assignee, Change::archive});
        case Later::bobMovesBack:
            if (fate == Fate::applied)
                return bobMoves({world.chores, world.plans});
            return bobMoves({world.plans, world.chores, world.plans});
        case Later::bobMovesOnAndBack:
            if (fate == Fate::applied)
                return bobMoves({world.chores, third, world.plans});
            return bobMoves({world.plans, third, world.plans});
        }
        return false;
    }

    // Bob rewrites the card on the board it is on.
    bool bobRewrites(const QUuid& where)
    {
        Computer& b = bob();
        if (!b.sync(where))
            return false;
        Item edited = b.item(where, alphaItem.id);
        edited.content = bobsText;
        return QCoro::waitFor(b.vm().updateItem(edited, b.board(where), b.context()));
    }

    // Alice rewrites the card offline, and Bob rewrites it wherever the
    // service holds it: its words change once more when the service's copy
    // replaces hers.
    bool bothRewrite()
    {
        if (!editOffline(world.plans, alphaItem.id, alicesText))
            return false;
        for (const QUuid& boardId : {world.plans, world.chores, third}) {
            if (world.service.item(boardId, alphaItem.id))
                return bobRewrites(boardId);
        }
        return false;
    }

    // Bob moves the card along the boards, from the first.
    bool bobMoves(const QList<QUuid>& boards)
    {
        Computer& b = bob();
        for (const QUuid& boardId : boards) {
            if (!b.sync(boardId))
                return false;
        }
        for (qsizetype index = 1; index < boards.size(); ++index) {
            const BoardViewModel::MoveResult moved = QCoro::waitFor(
                b.vm().moveItem(alphaItem.id, b.board(boards.at(index - 1)), b.board(boards.at(index)), b.context()));
            if (moved.isError)
                return false;
        }
        return world.service.item(boards.last(), alphaItem.id).has_value();
    }

    enum class Change { text, status, assignee, archive };

    // Alice changes the card on Plans while her computer reaches nothing:
    // each change waits to go up.
    bool changeOffline(const QList<Change>& changes)
    {
        Computer& a = alice();
        world.service.setOffline(a.token, true);
        for (const Change change : changes) {
            Item item = a.item(world.plans, alphaItem.id);
            switch (change) {
            case Change::text:
                item.content = alicesText;
                QCoro::waitFor(a.vm().updateItem(item, a.board(world.plans), a.context()));
                break;
            case Change::status:
                // A status change alone is taken back when the service cannot
                // be reached; an edit that changes the status is kept.
                item.status = ItemStatus::done;
                QCoro::waitFor(a.vm().updateItem(item, a.board(world.plans), a.context()));
                break;
            case Change::assignee:
                item.assignee = world.bob;
                QCoro::waitFor(a.vm().updateItem(item, a.board(world.plans), a.context()));
                break;
            case Change::archive: QCoro::waitFor(a.vm().archiveItem(item, a.board(world.plans), a.context())); break;
            }
        }
        world.service.setOffline(a.token, false);
        const std::optional<LocalItem> stored = a.stored(alphaItem.id);
        return stored && !stored->didSync;
    }

    // Alice rewrites an item while her computer reaches nothing: the edit
    // waits to go up.
    bool editOffline(const QUuid& boardId, const QUuid& itemId, const QString& text)
    {
        Computer& a = alice();
        world.service.setOffline(a.token, true);
        Item edited = a.item(boardId, itemId);
        edited.content = text;
        QCoro::waitFor(a.vm().updateItem(edited, a.board(boardId), a.context()));
        world.service.setOffline(a.token, false);
        return !a.stored(itemId)->didSync;
    }

    // Alice's computer syncs Plans first, as the issue of the move is its;
    // then her list and every board she holds; then both computers, until
    // nothing changes.
    void syncAfterwards()
    {
        Computer& a = alice();
        QCoro::waitFor(a.vm().refreshAllBoards(a.context(), false));
        for (int round = 0; round < 2; ++round) {
            for (Computer* computer : {&world.a, &world.b}) {
                QCoro::waitFor(computer->vm().refreshAllBoards(computer->context(), false));
                for (const QUuid& boardId : {world.plans, world.chores, third})
                    computer->sync(boardId);
            }
        }
    }

    // What every place holds once the boards have synced, against what
    // should; empty when all is well.
    QString judge(const Outcome& expected, bool signedOut)
    {
        QStringList problems;
        // On the service: the card once, where the last change put it.
        for (const QString& name : {QStringLiteral("Plans"), QStringLiteral("Chores"), QStringLiteral("Third")}) {
            const std::optional<RemoteItem> held = world.service.item(boardNamed(name), alphaItem.id);
            if (held.has_value() != (expected.board == name))
                problems.append(QStringLiteral("the service %1 the card on %2").arg(held ? "holds" : "lacks", name));
            else if (held && held->content != expected.text)
                problems.append(QStringLiteral("the card on %1 reads \"%2\"").arg(name, held->content));
            else if (held && held->status != itemStatusText(expected.status))
                problems.append(QStringLiteral("the card on %1 is %2").arg(name, held->status));
            else if (held && (held->assignee == world.bob) != expected.toBob)
                problems.append(QStringLiteral("the card on %1 is %2 Bob's").arg(name, expected.toBob ? "not" : "now"));
            else if (held && held->archivedAt.has_value() != expected.archived)
                problems.append(QStringLiteral("the card on %1 is %2").arg(name, expected.archived ? "not archived" : "archived"));
        }
        if (std::optional<RemoteItem> bravoThere = world.service.item(world.chores, bravoItem.id);
            bravoThere && bravoThere->content != bravo && bravoThere->content != bravoEdited)
            problems.append(QStringLiteral("Bravo reads \"%1\"").arg(bravoThere->content));
        if (signedOut)
            return problems.join(QStringLiteral("; "));

        for (Computer* computer : {&world.a, &world.b}) {
            const QUuid user = computer == &world.a ? world.alice : world.bob;
            for (const QUuid& boardId : {world.plans, world.chores, third}) {
                const bool member = world.service.hasMember(boardId, user);
                if (computer->vm().board(boardId).has_value() != member) {
                    problems.append(QStringLiteral("%1 %2 %3")
                                        .arg(computer->token, member ? "lost a board it has:" : "keeps a board it lost:",
                                             world.service.boardName(boardId).value_or(QStringLiteral("Chores"))));
                    continue;
                }
                if (!member)
                    continue;
                if (const QString wrong = differsWhollyFromService(world, *computer, boardId); !wrong.isEmpty())
                    problems.append(QStringLiteral("%1 on %2: %3")
                                        .arg(computer->token, *world.service.boardName(boardId), wrong));
            }
        }
        return problems.join(QStringLiteral("; "));
    }
};

} // namespace

Q_DECLARE_METATYPE(Cut)
Q_DECLARE_METATYPE(Fate)
Q_DECLARE_METATYPE(Later)
Q_DECLARE_METATYPE(Finish)
Q_DECLARE_METATYPE(Hazard)

// Alice moves the card "Alpha task" from Plans to Chores, and the move is
// cut off before its outcome is stored: the app killed while the request is
// out, or the answer lost; the service made the move or did not. Before
// Alice's computer meets the service again, Bob edits, deletes or moves the
// card on, Alice loses a board, Chores is deleted, or Alice edits the card
// offline. Her next sync of Plans settles the move by what the service
// holds then: the card ends where the last change put it, with the last
// text, each computer holds what the service holds, nobody loses a board
// they still have, and Alice hears what became of her move.
class MoveAskedAgainTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RefusedWrites::install(); // the store writers' connections count too
    }

    void aMoveCutOffIsSettledByWhatTheServiceHoldsNow_data()
    {
        QTest::addColumn<Cut>("cut");
        QTest::addColumn<Fate>("fate");
        QTest::addColumn<Later>("later");
        QTest::addColumn<Finish>("finish");
        const QList<std::pair<Later, const char*>> laters{
            {Later::nothing, "nothing else"},
            {Later::bobEdits, "Bob edits it"},
            {Later::bobDeletes, "Bob deletes it"},
            {Later::bobMovesOn, "Bob moves it on to Third"},
            {Later::bobMovesOnAlike, "Bob moves it on to Third, revisions alike"},
            {Later::aliceLeavesPlans, "Alice is removed from Plans"},
            {Later::aliceLeavesChores, "Alice is removed from Chores"},
            {Later::choresDeleted, "Chores is deleted"},
            {Later::aliceEditsOffline, "Alice edits it offline"},
            {Later::aliceFinishesOffline, "Alice marks it done offline"},
            {Later::aliceAssignsOffline, "Alice gives it to Bob offline"},
            {Later::aliceArchivesOffline, "Alice archives it offline"},
            {Later::aliceChangesAll, "Alice changes every field offline"},
            {Later::bobMovesBack, "Bob moves it back"},
            {Later::bobMovesOnAndBack, "Bob moves it on to Third and back"},
        };
        for (const Cut cut : {Cut::kill, Cut::answerLost}) {
            for (const Fate fate : {Fate::applied, Fate::notApplied}) {
                for (const auto& [later, laterName] : laters) {
                    QTest::addRow("%s, %s, %s", cut == Cut::kill ? "killed" : "answer lost",
                                  fate == Fate::applied ? "applied" : "not applied", laterName)
                        << cut << fate << later << Finish::sync;
                }
            }
        }
        // A sign-out in place of the sync: it finishes the move before the boards go.
        for (const Fate fate : {Fate::applied, Fate::notApplied}) {
            for (const auto& [later, laterName] : laters) {
                if (later == Later::aliceLeavesPlans || later == Later::aliceEditsOffline
                    || later == Later::aliceFinishesOffline || later == Later::aliceAssignsOffline
                    || later == Later::aliceArchivesOffline)
                    continue;
                QTest::addRow("killed, %s, %s, then a sign-out", fate == Fate::applied ? "applied" : "not applied",
                              laterName)
                    << Cut::kill << fate << later << Finish::signOut;
            }
        }
    }

    void aMoveCutOffIsSettledByWhatTheServiceHoldsNow()
    {
        QFETCH(Cut, cut);
        QFETCH(Fate, fate);
        QFETCH(Later, later);
        QFETCH(Finish, finish);
        MoveWorld world(later == Later::bobMovesOnAlike);
        QVERIFY(world.cutMove(cut, fate));
        QVERIFY(world.happenLater(later, fate));
        Computer& alice = world.alice();

        if (finish == Finish::signOut) {
            QCoro::waitFor(alice.vm().uploadUnsyncedCloudChanges(alice.context()));
            QCOMPARE(alice.vm().unsyncedCloudChangeCount(alice.context()), 0);
            QVERIFY(QCoro::waitFor(alice.vm().clearCloudData(alice.context())));
        } else {
            alice.sync(world.world.plans);
            world.syncAfterwards();
        }

        const Outcome expected = expectedOutcome(later, fate);
        const QString problems = world.judge(expected, finish == Finish::signOut);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QVERIFY2(expected.toldTo(alice), qPrintable(QStringLiteral("she was told: ") + alice.lastToast()));
        if (later == Later::aliceLeavesPlans)
            QCOMPARE(world.world.service.item(world.world.chores, world.bravoItem.id)->content, bravoEdited);
    }

    // The same, with each write of the sync that settles the move refused
    // in turn: a later sync settles it all the same, and Alice hears what
    // became of her move once. Where she rewrote the card offline and Bob
    // rewrote it too, the later pass names the card by Bob's words, the
    // refused one by hers.
    void eachWriteOfTheSettlingSyncRefused_data()
    {
        QTest::addColumn<Fate>("fate");
        QTest::addColumn<Later>("later");
        QTest::addColumn<bool>("bothRewrite");
        for (const Fate fate : {Fate::applied, Fate::notApplied}) {
            const char* fateName = fate == Fate::applied ? "applied" : "not applied";
            QTest::addRow("%s, nothing else", fateName) << fate << Later::nothing << false;
            QTest::addRow("%s, Bob edits it", fateName) << fate << Later::bobEdits << false;
            QTest::addRow("%s, Bob moves it on", fateName) << fate << Later::bobMovesOnAlike << false;
            QTest::addRow("%s, Bob deletes it", fateName) << fate << Later::bobDeletes << false;
            QTest::addRow("%s, Alice edits it offline", fateName) << fate << Later::aliceEditsOffline << false;
            QTest::addRow("%s, Alice changes every field offline", fateName) << fate << Later::aliceChangesAll << false;
            QTest::addRow("%s, Bob moves it back", fateName) << fate << Later::bobMovesBack << false;
            QTest::addRow("%s, Alice is removed from Chores", fateName) << fate << Later::aliceLeavesChores << false;
            QTest::addRow("%s, Chores is deleted", fateName) << fate << Later::choresDeleted << false;
            QTest::addRow("%s, both rewrite it", fateName) << fate << Later::nothing << true;
            QTest::addRow("%s, Bob moves it on, both rewrite it", fateName) << fate << Later::bobMovesOnAlike << true;
            QTest::addRow("%s, Bob moves it back, both rewrite it", fateName) << fate << Later::bobMovesBack << true;
        }
    }

    void eachWriteOfTheSettlingSyncRefused()
    {
        QFETCH(Fate, fate);
        QFETCH(Later, later);
        QFETCH(bool, bothRewrite);
        Outcome expected = expectedOutcome(later, fate);
        if (bothRewrite)
            expected.text = bobsText; // the service's copy replaces Alice's text
        for (int write = 1;; ++write) {
            MoveWorld world(later == Later::bobMovesOnAlike);
            QVERIFY(world.cutMove(Cut::kill, fate));
            QVERIFY(world.happenLater(later, fate));
            if (bothRewrite)
                QVERIFY(world.bothRewrite());
            Computer& alice = world.alice();
            bool refused = false;
            {
                RefusedWrites writes(alice.context());
                writes.refuse(write, RefusedWrites::Refusal::alone);
                alice.sync(world.world.plans);
                refused = writes.refused() > 0;
            }
            if (!refused)
                break; // the sync made fewer writes: each has been refused
            if (bothRewrite) {
                // Where the card went syncs first: the card takes Bob's words.
                alice.sync(world.world.chores);
                alice.sync(world.third);
            }
            world.syncAfterwards();
            const QString problems = world.judge(expected, false);
            QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("write %1 refused: ").arg(write) + problems));
            QVERIFY2(expected.toldTo(alice),
                     qPrintable(QStringLiteral("write %1 refused; she was told: ").arg(write) + alice.lastToast()));
            // A later pass that finds the same says nothing more.
            const qsizetype saidTimes = expected.timesTold(alice);
            QVERIFY2(saidTimes <= 1, qPrintable(QStringLiteral("write %1 refused; it was said %2 times")
                                                    .arg(write)
                                                    .arg(saidTimes)));
        }
    }

    // Alice drags the card onto Chores, then a second card after it. The
    // first move's answer is lost, and Chores, asked where the card is,
    // answers only once the second move's sync of Plans has left; that
    // sync's answer comes once the first move has said the server did not
    // confirm it. Whatever became of the first move meanwhile (made, moved
    // back, moved on, deleted), the sync tells it, once, though its answer
    // lists the card as gone from Plans; and everything ends as with no
    // sync running. So too with each write from the second drop on refused
    // in turn, or the app killed at each request it sends from then on.
    // Should Chores answer only once the second move has ended, the sync
    // leaves the card to the first move, and the next sync tells it.
    void aMoveCutOffWhileTheNextMoveSyncsIsToldOnce_data()
    {
        QTest::addColumn<Fate>("fate");
        QTest::addColumn<Later>("later");
        QTest::addColumn<Hazard>("hazard");
        QTest::addColumn<bool>("firstEndsLast");
        const QList<std::pair<Later, const char*>> laters{
            {Later::nothing, "nothing else"},
            {Later::bobMovesBack, "Bob moves it back"},
            {Later::bobMovesOn, "Bob moves it on to Third"},
            {Later::bobDeletes, "Bob deletes it"},
        };
        const QList<std::pair<Hazard, const char*>> hazards{
            {Hazard::none, ""},
            {Hazard::writeRefused, ", each write from the second drop on refused"},
            {Hazard::killed, ", killed at each request from the second drop on"},
        };
        for (const Fate fate : {Fate::applied, Fate::notApplied}) {
            const char* fateName = fate == Fate::applied ? "applied" : "not applied";
            for (const auto& [later, laterName] : laters) {
                for (const auto& [hazard, hazardName] : hazards)
                    QTest::addRow("%s, %s%s", fateName, laterName, hazardName) << fate << later << hazard << false;
                // Chores answers the first move only once the second has
                // ended: the next sync tells it.
                QTest::addRow("%s, %s, the first move ending last", fateName, laterName)
                    << fate << later << Hazard::none << true;
            }
        }
    }

    void aMoveCutOffWhileTheNextMoveSyncsIsToldOnce()
    {
        QFETCH(Fate, fate);
        QFETCH(Later, later);
        QFETCH(Hazard, hazard);
        QFETCH(bool, firstEndsLast);
        const Outcome expected = expectedOutcome(later, fate);
        // The scenario with the given write refused, or the app killed at
        // the given request, counted from the second drop (0: neither);
        // false when there were fewer.
        const auto scenario = [&](int at) {
            MoveWorld world(false);
            TwoComputers& two = world.world;
            Computer& alice = world.alice();
            const Item charlie = two.shared(two.plans, QStringLiteral("Charlie task"));
            const QString plansSync = QStringLiteral("/api/boards/%1/sync").arg(uuidText(two.plans));
            const QString choresSync = QStringLiteral("/api/boards/%1/sync").arg(uuidText(two.chores));

            if (fate == Fate::applied)
                two.service.loseNextAnswer("PATCH", world.movePath());
            else
                two.service.stallNext("PATCH", world.movePath());
            ScriptedResponse choresRefuses = serverError();
            two.service.failNext("POST", choresSync, choresRefuses.heldBack());
            QCoro::Task<BoardViewModel::MoveResult> first = alice.vm().moveItem(
                world.alphaItem.id, alice.board(two.plans), alice.board(two.chores), alice.context());
            if (!waitUntil([&] { return two.service.http().heldAnswerCount() == 1; }))
                qFatal("The first move never asked Chores");
            if (!world.happenLater(later, fate))
                qFatal("Bob could not change the card");

            std::optional<RefusedWrites> writes;
            if (hazard == Hazard::writeRefused) {
                writes.emplace(alice.context());
                writes->refuse(at, RefusedWrites::Refusal::alone);
            }
            int requests = 0;
            qsizetype toastsAtKill = 0;
            const QMetaObject::Connection killing = QObject::connect(
                &two.service.http(), &FakeService::requestReceived, &two.service, [&](const RecordedRequest& request) {
                    if (hazard == Hazard::killed && request.header("Authorization") == "Bearer " + alice.token.toUtf8()
                        && ++requests == at) {
                        alice.keepWhatAKillLeaves();
                        toastsAtKill = alice.toastLog.size();
                    }
                });
            two.service.holdNextAnswer("POST", plansSync);
            QCoro::Task<BoardViewModel::MoveResult> second = alice.vm().moveItem(
                charlie.id, alice.board(two.plans), alice.board(two.chores), alice.context());
            if (!waitUntil([&] { return two.service.http().heldAnswerCount() == 2 || second.isReady(); }))
                qFatal("The second move's sync never reached the service");
            std::optional<BoardViewModel::MoveResult> firstSaid;
            std::optional<BoardViewModel::MoveResult> secondSaid;
            if (second.isReady()) {
                // The store refused the second drop's record: that move is
                // not made, and the first ends as it would alone.
                if (hazard != Hazard::writeRefused)
                    qFatal("The second move ended before its sync");
                secondSaid = QCoro::waitFor(std::move(second));
                two.service.releaseHeldAnswers(); // Chores' refusal; the sync's hold goes unmet
                firstSaid = QCoro::waitFor(std::move(first));
            } else {
                // Chores' refusal, and the sync's answer, in the scenario's order.
                two.service.http().releaseHeldAnswer(firstEndsLast ? 1 : 0);
                if (firstEndsLast)
                    secondSaid = QCoro::waitFor(std::move(second));
                else
                    firstSaid = QCoro::waitFor(std::move(first));
                two.service.http().releaseHeldAnswer(0);
                if (firstEndsLast)
                    firstSaid = QCoro::waitFor(std::move(first));
                else
                    secondSaid = QCoro::waitFor(std::move(second));
            }
            QObject::disconnect(killing);
            const bool refused = writes && writes->refused() > 0;
            writes.reset();
            if ((hazard == Hazard::writeRefused && !refused) || (hazard == Hazard::killed && requests < at))
                return false;
            // With nothing in the way, the second move's sync has told it already.
            const qsizetype toldBySync = expected.timesTold(alice);
            if (hazard == Hazard::killed) {
                // What that launch did after the kill, it never said.
                alice.toastLog.erase(alice.toastLog.begin() + toastsAtKill, alice.toastLog.end());
                alice.restartAfterKill();
            }
            world.syncAfterwards();

            const QString where = hazard == Hazard::writeRefused ? QStringLiteral("write %1 refused: ").arg(at)
                                  : hazard == Hazard::killed     ? QStringLiteral("killed at request %1: ").arg(at)
                                                                 : QString();
            [&] {
                QVERIFY2(firstSaid->message.startsWith(QStringLiteral("The server did not confirm the move.")),
                         qPrintable(firstSaid->message));
                if (hazard == Hazard::none)
                    QVERIFY2(!secondSaid->isError, qPrintable(secondSaid->message));
                if (hazard == Hazard::none && !firstEndsLast) {
                    QVERIFY2(toldBySync == 1, qPrintable(QStringLiteral("the sync told it %1 times").arg(toldBySync)));
                    // The second move's words, which take the toast's
                    // place on screen, say it again.
                    QVERIFY2(secondSaid->message.contains(expected.told), qPrintable(secondSaid->message));
                }
                const QString problems = world.judge(expected, false);
                QVERIFY2(problems.isEmpty(), qPrintable(where + problems));
                // Told whole, or in a few words after the second card's
                // outcome, which a kill may leave for the same sync to tell.
                const QString brief = briefOf(expected.told);
                const qsizetype saidTimes
                    = expected.timesTold(alice)
                      + std::count_if(alice.toastLog.cbegin(), alice.toastLog.cend(), [&](const Toast& toast) {
                            return toast.message.contains(QStringLiteral("Also: ") + brief);
                        });
                QVERIFY2(saidTimes == 1, qPrintable(where + QStringLiteral("told %1 times; last: ").arg(saidTimes)
                                                    + alice.lastToast()));
            }();
            return !QTest::currentTestFailed();
        };
        if (hazard == Hazard::none) {
            scenario(0);
            return;
        }
        int at = 1;
        while (scenario(at))
            ++at;
    }

    // Bob moves the card on to Third, and a board asked where it went does
    // not answer the sync that would settle the move: the move waits, and
    // the card stays on Plans, stored and shown, until a later sync finds it.
    void aBoardThatDoesNotAnswerLeavesTheCardWhereItIs_data()
    {
        QTest::addColumn<Fate>("fate");
        QTest::addColumn<QString>("silent");
        for (const Fate fate : {Fate::applied, Fate::notApplied}) {
            for (const QString& silent : {QStringLiteral("Chores"), QStringLiteral("Third")}) {
                QTest::addRow("%s, %s does not answer", fate == Fate::applied ? "applied" : "not applied",
                              qPrintable(silent))
                    << fate << silent;
            }
        }
    }

    void aBoardThatDoesNotAnswerLeavesTheCardWhereItIs()
    {
        QFETCH(Fate, fate);
        QFETCH(QString, silent);
        MoveWorld world(false);
        QVERIFY(world.cutMove(Cut::kill, fate));
        QVERIFY(world.happenLater(Later::bobMovesOn, fate));
        Computer& alice = world.alice();
        // Every look at the board fails during the sync, the settling one included.
        const QString silentSync = QStringLiteral("/api/boards/%1/sync").arg(uuidText(world.boardNamed(silent)));
        for (int look = 0; look < 3; ++look)
            world.world.service.failNext("POST", silentSync, serverError());

        alice.sync(world.world.plans);
        world.world.service.clearFaults();
        world.world.service.http().clearScripts();

        QVERIFY2(alice.stored(world.alphaItem.id) && alice.stored(world.alphaItem.id)->boardId == world.world.plans,
                 "the card left Plans in the store");
        QVERIFY2(alice.listed(world.world.plans, world.alphaItem.id).has_value(), "the card left Plans on screen");
        world.syncAfterwards();
        const Outcome expected = expectedOutcome(Later::bobMovesOn, fate);
        const QString problems = world.judge(expected, false);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QVERIFY2(expected.toldTo(alice), qPrintable(QStringLiteral("she was told: ") + alice.lastToast()));
    }

    // Chores leaves Alice's computer at its next start (she was removed from
    // it, or it was deleted) before Plans settles the move: the move is not
    // forgotten with Chores, and Plans' sync says what became of the card.
    void aMoveOntoABoardThatLeftAtStartIsToldOf_data()
    {
        QTest::addColumn<Fate>("fate");
        QTest::addColumn<bool>("deleted");
        for (const Fate fate : {Fate::applied, Fate::notApplied}) {
            for (const bool deleted : {false, true}) {
                QTest::addRow("%s, Chores %s", fate == Fate::applied ? "applied" : "not applied",
                              deleted ? "deleted" : "revoked")
                    << fate << deleted;
            }
        }
    }

    void aMoveOntoABoardThatLeftAtStartIsToldOf()
    {
        QFETCH(Fate, fate);
        QFETCH(bool, deleted);
        MoveWorld world(false);
        QVERIFY(world.cutMove(Cut::kill, fate));
        if (deleted)
            world.world.service.removeBoard(world.world.chores);
        else
            world.world.service.removeMember(world.world.chores, world.world.alice);
        Computer& alice = world.alice();

        QCoro::waitFor(alice.vm().refreshAllBoards(alice.context(), false));
        world.syncAfterwards();

        const bool applied = fate == Fate::applied;
        const QString told = applied
                                 ? QStringLiteral("\u201CAlpha task\u201D is no longer on \u201CPlans\u201D, and the board "
                                                  "you moved it to is no longer on this computer.")
                                 : QStringLiteral("\u201CAlpha task\u201D stays on \u201CPlans\u201D: the board you moved "
                                                  "it to is no longer on this computer.");
        // Deleted with Chores, a move made took the card along.
        const Outcome expected{applied ? (deleted ? std::nullopt : std::optional<QString>(QStringLiteral("Chores")))
                                       : std::optional<QString>(QStringLiteral("Plans")),
                               alpha, told};
        const QString problems = world.judge(expected, false);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QVERIFY2(expected.toldTo(alice), qPrintable(QStringLiteral("she was told: ") + alice.lastToast()));
    }

    // The move is refused (500), and the store refuses the write that would
    // forget it: Alice hears that it failed. A sync in the same launch lets
    // it go, and it stays failed; should the app end first, the next
    // launch's sync makes it after all, and says so.
    void aMoveToldAsFailedStaysSoOrItsMakingIsTold_data()
    {
        QTest::addColumn<bool>("restartFirst");
        QTest::newRow("synced before a restart") << false;
        QTest::newRow("restarted first") << true;
    }

    void aMoveToldAsFailedStaysSoOrItsMakingIsTold()
    {
        QFETCH(bool, restartFirst);
        MoveWorld world(false);
        Computer& alice = world.alice();
        const QString path = world.movePath();
        world.world.service.failNext("PATCH", path, serverError());
        std::unique_ptr<OneWriteRefused> forgettingRefused;
        const QMetaObject::Connection watching = QObject::connect(
            &world.world.service.http(), &FakeService::requestReceived, &world.world.service,
            [&](const RecordedRequest& request) {
                if (request.method == "PATCH" && request.path == path && !forgettingRefused)
                    forgettingRefused = std::make_unique<OneWriteRefused>(alice.context().handle(), 1);
            });
        const BoardViewModel::MoveResult result = QCoro::waitFor(alice.vm().moveItem(
            world.alphaItem.id, alice.board(world.world.plans), alice.board(world.world.chores), alice.context()));
        QObject::disconnect(watching);
        QCOMPARE(result.message, QStringLiteral("Network error: could not move item"));
        QVERIFY(forgettingRefused && forgettingRefused->refused());
        forgettingRefused.reset();

        if (!restartFirst)
            QVERIFY(alice.sync(world.world.plans));
        alice.restart();
        QVERIFY(alice.sync(world.world.plans));
        world.syncAfterwards();

        const Outcome made = expectedOutcome(Later::nothing, Fate::notApplied);
        const Outcome expected = restartFirst ? made : Outcome{QStringLiteral("Plans"), alpha, QString()};
        const QString problems = world.judge(expected, false);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QCOMPARE(alice.told(made.told), restartFirst);
    }
};

QTEST_GUILESS_MAIN(MoveAskedAgainTest)
#include "MoveAskedAgainTest.moc"

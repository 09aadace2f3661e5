#include "TwoComputers.h"
#include "support/OneWriteRefused.h"
#include "support/RefusedWrites.h"
#include "support/RefusingVfs.h"
#include "support/WaitUntil.h"

#include "model/ItemTransfer.h"

#include <QJsonObject>
#include <QTest>

#include <algorithm>

using namespace pellor;
using namespace pellor::test;

namespace {

// How the app ends while a change's request is out.
enum class Ending { quit, kill };

// What the service does with the request that is out.
enum class Fate { applied, notApplied };

// What becomes of a merge's change of the item merged into.
enum class MergeFate {
    answerLost,      // applied, and its answer lost
    neverApplied,    // not applied, and no answer the client can read
    refusedKeptHere, // 500, and the write that would take the merge back refused
    answeredNotStored, // applied and answered, and the write of the answer refused
    killedApplied,   // the app killed while it is out; the service applies it
    killedNotApplied,
};

// What meets the merge before the boards sync again.
enum class Meeting {
    bobDeletesTarget,
    bobEditsTarget,
    bobMovesTarget, // to Chores
    bobDeletesSource,
    bobEditsSource,
    bobMovesSource, // to Chores
    aliceDeletesTarget, // her deletion of the merged item, answered 500
    aliceEditsTarget,   // her own edit of the merged text, made offline, dropping what was merged
};

// What becomes of a merge of an item that another merge waits for.
enum class LaterMerge {
    answered,
    firstWriteRefused,    // the write that stores both halves
    answerLost,           // its change applied, the answer lost
    refused,              // its change answered 500: taken back
    refusedKeptHere,      // answered 500, the take-back refused by the store
    answeredNotStored,    // the write of the answer refused by the store
    deletionRefused,      // the deletion of the item merged away answered 500
    deletionNotStored,    // the deletion answered, its write refused by the store
    killedChangeApplied,  // the app killed while the change is out; the service applies it
    killedChangeNotApplied,
    killedDeletionApplied, // the app killed while the deletion is out
    killedDeletionNotApplied,
};

// What another member does around a merge of a merged item.
enum class Around {
    nothing,
    bobEditsLastTargetBefore,  // before the later merge: its change meets a conflict
    bobEditsFirstTargetBefore, // before the later merge
    bobEditsLastTargetAfter,   // after it, on whatever the service holds then
    bobDeletesLastTargetAfter,
};

// What another member does meanwhile.
enum class Meanwhile { nothing, bobEdits, bobDeletes, bobMoves };

// How the board a move goes to leaves this computer while the move is out.
enum class Leaving { revoked, deletedHere, signedOut };

ScriptedResponse serverError()
{
    return ScriptedResponse::json(500, QJsonObject{{QStringLiteral("code"), QStringLiteral("SERVER_ERROR")},
                                                   {QStringLiteral("message"), QStringLiteral("Server exploded")}});
}

// The items on the service's board whose text holds `words`.
int holdingOnService(TwoComputers& world, const QUuid& boardId, const QString& words)
{
    const QList<RemoteItem> items = world.service.items(boardId);
    return int(std::count_if(items.cbegin(), items.cend(),
                             [&](const RemoteItem& item) { return item.content.contains(words); }));
}

bool carriesAnAdd(const RecordedRequest& request, const QUuid& boardId)
{
    return request.method == "POST" && request.path.startsWith(QStringLiteral("/api/boards/%1/items/").arg(uuidText(boardId)));
}

} // namespace

Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(Fate)
Q_DECLARE_METATYPE(MergeFate)
Q_DECLARE_METATYPE(Meeting)
Q_DECLARE_METATYPE(LaterMerge)
Q_DECLARE_METATYPE(Around)
Q_DECLARE_METATYPE(Leaving)
Q_DECLARE_METATYPE(Meanwhile)

// Changes of two steps, or met by someone else's change while they are out:
// a move between cloud boards cut off by a quit or a kill, a merge that
// meets a deletion or an edit of the item merged into, or a sign-out, and a
// move onto a cloud board that leaves this computer before the move ends.
// Once the boards have synced the change is made or not, never half, never
// twice; nothing typed is lost, and what the user was told is true.
class TwoStepChangeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RefusedWrites::install(); // the store writers' connections count too
    }

    // Alice drags a card from Plans onto Chores; the app ends while the
    // move's request is out, which the service applies or never does. The
    // next start finishes the move and says so. Should Bob have edited the
    // card in the meantime, the card moves with his text; should he have
    // deleted it, she is told so.
    void aMoveBetweenCloudBoardsCutOffIsMadeAfterTheNextStart_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<Fate>("fate");
        QTest::addColumn<Meanwhile>("meanwhile");
        for (const Ending ending : {Ending::quit, Ending::kill}) {
            const char* how = ending == Ending::quit ? "quit" : "kill";
            QTest::addRow("%s, applied", how) << ending << Fate::applied << Meanwhile::nothing;
            QTest::addRow("%s, not applied", how) << ending << Fate::notApplied << Meanwhile::nothing;
            QTest::addRow("%s, not applied, Bob edits it meanwhile", how)
                << ending << Fate::notApplied << Meanwhile::bobEdits;
            QTest::addRow("%s, not applied, Bob deletes it meanwhile", how)
                << ending << Fate::notApplied << Meanwhile::bobDeletes;
            QTest::addRow("%s, not applied, Bob moves it there himself", how)
                << ending << Fate::notApplied << Meanwhile::bobMoves;
        }
    }

    void aMoveBetweenCloudBoardsCutOffIsMadeAfterTheNextStart()
    {
        QFETCH(Ending, ending);
        QFETCH(Fate, fate);
        QFETCH(Meanwhile, meanwhile);
        const bool bobEdits = meanwhile == Meanwhile::bobEdits;
        TwoComputers world;
        Computer& alice = world.a;
        const QString content = QStringLiteral("tune the piano");
        const Item item = world.shared(world.plans, content);
        QVERIFY(alice.sync(world.chores));
        const QString path = world.itemPath(world.chores, item.id);
        if (fate == Fate::applied)
            world.service.holdNextAnswer("PATCH", path);
        else
            world.service.failNext("PATCH", path, heldUnreadableAnswer());
        const QMetaObject::Connection killing = QObject::connect(
            &world.service.http(), &FakeService::requestReceived, &world.service, [&](const RecordedRequest& request) {
                if (ending == Ending::kill && request.method == "PATCH" && request.path == path)
                    alice.keepWhatAKillLeaves();
            });

        QCoro::Task<BoardViewModel::MoveResult> move
            = alice.vm().moveItem(item.id, alice.board(world.plans), alice.board(world.chores), alice.context());
        QVERIFY(waitUntil([&] { return world.service.http().count("PATCH", path) == 1; }));
        QObject::disconnect(killing);
        // Nothing of this launch goes on, nor sends anything more.
        if (ending == Ending::quit)
            alice.harness->engine.reset();
        else
            alice.restartAfterKill();
        world.service.releaseHeldAnswers();
        QCoro::waitFor(std::move(move));
        if (ending == Ending::quit)
            alice.restart();

        const QString bobsText = QStringLiteral("tune the piano and the harp");
        if (bobEdits) {
            Item bobs = world.b.item(world.plans, item.id);
            bobs.content = bobsText;
            QVERIFY(QCoro::waitFor(world.b.vm().updateItem(bobs, world.b.board(world.plans), world.b.context())));
        } else if (meanwhile == Meanwhile::bobDeletes) {
            QCoro::waitFor(world.b.vm().deleteItem(world.b.item(world.plans, item.id), world.b.board(world.plans),
                                                   world.b.context()));
        } else if (meanwhile == Meanwhile::bobMoves) {
            QVERIFY(world.b.sync(world.chores));
            QVERIFY(!QCoro::waitFor(world.b.vm().moveItem(item.id, world.b.board(world.plans),
                                                          world.b.board(world.chores), world.b.context()))
                         .isError);
        }
        QVERIFY(alice.refreshEverything({world.plans, world.chores}));
        world.syncEverywhere(2);

        if (meanwhile == Meanwhile::bobDeletes) {
            for (const QUuid& boardId : {world.plans, world.chores})
                QVERIFY(!world.service.item(boardId, item.id).has_value());
            for (Computer* computer : {&world.a, &world.b})
                QVERIFY(!computer->stored(item.id).has_value());
            QVERIFY2(alice.told(QStringLiteral("\u201Ctune the piano\u201D was deleted on another computer")),
                     qPrintable(alice.lastToast()));
            return;
        }

        // Bob's edit goes with the card: the move is asked again of the card
        // as the service holds it.
        const QUuid endsOn = world.chores;
        const QUuid leftBehind = world.plans;
        const QString text = bobEdits ? bobsText : content;
        QCOMPARE(world.onServiceWith(endsOn, text), 1);
        QCOMPARE(world.service.item(leftBehind, item.id).has_value(), false);
        for (Computer* computer : {&world.a, &world.b}) {
            QCOMPARE(computer->stored(item.id)->boardId, endsOn);
            QCOMPARE(computer->listedWith(endsOn, text), 1);
            QCOMPARE(computer->listedWith(leftBehind, text), 0);
            for (const QUuid& boardId : {world.plans, world.chores}) {
                const QString wrong = differsFromService(world, *computer, boardId);
                QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            }
        }
        QVERIFY2(!alice.told(QStringLiteral("could not move")), qPrintable(alice.lastToast()));
        QVERIFY2(alice.told(QStringLiteral("\u201Ctune the piano\u201D is on \u201CChores\u201D now, where you moved it.")),
                 qPrintable(alice.lastToast()));
    }

    // Alice merges "book the ferry" into "plan the trip" on Plans; the
    // merge's change of "plan the trip" is cut off one way or another, and
    // before the boards sync again Bob deletes or edits "plan the trip", or
    // Alice deletes it herself. After the syncs the merge is whole, or not
    // made at all with "book the ferry" back and Alice told: the text of
    // "book the ferry" is on the service once, never lost and never twice;
    // only Alice's own deletion takes it away, with the item it was merged
    // into. Both computers hold what the service holds.
    void aMergeMetByAnotherChangeEndsWholeOrNotAtAll_data()
    {
        QTest::addColumn<MergeFate>("fate");
        QTest::addColumn<Meeting>("meeting");
        const QList<std::pair<MergeFate, const char*>> fates{
            {MergeFate::answerLost, "its answer lost"},
            {MergeFate::neverApplied, "never applied"},
            {MergeFate::refusedKeptHere, "refused, the take-back refused by the store"},
            {MergeFate::answeredNotStored, "answered, the answer refused by the store"},
            {MergeFate::killedApplied, "killed while out, applied"},
            {MergeFate::killedNotApplied, "killed while out, not applied"},
        };
        const QList<std::pair<Meeting, const char*>> meetings{
            {Meeting::bobDeletesTarget, "Bob deletes the item merged into"},
            {Meeting::bobEditsTarget, "Bob edits the item merged into"},
            {Meeting::bobMovesTarget, "Bob moves the item merged into to Chores"},
            {Meeting::bobDeletesSource, "Bob deletes the item merged away"},
            {Meeting::bobEditsSource, "Bob edits the item merged away"},
            {Meeting::bobMovesSource, "Bob moves the item merged away to Chores"},
            {Meeting::aliceDeletesTarget, "Alice deletes the item merged into, answered 500"},
            {Meeting::aliceEditsTarget, "Alice rewrites the merged text offline"},
        };
        for (const auto& [fate, fateName] : fates) {
            for (const auto& [meeting, meetingName] : meetings)
                QTest::addRow("%s, %s", fateName, meetingName) << fate << meeting;
        }
    }

    void aMergeMetByAnotherChangeEndsWholeOrNotAtAll()
    {
        QFETCH(MergeFate, fate);
        QFETCH(Meeting, meeting);
        TwoComputers world;
        Computer& alice = world.a;
        Computer& bob = world.b;
        const QString targetText = QStringLiteral("plan the trip");
        const QString sourceText = QStringLiteral("book the ferry");
        const QList<Item> items = world.shared(world.plans, {targetText, sourceText});
        const Item& target = items.at(0);
        const Item& source = items.at(1);
        const QString path = world.itemPath(world.plans, target.id);
        const bool killed = fate == MergeFate::killedApplied || fate == MergeFate::killedNotApplied;
        const QString rewritten = QStringLiteral("plan the trip: ferry booked");
        const QString bobsSourceText = QStringLiteral("take the night ferry");

        std::unique_ptr<OneWriteRefused> takeBackRefused;
        switch (fate) {
        case MergeFate::answerLost: world.service.loseNextAnswer("PATCH", path); break;
        case MergeFate::neverApplied: world.service.stallNext("PATCH", path); break;
        case MergeFate::refusedKeptHere: world.service.failNext("PATCH", path, serverError()); break;
        case MergeFate::answeredNotStored: break;
        case MergeFate::killedApplied: world.service.holdNextAnswer("PATCH", path); break;
        case MergeFate::killedNotApplied: world.service.failNext("PATCH", path, heldUnreadableAnswer()); break;
        }
        const QMetaObject::Connection watching = QObject::connect(
            &world.service.http(), &FakeService::requestReceived, &world.service, [&](const RecordedRequest& request) {
                if (request.method != "PATCH" || request.path != path)
                    return;
                if (killed)
                    alice.keepWhatAKillLeaves();
                // The next write: the take-back, or the answer.
                if ((fate == MergeFate::refusedKeptHere || fate == MergeFate::answeredNotStored) && !takeBackRefused)
                    takeBackRefused = std::make_unique<OneWriteRefused>(alice.context().handle(), 1);
            });
        QCoro::Task<> merge = alice.vm().mergeItem(ItemTransfer::fromItem(alice.item(world.plans, source.id)),
                                                   alice.item(world.plans, target.id), alice.board(world.plans),
                                                   alice.context());
        QVERIFY(waitUntil([&] { return world.service.http().count("PATCH", path) == 1; }));
        QObject::disconnect(watching);
        // Killed: nothing of this launch goes on, nor sends anything more.
        if (killed)
            alice.restartAfterKill();
        world.service.releaseHeldAnswers();
        QCoro::waitFor(std::move(merge));
        if (fate == MergeFate::refusedKeptHere || fate == MergeFate::answeredNotStored)
            QVERIFY(takeBackRefused && takeBackRefused->refused());
        takeBackRefused.reset();
        if (fate == MergeFate::answeredNotStored) {
            QVERIFY2(alice.lastToast().startsWith(QStringLiteral("Items merged here; the next sync finishes the merge on "
                                                                 "the server.")),
                     qPrintable(alice.lastToast()));
            QVERIFY(world.service.item(world.plans, source.id).has_value()); // its deletion waits for the sync
        } else if (!killed) {
            QVERIFY2(alice.lastToast().startsWith(QStringLiteral("Couldn't sync the merge. Merged locally.")),
                     qPrintable(alice.lastToast()));
        }

        switch (meeting) {
        case Meeting::bobDeletesTarget:
            QCoro::waitFor(bob.vm().deleteItem(bob.item(world.plans, target.id), bob.board(world.plans), bob.context()));
            QVERIFY(!world.service.item(world.plans, target.id).has_value());
            break;
        case Meeting::bobEditsTarget: {
            // On whatever the service holds now.
            QVERIFY(bob.sync(world.plans));
            Item edited = bob.item(world.plans, target.id);
            edited.content += QStringLiteral(" by Friday");
            QVERIFY(QCoro::waitFor(bob.vm().updateItem(edited, bob.board(world.plans), bob.context())));
            break;
        }
        case Meeting::bobMovesTarget:
        case Meeting::bobMovesSource: {
            QVERIFY(bob.sync(world.plans));
            QVERIFY(bob.sync(world.chores));
            const QUuid moved = meeting == Meeting::bobMovesTarget ? target.id : source.id;
            QVERIFY(!QCoro::waitFor(bob.vm().moveItem(moved, bob.board(world.plans), bob.board(world.chores),
                                                      bob.context()))
                         .isError);
            break;
        }
        case Meeting::bobDeletesSource:
            QCoro::waitFor(bob.vm().deleteItem(bob.item(world.plans, source.id), bob.board(world.plans), bob.context()));
            QVERIFY(!world.service.item(world.plans, source.id).has_value());
            break;
        case Meeting::bobEditsSource: {
            Item edited = bob.item(world.plans, source.id);
            edited.content = bobsSourceText;
            QVERIFY(QCoro::waitFor(bob.vm().updateItem(edited, bob.board(world.plans), bob.context())));
            break;
        }
        case Meeting::aliceDeletesTarget:
            world.service.failNext("DELETE", path, serverError());
            QCoro::waitFor(
                alice.vm().deleteItem(alice.item(world.plans, target.id), alice.board(world.plans), alice.context()));
            break;
        case Meeting::aliceEditsTarget: {
            world.service.setOffline(alice.token, true);
            Item edited = alice.item(world.plans, target.id);
            edited.content = rewritten;
            QVERIFY(QCoro::waitFor(alice.vm().updateItem(edited, alice.board(world.plans), alice.context())));
            world.service.setOffline(alice.token, false);
            break;
        }
        }
        QVERIFY(alice.refreshEverything({world.plans, world.chores}));
        world.syncEverywhere(3);

        if (meeting == Meeting::aliceDeletesTarget) {
            // Her deletion takes what was merged into the item with it.
            QCOMPARE(holdingOnService(world, world.plans, targetText), 0);
            QCOMPARE(holdingOnService(world, world.plans, sourceText), 0);
            QVERIFY(!alice.told(QStringLiteral("is back")));
        } else if (meeting == Meeting::aliceEditsTarget) {
            // Her own text stands for both: the merge is hers to rewrite.
            QCOMPARE(world.service.item(world.plans, target.id)->content, rewritten);
            QVERIFY(!world.service.item(world.plans, source.id).has_value());
            QVERIFY(!alice.told(QStringLiteral("is back")));
        } else if (meeting == Meeting::bobEditsSource) {
            // Bob's later edit of the item merged away outweighs its deletion:
            // it is back with his text, and Alice hears of it.
            QCOMPARE(world.service.item(world.plans, source.id)->content, bobsSourceText);
            QVERIFY2(alice.told(QStringLiteral("\u201Cbook the ferry\u201D, which you deleted, was changed on another "
                                               "computer and is back.")),
                     qPrintable(alice.lastToast()));
        } else {
            // Once, on whichever board holds it.
            const int held = holdingOnService(world, world.plans, sourceText) + holdingOnService(world, world.chores, sourceText);
            QCOMPARE(held, 1);
            const std::optional<RemoteItem> sourceThere = world.service.item(world.plans, source.id)
                                                              ? world.service.item(world.plans, source.id)
                                                              : world.service.item(world.chores, source.id);
            if (meeting == Meeting::bobDeletesTarget)
                QVERIFY(sourceThere.has_value()); // its text went with nothing else
            if (sourceThere) {
                QCOMPARE(sourceThere->content, sourceText);
                QVERIFY2(alice.told(QStringLiteral("\u201Cbook the ferry\u201D is back")), qPrintable(alice.lastToast()));
            }
        }
        for (Computer* computer : {&world.a, &world.b}) {
            for (const QUuid& boardId : {world.plans, world.chores}) {
                const QString wrong = differsFromService(world, *computer, boardId);
                QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            }
        }
    }

    // Alice merges "book the ferry" into "plan the trip", and the merge
    // waits: its change was applied and its answer lost, or it was never
    // applied. She then merges "plan the trip" into "pack the bags", which
    // is made, cut off or refused at any point, while Bob may edit either
    // item merged into. After the syncs "book the ferry" is gone for good,
    // its text held once: in "pack the bags" with the rest, or in "plan the
    // trip" when the later merge was not made, which she was told (unless
    // Bob deleted "pack the bags" with all it held); both computers hold
    // what the service holds, and nothing waits.
    //
    // Each way the first merge waits has a function of its own, so that
    // each runs in a part of its own.
    void aMergeOfAMergedItemWhoseAnswerWasLostEndsWhole_data() { mergeOfAMergedItemRows(MergeFate::answerLost); }
    void aMergeOfAMergedItemWhoseAnswerWasLostEndsWhole() { mergeOfAMergedItemEndsWhole(); }
    void aMergeOfAMergedItemNeverAppliedEndsWhole_data() { mergeOfAMergedItemRows(MergeFate::neverApplied); }
    void aMergeOfAMergedItemNeverAppliedEndsWhole() { mergeOfAMergedItemEndsWhole(); }

private:
    // The rows of the merges whose first merge waits as `first` says.
    static void mergeOfAMergedItemRows(MergeFate first)
    {
        QTest::addColumn<MergeFate>("first");
        QTest::addColumn<LaterMerge>("later");
        QTest::addColumn<Around>("around");
        const char* firstName
            = first == MergeFate::answerLost ? "the first merge's answer lost" : "the first merge never applied";
        const QList<std::pair<LaterMerge, const char*>> laters{
            {LaterMerge::answered, "the later one answered"},
            {LaterMerge::firstWriteRefused, "its first write refused"},
            {LaterMerge::answerLost, "its answer lost"},
            {LaterMerge::refused, "its change refused"},
            {LaterMerge::refusedKeptHere, "its change refused, the take-back refused by the store"},
            {LaterMerge::answeredNotStored, "its answer refused by the store"},
            {LaterMerge::deletionRefused, "its deletion refused"},
            {LaterMerge::deletionNotStored, "its deletion answered, the write refused by the store"},
            {LaterMerge::killedChangeApplied, "killed while its change is out, applied"},
            {LaterMerge::killedChangeNotApplied, "killed while its change is out, not applied"},
            {LaterMerge::killedDeletionApplied, "killed while its deletion is out, applied"},
            {LaterMerge::killedDeletionNotApplied, "killed while its deletion is out, not applied"},
        };
        for (const auto& [later, laterName] : laters) {
            QTest::addRow("%s, %s", firstName, laterName) << first << later << Around::nothing;
            QTest::addRow("%s, %s, then Bob edits the item merged into last", firstName, laterName)
                << first << later << Around::bobEditsLastTargetAfter;
            QTest::addRow("%s, %s, then Bob deletes the item merged into last", firstName, laterName)
                << first << later << Around::bobDeletesLastTargetAfter;
        }
        QTest::addRow("%s, Bob edits the item merged into last before the later merge", firstName)
            << first << LaterMerge::answered << Around::bobEditsLastTargetBefore;
        QTest::addRow("%s, Bob edits the item merged into first before the later merge", firstName)
            << first << LaterMerge::answered << Around::bobEditsFirstTargetBefore;
    }

    void mergeOfAMergedItemEndsWhole()
    {
        QFETCH(MergeFate, first);
        QFETCH(LaterMerge, later);
        QFETCH(Around, around);
        TwoComputers world;
        Computer& alice = world.a;
        Computer& bob = world.b;
        const QString tripText = QStringLiteral("plan the trip");
        const QString ferryText = QStringLiteral("book the ferry");
        const QString bagsText = QStringLiteral("pack the bags");
        const QList<Item> items = world.shared(world.plans, {tripText, ferryText, bagsText});
        const Item& trip = items.at(0);
        const Item& ferry = items.at(1);
        const Item& bags = items.at(2);
        const QString tripPath = world.itemPath(world.plans, trip.id);
        const QString bagsPath = world.itemPath(world.plans, bags.id);
        const auto bobEdits = [&](const QUuid& itemId) {
            QVERIFY(bob.sync(world.plans)); // on whatever the service holds now
            Item edited = bob.item(world.plans, itemId);
            edited.content += QStringLiteral(" by Friday");
            QVERIFY(QCoro::waitFor(bob.vm().updateItem(edited, bob.board(world.plans), bob.context())));
        };

        if (first == MergeFate::answerLost)
            world.service.loseNextAnswer("PATCH", tripPath);
        else
            world.service.stallNext("PATCH", tripPath);
        QCoro::waitFor(alice.vm().mergeItem(ItemTransfer::fromItem(alice.item(world.plans, ferry.id)),
                                            alice.item(world.plans, trip.id), alice.board(world.plans),
                                            alice.context()));
        QVERIFY2(alice.lastToast().startsWith(QStringLiteral("Couldn't sync the merge. Merged locally.")),
                 qPrintable(alice.lastToast()));
        if (around == Around::bobEditsLastTargetBefore)
            bobEdits(bags.id);
        else if (around == Around::bobEditsFirstTargetBefore)
            bobEdits(trip.id);

        // The later merge, cut off where the row says.
        const bool killedWithChange
            = later == LaterMerge::killedChangeApplied || later == LaterMerge::killedChangeNotApplied;
        const bool killedWithDeletion
            = later == LaterMerge::killedDeletionApplied || later == LaterMerge::killedDeletionNotApplied;
        switch (later) {
        case LaterMerge::answerLost: world.service.loseNextAnswer("PATCH", bagsPath); break;
        case LaterMerge::refused:
        case LaterMerge::refusedKeptHere: world.service.failNext("PATCH", bagsPath, serverError()); break;
        case LaterMerge::deletionRefused: world.service.failNext("DELETE", tripPath, serverError()); break;
        case LaterMerge::killedChangeApplied: world.service.holdNextAnswer("PATCH", bagsPath); break;
        case LaterMerge::killedChangeNotApplied: world.service.failNext("PATCH", bagsPath, heldUnreadableAnswer()); break;
        case LaterMerge::killedDeletionApplied: world.service.holdNextAnswer("DELETE", tripPath); break;
        case LaterMerge::killedDeletionNotApplied:
            world.service.failNext("DELETE", tripPath, heldUnreadableAnswer());
            break;
        default: break;
        }
        std::unique_ptr<OneWriteRefused> refusedWrite;
        if (later == LaterMerge::firstWriteRefused)
            refusedWrite = std::make_unique<OneWriteRefused>(alice.context().handle(), 1);
        bool killed = false;
        const QMetaObject::Connection watching = QObject::connect(
            &world.service.http(), &FakeService::requestReceived, &world.service, [&](const RecordedRequest& request) {
                const bool change = request.method == "PATCH" && request.path == bagsPath;
                const bool deletion = request.method == "DELETE" && request.path == tripPath;
                if ((change && killedWithChange) || (deletion && killedWithDeletion)) {
                    alice.keepWhatAKillLeaves();
                    killed = true;
                }
                // The next write: the take-back or the answer after the
                // change, the deletion's own after the deletion.
                const bool refusesNext = (change
                                          && (later == LaterMerge::refusedKeptHere
                                              || later == LaterMerge::answeredNotStored))
                                         || (deletion && later == LaterMerge::deletionNotStored);
                if (refusesNext && !refusedWrite)
                    refusedWrite = std::make_unique<OneWriteRefused>(alice.context().handle(), 1);
            });
        QCoro::Task<> merge = alice.vm().mergeItem(ItemTransfer::fromItem(alice.item(world.plans, trip.id)),
                                                   alice.item(world.plans, bags.id), alice.board(world.plans),
                                                   alice.context());
        if (killedWithChange || killedWithDeletion) {
            QVERIFY(waitUntil([&] { return killed; }));
            alice.restartAfterKill(); // nothing of this launch goes on, nor sends anything more
        }
        world.service.releaseHeldAnswers();
        QCoro::waitFor(std::move(merge));
        QObject::disconnect(watching);
        if (refusedWrite)
            QVERIFY(refusedWrite->refused());
        refusedWrite.reset();

        if (around == Around::bobEditsLastTargetAfter)
            bobEdits(bags.id);
        if (around == Around::bobDeletesLastTargetAfter) {
            QVERIFY(bob.sync(world.plans));
            QCoro::waitFor(bob.vm().deleteItem(bob.item(world.plans, bags.id), bob.board(world.plans), bob.context()));
            QVERIFY(!world.service.item(world.plans, bags.id).has_value());
        }
        QVERIFY(alice.refreshEverything({world.plans, world.chores}));
        world.syncEverywhere(3);

        for (Computer* computer : {&world.a, &world.b}) {
            for (const QUuid& boardId : {world.plans, world.chores}) {
                const QString wrong = differsFromService(world, *computer, boardId);
                QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            }
        }
        // The item merged first never comes back, nor is it said to.
        QVERIFY(!world.service.item(world.plans, ferry.id).has_value());
        QVERIFY2(!alice.told(QStringLiteral("\u201Cbook the ferry\u201D is back")), qPrintable(alice.lastToast()));
        const bool bagsDeleted = around == Around::bobDeletesLastTargetAfter;
        const std::optional<RemoteItem> bagsThere = world.service.item(world.plans, bags.id);
        QCOMPARE(bagsThere.has_value(), !bagsDeleted);
        QCOMPARE(holdingOnService(world, world.plans, bagsText), bagsDeleted ? 0 : 1);
        if (const std::optional<RemoteItem> tripThere = world.service.item(world.plans, trip.id)) {
            // Not made: both merges' texts are where the first one put them, and Alice was told.
            QVERIFY2(LocalDataService::holdsMergedText(tripThere->content, ferryText), qPrintable(tripThere->content));
            QCOMPARE(holdingOnService(world, world.plans, tripText), 1);
            QCOMPARE(holdingOnService(world, world.plans, ferryText), 1);
            QVERIFY(alice.told(QStringLiteral("Couldn't update")) || alice.told(QStringLiteral("is back")));
        } else {
            // Made: in "pack the bags", or gone with it by Bob's deletion.
            if (bagsThere) {
                QVERIFY2(LocalDataService::holdsMergedText(bagsThere->content,
                                                           tripText + QStringLiteral("\n\n") + ferryText),
                         qPrintable(bagsThere->content));
            }
            QCOMPARE(holdingOnService(world, world.plans, tripText), bagsDeleted ? 0 : 1);
            QCOMPARE(holdingOnService(world, world.plans, ferryText), bagsDeleted ? 0 : 1);
            QVERIFY2(!alice.told(QStringLiteral("is back")), qPrintable(alice.lastToast()));
        }
    }

private slots:
    // Alice merges "book the ferry" into "plan the trip"; the merge's change
    // is applied and its answer lost, and so is the answer of her next sync.
    // She then deletes "plan the trip", the deletion answered 500. Her
    // deletion stands, and takes the merged text with it: after the syncs
    // neither item is anywhere, and nothing comes back.
    void theUsersOwnDeletionOfAMergedItemStands()
    {
        TwoComputers world;
        Computer& alice = world.a;
        const QList<Item> items
            = world.shared(world.plans, {QStringLiteral("plan the trip"), QStringLiteral("book the ferry")});
        const Item& target = items.at(0);
        const Item& source = items.at(1);
        const QString path = world.itemPath(world.plans, target.id);
        world.service.loseNextAnswer("PATCH", path);
        QCoro::waitFor(alice.vm().mergeItem(ItemTransfer::fromItem(alice.item(world.plans, source.id)),
                                            alice.item(world.plans, target.id), alice.board(world.plans),
                                            alice.context()));
        world.service.faultNextRequest(alice.token, StatefulFakeService::Fault::answerLost);
        QVERIFY(!alice.sync(world.plans));
        world.service.failNext("DELETE", path, serverError());
        QCoro::waitFor(
            alice.vm().deleteItem(alice.item(world.plans, target.id), alice.board(world.plans), alice.context()));
        world.syncEverywhere(3);

        for (const QUuid& itemId : {target.id, source.id}) {
            QVERIFY(!world.service.item(world.plans, itemId).has_value());
            QVERIFY(!alice.stored(itemId).has_value());
            QVERIFY(!world.b.stored(itemId).has_value());
        }
        QVERIFY(!alice.told(QStringLiteral("is back")));
    }

    // Alice logs out while a merge's change is out; its answer comes only
    // after the sign-out stopped waiting for it (the request timed out),
    // whether the service applied it or not. What the sign-out uploads
    // leaves the merge whole on the service.
    void aSignOutWhileAMergeIsOutLeavesItWhole_data()
    {
        QTest::addColumn<Fate>("fate");
        QTest::newRow("applied") << Fate::applied;
        QTest::newRow("not applied") << Fate::notApplied;
    }

    void aSignOutWhileAMergeIsOutLeavesItWhole()
    {
        QFETCH(Fate, fate);
        TwoComputers world;
        world.lateRequestsTimeOutAtOnce = false; // the test times the request out itself
        Computer& alice = world.a;
        const QList<Item> items
            = world.shared(world.plans, {QStringLiteral("plan the trip"), QStringLiteral("book the ferry")});
        const Item& target = items.at(0);
        const Item& source = items.at(1);
        const QString path = world.itemPath(world.plans, target.id);
        if (fate == Fate::applied)
            world.service.faultNextRequest(alice.token, StatefulFakeService::Fault::answerLate);
        else
            world.service.failNext("PATCH", path, heldUnreadableAnswer());

        QCoro::Task<> merge = alice.vm().mergeItem(ItemTransfer::fromItem(alice.item(world.plans, source.id)),
                                                   alice.item(world.plans, target.id), alice.board(world.plans),
                                                   alice.context());
        QVERIFY(waitUntil([&] { return world.service.http().count("PATCH", path) == 1; }));
        QCoro::Task<int> upload = alice.vm().uploadUnsyncedCloudChanges(alice.context());
        QVERIFY(!upload.isReady()); // the sign-out waits for the merge
        if (fate == Fate::applied)
            QCOMPARE(alice.timeouts.timeOut("PATCH", path), 1);
        else
            world.service.releaseHeldAnswers();
        QCoro::waitFor(std::move(merge));
        QCOMPARE(QCoro::waitFor(std::move(upload)), 0);
        QVERIFY(QCoro::waitFor(alice.vm().clearCloudData(alice.context())));

        QCOMPARE(world.service.item(world.plans, target.id)->content, QStringLiteral("plan the trip\n\nbook the ferry"));
        QVERIFY(!world.service.item(world.plans, source.id).has_value());
        QVERIFY(world.b.sync(world.plans));
        const QString wrong = differsFromService(world, world.b, world.plans);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // A move between cloud boards whose answer was lost, and whose target
    // could not be asked, is a change the service may not have: the
    // sign-out counts it, asks the service again before the boards go, and
    // leaves the card where the service holds it.
    void aSignOutFinishesAMoveTheServiceDidNotConfirm_data()
    {
        QTest::addColumn<Fate>("fate");
        QTest::newRow("applied") << Fate::applied;
        QTest::newRow("not applied") << Fate::notApplied;
    }

    void aSignOutFinishesAMoveTheServiceDidNotConfirm()
    {
        QFETCH(Fate, fate);
        TwoComputers world;
        Computer& alice = world.a;
        const Item item = world.shared(world.plans, QStringLiteral("tune the piano"));
        QVERIFY(alice.sync(world.chores));
        if (fate == Fate::applied) {
            world.loseMoveUnconfirmed(world.chores, item.id);
        } else {
            world.service.stallNext("PATCH", world.itemPath(world.chores, item.id));
            world.service.failNext("POST", QStringLiteral("/api/boards/%1/sync").arg(uuidText(world.chores)), serverError());
        }
        const BoardViewModel::MoveResult moved = QCoro::waitFor(
            alice.vm().moveItem(item.id, alice.board(world.plans), alice.board(world.chores), alice.context()));
        QVERIFY2(moved.message.startsWith(QStringLiteral("The server did not confirm the move.")), qPrintable(moved.message));
        QCOMPARE(alice.vm().unsyncedCloudChangeCount(alice.context()), 1);

        QCOMPARE(QCoro::waitFor(alice.vm().uploadUnsyncedCloudChanges(alice.context())), 0);
        QVERIFY(QCoro::waitFor(alice.vm().clearCloudData(alice.context())));
        QVERIFY(world.service.item(world.chores, item.id).has_value());
        QVERIFY(!world.service.item(world.plans, item.id).has_value());
    }

    // Alice moves a card from her local board onto Chores; before the
    // service answers, Chores leaves her computer: her access is revoked,
    // she deletes the board, or she signs out. The service applies the add
    // or never does, and the store refuses one of the writes on the way, or
    // none. The card is back on her local board once, whatever the store
    // refused, and the move says so: not "moved", and whether the service
    // keeps a copy on the board she lost.
    void aMoveOntoABoardThatLeavesEndsOnOneBoardAndSaysWhere_data()
    {
        QTest::addColumn<Leaving>("leaving");
        QTest::addColumn<Fate>("fate");
        QTest::addColumn<int>("refusedWrite"); // 0: none
        const QList<std::pair<Leaving, const char*>> leavings{{Leaving::revoked, "revoked"},
                                                              {Leaving::deletedHere, "deleted here"},
                                                              {Leaving::signedOut, "signed out"}};
        for (const auto& [leaving, leavingName] : leavings) {
            for (const Fate fate : {Fate::applied, Fate::notApplied}) {
                const char* fateName = fate == Fate::applied ? "applied" : "not applied";
                const int writes = countWritesOfALeavingMove(leaving, fate);
                for (int write = 0; write <= writes; ++write) {
                    QTest::addRow("%s, %s, %s", leavingName, fateName,
                                  write == 0 ? "nothing refused" : qPrintable(QStringLiteral("write %1 refused").arg(write)))
                        << leaving << fate << write;
                }
            }
        }
    }

    void aMoveOntoABoardThatLeavesEndsOnOneBoardAndSaysWhere()
    {
        QFETCH(Leaving, leaving);
        QFETCH(Fate, fate);
        QFETCH(int, refusedWrite);
        const RefusingVfs::Allowing allowing;
        TwoComputers world;
        Computer& alice = world.a;
        const QString content = QStringLiteral("fetch the parcel");
        const Item item = alice.add(alice.localBoardId, content);
        QVERIFY(alice.sync(world.chores));

        BoardViewModel::MoveResult answer;
        const qsizetype requestsBefore = world.service.http().requests().size();
        {
            RefusedWrites writes(alice.context());
            if (refusedWrite > 0)
                writes.refuse(refusedWrite, RefusedWrites::Refusal::alone);
            answer = moveWhileTheTargetLeaves(world, item.id, leaving, fate);
            writes.allow();
        }
        QVERIFY(answer.isError);
        QCOMPARE(alice.storedWith(alice.localBoardId, content), 1);
        QCOMPARE(alice.listedWith(alice.localBoardId, content), 1);
        if (world.service.http().requests().size() == requestsBefore) {
            // Refused by the store before anything was sent.
            QVERIFY2(answer.message.startsWith(QStringLiteral("Failed to move. ")), qPrintable(answer.message));
            return;
        }
        const bool copyOnService = world.onServiceWith(world.chores, content) > 0;
        QCOMPARE(copyOnService, fate == Fate::applied && leaving != Leaving::deletedHere);
        QVERIFY2(answer.message.startsWith(QStringLiteral("The item stays on \u201C")), qPrintable(answer.message));
        // A copy the service surely keeps is named; one it may keep (the
        // answer never came) may be.
        if (copyOnService)
            QVERIFY2(answer.message.contains(QStringLiteral("keeps a copy on \u201CChores\u201D")), qPrintable(answer.message));
        else
            QVERIFY2(!answer.message.contains(QStringLiteral("keeps a copy")), qPrintable(answer.message));

        // And so it stays, once the boards are in step again, and after a start.
        if (leaving == Leaving::signedOut) {
            alice.harness->restartEngine();
            QVERIFY(alice.vm().loadBoards(alice.context(), false));
        } else {
            QVERIFY(alice.refreshEverything({world.plans}));
            alice.restart();
            QVERIFY(!alice.harness->boardStored(world.chores));
        }
        QVERIFY(!alice.vm().board(world.chores));
        QCOMPARE(alice.storedWith(alice.localBoardId, content), 1);
        QCOMPARE(alice.listedWith(alice.localBoardId, content), 1);
    }

    // A move from the local board onto Chores, whose add the service takes
    // or not while this computer does not hear of it; meanwhile the user may
    // lose Chores, which this computer learns only with its next refresh.
    // The words are a success only when this computer knows the service
    // has the copy; otherwise they say where the card waits and where it
    // goes should Chores leave first, and whether the service keeps a copy.
    // And so it ends, once the boards are in step again.
    void aMoveOntoABoardNotConfirmedSaysWhereTheCardGoes_data()
    {
        QTest::addColumn<int>("fate"); // 0 answered, 1 answer not stored, 2 refused, 3 answer lost
        QTest::addColumn<bool>("revoked");
        QTest::addColumn<QString>("words");
        const QString back = QStringLiteral(" Should \u201CChores\u201D leave this computer first, the item comes back "
                                            "to \u201CAlice's notes\u201D");
        const QList<std::pair<const char*, QString>> fates{
            {"answered", QStringLiteral("Item moved successfully")},
            {"answer not stored",
             QStringLiteral("Item moved. The server has it, but this computer could not note that yet (The store could "
                            "not save the change: the disk is full; free some space on it and try again): the next sync "
                            "of \u201CChores\u201D does.")
                 + back + QStringLiteral(", and the server keeps a copy on \u201CChores\u201D.")},
            {"refused",
             QStringLiteral("Item moved. The server didn't take it yet (Server exploded): it goes up with the next sync "
                            "of \u201CChores\u201D.")
                 + back + u'.'},
            {"answer lost",
             QStringLiteral("Item moved. The server didn't confirm it (")},
        };
        for (int fate = 0; fate < int(fates.size()); ++fate) {
            for (const bool revoked : {false, true}) {
                QTest::addRow("%s, %s", fates.at(fate).first, revoked ? "Chores revoked meanwhile" : "still a member")
                    << fate << revoked << fates.at(fate).second;
            }
        }
    }

    void aMoveOntoABoardNotConfirmedSaysWhereTheCardGoes()
    {
        QFETCH(int, fate);
        QFETCH(bool, revoked);
        QFETCH(QString, words);
        const RefusingVfs::Allowing allowing;
        TwoComputers world;
        Computer& alice = world.a;
        const QString content = QStringLiteral("fetch the parcel");
        const Item item = alice.add(alice.localBoardId, content);
        QVERIFY(alice.sync(world.chores));

        bool arrived = false;
        const QMetaObject::Connection answering = QObject::connect(
            &world.service.http(), &FakeService::requestReceived, &world.service, [&](const RecordedRequest& request) {
                if (arrived || !carriesAnAdd(request, world.chores))
                    return;
                arrived = true;
                switch (fate) {
                case 1: RefusingVfs::refuse(); break; // the write of the answer
                case 2: world.service.failNext(request.method, request.path, serverError()); break;
                case 3: world.service.loseNextAnswer(request.method, request.path); break;
                default: break;
                }
            });
        const BoardViewModel::MoveResult answer = QCoro::waitFor(alice.vm().moveItem(
            item.id, alice.board(alice.localBoardId), alice.board(world.chores), alice.context()));
        QObject::disconnect(answering);
        RefusingVfs::allow();
        QVERIFY(arrived);

        // Made here: the card is on Chores.
        QVERIFY(!answer.isError);
        QVERIFY2(answer.message.startsWith(words), qPrintable(answer.message));
        if (fate == 3)
            QVERIFY2(answer.message.endsWith(QStringLiteral(", and the server may keep a copy on \u201CChores\u201D.")),
                     qPrintable(answer.message));
        QCOMPARE(alice.listedWith(world.chores, content), 1);
        QCOMPARE(alice.storedWith(world.chores, content), 1);
        QCOMPARE(alice.listedWith(alice.localBoardId, content), 0);

        if (revoked)
            world.service.removeMember(world.chores, world.alice);
        QVERIFY(alice.refreshEverything(revoked ? QList<QUuid>{world.plans} : QList<QUuid>{world.plans, world.chores}));
        const bool tookIt = fate != 2;
        QCOMPARE(world.onServiceWith(world.chores, content), tookIt ? 1 : revoked ? 0 : 1);
        if (!revoked) {
            // The next sync of Chores made the move whole.
            QCOMPARE(alice.storedWith(world.chores, content), 1);
            QCOMPARE(alice.listedWith(world.chores, content), 1);
            QCOMPARE(alice.storedWith(alice.localBoardId, content), 0);
            return;
        }
        QVERIFY(!alice.vm().board(world.chores));
        // A move this computer knew made went with the board; any other
        // came back, as the words said.
        const int back = fate == 0 ? 0 : 1;
        QCOMPARE(alice.storedWith(alice.localBoardId, content), back);
        QCOMPARE(alice.listedWith(alice.localBoardId, content), back);
    }

private:
    // The move of the test above, the target leaving while its add is out.
    static BoardViewModel::MoveResult moveWhileTheTargetLeaves(TwoComputers& world, const QUuid& itemId,
                                                               Leaving leaving, Fate fate)
    {
        Computer& alice = world.a;
        bool arrived = false;
        const QMetaObject::Connection holding = QObject::connect(
            &world.service.http(), &FakeService::requestReceived, &world.service, [&](const RecordedRequest& request) {
                if (arrived || !carriesAnAdd(request, world.chores))
                    return;
                arrived = true;
                if (fate == Fate::applied)
                    world.service.holdNextAnswer(request.method, request.path);
                else
                    world.service.failNext(request.method, request.path, heldUnreadableAnswer());
            });
        QCoro::Task<BoardViewModel::MoveResult> move = alice.vm().moveItem(
            itemId, alice.board(alice.localBoardId), alice.board(world.chores), alice.context());
        if (!waitUntil([&] { return arrived || move.isReady(); }))
            qFatal("The move's add never reached the server");
        QObject::disconnect(holding);
        if (!arrived)
            return QCoro::waitFor(std::move(move)); // refused before anything was sent
        switch (leaving) {
        case Leaving::revoked:
            world.service.removeMember(world.chores, world.alice);
            alice.sync(world.chores); // refused: Chores leaves
            break;
        case Leaving::deletedHere:
            QCoro::waitFor(alice.vm().deleteBoard(alice.board(world.chores), alice.context()));
            break;
        case Leaving::signedOut:
            QCoro::waitFor(alice.vm().clearCloudData(alice.context()));
            break;
        }
        world.service.releaseHeldAnswers();
        return QCoro::waitFor(std::move(move));
    }

    // The writes such a move makes, the target's leaving included, counted
    // by a run that refuses none.
    static int countWritesOfALeavingMove(Leaving leaving, Fate fate)
    {
        const RefusingVfs::Allowing allowing;
        TwoComputers world;
        const Item item = world.a.add(world.a.localBoardId, QStringLiteral("fetch the parcel"));
        if (!world.a.sync(world.chores))
            qFatal("Chores could not be synced");
        RefusedWrites writes(world.a.context());
        moveWhileTheTargetLeaves(world, item.id, leaving, fate);
        return writes.writes();
    }
};

QTEST_GUILESS_MAIN(TwoStepChangeTest)
#include "TwoStepChangeTest.moc"

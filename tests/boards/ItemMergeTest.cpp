/*
 * Checks how one item's text is folded into another and what a merge leaves behind when the
 * service accepts, fails or denies it. Tests that run a merge build a fresh world, seed a target
 * and a source in it, wait for the merge to finish, and then compare the toast with whatever else
 * the case touches: requests, stored items, analytics events or board revisions. The text rule is
 * tested alone first, so the later cases can rely on its results. Items held by a test are copies
 * from before the merge, so the outcome is looked up again by id.
 */
#include "ItemWorld.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

// Folding one item into another: the merged text, then the merge itself over
// what the service does with the change of the target and the deletion of
// the source.
class ItemMergeTest : public QObject {
    Q_OBJECT

private:
    // Three emoji of two UTF-16 code units each, held together by two zero-width joiners: 8 code
    // units that a reader sees as one character. The limit cases below depend on that difference.
    static QString family() { return QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); }

    // Snapshots taken at seeding. The merge does not write back into them, so tests use their ids
    // to find the current state and their fields as the expected old values.
    struct Merge {
        Item target;
        Item source;
    };

    // Both items go to the same board, since both calls take the same cloud flag; a pair across
    // two boards has to be put together by the test itself.
    static Merge seedPair(ItemWorld& world, bool cloud, const QString& target, const QString& source)
    {
        Merge pair;
        pair.target = world.seedItem(cloud, target, 1);
        pair.source = world.seedItem(cloud, source, 2);
        return pair;
    }

    // Blocks until the merge's coroutine has finished, so callers can check the results on the
    // next line. The source travels as a transfer built from the snapshot, which lets a test
    // change the snapshot's id to name an item that isn't stored.
    static void merge(ItemWorld& world, bool cloud, const Merge& pair)
    {
        QCoro::waitFor(world.vm().mergeItem(ItemTransfer::fromItem(pair.source), pair.target, world.board(cloud),
                                            world.context()));
    }

private slots:
    void mergedContent_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("addition");
        QTest::addColumn<QString>("merged"); // "<refused>": none
        // Stands for an empty optional, as the column holds plain strings.
        const QString refused = QStringLiteral("<refused>");
        QTest::newRow("blank line between, addition trimmed") << "Buy milk" << "  and eggs \n" << "Buy milk\n\nand eggs";
        // A line break already at the end of the base counts towards the blank line: one is topped
        // up with a single line feed, two get nothing more.
        QTest::newRow("base ends with a line feed") << "a\n" << "b" << "a\n\nb";
        QTest::newRow("base ends with two line feeds") << "a\n\n" << "b" << "a\n\nb";
        QTest::newRow("base ends with CRLF") << "a\r\n" << "b" << "a\r\n\nb";
        QTest::newRow("base ends with two CRLFs") << "a\r\n\r\n" << "b" << "a\r\n\r\nb";
        // With no text to stand apart from, the addition comes without a separator.
        QTest::newRow("blank base is dropped") << "   \n" << " b " << "b";
        QTest::newRow("blank addition keeps the base") << "a  " << " \n\t " << "a  ";
        // 350 characters are over the limit, but nothing is added, so the base comes back as it is
        // and is not refused.
        QTest::newRow("blank addition keeps a long base") << QString(350, u'x') << "" << QString(350, u'x');
        // 297 + 2 line feeds + 1 = 300, which still fits; the next row makes 301.
        QTest::newRow("exactly the limit") << QString(297, u'a') << "b" << QString(297, u'a') + "\n\nb";
        QTest::newRow("one over the limit is refused") << QString(298, u'a') << "b" << refused;
        QTest::newRow("full base loses nothing: refused") << QString(300, u'a') << "b" << refused;
        // Dropping the blank base doesn't lift the limit: the addition alone has 301 characters.
        QTest::newRow("blank base, long addition refused") << " " << QString(301, u'b') << refused;
        // 99 × "x\r\n" + "x" is 199 characters in 298 code units.
        const QString crlfBase = QStringLiteral("x\r\n").repeated(99) + u'x';
        // 199 + 2 + 99 = 300 characters, though the merged text has 399 code units. Counting code
        // units would refuse it.
        QTest::newRow("CRLF counts as one character") << crlfBase << QString(99, u'y')
                                                      << crlfBase + "\n\n" + QString(99, u'y');
        // 199 + 2 + 100 = 301.
        QTest::newRow("CRLF count still has a limit") << crlfBase << QString(100, u'y') << refused;
        // 296 + 2 + 1 for the family + 1 = 300 characters, in 307 code units. A second family in
        // the next row makes 301.
        QTest::newRow("joined emoji is one character") << QString(296, u'a') << family() + "b"
                                                        << QString(296, u'a') + "\n\n" + family() + "b";
        QTest::newRow("joined emoji over the limit") << QString(296, u'a') << family() + family() + "b" << refused;
    }

    void mergedContent()
    {
        QFETCH(QString, base);
        QFETCH(QString, addition);
        QFETCH(QString, merged);
        const std::optional<QString> result = BoardViewModel::mergedContent(base, addition);
        if (merged == QStringLiteral("<refused>"))
            QVERIFY2(!result, qPrintable(result.value_or(QString())));
        else
            QCOMPARE(result.value_or(QStringLiteral("<refused>")), merged);
    }

    // ---- The merge -----------------------------------------------------------

    void merge_data()
    {
        QTest::addColumn<ServiceOutcome>("outcome");
        QTest::addColumn<QByteArray>("failingCall"); // the call the outcome applies to
        QTest::addColumn<bool>("targetMerged");      // in the store
        QTest::addColumn<bool>("sourceDeleted");     // from the store
        QTest::addColumn<QString>("toast");
        // The service's own words, never the error's internal name.
        const QString generic = ItemWorld::serviceMessage;
        QTest::newRow("local") << ServiceOutcome::local << QByteArray() << true << true << "Items merged";
        QTest::newRow("cloud") << ServiceOutcome::accepted << QByteArray() << true << true << "Items merged";
        QTest::newRow("target change fails") << ServiceOutcome::failed << QByteArray("PATCH") << false << false
                                             << "Couldn't update the destination item. " + generic;
        QTest::newRow("target change denied") << ServiceOutcome::denied << QByteArray("PATCH") << false << false
                                              << ItemWorld::revokedNotice;
        // The source stays marked deleted, waiting for upload: the merge
        // stands here, and the next sync ends it on the service.
        QTest::newRow("source deletion fails") << ServiceOutcome::failed << QByteArray("DELETE") << true << true
                                               << "Couldn't sync the merge. Merged locally. " + generic;
        QTest::newRow("source deletion denied") << ServiceOutcome::denied << QByteArray("DELETE") << true << false
                                                << ItemWorld::revokedNotice;
    }

    void merge()
    {
        QFETCH(ServiceOutcome, outcome);
        QFETCH(QByteArray, failingCall);
        QFETCH(bool, targetMerged);
        QFETCH(bool, sourceDeleted);
        QFETCH(QString, toast);

        ItemWorld world;
        const bool cloud = outcome != ServiceOutcome::local;
        const QUuid boardId = world.boardId(cloud);
        Merge pair = seedPair(world, cloud, QStringLiteral("Groceries"), QStringLiteral("  eggs\n"));
        // An assignee and a status are set so that the request body can show that the merge
        // carries the target's other fields along with the new text.
        pair.target.assignee = QUuid::createUuid();
        pair.target.status = ItemStatus::inProgress;
        // The service takes the changed target first, because the revision it returns must be in
        // the snapshot before that is stored locally. The merge's request is later expected to
        // carry this revision.
        if (cloud)
            pair.target.revision = world.service.putItem(boardId, LocalItem::fromItem(pair.target).toRemoteItem());
        LocalDataService::updateLocalItem(pair.target, world.context());
        // Loads the cards again, so the view model starts from the changed target.
        world.vm().loadItems(boardId, world.context());
        const QString targetPath = world.itemPath(boardId, pair.target.id);
        const QString sourcePath = world.itemPath(boardId, pair.source.id);
        if (!failingCall.isEmpty())
            world.prepare(outcome, failingCall, failingCall == "PATCH" ? targetPath : sourcePath);
        const QString merged = QStringLiteral("Groceries\n\neggs");

        merge(world, cloud, pair);

        QCOMPARE(world.lastToast(), toast);
        if (cloud) {
            // Exactly one request, in the failing rows too: a refused change is not tried again
            // within the merge.
            QCOMPARE(world.requestsTo(targetPath).size(), 1);
            const QJsonObject body = world.requestsTo(targetPath).first().json().object();
            // Compares the full set of keys, which QJsonObject returns sorted, so an added or
            // dropped field fails here.
            QCOMPARE(body.keys(), (QStringList{"archivedAt", "assignee", "boardId", "content", "order", "revision",
                                               "status"}));
            QCOMPARE(body.value("content").toString(), merged);
            QCOMPARE(body.value("status").toString(), QStringLiteral("IN_PROGRESS"));
            QCOMPARE(body.value("assignee").toString(), uuidText(*pair.target.assignee));
            QCOMPARE(body.value("revision").toInteger(), pair.target.revision);
            // The deletion goes out only once the merged target is kept.
            QCOMPARE(world.requestsTo(sourcePath).size(), failingCall == "PATCH" ? 0 : 1);
        }

        const bool revoked = outcome == ServiceOutcome::denied;
        // Once access is denied the whole board must be gone from the view model, so its items are
        // not looked up.
        if (revoked) {
            QVERIFY(!world.vm().board(boardId));
        } else {
            QCOMPARE(world.stored(pair.target.id)->content, targetMerged ? merged : QStringLiteral("Groceries"));
            const std::optional<Item> source = world.stored(pair.source.id);
            // A source counts as deleted when its row is gone or when it is still there with a
            // deletion time, as it is while the deletion waits for upload.
            QCOMPARE(!source || source->deletedAt.has_value(), sourceDeleted);
        }
        // The expected toast splits the rows: these two mean the merge stands on this computer,
        // and the others that it was given up or the board was lost.
        const bool done = toast == QStringLiteral("Items merged");
        const bool waitsForSync = toast.startsWith(QStringLiteral("Couldn't sync the merge"));
        if (done || waitsForSync) {
            const Board board = world.board(cloud);
            QCOMPARE(board.items.size(), 1);
            QCOMPARE(board.items.first().content, merged);
            QCOMPARE(world.vm().recentlyUpdatedItemId(), std::optional(pair.target.id));
            const QList<TrackedEvent> events = world.harness->eventsNamed(AnalyticsEvent::itemMerged);
            QCOMPARE(events.size(), 1);
            QCOMPARE(events.first().properties, (QVariantMap{{"storage", cloud ? "cloud" : "local"},
                                                             {"synced", true},
                                                             {"status", "IN_PROGRESS"}}));
            // Sends the waiting deletion, so the checks on the service below hold for both kinds
            // of row.
            if (waitsForSync)
                QVERIFY(QCoro::waitFor(world.vm().syncBoard(board, world.context(), false)));
            if (cloud) {
                QCOMPARE(world.service.item(boardId, pair.target.id)->content, merged);
                QVERIFY(!world.service.item(boardId, pair.source.id));
                QVERIFY(!world.stored(pair.source.id));
                // No sync has run in this case, so the merge itself must have brought the board's
                // revision up to the service's.
                if (done)
                    QCOMPARE(world.board(cloud).revision, world.service.revision(boardId));
            }
        } else {
            QVERIFY(world.harness->eventsNamed(AnalyticsEvent::itemMerged).isEmpty());
            if (!revoked) {
                // The cards stay as they were until the items are loaded again.
                QCOMPARE(world.listed(boardId, pair.target.id)->content, QStringLiteral("Groceries"));
                QVERIFY(world.listed(boardId, pair.source.id));
            }
        }
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("toast"); // empty: none
        QTest::newRow("dropped on itself") << "self" << "";
        QTest::newRow("source not stored") << "missing" << "Couldn't find the item to merge";
        QTest::newRow("another board") << "elsewhere" << "Items can only be merged within the same board";
        QTest::newRow("text would be cut")
            << "long" << "Couldn't merge: the merged text would be longer than 300 characters.";
    }

    // Each kind bends the seeded pair so that one check stops the merge. The seeded texts make 290
    // + 2 + 12 = 304 characters, so "long" needs no change. "missing" keeps that text and still
    // expects the not-found message, so that check must come before the length. "elsewhere" would
    // fit with 290 + 2 + 5 = 297, leaving the board as the only reason.
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, toast);

        ItemWorld world;
        Merge pair = seedPair(world, true, QString(290, u't'), QStringLiteral("twelve chars"));
        if (kind == "self")
            pair.source = pair.target;
        else if (kind == "missing")
            pair.source.id = QUuid::createUuid();
        else if (kind == "elsewhere")
            pair.source = world.seedItem(false, QStringLiteral("local"));
        // Counted after seeding, so that any difference later comes from the merge: a refusal must
        // be decided before anything is sent.
        const int requestsBefore = world.service.http().requests().size();

        merge(world, true, pair);

        QCOMPARE(world.lastToast(), toast);
        if (!toast.isEmpty())
            QCOMPARE(world.lastToastType(), std::optional(ToastType::Error));
        QCOMPARE(world.service.http().requests().size(), requestsBefore);
        QCOMPARE(world.stored(pair.target.id)->content, QString(290, u't'));
        // For "self" this is the target again, which must survive being dropped on itself. The
        // "missing" id was never stored.
        QVERIFY(world.stored(pair.source.id) || kind == "missing");
        QVERIFY(world.harness->eventsNamed(AnalyticsEvent::itemMerged).isEmpty());
    }

    void blankSourceIsDeletedWithoutChangingTheTarget()
    {
        ItemWorld world;
        const Merge pair = seedPair(world, true, QStringLiteral("keep me"), QStringLiteral(" \n "));

        merge(world, true, pair);

        QCOMPARE(world.lastToast(), QStringLiteral("Items merged"));
        // A blank addition leaves the target's text as it was, so there is no change to send and
        // only the source's request goes out.
        QCOMPARE(world.requestsTo(world.itemPath(world.cloudId, pair.target.id)).size(), 0);
        QCOMPARE(world.requestsTo(world.itemPath(world.cloudId, pair.source.id)).size(), 1);
        QVERIFY(!world.stored(pair.source.id));
        QCOMPARE(world.board(true).items.size(), 1);
    }

    // Merging takes two revisions of the board, both this computer's: the
    // board's "new changes" dot stays off, and the checkpoint follows them.
    // A revision someone else made in between still lights it.
    void ownMergeLightsNoDot_data()
    {
        QTest::addColumn<bool>("othersChangeFirst");
        QTest::newRow("only this computer's changes") << false;
        QTest::newRow("another member changed the board") << true;
    }
    void ownMergeLightsNoDot()
    {
        QFETCH(bool, othersChangeFirst);
        ItemWorld world;
        const Merge pair = seedPair(world, true, QStringLiteral("Buy milk"), QStringLiteral("and eggs"));
        // Syncing and then opening the board gives a starting point with the dot off, which is
        // checked before the merge; otherwise a lit dot could be left over from seeding.
        QVERIFY(QCoro::waitFor(world.vm().syncBoard(world.board(true), world.context(), false)));
        QCoro::waitFor(world.vm().selectBoard(world.board(true), world.context()));
        QVERIFY(!world.vm().highlightedBoards().contains(world.cloudId));
        if (othersChangeFirst) {
            RemoteItem theirs = LocalItem::fromItem(EngineHarness::makeItem(world.cloudId, QStringLiteral("theirs"))).toRemoteItem();
            // Goes straight to the service, past the view model, so this computer's last known
            // revision is out of date when the merge starts.
            world.service.putItem(world.cloudId, theirs);
        }

        merge(world, true, pair);
        QCOMPARE(world.lastToast(), QStringLiteral("Items merged"));
        QCOMPARE(world.vm().highlightedBoards().contains(world.cloudId), othersChangeFirst);
        QCOMPARE(world.vm().shouldHighlightRefresh(), othersChangeFirst);
        // Only compared when all the new revisions are this computer's own; the checkpoint is then
        // expected to reach the service's latest.
        if (!othersChangeFirst)
            QCOMPARE(world.harness->checkpoint(world.cloudId), std::optional<qint64>(world.service.revision(world.cloudId)));
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(ItemMergeTest)
#include "ItemMergeTest.moc"

/*
 * Pins down how a board's checkpoint, the last revision taken in without a hole, decides whether
 * an arriving revision is in step or a gap. The tests put a controller over a LocalStore in a
 * scratch folder, seed a checkpoint, pass revisions to checkRevision and then look at both the
 * answer and the checkpoint left behind. The table covers single checks from a known start. The
 * later tests run sequences, because the controller also remembers revisions it has met beyond the
 * checkpoint and changes noted as its own, and these alter what later checks answer.
 */
#include "persistence/LocalStore.h"
#include "persistence/RevisionHighlightController.h"

#include "support/ScratchFolder.h"

#include <QTest>

#include <limits>

using namespace pellor;
using pellor::test::ScratchFolder;

using OptionalRevision = std::optional<qint64>;

// The board id is made once and shared by the tests; they stay apart because the store, and so the
// checkpoint under that id, is local to the test function.
class RevisionHighlightControllerTest : public QObject {
    Q_OBJECT

    const QUuid m_board = QUuid::createUuid();

private slots:
    void checkRevision_data()
    {
        constexpr qint64 max = std::numeric_limits<qint64>::max();
        constexpr qint64 min = std::numeric_limits<qint64>::min();
        QTest::addColumn<OptionalRevision>("stored");
        QTest::addColumn<OptionalRevision>("revision");
        QTest::addColumn<RevisionCheckResult>("expected");
        QTest::addColumn<OptionalRevision>("storedAfter");
        const OptionalRevision none;
        // Without a revision there is nothing to compare, so the checkpoint must come through
        // untouched, whether it is 7 or absent.
        QTest::newRow("no revision") << OptionalRevision(7) << none << RevisionCheckResult::noRevision << OptionalRevision(7);
        QTest::newRow("no revision, no checkpoint") << none << none << RevisionCheckResult::noRevision << none;
        // A missing checkpoint counts as 0 when comparing, yet 0 and below must not create one:
        // the key stays absent.
        QTest::newRow("no checkpoint, revision 0") << none << OptionalRevision(0) << RevisionCheckResult::inStep << none;
        QTest::newRow("no checkpoint, negative") << none << OptionalRevision(-3) << RevisionCheckResult::inStep << none;
        // From the implied 0, revision 1 is the next step and becomes the first checkpoint, while
        // 5 would skip 1 to 4, so it is a gap and nothing is stored.
        QTest::newRow("no checkpoint, revision 1") << none << OptionalRevision(1) << RevisionCheckResult::inStep << OptionalRevision(1);
        QTest::newRow("no checkpoint, revision 5") << none << OptionalRevision(5) << RevisionCheckResult::gap << none;
        QTest::newRow("same revision") << OptionalRevision(7) << OptionalRevision(7) << RevisionCheckResult::inStep << OptionalRevision(7);
        // A late, older revision is in step but must not pull the checkpoint back from 7 to 3.
        QTest::newRow("older revision") << OptionalRevision(7) << OptionalRevision(3) << RevisionCheckResult::inStep << OptionalRevision(7);
        QTest::newRow("next revision") << OptionalRevision(7) << OptionalRevision(8) << RevisionCheckResult::inStep << OptionalRevision(8);
        // 9 after 7 leaves 8 unseen. Keeping 7 matters, since moving to 9 would hide the hole from
        // later checks.
        QTest::newRow("two ahead") << OptionalRevision(7) << OptionalRevision(9) << RevisionCheckResult::gap << OptionalRevision(7);
        QTest::newRow("negative checkpoint, next") << OptionalRevision(-5) << OptionalRevision(-4) << RevisionCheckResult::inStep << OptionalRevision(-4);
        // The distance from min to max is 2^64 - 1, which a signed 64-bit subtraction cannot hold;
        // the answer must still be a gap.
        QTest::newRow("distance beyond 64 bits") << OptionalRevision(min) << OptionalRevision(max) << RevisionCheckResult::gap << OptionalRevision(min);
        QTest::newRow("largest revision") << OptionalRevision(max - 1) << OptionalRevision(max) << RevisionCheckResult::inStep << OptionalRevision(max);
    }
    void checkRevision()
    {
        QFETCH(OptionalRevision, stored);
        QFETCH(OptionalRevision, revision);
        QFETCH(RevisionCheckResult, expected);
        QFETCH(OptionalRevision, storedAfter);
        ScratchFolder dir;
        LocalStore store(dir.filePath(QStringLiteral("settings.ini")));
        RevisionHighlightController controller(store);
        // An empty value leaves the key unwritten, so those rows test a checkpoint that was never
        // stored.
        if (stored)
            controller.storeCheckpoint(m_board, *stored);

        QCOMPARE(controller.checkRevision(m_board, revision), expected);
        // Reads the key from the store itself, so the result does not rest on the controller's own
        // checkpoint().
        QCOMPARE(store.value(LocalStoreKeys::checkpoint(m_board)), storedAfter);
    }

    void checkpointFollowsSyncAndChecks()
    {
        ScratchFolder dir;
        LocalStore store(dir.filePath(QStringLiteral("settings.ini")));
        RevisionHighlightController controller(store);
        const QUuid other = QUuid::createUuid();
        controller.storeCheckpoint(m_board, 7);
        controller.storeCheckpoint(other, 2);

        QCOMPARE(controller.checkRevision(m_board, 9), RevisionCheckResult::gap);
        controller.storeCheckpoint(m_board, 9); // the sync that fetched the gap
        QCOMPARE(controller.checkRevision(m_board, 9), RevisionCheckResult::inStep);
        QCOMPARE(controller.checkRevision(m_board, 10), RevisionCheckResult::inStep);
        // Repeating 10 is harmless: the first check already moved the checkpoint there, and the
        // second leaves it.
        QCOMPARE(controller.checkRevision(m_board, 10), RevisionCheckResult::inStep);
        QCOMPARE(controller.checkpoint(m_board), OptionalRevision(10));
        QCOMPARE(controller.checkpoint(other), OptionalRevision(2));

        controller.removeCheckpoint(m_board);
        QCOMPARE(controller.checkpoint(m_board), OptionalRevision());
        controller.removeAllCheckpoints();
        QCOMPARE(controller.checkpoint(other), OptionalRevision());
    }

    // Revisions of changes made here are never a gap, whatever order their
    // answers come in; one of someone else's between them still is, and the
    // checkpoint never passes it.
    void ownRevisionsAreNoGap()
    {
        ScratchFolder dir;
        LocalStore store(dir.filePath(QStringLiteral("settings.ini")));
        RevisionHighlightController controller(store);
        controller.storeCheckpoint(m_board, 7);

        QCOMPARE(controller.checkRevision(m_board, 9), RevisionCheckResult::gap); // 8's answer is still on its way
        QCOMPARE(controller.checkRevision(m_board, 8), RevisionCheckResult::inStep);
        // The check of 9 was answered with a gap but remembered, so once 8 closes the hole the
        // checkpoint goes from 7 straight to 9.
        QCOMPARE(controller.checkpoint(m_board), OptionalRevision(9));

        controller.noteOwnRevision(m_board, 11); // 10 is someone else's
        // 11 is known and 12 is the one being checked, but 10 is unaccounted for, so the
        // checkpoint stays at 9.
        QCOMPARE(controller.checkRevision(m_board, 12), RevisionCheckResult::gap);
        QCOMPARE(controller.checkpoint(m_board), OptionalRevision(9));

        // A change whose revision the service did not number counts for one.
        const QUuid source = QUuid::createUuid();
        controller.storeCheckpoint(source, 3);
        controller.noteOwnUnnumberedRevision(source);
        // The only revision after 3 up to 4 is covered by the one unnumbered change, so nobody
        // else's is left.
        QVERIFY(!controller.hasOthersRevisions(source, 3, 4));
        QCOMPARE(controller.checkRevision(source, 5), RevisionCheckResult::inStep);
        QCOMPARE(controller.checkpoint(source), OptionalRevision(3)); // only a sync passes the unnumbered one
        // After 3 up to 6 there are three revisions: 5 is known from the check above and the
        // unnumbered change covers one more, which leaves one that must be someone else's.
        QVERIFY(controller.hasOthersRevisions(source, 3, 6));
        controller.storeCheckpoint(source, 5);
        // Storing checkpoint 5 uses up the unnumbered change; otherwise it would wrongly cover
        // revision 6 here.
        QVERIFY(controller.hasOthersRevisions(source, 5, 6));
    }

    void unreadableCheckpointCountsAsNone()
    {
        ScratchFolder dir;
        LocalStore store(dir.filePath(QStringLiteral("settings.ini")));
        RevisionHighlightController controller(store);
        // Writes raw bytes with quotes around the digits, beneath the typed access, to get a value
        // that does not read as a revision.
        store.defaults().setValue(LocalStoreKeys::checkpoint(m_board).name, QByteArray("\"12\""));
        QCOMPARE(controller.checkRevision(m_board, 1), RevisionCheckResult::inStep);
        // This is the telling comparison: had the value been read as 12, revision 1 would also be
        // in step, as an older one, but the checkpoint would have stayed at 12.
        QCOMPARE(controller.checkpoint(m_board), OptionalRevision(1));
    }
};

QTEST_GUILESS_MAIN(RevisionHighlightControllerTest)
#include "RevisionHighlightControllerTest.moc"

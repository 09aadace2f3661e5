/*
 * Checks that a SyncAnswerWriter puts a sync's decisions into the store without overriding local
 * work or blocking it for long. The tests seed rows through TeamBoardStore, fill the writer's
 * lists with what the sync decided, call write and read the rows back through LocalDataService.
 * The callback given to write tells it, id by id, which rows were written in the meantime. The
 * last test runs write on a second connection in the background and uses that callback to make the
 * two connections meet at a known point.
 */
#include "support/TeamBoardStore.h"

#include "persistence/BackgroundStore.h"
#include "persistence/LocalDataService.h"
#include "persistence/StoreWriterTurns.h"
#include "persistence/SyncAnswerWriter.h"

#include "model/WireDate.h"

#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <chrono>
#include <memory>

using namespace pellor;

// Storing what a sync took from the service's answer: in short parts, around
// the rows an operation wrote meanwhile, and never for a board that is gone.
class SyncAnswerWriterTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TeamBoardStore> m_store;

    // Valid only between init and cleanup, as the store behind it is replaced for each test
    // function.
    ModelContext& context() { return m_store->context(); }
    const QUuid& boardId() const { return m_store->boardId(); }

    LocalItem storedItem(const QString& content, bool didSync = true)
    {
        return m_store->storeItem(content, didSync, 1);
    }

    // Works on its own copy of the item, so the caller's stays as seeded. The revision goes up by
    // one to make the service's copy newer than the stored row.
    static RemoteItem copyOf(LocalItem item, const QString& content)
    {
        item.content = content;
        item.revision += 1;
        return item.toRemoteItem();
    }

    std::optional<LocalItem> stored(const QUuid& id) { return LocalDataService::fetchLocalItem(id, context()); }

private slots:
    void init() { m_store = std::make_unique<test::TeamBoardStore>(); }
    void cleanup() { m_store.reset(); }

    // Seeds one row per outcome: a copy taken, a copy skipped, a merge kept, a removal and an
    // upload confirmed.
    void writesWhatWasDecidedAroundRowsWrittenMeanwhile()
    {
        const LocalItem taken = storedItem(QStringLiteral("old text"));
        const LocalItem changedHere = storedItem(QStringLiteral("changed here meanwhile"), false);
        const LocalItem gone = storedItem(QStringLiteral("deleted on the service"));
        const LocalItem uploaded = storedItem(QStringLiteral("uploaded"), false);
        const LocalItem pending = storedItem(QStringLiteral("kept over the service's copy"), false);

        SyncAnswerWriter writer;
        writer.boardId = boardId();
        writer.boardName = QStringLiteral("Team, renamed");
        writer.copies = {copyOf(taken, QStringLiteral("new text")), copyOf(changedHere, QStringLiteral("service text"))};
        // The merged row inherits didSync = false from the seeded one, so it still counts as a
        // change to upload after the write.
        LocalItem merged = pending;
        merged.revision = 5;
        // Pairs the merged row with the service's copy, which must become the base of the pending
        // change; the checks below find revision 5 in the row and the service text in the base.
        writer.rebases = {{merged, LocalItem::fromRemote(copyOf(pending, QStringLiteral("service text")))}};
        writer.removals = {gone.id};
        writer.synced = {uploaded.id};
        // Only changedHere is reported as written meanwhile, so its copy is passed over although
        // it is listed.
        QVERIFY(writer.write(context(), [&](const QUuid& id) { return id == changedHere.id; }));

        QCOMPARE(LocalDataService::fetchBoards(context()).first().name, QStringLiteral("Team, renamed"));
        QCOMPARE(stored(taken.id)->content, QStringLiteral("new text"));
        QCOMPARE(stored(changedHere.id)->content, QStringLiteral("changed here meanwhile"));
        QVERIFY(!stored(changedHere.id)->didSync);
        QVERIFY(!stored(gone.id).has_value());
        QVERIFY(stored(uploaded.id)->didSync);
        QCOMPARE(stored(pending.id)->revision, 5);
        QVERIFY(!stored(pending.id)->didSync);
        QCOMPARE(LocalDataService::fetchPendingChange(pending.id, context())->base->content, QStringLiteral("service text"));
    }

    void nothingIsWrittenForABoardThatIsGone()
    {
        const LocalItem item = storedItem(QStringLiteral("old text"));
        LocalDataService::deleteBoardRecord(boardId(), context());
        SyncAnswerWriter writer;
        writer.boardId = boardId();
        writer.boardName = QStringLiteral("Team, renamed");
        writer.copies = {copyOf(item, QStringLiteral("new text"))};
        // The callback excludes no row, so the refusal can only come from the missing board. The
        // item's row outlives the board record, which lets the next check show it was not touched.
        QVERIFY(!writer.write(context(), [](const QUuid&) { return false; }));
        QCOMPARE(stored(item.id)->content, QStringLiteral("old text"));
    }

    // While the store's second connection writes a large answer, a write
    // made on this one, begun while the answer holds the store, gets its turn
    // between two parts, long before the answer is all written.
    void aWriteHereGetsInBeforeALargeAnswerIsWritten()
    {
        SyncAnswerWriter writer;
        writer.boardId = boardId();
        writer.boardName = QStringLiteral("Team");
        const LocalItem model = storedItem(QStringLiteral("model"));
        for (int index = 0; index < 20'000; ++index) {
            LocalItem item = model;
            // A fresh id makes each copy a new row instead of 20,000 updates of the same one.
            item.id = QUuid::createUuid();
            writer.copies.append(copyOf(item, QStringLiteral("item %1").arg(index)));
        }

        BackgroundStore background(m_store->path());
        QSemaphore holdingTheStore;
        std::atomic<int> copiesTaken = 0; // by the answer, each just before its part writes it
        QCoro::Task<bool> writing = background.perform<bool>(context(), [&](ModelContext& store) {
            // At its first copy the answer holds the store's write lock; it
            // goes on once the write here waits for it.
            const auto writtenMeanwhile = [&](const QUuid&) {
                // The counter is raised on each call, but only the first sees 0, so the answer
                // pauses once and then runs freely.
                if (copiesTaken++ == 0) {
                    holdingTheStore.release();
                    const QDeadlineTimer hangGuard(std::chrono::minutes(2));
                    // Polls until the other connection is seen waiting for its turn. Without this
                    // the answer could finish before the write here had even begun, and the test
                    // would prove nothing.
                    while (!StoreWriterTurns::othersWait(store.handle()) && !hangGuard.hasExpired())
                        QThread::usleep(100);
                }
                return false;
            };
            return writer.write(store, writtenMeanwhile);
        });
        if (!holdingTheStore.tryAcquire(1, 120'000)) // a guard against a hang
            qFatal("The answer never began to be written");
        // Blocks here while the answer holds the lock; this very wait is what ends the polling
        // loop above.
        const LocalItem mine = storedItem(QStringLiteral("written here"));
        // Read after the write has returned, so it can only overstate how far the answer was when
        // the turn came; a value below 20,000 is therefore proof enough.
        const int takenBeforeMine = copiesTaken;
        QVERIFY2(takenBeforeMine < writer.copies.size(),
                 qPrintable(QStringLiteral("the answer had taken all %1 copies first").arg(takenBeforeMine)));
        QVERIFY(QCoro::waitFor(std::move(writing)));
        QCOMPARE(stored(mine.id)->content, QStringLiteral("written here"));
        // The 20,000 copies, the model row and the one written here.
        QCOMPARE(context().countItems(StorePredicate::itemsOfBoard(boardId())), 20'002);
    }
};

// Supplies the application object that the event loop inside waitFor needs, without a display.
QTEST_GUILESS_MAIN(SyncAnswerWriterTest)
#include "SyncAnswerWriterTest.moc"

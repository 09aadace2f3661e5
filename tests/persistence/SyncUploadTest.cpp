#include "support/TeamBoardStore.h"

#include "persistence/BackgroundStore.h"
#include "persistence/LocalDataService.h"
#include "persistence/SyncUpload.h"

#include <QSemaphore>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <memory>

using namespace pellor;

// What a sync uploads, noted before its request leaves: every upload once,
// taken back alone, and in parts that let a change made here in between.
class SyncUploadTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TeamBoardStore> m_store;

    ModelContext& context() { return m_store->context(); }
    const QUuid& boardId() const { return m_store->boardId(); }

    LocalItem storedItem(const QString& content, bool didSync = false)
    {
        return m_store->storeItem(content, didSync, 0);
    }

    QList<UnansweredWrite> notes(const LocalItem& item)
    {
        return LocalDataService::unansweredWrites(item.id, context());
    }

    qint64 notedRows()
    {
        RowReader row
            = context().select(QStringLiteral("SELECT COUNT(*) FROM LocalItem WHERE unansweredWrites IS NOT NULL"));
        return row.next() ? row.integer(0) : 0;
    }

private slots:
    void init() { m_store = std::make_unique<test::TeamBoardStore>(); }
    void cleanup() { m_store.reset(); }

    // An item that holds the same note from an earlier upload whose answer
    // was lost keeps it, also when this upload is taken back.
    void notesEveryUploadOnceAndTakesBackOnlyItsOwn()
    {
        const LocalItem added = storedItem(QStringLiteral("added offline"));
        const LocalItem retried = storedItem(QStringLiteral("sent before, no answer"));
        const UnansweredWrite earlier{ItemFields::all(), retried, retried};
        LocalDataService::noteUnansweredWrite(earlier, context());
        storedItem(QStringLiteral("in step"), true);

        const SyncUpload upload = SyncUpload::prepare(boardId(), context());
        QSet<QUuid> sent;
        for (const LocalItem& item : upload.sent)
            sent.insert(item.id);
        QCOMPARE(sent, (QSet<QUuid>{added.id, retried.id}));
        QCOMPARE(upload.outgoing.size(), 2);
        QCOMPARE(upload.noted, QSet<QUuid>{added.id});
        QCOMPARE(notes(added).size(), 1);
        QVERIFY(notes(added).first().sameAs({ItemFields::all(), added, added}));
        QCOMPARE(notes(retried).size(), 1);

        upload.forgetNotes(context());
        QVERIFY(notes(added).isEmpty());
        QCOMPARE(notes(retried).size(), 1);
        QVERIFY(notes(retried).first().sameAs(earlier));
    }

    // While the store's second connection notes thousands of uploads, a
    // write made on this one gets its turn between two parts, long before
    // every upload is noted.
    void aWriteHereGetsInWhileThousandsOfUploadsAreNoted()
    {
        context().transaction([&] {
            for (int index = 0; index < 5000; ++index)
                storedItem(QStringLiteral("offline %1").arg(index));
        });

        BackgroundStore background(m_store->path());
        QSemaphore started;
        std::atomic<bool> noted = false;
        context().holdNextBackgroundWork([&] { started.release(); });
        QCoro::Task<SyncUpload> noting = background.perform<SyncUpload>(context(), [&](ModelContext& store) {
            SyncUpload upload = SyncUpload::prepare(boardId(), store);
            noted = true;
            return upload;
        });
        started.acquire();
        // Once the first part is stored, the notes are well under way.
        QTRY_VERIFY_WITH_TIMEOUT(notedRows() > 0 || noted, 10'000);
        const LocalItem mine = storedItem(QStringLiteral("written here"));
        QVERIFY(!noted);
        const SyncUpload upload = QCoro::waitFor(std::move(noting));
        QCOMPARE(upload.sent.size(), 5000);
        QCOMPARE(upload.noted.size(), 5000);
        QCOMPARE(LocalDataService::fetchLocalItem(mine.id, context())->content, QStringLiteral("written here"));
        QCOMPARE(notes(upload.sent.first()).size(), 1);
    }
};

QTEST_GUILESS_MAIN(SyncUploadTest)
#include "SyncUploadTest.moc"

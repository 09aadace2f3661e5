#include "boards/ItemFieldMerge.h"
#include "persistence/LocalDataService.h"
#include "persistence/ModelContainer.h"

#include "model/UuidText.h"

#include "support/AwkwardTexts.h"
#include "support/ScratchFolder.h"
#include "support/StoredJson.h"

#include <QTest>

#include <memory>

using namespace pellor;
using pellor::test::ScratchFolder;

// The merge of an item changed here with the service's newer copy, one field
// at a time, told through the status: the base both sides last agreed on,
// this computer's copy, the service's copy, and perhaps a status change sent
// from here whose answer was lost (with the status this computer held once it
// was made: the one sent when it was kept here, the old one when it was not).
class ItemFieldMergeTest : public QObject {
    Q_OBJECT

private:
    static LocalItem item(ItemStatus status, qint64 revision = 3)
    {
        LocalItem item;
        item.id = QUuid(QStringLiteral("{1e0e5d2a-37a5-4d0c-9a35-1c2d3e4f5a6b}"));
        item.content = QStringLiteral("paint the shed");
        item.status = status;
        item.boardId = QUuid(QStringLiteral("{2e0e5d2a-37a5-4d0c-9a35-1c2d3e4f5a6b}"));
        item.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        item.updatedAt = item.createdAt;
        item.revision = revision;
        return item;
    }

    // An empty store of this test's own, for the cases that read what it kept.
    ModelContext& freshStore()
    {
        m_store.reset();
        m_dir = std::make_unique<ScratchFolder>();
        m_store = std::make_unique<ModelContainer>(m_dir->filePath(QStringLiteral("default.store")));
        return m_store->mainContext();
    }

    std::unique_ptr<ScratchFolder> m_dir;
    std::unique_ptr<ModelContainer> m_store;

private slots:
    void status_data()
    {
        using S = ItemStatus;
        QTest::addColumn<bool>("hasBase");
        QTest::addColumn<S>("base");
        QTest::addColumn<S>("local");
        QTest::addColumn<S>("service");
        QTest::addColumn<bool>("wrote"); // a status change sent from here, answer lost
        QTest::addColumn<S>("sent");
        QTest::addColumn<S>("held");
        QTest::addColumn<S>("merged");
        QTest::addColumn<bool>("keepsLocal");
        QTest::addColumn<bool>("replaced");
        // The status set here since the base, as recorded: yes, no, or not
        // known (then it is set here when it differs from the base).
        QTest::addColumn<std::optional<bool>>("setHere");
        const std::optional<bool> unknown;
        const std::optional<bool> yes = true;
        const std::optional<bool> no = false;

        // base local service | write sent held | merged keeps replaced | set here
        QTest::newRow("only the service changed it")
            << true << S::todo << S::todo << S::done << false << S::todo << S::todo << S::done << false << false
            << unknown;
        QTest::newRow("only this computer changed it")
            << true << S::todo << S::done << S::todo << false << S::todo << S::todo << S::done << true << false
            << unknown;
        QTest::newRow("both changed it alike")
            << true << S::todo << S::done << S::done << false << S::todo << S::todo << S::done << false << false
            << unknown;
        QTest::newRow("both changed it, differently: the service's wins, and the user hears")
            << true << S::todo << S::inProgress << S::done << false << S::todo << S::todo << S::done << false << true
            << unknown;
        QTest::newRow("someone else set what this computer sent and did not keep")
            << true << S::todo << S::todo << S::done << true << S::done << S::todo << S::done << false << false
            << unknown;
        QTest::newRow("this computer's own write, changed here again since")
            << true << S::todo << S::inProgress << S::done << true << S::done << S::done << S::inProgress << true
            << false << unknown;
        QTest::newRow("this computer's own write, nothing changed here since")
            << true << S::todo << S::done << S::done << true << S::done << S::done << S::done << false << false
            << unknown;
        QTest::newRow("a write that does not explain the service's value")
            << true << S::todo << S::inProgress << S::done << true << S::inProgress << S::inProgress << S::done
            << false << true << unknown;
        QTest::newRow("no base: a difference no write explains goes to the service")
            << false << S::todo << S::inProgress << S::done << false << S::todo << S::todo << S::done << false << true
            << unknown;
        QTest::newRow("no base: a write explains it")
            << false << S::todo << S::inProgress << S::done << true << S::done << S::done << S::inProgress << true
            << false << unknown;
        QTest::newRow("set here and set back, changed there: a conflict, and the user hears")
            << true << S::todo << S::todo << S::done << false << S::todo << S::todo << S::done << false << true
            << yes;
        QTest::newRow("recorded as not set here, changed there")
            << true << S::todo << S::todo << S::done << false << S::todo << S::todo << S::done << false << false
            << no;
    }

    void status()
    {
        QFETCH(bool, hasBase);
        QFETCH(ItemStatus, base);
        QFETCH(ItemStatus, local);
        QFETCH(ItemStatus, service);
        QFETCH(bool, wrote);
        QFETCH(ItemStatus, sent);
        QFETCH(ItemStatus, held);
        QFETCH(ItemStatus, merged);
        QFETCH(bool, keepsLocal);
        QFETCH(bool, replaced);
        QFETCH(std::optional<bool>, setHere);

        QList<UnansweredWrite> writes;
        if (wrote)
            writes.append({{ItemFields::Field::status, ItemFields::Field::assignee}, item(sent), item(held)});
        std::optional<ItemFields> changedHere;
        if (setHere)
            changedHere = *setHere ? ItemFields{ItemFields::Field::status} : ItemFields{};
        const ItemFieldMerge::Outcome outcome
            = ItemFieldMerge::merge(hasBase ? std::optional<LocalItem>(item(base)) : std::nullopt, item(local),
                                    item(service, 5), writes, changedHere);
        QCOMPARE(outcome.merged.status, merged);
        QCOMPARE(outcome.keepsLocalChange, keepsLocal);
        QCOMPARE(outcome.replacedLocalChange, replaced);
        QVERIFY(!outcome.deletionLost);
        QCOMPARE(outcome.merged.revision, 5);
        QCOMPARE(outcome.merged.didSync, !keepsLocal);
    }

    // Fields merge apart: a text changed here and a status changed there both stand.
    void fieldsMergeApart()
    {
        const LocalItem base = item(ItemStatus::todo);
        LocalItem local = base;
        local.content = QStringLiteral("paint the shed green");
        LocalItem service = item(ItemStatus::done, 5);
        service.assignee = QUuid::createUuid();
        const ItemFieldMerge::Outcome outcome = ItemFieldMerge::merge(base, local, service, {});
        QCOMPARE(outcome.merged.content, local.content);
        QCOMPARE(outcome.merged.status, ItemStatus::done);
        QCOMPARE(outcome.merged.assignee, service.assignee);
        QVERIFY(outcome.keepsLocalChange);
        QVERIFY(!outcome.replacedLocalChange);
    }

    // Archived on both computers, at different moments: they agree.
    void bothArchivedAgree()
    {
        const LocalItem base = item(ItemStatus::todo);
        LocalItem local = base;
        local.archivedAt = QDateTime::fromSecsSinceEpoch(1'700'000'100, Qt::UTC);
        LocalItem service = item(ItemStatus::todo, 5);
        service.archivedAt = QDateTime::fromSecsSinceEpoch(1'700'000'200, Qt::UTC);
        const ItemFieldMerge::Outcome outcome = ItemFieldMerge::merge(base, local, service, {});
        QCOMPARE(outcome.merged.archivedAt, service.archivedAt);
        QVERIFY(!outcome.keepsLocalChange);
        QVERIFY(!outcome.replacedLocalChange);
    }

    // Writes an older version noted: whole items, no base, and no record of
    // what this computer held after each. The first reached the server; the
    // second (the value here) did not.
    void writesOfAnOlderVersion_data()
    {
        using S = ItemStatus;
        QTest::addColumn<S>("local");
        QTest::addColumn<S>("service");
        QTest::addColumn<S>("merged");
        QTest::addColumn<bool>("keepsLocal");
        QTest::addColumn<bool>("replaced");
        // The notes sent inProgress, then done.
        QTest::newRow("the service holds the first: the later value here stands")
            << S::done << S::inProgress << S::done << true << false;
        QTest::newRow("the service holds the value here") << S::done << S::done << S::done << false << false;
        QTest::newRow("no note explains the service's value: it wins, and the user hears")
            << S::done << S::todo << S::todo << false << true;
    }

    void writesOfAnOlderVersion()
    {
        QFETCH(ItemStatus, local);
        QFETCH(ItemStatus, service);
        QFETCH(ItemStatus, merged);
        QFETCH(bool, keepsLocal);
        QFETCH(bool, replaced);
        const QList<UnansweredWrite> writes{{ItemFields::all(), item(ItemStatus::inProgress), std::nullopt},
                                            {ItemFields::all(), item(ItemStatus::done), std::nullopt}};
        const ItemFieldMerge::Outcome outcome
            = ItemFieldMerge::merge(std::nullopt, item(local), item(service, 5), writes);
        QCOMPARE(outcome.merged.status, merged);
        QCOMPARE(outcome.keepsLocalChange, keepsLocal);
        QCOMPARE(outcome.replacedLocalChange, replaced);
        QCOMPARE(outcome.merged.revision, 5);
    }

    void deletion_data()
    {
        QTest::addColumn<bool>("serviceChanged");
        QTest::addColumn<bool>("byOwnWrite");
        QTest::addColumn<bool>("lost");
        QTest::newRow("nobody changed it: the deletion stands") << false << false << false;
        QTest::newRow("someone else changed it: it comes back") << true << false << true;
        QTest::newRow("only this computer's own write changed it: the deletion stands") << true << true << false;
    }

    void deletion()
    {
        QFETCH(bool, serviceChanged);
        QFETCH(bool, byOwnWrite);
        QFETCH(bool, lost);
        const LocalItem base = item(ItemStatus::todo);
        LocalItem local = base;
        local.deletedAt = QDateTime::currentDateTimeUtc();
        LocalItem service = item(ItemStatus::todo, 5);
        if (serviceChanged)
            service.content = QStringLiteral("paint the shed and the fence");
        QList<UnansweredWrite> writes;
        if (byOwnWrite)
            writes.append({{ItemFields::Field::content}, service, service});
        const ItemFieldMerge::Outcome outcome = ItemFieldMerge::merge(base, local, service, writes);
        QCOMPARE(outcome.deletionLost, lost);
        QCOMPARE(outcome.keepsLocalChange, !lost);
        QCOMPARE(outcome.merged.deletedAt.has_value(), !lost);
        QCOMPARE(outcome.merged.content, lost ? service.content : local.content);
        QCOMPARE(outcome.merged.revision, 5);
    }

    // Through the store: an edit made here of a text the service still
    // holds stands, whatever the text opens with, whether the copy both
    // sides agreed on is the row as it was, a copy the service sent, or what
    // a request whose answer was lost sent.
    void anEditOfATextTheServiceStillHoldsStands_data() { test::addAwkwardTextRows(QStringLiteral("paint the shed")); }

    void anEditOfATextTheServiceStillHoldsStands()
    {
        QFETCH(QString, text);
        ModelContext& context = freshStore();
        LocalItem service = item(ItemStatus::todo, 4);
        service.content = text;
        service.didSync = true;
        context.insert(service);
        const auto mergedNow = [&] {
            const LocalDataService::PendingChange change = *LocalDataService::fetchPendingChange(service.id, context);
            return ItemFieldMerge::merge(change.base, change.row, service, change.writes, change.changedHere);
        };
        const auto editHere = [&](const QString& suffix) {
            const Item shown = LocalDataService::fetchPendingChange(service.id, context)->row.toItem();
            Item edited = shown;
            edited.content = shown.content + suffix;
            LocalDataService::applyItemChange(shown, edited, std::nullopt, context);
        };

        // Agreed on: the row as it was. Someone else changes the status.
        editHere(QStringLiteral(" green"));
        service.status = ItemStatus::done;
        service.revision = 5;
        ItemFieldMerge::Outcome outcome = mergedNow();
        QCOMPARE(outcome.merged.content, text + QStringLiteral(" green"));
        QVERIFY(outcome.keepsLocalChange);
        QVERIFY(!outcome.replacedLocalChange);

        // Agreed on: the service's copy, kept as the base. Someone else
        // assigns it.
        LocalDataService::rebaseLocalItem(outcome.merged, service, context);
        service.assignee = QUuid::createUuid();
        service.revision = 6;
        outcome = mergedNow();
        QCOMPARE(outcome.merged.content, text + QStringLiteral(" green"));
        QVERIFY(outcome.keepsLocalChange);
        QVERIFY(!outcome.replacedLocalChange);

        // A request of a new text reached the server, its answer lost;
        // the text was edited again here since.
        LocalDataService::rebaseLocalItem(outcome.merged, service, context);
        editHere(QStringLiteral(" blue"));
        const LocalItem sent = LocalDataService::fetchPendingChange(service.id, context)->row;
        LocalDataService::noteUnansweredWrite({{ItemFields::Field::content}, sent, sent}, context);
        service.content = sent.content;
        service.revision = 7;
        editHere(QStringLiteral(" and red"));
        outcome = mergedNow();
        QCOMPARE(outcome.merged.content, text + QStringLiteral(" green blue and red"));
        QVERIFY(outcome.keepsLocalChange);
        QVERIFY(!outcome.replacedLocalChange);
    }

    // Through the store: the record of the fields set here counts only when
    // it is clean. Any other list says nothing, and the fields that differ
    // from the base count as set here, so an edit made here never gives way
    // to the service's copy in silence.
    void aListOfFieldsSetHereThatIsNotCleanSaysNothing_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<bool>("known");
        QTest::newRow("the text") << QByteArray(R"(["content"])") << true;
        QTest::newRow("the status and the text") << QByteArray(R"(["status","content"])") << true;
        QTest::newRow("empty") << QByteArray("[]") << false;
        QTest::newRow("only a name this version does not know") << QByteArray(R"(["title"])") << false;
        QTest::newRow("a known name beside an unknown one") << QByteArray(R"(["content","title"])") << false;
        QTest::newRow("a known name beside a number") << QByteArray(R"(["content",1])") << false;
        QTest::newRow("a name, not a list") << QByteArray(R"("content")") << false;
        QTest::newRow("an object") << QByteArray("{}") << false;
        QTest::newRow("null") << QByteArray("null") << false;
    }

    void aListOfFieldsSetHereThatIsNotCleanSaysNothing()
    {
        QFETCH(QByteArray, list);
        QFETCH(bool, known);
        ModelContext& context = freshStore();
        LocalItem service = item(ItemStatus::todo, 4);
        service.didSync = true;
        context.insert(service);
        Item edited = service.toItem();
        edited.content = QStringLiteral("paint the shed green");
        LocalDataService::applyItemChange(service.toItem(), edited, std::nullopt, context);

        QByteArray base;
        {
            RowReader row = context.select(QStringLiteral("SELECT syncBase FROM LocalItem WHERE id = ?"),
                                           {uuidText(service.id)});
            QVERIFY(row.next());
            base = row.text(0).toUtf8();
        }
        context.run(QStringLiteral("UPDATE LocalItem SET syncBase = ? WHERE id = ?"),
                    {QString::fromUtf8(test::withRawMember(base, "changedHere", list)), uuidText(service.id)});
        const LocalDataService::PendingChange change = *LocalDataService::fetchPendingChange(service.id, context);
        QCOMPARE(change.changedHere.has_value(), known);
        QVERIFY(change.base.has_value());

        // Someone else assigns it.
        service.assignee = QUuid::createUuid();
        service.revision = 5;
        const ItemFieldMerge::Outcome outcome
            = ItemFieldMerge::merge(change.base, change.row, service, change.writes, change.changedHere);
        QCOMPARE(outcome.merged.content, edited.content);
        QCOMPARE(outcome.merged.assignee, service.assignee);
        QVERIFY(outcome.keepsLocalChange);
        QVERIFY(!outcome.replacedLocalChange);
    }

    // Whether the service's later copy of an item holds only what this
    // computer's unanswered writes sent, measured from the copy held here.
    void onlyOwnWritesSince_data()
    {
        QTest::addColumn<QString>("service"); // how the service's copy differs from the base
        QTest::addColumn<QString>("write");   // the unanswered write this computer keeps
        QTest::addColumn<bool>("own");
        QTest::newRow("no field differs") << "" << "whole item, as held" << true;
        QTest::newRow("the status a write sent") << "status done" << "status done" << true;
        QTest::newRow("the status a whole item's upload sent") << "status done" << "whole item, done" << true;
        QTest::newRow("another status than the write sent") << "status done" << "status in progress" << false;
        QTest::newRow("a field the write did not carry") << "status done" << "content, done" << false;
        QTest::newRow("a second field nobody here sent") << "status done, assigned" << "status done" << false;
        QTest::newRow("on another board") << "on another board" << "whole item, as held" << false;
    }

    void onlyOwnWritesSince()
    {
        QFETCH(QString, service);
        QFETCH(QString, write);
        QFETCH(bool, own);
        const LocalItem base = item(ItemStatus::todo, 3);
        LocalItem copy = base;
        copy.revision = 5;
        if (service.startsWith(QLatin1String("status done")))
            copy.status = ItemStatus::done;
        if (service.endsWith(QLatin1String("assigned")))
            copy.assignee = QUuid::createUuid();
        if (service == QLatin1String("on another board"))
            copy.boardId = QUuid::createUuid();

        LocalItem sent = base;
        ItemFields fields{ItemFields::Field::status};
        if (write.startsWith(QLatin1String("whole item")))
            fields = ItemFields::all();
        else if (write.startsWith(QLatin1String("content")))
            fields = {ItemFields::Field::content};
        if (write.endsWith(QLatin1String("done")))
            sent.status = ItemStatus::done;
        else if (write.endsWith(QLatin1String("in progress")))
            sent.status = ItemStatus::inProgress;
        QCOMPARE(ItemFieldMerge::onlyOwnWritesSince(base, copy, {UnansweredWrite{fields, sent, sent}}), own);
    }
};

QTEST_GUILESS_MAIN(ItemFieldMergeTest)
#include "ItemFieldMergeTest.moc"

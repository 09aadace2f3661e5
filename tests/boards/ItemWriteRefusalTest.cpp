#include "support/ItemChangeWorld.h"
#include "support/RefusedWrites.h"
#include "support/RefusingVfs.h"
#include "support/ScratchFolder.h"

#include "persistence/StoreError.h"

#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

// The world of the item changes on a store whose writes the test refuses.
struct RefusalWorld : ItemChangeWorld {
    RefusingVfs::Allowing allowing; // room again for the next test, once this one is over
};

// The writes of each change, counted by a run that refuses none.
struct Counted {
    int writes = 0;
    QStringList described;
};

Counted countWrites(ItemChange change)
{
    static QHash<ItemChange, Counted> counted;
    if (counted.contains(change))
        return counted.value(change);
    RefusalWorld world;
    if (!world.build(change))
        qFatal("The world of the item changes could not be built");
    world.prepare(change);
    Counted run;
    {
        RefusedWrites writes(world.context());
        world.make(change);
        run.writes = writes.writes();
        for (int write = 1; write <= run.writes; ++write)
            run.described.append(writes.describe(write));
    }
    counted.insert(change, run);
    return run;
}

void addRowsForEachWrite(bool withRestart)
{
    QTest::addColumn<ItemChange>("change");
    QTest::addColumn<int>("write");
    QTest::addColumn<bool>("restart");
    for (const ItemChange change : allItemChanges()) {
        const Counted counted = countWrites(change);
        for (int write = 1; write <= counted.writes; ++write) {
            for (const bool restart : {false, true}) {
                if (restart && !withRestart)
                    continue;
                QTest::addRow("%s, write %d (%s)%s", qPrintable(changeName(change)), write,
                              qPrintable(counted.described.value(write - 1)), restart ? ", then a restart" : "")
                    << change << write << restart;
            }
        }
    }
}

// What the change said, against what it came to: a status change or a
// move answers with an error exactly when it was not made; an add says it
// kept the item exactly when it is somewhere; every other change shows an
// error when it was not made. Empty when it told the truth.
QString toldTruly(const ChangeAnswer& answer, const ChangeVerdict& verdict, bool showedError,
                  const QString& toasts)
{
    if (answer.moved) {
        if (answer.moved->isError == !verdict.made)
            return {};
        return QStringLiteral("it answered \"%1\"%2, and the change was %3made")
            .arg(answer.moved->message, answer.moved->isError ? QStringLiteral(" as an error") : QString(),
                 verdict.made ? QString() : QStringLiteral("not "));
    }
    if (answer.kept) {
        if (*answer.kept == verdict.made)
            return {};
        return QStringLiteral("it said the item was %1kept, and it is %2 (toasts: %3)")
            .arg(*answer.kept ? QString() : QStringLiteral("not "),
                 verdict.made ? QStringLiteral("there") : QStringLiteral("nowhere"), toasts);
    }
    if (verdict.made || showedError)
        return {};
    return QStringLiteral("the change was not made and no error was shown (toasts: %1)").arg(toasts);
}

} // namespace

// Each write of an item change refused in turn, as a full disk refuses it:
// alone, or with the disk full from then on. Once there is room again and
// the boards have synced, the change is made or not, never half, never
// twice, and never lost where it must not be; and what the change said
// matches what it came to.
class ItemWriteRefusalTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RefusedWrites::install(); // every connection opened from now on is watched
    }

    // The tool itself: the chosen write fails as a full disk fails, whether
    // it is a statement of its own or a transaction, and on whichever
    // connection to the store it is made; the next write passes, unless
    // the disk stays full.
    void refusesTheChosenWriteAsAFullDisk()
    {
        const RefusingVfs::Allowing allowing;
        ScratchFolder folder;
        const QString path = folder.filePath(QStringLiteral("default.store"));
        ModelContainer container(path);
        ModelContext& context = container.mainContext();
        {
            RowReader mode = context.select(QStringLiteral("PRAGMA journal_mode"));
            QVERIFY(mode.next());
            QCOMPARE(mode.text(0), QStringLiteral("wal"));
        }
        const Board board = Board::makeNew(QStringLiteral("Home"), false);
        context.insert(LocalBoard::fromBoard(board));
        QStringList kept;
        const auto store = [&](ModelContext& through, const QString& text) -> QString {
            try {
                through.insert(LocalItem::fromItem(seedItemValue(board.id, text, 0, board.id)));
                kept.append(text);
                return QStringLiteral("stored");
            } catch (const StoreError& error) {
                return error.isFullDisk() ? QStringLiteral("full") : error.message();
            }
        };
        const auto stored = [&] {
            QStringList texts;
            for (const LocalItem& item : context.fetchItems(StorePredicate::itemsOfBoard(board.id)))
                texts.append(item.content);
            texts.sort();
            return texts;
        };

        RefusedWrites writes(context);
        // The write after the next one.
        const auto secondNext = [&] { return writes.writes() + 2; };
        writes.refuse(secondNext(), RefusedWrites::Refusal::alone);
        QCOMPARE(store(context, QStringLiteral("a")), QStringLiteral("stored"));
        QCOMPARE(store(context, QStringLiteral("b")), QStringLiteral("full"));
        QCOMPARE(store(context, QStringLiteral("c")), QStringLiteral("stored"));

        // A commit with nothing for the disk is no write, refused or not; a
        // pragma that sets is one.
        const int before = writes.writes();
        writes.refuse(before + 1, RefusedWrites::Refusal::alone);
        context.run(QStringLiteral("DELETE FROM LocalItem WHERE content = 'none such'"));
        context.run(QStringLiteral("UPDATE LocalItem SET content = content"));
        QCOMPARE(writes.writes(), before);
        QVERIFY_THROWS_EXCEPTION(StoreError, context.checkWritable());
        QCOMPARE(writes.describe(before + 1), QStringLiteral("PRAGMA user_version"));

        writes.refuse(writes.writes() + 1, RefusedWrites::Refusal::alone);
        QString told;
        try {
            context.transaction([&] {
                store(context, QStringLiteral("d"));
                store(context, QStringLiteral("e"));
            });
        } catch (const StoreError& error) {
            told = error.message();
        }
        QVERIFY2(told.endsWith(QStringLiteral("the disk is full; free some space on it and try again")), qPrintable(told));
        QCOMPARE(writes.describe(writes.writes()), QStringLiteral("INSERT INTO LocalItem, INSERT INTO LocalItem"));
        kept.removeAll(QStringLiteral("d"));
        kept.removeAll(QStringLiteral("e"));

        // A connection opened now, as the store writer opens its own.
        ModelContainer second(path, ModelContainer::Commits::syncedHere);
        writes.refuse(secondNext(), RefusedWrites::Refusal::alone);
        QCOMPARE(store(context, QStringLiteral("f")), QStringLiteral("stored"));
        QCOMPARE(store(second.mainContext(), QStringLiteral("g")), QStringLiteral("full"));
        QCOMPARE(store(second.mainContext(), QStringLiteral("h")), QStringLiteral("stored"));

        writes.refuse(writes.writes() + 1, RefusedWrites::Refusal::fromThereOn);
        QCOMPARE(store(context, QStringLiteral("i")), QStringLiteral("full"));
        QCOMPARE(store(second.mainContext(), QStringLiteral("j")), QStringLiteral("full"));
        QCOMPARE(store(context, QStringLiteral("k")), QStringLiteral("full"));
        writes.allow();
        QCOMPARE(store(context, QStringLiteral("l")), QStringLiteral("stored"));

        QCOMPARE(writes.refused(), 7);
        kept.sort();
        QCOMPARE(stored(), kept);
        QCOMPARE(kept, (QStringList{"a", "c", "f", "h", "l"}));
    }

    void eachWriteRefusedAlone_data() { addRowsForEachWrite(false); }

    void eachWriteRefusedAlone()
    {
        refuseAndRecover(RefusedWrites::Refusal::alone);
    }

    void everyWriteRefusedFromOneOn_data() { addRowsForEachWrite(true); }

    void everyWriteRefusedFromOneOn()
    {
        refuseAndRecover(RefusedWrites::Refusal::fromThereOn);
    }

private:
    void refuseAndRecover(RefusedWrites::Refusal refusal)
    {
        QFETCH(ItemChange, change);
        QFETCH(int, write);
        QFETCH(bool, restart);
        RefusalWorld world;
        QVERIFY(world.build(change));
        world.prepare(change);
        const qsizetype toastsBefore = world.launched->toastLog.size();

        ChangeAnswer answer;
        {
            RefusedWrites writes(world.context());
            writes.refuse(write, refusal);
            answer = world.make(change);
            QVERIFY2(writes.refused() > 0, qPrintable(QStringLiteral("it made only %1 writes this time:\n%2")
                                                          .arg(writes.writes())
                                                          .arg(writes.describeAll())));
            writes.allow(); // room again
        }
        const bool showedError = world.launched->showedErrorSince(toastsBefore);
        const QString toasts = world.launched->toastsSince(toastsBefore);
        if (restart)
            QVERIFY(world.relaunch());
        const qsizetype toastsBeforeRecovery = world.launched->toastLog.size();
        recoverBoards(world.vm(), world.context());

        const ChangeVerdict verdict
            = judgeItemChange(change, ItemSurvey::take(world.service, world.vm(), world.context(), world.ids), true);
        QVERIFY2(verdict.problem.isEmpty(), qPrintable(verdict.problem + QStringLiteral("\ntoasts: ") + toasts));
        const QString untrue = toldTruly(answer, verdict, showedError, toasts);
        QVERIFY2(untrue.isEmpty(), qPrintable(untrue));
        const QString untrueLater = untrueWordsOfRecovery(change, *world.launched, toastsBeforeRecovery);
        QVERIFY2(untrueLater.isEmpty(), qPrintable(untrueLater));
        QVERIFY2(world.vm().syncingBoards().isEmpty(), "a sync is still running after the recovery");
    }
};

QTEST_GUILESS_MAIN(ItemWriteRefusalTest)
#include "ItemWriteRefusalTest.moc"

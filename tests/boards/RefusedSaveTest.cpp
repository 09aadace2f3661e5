#include "EngineHarness.h"
#include "support/RefusingVfs.h"

#include "persistence/FullDisk.h"

#include <QTest>

#include <functional>

using namespace pellor;
using namespace pellor::test;

namespace {

struct World;
// A change the user makes on the world.
using Change = std::function<void(World&)>;
// What the window shows right after the refused change, or what the store
// holds after a restart: both must be the board as it was.
using Check = std::function<void(World&)>;

// A local board "Home" holding "Milk", selected, on a store whose writes
// the test refuses at will.
struct World {
    RefusingVfs::Allowing allowing;
    EngineHarness harness;
    Board home;
    Item milk;
    QString answer; // what a change that answers rather than shows a toast said
    RefusingVfs::Refusal refusal = RefusingVfs::Refusal::diskFull;

    World()
    {
        home = harness.storeBoard(QStringLiteral("Home"), false);
        milk = harness.storeItem(home.id, QStringLiteral("Milk"));
        QVERIFY(harness.vm().loadBoards(harness.context(), false));
        QCoro::waitFor(harness.vm().selectBoard(*harness.vm().board(home.id), harness.context()));
    }

    BoardViewModel& vm() { return harness.vm(); }
    ModelContext& context() { return harness.context(); }
    Board shown() { return *vm().board(home.id); }
    Item shownMilk()
    {
        for (const Item& item : shown().items) {
            if (item.id == milk.id)
                return item;
        }
        return {};
    }

    // Closes the store and opens it again from the disk, as the next launch does.
    void restart()
    {
        RefusingVfs::allow();
        harness.engine.reset();
        harness.container.reset();
        harness.container = std::make_unique<ModelContainer>(harness.folder.filePath(QStringLiteral("default.store")));
        harness.engine = std::make_unique<BoardViewModel>(harness.dependencies());
        QVERIFY(harness.vm().loadBoards(harness.context(), false));
    }
};

} // namespace

Q_DECLARE_METATYPE(Change)

// What the user sees and what the store keeps when the disk says no: every
// change is either stored or told, none announced as done while the store
// lacks it, and after a restart the store holds what the window showed.
class RefusedSaveTest : public QObject {
    Q_OBJECT

private slots:
    void refusedChangesAreToldAndNotShown_data()
    {
        QTest::addColumn<int>("refusal");
        QTest::addColumn<Change>("change");
        QTest::addColumn<Check>("unchanged");
        QTest::addColumn<QString>("told");

        const auto milkAsItWas = Check([](World& world) {
            const Item shown = world.shownMilk();
            QCOMPARE(shown.content, QStringLiteral("Milk"));
            QCOMPARE(shown.status, ItemStatus::todo);
            QVERIFY(!shown.archivedAt);
            const std::optional<LocalItem> stored = world.harness.storedItem(world.milk.id);
            QVERIFY(stored);
            QCOMPARE(stored->content, QStringLiteral("Milk"));
            QCOMPARE(stored->status, ItemStatus::todo);
            QCOMPARE(stored->boardId, world.home.id);
            QVERIFY(!stored->archivedAt);
            QVERIFY(!stored->deletedAt);
        });
        const auto homeAsItWas = Check([](World& world) {
            QCOMPARE(world.shown().name, QStringLiteral("Home"));
            QVERIFY(world.shown().isActive);
            QVERIFY(world.harness.boardStored(world.home.id));
            const QList<Board> stored = LocalDataService::fetchBoards(world.context());
            QCOMPARE(stored.size(), 1);
            QCOMPARE(stored.first().name, QStringLiteral("Home"));
            QVERIFY(stored.first().isActive);
            QCOMPARE(world.shown().items.size(), 1);
            QCOMPARE(world.harness.storedItems(world.home.id).size(), 1);
        });

        for (const auto refusal : {RefusingVfs::Refusal::diskFull, RefusingVfs::Refusal::readOnly}) {
            const char* disk = refusal == RefusingVfs::Refusal::diskFull ? "full disk" : "read-only store";
            const auto row = [&](const char* name, Change change, Check check, const QString& told) {
                QTest::addRow("%s, %s", name, disk) << int(refusal) << change << check << told;
            };
            row("add", [](World& world) {
                Item eggs = EngineHarness::makeItem(world.home.id, QStringLiteral("Eggs"), false);
                QVERIFY(!QCoro::waitFor(world.vm().addItem(eggs, world.shown(), world.context())));
            }, homeAsItWas, QStringLiteral("Couldn't save item locally. "));
            row("edit", [](World& world) {
                Item edited = world.milk;
                edited.content = QStringLiteral("Oat milk");
                QVERIFY(!QCoro::waitFor(world.vm().updateItem(edited, world.shown(), world.context())));
            }, milkAsItWas, QStringLiteral("Couldn't update item locally. "));
            row("status", [](World& world) {
                const BoardViewModel::MoveResult moved
                    = QCoro::waitFor(world.vm().changeItemStatus(world.milk, ItemStatus::done, world.context()));
                QVERIFY(moved.isError);
                world.answer = moved.message;
            }, milkAsItWas, QString());
            row("move to another board", [](World& world) {
                RefusingVfs::allow(); // the other board is there before the disk fills
                const Board trips = world.harness.storeBoard(QStringLiteral("Trips"), false);
                RefusingVfs::refuse(world.refusal);
                const BoardViewModel::MoveResult moved
                    = QCoro::waitFor(world.vm().moveItem(world.milk.id, world.shown(), trips, world.context()));
                QVERIFY(moved.isError);
                world.answer = moved.message;
            }, milkAsItWas, QString());
            row("archive item", [](World& world) {
                QCoro::waitFor(world.vm().archiveItem(world.milk, world.shown(), world.context()));
            }, milkAsItWas, QStringLiteral("Couldn't update item locally. "));
            row("delete item", [](World& world) {
                QCoro::waitFor(world.vm().deleteItem(world.milk, world.shown(), world.context()));
            }, milkAsItWas, QStringLiteral("Couldn't delete item locally. "));
            row("new board", [](World& world) {
                const BoardViewModel::LocalBoardCreation created
                    = world.vm().createLocalBoard(QStringLiteral("Nope"), world.context());
                QVERIFY(!created.board);
                QVERIFY(created.failure.contains(QStringLiteral("full"))
                        || created.failure.contains(FullDisk::readOnlyReason()));
                QCOMPARE(world.vm().boards().size(), 1);
                QCOMPARE(world.vm().selectedBoard().id, world.home.id);
            }, homeAsItWas, QStringLiteral("Couldn't create board \"Nope\". "));
            row("archive board", [](World& world) {
                QCoro::waitFor(world.vm().archiveBoard(world.shown(), world.context()));
            }, homeAsItWas, QString());
            row("delete board", [](World& world) {
                QCoro::waitFor(world.vm().deleteBoard(world.shown(), world.context()));
            }, homeAsItWas, QString());
        }
    }

    void refusedChangesAreToldAndNotShown()
    {
        QFETCH(int, refusal);
        QFETCH(Change, change);
        QFETCH(Check, unchanged);
        QFETCH(QString, told);

        World world;
        world.harness.toasts.showInfo(QStringLiteral("before"), 1.0);
        world.refusal = RefusingVfs::Refusal(refusal);
        RefusingVfs::refuse(world.refusal);
        change(world);
        QVERIFY(RefusingVfs::refusedWrites() > 0);

        // A full disk, or a store that can only be read, is told as such,
        // with what to do, whatever the change.
        const QString said = world.harness.toastText() != QStringLiteral("before") ? world.harness.toastText() : world.answer;
        if (world.refusal == RefusingVfs::Refusal::diskFull)
            QVERIFY2(said.endsWith(QStringLiteral("The store could not save the change: the disk is full; free some space "
                                                   "on it and try again")),
                     qPrintable(said));
        else
            QVERIFY2(said.endsWith(QStringLiteral("The store could not save the change: its file can only be read; allow "
                                                   "writing to it and its folder, then try again")),
                     qPrintable(said));
        // Told as an error, with why; never a success.
        if (world.harness.toastText() != QStringLiteral("before")) {
            QCOMPARE(world.harness.toastType(), std::optional(ToastType::Error));
            QVERIFY2(world.harness.toastText().startsWith(told), qPrintable(world.harness.toastText()));
            const QString text = world.harness.toastText();
            QVERIFY2(text.contains(QStringLiteral("full")) || text.contains(FullDisk::readOnlyReason()),
                     qPrintable(text));
        } else {
            QVERIFY2(told.isEmpty(), "the refusal was not told");
        }
        unchanged(world);

        world.restart();
        QCoro::waitFor(world.vm().selectBoard(*world.vm().board(world.home.id), world.context()));
        unchanged(world);
    }

    // Once there is room again, the same change goes through: nothing of the
    // refusal stays in the way.
    void theSameChangeIsStoredOnceThereIsRoom()
    {
        World world;
        RefusingVfs::refuse();
        Item eggs = EngineHarness::makeItem(world.home.id, QStringLiteral("Eggs"), false);
        QVERIFY(!QCoro::waitFor(world.vm().addItem(eggs, world.shown(), world.context())));
        QVERIFY(!world.vm().createLocalBoard(QStringLiteral("Trips"), world.context()).board);

        RefusingVfs::allow();
        QVERIFY(QCoro::waitFor(world.vm().addItem(eggs, world.shown(), world.context())));
        QCOMPARE(world.harness.toastText(), QStringLiteral("Item added"));
        const std::optional<Board> trips = world.vm().createLocalBoard(QStringLiteral("Trips"), world.context()).board;
        QVERIFY(trips);
        QCOMPARE(world.harness.toastText(), QStringLiteral("Created board \"Trips\""));

        world.restart();
        QVERIFY(world.harness.storedItem(eggs.id));
        QVERIFY(world.harness.boardStored(trips->id));
    }

    // A disk with a little room left: the writes that fit are stored, the
    // first that does not is refused and told, and the store stays whole.
    void aDiskThatFillsUpMidway()
    {
        World world;
        RefusingVfs::refuseAfter(64 * 1024);
        QList<QUuid> added;
        int refused = 0;
        for (int i = 0; i < 200 && refused == 0; ++i) {
            Item item = EngineHarness::makeItem(world.home.id, QStringLiteral("Item %1 ").arg(i) + QString(200, u'x'), false);
            if (QCoro::waitFor(world.vm().addItem(item, world.shown(), world.context())))
                added.append(item.id);
            else
                ++refused;
        }
        QCOMPARE(refused, 1);
        QVERIFY(!added.isEmpty());
        QCOMPARE(world.harness.toastType(), std::optional(ToastType::Error));
        QCOMPARE(world.shown().items.size(), added.size() + 1);

        world.restart();
        QCOMPARE(world.harness.storedItems(world.home.id).size(), added.size() + 1);
        for (const QUuid& id : added)
            QVERIFY(world.harness.storedItem(id));
    }
};

QTEST_GUILESS_MAIN(RefusedSaveTest)
#include "RefusedSaveTest.moc"

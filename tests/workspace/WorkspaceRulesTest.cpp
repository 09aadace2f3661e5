/*
 * Checks the workspace rules through plain function calls on in-memory items and boards: filtering
 * a list, building a new item, sorting a column, accepting a drop on the archive and converting
 * view modes. Qt Test runs the private slots as tests, and a slot named with a _data suffix fills
 * the table whose rows are fed one by one to the test of the same base name. Tests share only the
 * two constant ids and the small helpers, so each builds its own board or list and none depends on
 * another having run.
 */
#include "workspace/ItemColumnViewModel.h"
#include "workspace/ItemFilter.h"
#include "workspace/NewItemBuilder.h"

#include <QTest>

using namespace pellor;

namespace {

// Fixed ids let a filter row name a member by text and be resolved to the same id that the items
// carry.
const QUuid alice = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000a}"));
const QUuid bob = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000b}"));

// Each call gets a fresh random id, so two items with the same text are still distinct.
// updatedSecs is an offset from a fixed instant, which keeps time ordering independent of the
// clock: 90 is always 40 seconds newer than 50.
Item makeItem(const QString& content, std::optional<QUuid> assignee = std::nullopt,
              ItemStatus status = ItemStatus::todo, qint64 updatedSecs = 0)
{
    Item item;
    item.id = QUuid::createUuid();
    item.content = content;
    item.status = status;
    item.assignee = assignee;
    item.updatedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + updatedSecs, Qt::UTC);
    return item;
}

// Reduces items to their texts in list order, because the ids are random and can't be written into
// expected values. Comparing the resulting lists checks order as well as membership.
QStringList contents(const QList<Item>& items)
{
    QStringList texts;
    for (const Item& item : items)
        texts << item.content;
    return texts;
}

} // namespace

class WorkspaceRulesTest : public QObject {
    Q_OBJECT

private slots:
    void filter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("assigneeName");
        QTest::addColumn<bool>("unassigned");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"Buy milk", "Call Bob", "milk the cow", "Paint fence"};
        QTest::newRow("no filter") << QString() << QString() << false << all;
        // A query of only whitespace must act like no query and keep all four items.
        QTest::newRow("blank query") << QStringLiteral(" \n ") << QString() << false << all;
        QTest::newRow("trimmed, case-insensitive") << QStringLiteral("  MILK \n") << QString() << false
                                                   << QStringList{"Buy milk", "milk the cow"};
        // Trimming applies to the ends only. The two spaces inside "buy  milk" must match
        // literally, so "Buy milk" with one space is not found.
        QTest::newRow("inner spaces count") << QStringLiteral("buy  milk") << QString() << false
                                            << QStringList{};
        QTest::newRow("assignee") << QString() << QStringLiteral("alice") << false
                                  << QStringList{"Buy milk", "Paint fence"};
        QTest::newRow("unassigned") << QString() << QString() << true << QStringList{"Call Bob"};
        // With both set, the unassigned flag overrides the member: alice's two items are dropped
        // and only the item without an assignee stays.
        QTest::newRow("unassigned wins over a member") << QString() << QStringLiteral("alice") << true
                                                        << QStringList{"Call Bob"};
        // Both conditions must hold. The only unassigned item is "Call Bob", which lacks "milk",
        // so the result is empty.
        QTest::newRow("search and unassigned") << QStringLiteral("milk") << QString() << true
                                               << QStringList{};
        QTest::newRow("search and member") << QStringLiteral("milk") << QStringLiteral("bob") << false
                                           << QStringList{"milk the cow"};
    }

    void filter()
    {
        QFETCH(QString, query);
        QFETCH(QString, assigneeName);
        QFETCH(bool, unassigned);
        QFETCH(QStringList, expected);
        const QList<Item> items{makeItem("Buy milk", alice), makeItem("Call Bob"), makeItem("milk the cow", bob),
                                makeItem("Paint fence", alice)};
        std::optional<QUuid> assignee;
        // An empty name leaves the optional unset, meaning no member filter. Any other name than
        // "alice" resolves to bob, so a row for a third member needs a new branch here.
        if (!assigneeName.isEmpty())
            assignee = assigneeName == "alice" ? alice : bob;
        QCOMPARE(contents(ItemFilter{query, assignee, unassigned}.apply(items)), expected);
    }

    void newItemOrder_data()
    {
        QTest::addColumn<QList<qint64>>("orders");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("empty board") << QList<qint64>{} << qint64(1);
        QTest::newRow("highest plus one") << QList<qint64>{3, 9, 4} << qint64(10);
        // The highest order is -2, so the result is -1. A maximum that started from 0 would
        // wrongly give 1.
        QTest::newRow("negative orders") << QList<qint64>{-5, -2} << qint64(-1);
    }

    void newItemOrder()
    {
        QFETCH(QList<qint64>, orders);
        QFETCH(qint64, expected);
        Board board = Board::makeNew(QStringLiteral("Home"), false);
        for (qint64 order : orders) {
            Item item = makeItem(QStringLiteral("x"));
            item.order = order;
            board.items.append(item);
        }
        // Archived items count too.
        if (!board.items.isEmpty())
            board.items[1 % board.items.size()].archivedAt = QDateTime::currentDateTimeUtc();
        const std::optional<Item> made = NewItemBuilder::build(QStringLiteral("new"), ViewMode::todo, board, std::nullopt);
        QVERIFY(made);
        QCOMPARE(made->order, expected);
    }

    void newItemFields()
    {
        Board board = Board::makeNew(QStringLiteral("Home"), true);
        User user;
        user.id = alice;
        user.email = QStringLiteral("alice@example.com");
        const std::optional<Item> made
            = NewItemBuilder::build(QStringLiteral("  buy milk \n"), ViewMode::done, board, user);
        // QVERIFY returns from the test on failure, so the dereferences below never touch an empty
        // optional.
        QVERIFY(made);
        QCOMPARE(made->content, QStringLiteral("buy milk"));
        QCOMPARE(made->status, ItemStatus::done);
        QCOMPARE(made->boardId, board.id);
        QCOMPARE(made->createdBy, alice);
        QCOMPARE(made->author, std::optional<QString>(QStringLiteral("alice@example.com")));
        // The creator is recorded, but the new item is not assigned to them.
        QVERIFY(!made->assignee);
        QCOMPARE(made->revision, 0);
        QVERIFY(!made->didSync);

        const std::optional<Item> anonymous = NewItemBuilder::build(QStringLiteral("x"), ViewMode::todo, board, std::nullopt);
        // Without a user there is no author, yet createdBy must still hold a non-null id.
        QVERIFY(anonymous && !anonymous->author && !anonymous->createdBy.isNull());

        // Content that is empty after trimming yields no item, even with a user and an active
        // board.
        QVERIFY(!NewItemBuilder::build(QStringLiteral(" \n "), ViewMode::todo, board, user));
        // Deactivated last, since the earlier builds in this test need the same board to be
        // active.
        board.isActive = false;
        QVERIFY(!NewItemBuilder::build(QStringLiteral("x"), ViewMode::todo, board, user));
    }

    // Newest change first; equal times keep the order they came in.
    void columnSortIsStable()
    {
        // "other tab" has the newest time but a different status, so it would come first if the
        // column did not filter by mode. The two ties are separated by "new" in the input, so
        // their order survives only if the sort is stable.
        const QList<Item> items{makeItem("old", {}, ItemStatus::todo, 10), makeItem("tie A", {}, ItemStatus::todo, 50),
                                makeItem("other tab", {}, ItemStatus::done, 99), makeItem("new", {}, ItemStatus::todo, 90),
                                makeItem("tie B", {}, ItemStatus::todo, 50)};
        // The parentheses around the list are needed: braces don't shield commas from the
        // preprocessor, which would split the list into extra macro arguments.
        QCOMPARE(contents(ItemColumnViewModel::columnItems(items, ViewMode::todo)),
                 (QStringList{"new", "tie A", "tie B", "old"}));
    }

    void archiveDrop_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<bool>("accepted");
        // "ok" matches no branch in the test, so the valid setup stays untouched. Each other key
        // changes exactly one condition.
        QTest::newRow("done, unarchived, same board") << "ok" << true;
        QTest::newRow("in progress") << "inProgress" << false;
        QTest::newRow("already archived") << "archived" << false;
        QTest::newRow("other board") << "otherBoard" << false;
        QTest::newRow("unknown item") << "unknown" << false;
        QTest::newRow("archived board") << "archivedBoard" << false;
        QTest::newRow("no payload") << "none" << false;
    }

    void archiveDrop()
    {
        QFETCH(QString, case_);
        QFETCH(bool, accepted);
        Board board = Board::makeNew(QStringLiteral("Home"), false);
        Item item = makeItem(QStringLiteral("drag me"), {}, ItemStatus::done);
        item.boardId = board.id;
        if (case_ == "inProgress")
            item.status = ItemStatus::inProgress;
        if (case_ == "archived")
            item.archivedAt = QDateTime::currentDateTimeUtc();
        // The board stores a copy, so status and archivedAt have to be set before this point to be
        // seen by the drop check.
        board.items.append(item);
        board.isActive = case_ != "archivedBoard";
        // Starts as a matching payload. The cases below then swap one id for a random one, or
        // clear the payload altogether.
        std::optional<ItemTransfer> transfer = ItemTransfer{item.id, board.id};
        if (case_ == "otherBoard")
            transfer->fromBoardId = QUuid::createUuid();
        if (case_ == "unknown")
            transfer->itemId = QUuid::createUuid();
        if (case_ == "none")
            transfer.reset();
        const std::optional<Item> target = ItemColumnViewModel::archiveDropTarget(transfer, board);
        QCOMPARE(target.has_value(), accepted);
        // The target is read only for accepted rows; a rejected drop has no item to dereference.
        if (accepted)
            QCOMPARE(target->id, item.id);
    }

    void viewModeTexts()
    {
        for (ViewMode mode : allViewModes()) {
            // Text and status must both convert back to the mode they came from, so no two modes
            // may share a text or a status.
            QCOMPARE(viewModeFromText(viewModeText(mode)), mode);
            QCOMPARE(viewMode(itemStatus(mode)), mode);
            QVERIFY(viewModeTintColor(mode).isValid());
        }
        // Parsing is exact: upper case and the underscore spelling are both rejected rather than
        // mapped to a near match.
        QVERIFY(!viewModeFromText(u"TODO"));
        QVERIFY(!viewModeFromText(u"in_progress"));
    }
};

// Supplies main. The moc output is included after it because the Q_OBJECT class is defined in this
// source file, and the generated code needs the full class definition first.
QTEST_MAIN(WorkspaceRulesTest)
#include "WorkspaceRulesTest.moc"

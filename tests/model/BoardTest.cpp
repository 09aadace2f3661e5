/*
 * Checks the rules a Board keeps by itself: identity, the defaults of a new board, ownership and
 * progress. makeNew supplies the boards, while member and itemWith build just enough of a user or
 * an item for the rule under test. Ownership depends on syncWithServer and the users list,
 * progress on the status and deletion mark of the items.
 */
#include "model/Board.h"

#include <QSet>
#include <QTest>

using namespace pellor;

namespace {

const QUuid ann = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-000000000001");
const QUuid ben = QUuid::fromString(u"BBBBBBBB-0000-4000-8000-000000000002");

// Only the id and role vary between members; the shared email shows that ownership does not hang
// on it.
BoardUser member(const QUuid& userId, const BoardRole& role)
{
    BoardUser user;
    user.userId = userId;
    user.email = QStringLiteral("someone@example.com");
    user.role = role;
    return user;
}

// Each item gets a new id, and the deletion and archive marks are set independently, so one item
// can carry both.
Item itemWith(ItemStatus status, bool deleted = false, bool archived = false)
{
    Item item;
    item.id = QUuid::createUuid();
    item.status = status;
    if (deleted)
        item.deletedAt = QDateTime::currentDateTimeUtc();
    if (archived)
        item.archivedAt = QDateTime::currentDateTimeUtc();
    return item;
}

} // namespace

class BoardTest : public QObject {
    Q_OBJECT
private slots:
    void equalAndHashedByIdAlone()
    {
        Board original = Board::makeNew(QStringLiteral("Groceries"), false);
        Board changed = original;
        // Name, revision and items all change while the id stays, so equality that looked at more
        // than the id would fail here.
        changed.name = QStringLiteral("🍎 Fruit");
        changed.revision = 12;
        changed.items.append(itemWith(ItemStatus::done));
        QVERIFY(original == changed);
        QCOMPARE(qHash(original), qHash(changed));
        // The set keeps one entry because equal boards also hash alike; a hash over other fields
        // could break that.
        QCOMPARE(QSet<Board>({original, changed}).size(), 1);
        // The same name is not enough, since makeNew gives each board its own id.
        QVERIFY(original != Board::makeNew(QStringLiteral("Groceries"), false));
    }

    void madeHereWithDefaults()
    {
        const Board board = Board::makeNew(QStringLiteral("On My Computer"), true);
        QVERIFY(!board.id.isNull());
        QVERIFY(board.createdAt.isValid());
        // Both times must come from one clock reading; two separate readings could differ.
        QCOMPARE(board.updatedAt, board.createdAt);
        QVERIFY(board.syncWithServer);
        QCOMPARE(board.createdBy, QStringLiteral("n/a"));
        QVERIFY(board.items.isEmpty() && board.users.isEmpty());
        QVERIFY(!board.userEntitlement && !board.entitlements && !board.info && !board.boardOwner);
        QVERIFY(board.isActive);
        QCOMPARE(board.revision, 0);
    }

    void isOwner_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QList<BoardUser>>("members");
        QTest::addColumn<bool>("ownerNamesAnn");
        QTest::addColumn<std::optional<QUuid>>("user");
        QTest::addColumn<bool>("expected");
        const std::optional<QUuid> nobody;
        const QList<BoardUser> none;
        // A local board belongs to whoever uses it, even with no user id at all.
        QTest::newRow("local, nobody signed in") << false << none << false << nobody << true;
        QTest::newRow("local, anyone") << false << none << false << std::optional(ben) << true;
        QTest::newRow("cloud, nobody signed in") << true << QList{member(ann, BoardRole::owner())} << false << nobody << false;
        QTest::newRow("cloud, details not loaded") << true << none << false << std::optional(ann) << false;
        // The users list decides, not boardOwner: Ann is named there but has no entry in the list,
        // so she is refused.
        QTest::newRow("cloud, not a member though named owner")
            << true << QList{member(ben, BoardRole::owner())} << true << std::optional(ann) << false;
        QTest::newRow("cloud, owner") << true << QList{member(ben, BoardRole::editor()), member(ann, BoardRole::owner())}
                                      << false << std::optional(ann) << true;
        QTest::newRow("cloud, editor") << true << QList{member(ann, BoardRole::editor())} << false << std::optional(ann) << false;
        QTest::newRow("cloud, custom role") << true << QList{member(ann, BoardRole::custom("ADMIN"))} << false
                                            << std::optional(ann) << false;
        // fromText ignores case, so the role compares equal to owner().
        QTest::newRow("cloud, owner role read in lower case")
            << true << QList{member(ann, BoardRole::fromText("owner"))} << false << std::optional(ann) << true;
        // With two entries for the same user, the search stops at the first, an editor, and the
        // later owner entry has no effect.
        QTest::newRow("cloud, first entry decides")
            << true << QList{member(ann, BoardRole::editor()), member(ann, BoardRole::owner())} << false
            << std::optional(ann) << false;
    }
    void isOwner()
    {
        QFETCH(bool, cloud);
        QFETCH(QList<BoardUser>, members);
        QFETCH(bool, ownerNamesAnn);
        QFETCH(std::optional<QUuid>, user);
        QFETCH(bool, expected);
        Board board = Board::makeNew(QStringLiteral("B"), cloud);
        board.users = members;
        // Set apart from the members, so a row can make boardOwner and the users list disagree.
        if (ownerNamesAnn)
            board.boardOwner = member(ann, BoardRole::owner());
        QCOMPARE(board.isOwner(user), expected);
    }

    void progressCountsLiveItems()
    {
        Board board = Board::makeNew(QStringLiteral("B"), false);
        // A board without items reports the default progress.
        QCOMPARE(board.progress(), OverallBoardProgress{});
        board.items = {itemWith(ItemStatus::todo),
                       itemWith(ItemStatus::todo),
                       itemWith(ItemStatus::inProgress),
                       itemWith(ItemStatus::done, false, true), // archived still counts
                       itemWith(ItemStatus::done, true),        // soft-deleted does not
                       itemWith(ItemStatus::todo, true, true)};
        // Six items go in and the two soft-deleted ones drop out. That leaves a total of 4: one
        // done, one in progress and two to do.
        QCOMPARE(board.progress(), (OverallBoardProgress{4, 1, 1, 2}));
    }
};

QTEST_GUILESS_MAIN(BoardTest)
#include "BoardTest.moc"

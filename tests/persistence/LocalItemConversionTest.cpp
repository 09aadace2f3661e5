/*
 * Checks how items and boards change form between the wire, the local persistence types and the
 * model, field by field. Wire items come from one shared fixture, which tests alter before passing
 * it through LocalItem::fromRemote. Items also go from Item to LocalItem and back, and out again
 * to RemoteItem, while boards go from Board to LocalBoard and back. Data-driven tests take their
 * rows from the slot of the same name ending in _data. The tests share no mutable state, so each
 * can run alone or in any order.
 */
#include "persistence/LocalBoard.h"
#include "persistence/LocalItem.h"

#include "model/WireDate.h"

#include <QTest>

using namespace pellor;

namespace {

// The parse result is dereferenced without a check, so the text must be a date that WireDate
// accepts: whole seconds with a zone, such as 2025-03-01T10:00:00Z.
QDateTime utc(const char* text)
{
    return *WireDate::parse(QString::fromLatin1(text));
}

// Each call makes new random ids, so a test must compare against the object it passed in, not
// against a second call. archivedAt and deletedAt stay unset, and the tests that expect them
// absent rely on that.
RemoteItem remoteItem()
{
    RemoteItem remote;
    remote.id = QUuid::createUuid();
    remote.content = QStringLiteral("Buy **milk**");
    remote.status = QStringLiteral("DONE");
    remote.boardId = QUuid::createUuid();
    remote.createdAt = QStringLiteral("2025-03-01T10:00:00Z");
    remote.createdBy = QUuid::createUuid();
    remote.assignee = QUuid::createUuid();
    remote.author = QStringLiteral("ada@example.com");
    remote.order = 7;
    remote.updatedAt = QStringLiteral("2025-03-02T11:30:00Z");
    remote.revision = 12;
    return remote;
}

} // namespace

class LocalItemConversionTest : public QObject {
    Q_OBJECT
private slots:
    void remoteStatus_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ItemStatus>("expected");
        QTest::newRow("todo") << "TODO" << ItemStatus::todo;
        QTest::newRow("in progress") << "IN_PROGRESS" << ItemStatus::inProgress;
        QTest::newRow("done") << "DONE" << ItemStatus::done;
        QTest::newRow("lower case") << "done" << ItemStatus::todo;
        QTest::newRow("title case") << "In_Progress" << ItemStatus::todo;
        QTest::newRow("space for underscore") << "IN PROGRESS" << ItemStatus::todo;
        QTest::newRow("unknown") << "ARCHIVED" << ItemStatus::todo;
        QTest::newRow("empty") << "" << ItemStatus::todo;
    }
    void remoteStatus()
    {
        QFETCH(QString, text);
        QFETCH(ItemStatus, expected);
        RemoteItem remote = remoteItem();
        remote.status = text;
        QCOMPARE(LocalItem::fromRemote(remote).status, expected);
    }

    void remoteItemCopiesFieldsAndStaysUnsynced()
    {
        const RemoteItem remote = remoteItem();
        const LocalItem item = LocalItem::fromRemote(remote);
        QCOMPARE(item.id, remote.id);
        QCOMPARE(item.content, remote.content);
        QCOMPARE(item.boardId, remote.boardId);
        QCOMPARE(item.createdBy, remote.createdBy);
        QCOMPARE(item.assignee, remote.assignee);
        QCOMPARE(item.author, remote.author);
        QCOMPARE(item.order, 7);
        QCOMPARE(item.revision, 12);
        // Wire dates are text, so comparing them as QDateTime checks the instant they were parsed
        // to.
        QCOMPARE(item.createdAt, utc("2025-03-01T10:00:00Z"));
        QCOMPARE(item.updatedAt, utc("2025-03-02T11:30:00Z"));
        QVERIFY(!item.deletedAt);
        QVERIFY(!item.archivedAt);
        QVERIFY(!item.didSync);
    }

    // Two fallbacks are covered: an unreadable createdAt becomes the current time, while an
    // unreadable deletedAt or archivedAt becomes absent.
    void remoteDates_data()
    {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<std::optional<QString>>("deletedAt");
        QTest::addColumn<std::optional<QString>>("archivedAt");
        QTest::addColumn<bool>("createdIsNow");
        QTest::addColumn<std::optional<QDateTime>>("expectedDeleted");
        QTest::addColumn<std::optional<QDateTime>>("expectedArchived");
        // Row values must have exactly the type of their column, hence a typed empty optional.
        // Plain literals work for createdAt because QtTest stores them as QString.
        const std::optional<QDateTime> none;
        // The archived date carries an offset: midnight on 1 May at +02:00 is 22:00 UTC on 30
        // April.
        QTest::newRow("all valid") << "2025-03-01T10:00:00Z" << std::optional<QString>("2025-04-01T00:00:00Z")
                                   << std::optional<QString>("2025-05-01T00:00:00+02:00") << false
                                   << std::optional(utc("2025-04-01T00:00:00Z")) << std::optional(utc("2025-04-30T22:00:00Z"));
        QTest::newRow("created not a date") << "yesterday" << std::optional<QString>() << std::optional<QString>()
                                            << true << none << none;
        // Fractional seconds are not accepted, so .123 makes the whole date unreadable and
        // createdAt falls back to now.
        QTest::newRow("created with fraction") << "2025-03-01T10:00:00.123Z" << std::optional<QString>()
                                               << std::optional<QString>() << true << none << none;
        // Text that is present but empty counts as unreadable, so the result is absent rather than
        // an invalid date.
        QTest::newRow("deleted empty") << "2025-03-01T10:00:00Z" << std::optional<QString>("") << std::optional<QString>()
                                       << false << none << none;
        QTest::newRow("deleted and archived unparsable")
            << "2025-03-01T10:00:00Z" << std::optional<QString>("soon") << std::optional<QString>("2025-05-01")
            << false << none << none;
    }
    void remoteDates()
    {
        QFETCH(QString, createdAt);
        QFETCH(std::optional<QString>, deletedAt);
        QFETCH(std::optional<QString>, archivedAt);
        QFETCH(bool, createdIsNow);
        QFETCH(std::optional<QDateTime>, expectedDeleted);
        QFETCH(std::optional<QDateTime>, expectedArchived);
        RemoteItem remote = remoteItem();
        remote.createdAt = createdAt;
        remote.deletedAt = deletedAt;
        remote.archivedAt = archivedAt;
        // The fallback time cannot be known in advance, so clock readings taken just before and
        // after the conversion bracket it.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const LocalItem item = LocalItem::fromRemote(remote);
        const QDateTime after = QDateTime::currentDateTimeUtc();
        // Rows with createdIsNow false share one createdAt, which is why the expected time is
        // fixed here. A row with another valid date would need its own expected column.
        if (createdIsNow)
            QVERIFY(item.createdAt >= before && item.createdAt <= after);
        else
            QCOMPARE(item.createdAt, utc("2025-03-01T10:00:00Z"));
        QCOMPARE(item.updatedAt, utc("2025-03-02T11:30:00Z")); // a valid date beside a bad one is kept
        QCOMPARE(item.deletedAt, expectedDeleted);
        QCOMPARE(item.archivedAt, expectedArchived);
    }

    void itemRoundTripKeepsEveryField()
    {
        Item item;
        item.id = QUuid::createUuid();
        item.content = QStringLiteral("Call the plumber");
        item.status = ItemStatus::inProgress;
        item.order = 3;
        item.boardId = QUuid::createUuid();
        item.createdBy = QUuid::createUuid();
        item.assignee = QUuid::createUuid();
        item.author = QStringLiteral("grace@example.com");
        // The odd milliseconds, 123 and 456, show that the local form keeps full precision, which
        // the wire form does not.
        item.createdAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
        item.updatedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'100'456, Qt::UTC);
        item.deletedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'200'000, Qt::UTC);
        item.archivedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'300'000, Qt::UTC);
        item.revision = 9;
        item.didSync = true;

        // Goes through the local form without touching the wire, so didSync is expected to survive
        // here.
        const Item back = LocalItem::fromItem(item).toItem();
        QCOMPARE(back.id, item.id);
        QCOMPARE(back.content, item.content);
        QCOMPARE(back.status, item.status);
        QCOMPARE(back.order, item.order);
        QCOMPARE(back.boardId, item.boardId);
        QCOMPARE(back.createdBy, item.createdBy);
        QCOMPARE(back.assignee, item.assignee);
        QCOMPARE(back.author, item.author);
        QCOMPARE(back.createdAt, item.createdAt);
        QCOMPARE(back.updatedAt, item.updatedAt);
        QCOMPARE(back.deletedAt, item.deletedAt);
        QCOMPARE(back.archivedAt, item.archivedAt);
        QCOMPARE(back.revision, item.revision);
        QVERIFY(back.didSync);

        // Through the wire and back it arrives as a new, unsynced item.
        QVERIFY(!LocalItem::fromRemote(LocalItem::fromItem(item).toRemoteItem()).didSync);
    }

    void remoteFormWritesWireValues()
    {
        LocalItem item = LocalItem::fromRemote(remoteItem());
        item.status = ItemStatus::inProgress;
        // The wire text has whole seconds, and the fraction is cut off, not rounded: 10:00:00.999
        // is written as 10:00:00, not 10:00:01.
        item.createdAt = QDateTime::fromMSecsSinceEpoch(1'740'823'200'999, Qt::UTC); // 2025-03-01T10:00:00.999Z
        const RemoteItem remote = item.toRemoteItem();
        QCOMPARE(remote.status, QStringLiteral("IN_PROGRESS"));
        QCOMPARE(remote.createdAt, QStringLiteral("2025-03-01T10:00:00Z"));
        QCOMPARE(remote.updatedAt, QStringLiteral("2025-03-02T11:30:00Z"));
        QVERIFY(!remote.archivedAt);
        QVERIFY(!remote.deletedAt);
        // Absent dates must be left out of the JSON altogether; a key holding null would fail
        // these checks.
        const QJsonObject json = remote.toJson();
        QVERIFY(!json.contains(QStringLiteral("archivedAt")));
        QVERIFY(!json.contains(QStringLiteral("deletedAt")));

        // The earlier remote was converted before this change, so the item has to be converted
        // again to show the new date.
        item.archivedAt = utc("2025-06-01T08:00:00Z");
        QCOMPARE(item.toRemoteItem().archivedAt, std::optional<QString>(QStringLiteral("2025-06-01T08:00:00Z")));
    }

    void boardKeepsOnlyItsOwnFields()
    {
        Board board = Board::makeNew(QStringLiteral("🚀 Launch"), true);
        board.createdBy = QStringLiteral("someone");
        board.info = QStringLiteral("All things launch");
        board.isActive = false;
        board.revision = 42;
        // The lists and the owner are filled so that finding them empty afterwards proves the
        // conversion dropped them.
        board.items.append(Item{});
        board.users.append(BoardUser{});
        board.boardOwner = BoardUser{};

        const LocalBoard stored = LocalBoard::fromBoard(board);
        // Board sets no deletion date here, and a board converted from it must not start out as
        // deleted.
        QVERIFY(!stored.deletedAt);
        const Board back = stored.toBoard();
        QCOMPARE(back.id, board.id);
        QCOMPARE(back.name, board.name);
        QCOMPARE(back.createdAt, board.createdAt);
        QCOMPARE(back.updatedAt, board.updatedAt);
        QVERIFY(back.syncWithServer);
        QCOMPARE(back.createdBy, QStringLiteral("someone"));
        QCOMPARE(back.info, board.info);
        QVERIFY(!back.isActive);
        QCOMPARE(back.revision, 42);
        QVERIFY(back.items.isEmpty());
        QVERIFY(back.users.isEmpty());
        QVERIFY(!back.boardOwner);
        QVERIFY(!back.entitlements);
        QVERIFY(!back.userEntitlement);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include must follow because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(LocalItemConversionTest)
#include "LocalItemConversionTest.moc"

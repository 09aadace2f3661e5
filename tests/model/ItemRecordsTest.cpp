/*
 * Pins the JSON that item records write and the values they read back, against literals spelled
 * out here. Absent optional values must leave their key out, ids must go out in upper case, and an
 * upsert's creation time must go out as whole seconds in UTC. Update requests run from a table of
 * rows, while the other slots build one or two records and compare them directly. The slots share
 * nothing but two constant ids, so they can run in any order.
 */
#include "model/Item.h"
#include "model/ItemResponse.h"
#include "model/RemoteItem.h"
#include "model/UpdateItemRequest.h"
#include "model/UpsertItemRequest.h"
#include "model/User.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace pellor;

namespace {

// Both ids end in lower-case letters, as QUuid's own text form would print them. The JSON expected
// below has the letters in upper case, so a record that wrote the plain QUuid text would fail.
const QUuid boardId = QUuid::fromString(u"11111111-2222-4333-8444-5555555555ee");
const QUuid annId = QUuid::fromString(u"aaaaaaaa-0000-4000-8000-0000000000ff");

QStringList keysOf(const QJsonObject& object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

} // namespace

// The records that carry single items to and from the service.
class ItemRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void newItemTakesTheSignedInUser()
    {
        User ann;
        ann.id = annId;
        ann.email = QStringLiteral("ann@example.com");
        const Item item = Item::makeNew(QStringLiteral("Milk"), ItemStatus::inProgress, 4, boardId, std::nullopt, &ann);
        QCOMPARE(item.createdBy, annId);
        QCOMPARE(item.author, QStringLiteral("ann@example.com"));
        // Sure to hold only if both fields come from one reading of the clock; two readings could
        // differ by a millisecond.
        QCOMPARE(item.createdAt, item.updatedAt);
        QVERIFY(!item.didSync && item.revision == 0 && !item.deletedAt && !item.archivedAt);

        const Item anonymous = Item::makeNew(QStringLiteral("Milk"), ItemStatus::todo, 1, boardId, std::nullopt, nullptr);
        // Without a user the creator is still filled with a non-null id, while the author stays
        // absent rather than becoming empty text.
        QVERIFY(!anonymous.createdBy.isNull());
        QCOMPARE(anonymous.author, std::nullopt);
        QVERIFY(anonymous.id != item.id);
    }

    void remoteItemLeavesOutAbsentOptionals()
    {
        RemoteItem item;
        item.id = QUuid::createUuid();
        item.boardId = boardId;
        item.createdBy = annId;
        item.status = QStringLiteral("DONE");
        const QJsonObject bare = item.toJson();
        // Nine keys: content, order, revision and the two times were not assigned above and are
        // written all the same.
        QCOMPARE(keysOf(bare), QStringList({"boardId", "content", "createdAt", "createdBy", "id", "order", "revision",
                                            "status", "updatedAt"}));
        QCOMPARE(bare.value("boardId").toString(), QStringLiteral("11111111-2222-4333-8444-5555555555EE"));

        item.assignee = annId;
        item.author = QStringLiteral("ann@example.com");
        item.deletedAt = QStringLiteral("2025-03-01T10:00:00Z");
        item.archivedAt = QStringLiteral("2025-03-02T10:00:00Z");
        const QJsonObject full = item.toJson();
        // The nine keys from before plus the four optional ones just set.
        QCOMPARE(full.size(), 13);
        QCOMPARE(full.value("assignee").toString(), QStringLiteral("AAAAAAAA-0000-4000-8000-0000000000FF"));
        QCOMPARE(RemoteItem::fromJson(full).toJson(), full);
    }

    void upsertRequest()
    {
        Item item;
        item.content = QStringLiteral("Milk");
        item.status = ItemStatus::inProgress;
        item.order = 0;
        item.boardId = boardId;
        // 09:05:07.640 in Tokyo is 00:05:07 UTC; the fraction is dropped.
        item.createdAt = QDateTime(QDate(2025, 3, 1), QTime(9, 5, 7, 640), QTimeZone("Asia/Tokyo"));
        const QJsonObject body = UpsertItemRequest::fromItem(item).toJson();
        // The whole object is compared, so this also proves that an unset assignee adds no key and
        // that order 0 is still written.
        QCOMPARE(body, (QJsonObject{{"content", "Milk"}, {"status", "IN_PROGRESS"}, {"order", 0},
                                    {"createdAt", "2025-03-01T00:05:07Z"}, {"boardId", "11111111-2222-4333-8444-5555555555EE"}}));
        item.assignee = annId;
        QCOMPARE(UpsertItemRequest::fromItem(item).toJson().value("assignee").toString(),
                 QStringLiteral("AAAAAAAA-0000-4000-8000-0000000000FF"));
    }

    // A FieldUpdate has three states, and the rows show them: untouched leaves the key out,
    // cleared() writes null, and set() writes the value.
    void updateRequest_data()
    {
        QTest::addColumn<UpdateItemRequest>("request");
        // QJsonObject keeps its keys sorted, so the expected text lists them alphabetically, not
        // in the order of assignment.
        QTest::addColumn<QByteArray>("json");
        UpdateItemRequest onlyRevision;
        QTest::newRow("revision 0 still written") << onlyRevision << QByteArray(R"({"revision":0})");

        UpdateItemRequest statusChange;
        statusChange.status = QStringLiteral("DONE");
        statusChange.revision = 5;
        QTest::newRow("status and revision") << statusChange << QByteArray(R"({"revision":5,"status":"DONE"})");

        UpdateItemRequest unassign;
        unassign.assignee = FieldUpdate<QUuid>::cleared();
        unassign.revision = 2;
        QTest::newRow("assignee cleared") << unassign << QByteArray(R"({"assignee":null,"revision":2})");

        UpdateItemRequest assign;
        assign.assignee = FieldUpdate<QUuid>::set(annId);
        assign.revision = 2;
        QTest::newRow("assignee set") << assign
                                      << QByteArray(R"({"assignee":"AAAAAAAA-0000-4000-8000-0000000000FF","revision":2})");

        UpdateItemRequest restore;
        restore.archivedAt = FieldUpdate<QString>::cleared();
        restore.revision = 3;
        QTest::newRow("archive cleared") << restore << QByteArray(R"({"archivedAt":null,"revision":3})");

        UpdateItemRequest move;
        // A null QString still counts as given content and goes out as empty text, unlike content
        // left unassigned, which writes no key.
        move.content = QString();
        move.order = 9;
        move.boardId = boardId;
        move.archivedAt = FieldUpdate<QString>::set(QStringLiteral("2025-03-01T10:00:00Z"));
        move.revision = 4;
        QTest::newRow("everything set")
            << move
            << QByteArray(R"({"archivedAt":"2025-03-01T10:00:00Z","boardId":"11111111-2222-4333-8444-5555555555EE","content":"","order":9,"revision":4})");
    }
    void updateRequest()
    {
        QFETCH(UpdateItemRequest, request);
        QFETCH(QByteArray, json);
        QCOMPARE(QJsonDocument(request.toJson()).toJson(QJsonDocument::Compact), json);
    }

    void itemResponse()
    {
        // The time arrives under updated_at, so the snake-case spelling must be found for the
        // record's updatedAt.
        const ItemResponse response = ItemResponse::fromJson(
            QJsonObject{{"id", "0f0e0d0c-0b0a-4908-8706-050403020100"}, {"revision", 8}, {"updated_at", "2025-03-01T10:00:00Z"}});
        QCOMPARE(response.revision, 8);
        QCOMPARE(response.updatedAt, QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
        QCOMPARE(ItemResponse::fromJson(response.toJson()).id, response.id);
    }
};

QTEST_GUILESS_MAIN(ItemRecordsTest)
#include "ItemRecordsTest.moc"

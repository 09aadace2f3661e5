/*
 * Checks the two messages of a board sync: the response, which is decoded, and the request, which
 * is encoded. The response text is a template whose placeholders response() fills with item JSON,
 * so tests edit the short template first and expand it last. Each list is required, and one item
 * that cannot be decoded fails the whole response.
 */
#include "model/JsonReader.h"
#include "model/SyncRequest.h"
#include "model/SyncResponse.h"

#include <QJsonDocument>
#include <QTest>

using namespace pellor;

namespace {

const QByteArray itemJson = R"({"id": "0F0E0D0C-0B0A-4908-8706-050403020100", "content": "Milk", "status": "TODO",
    "boardId": "11111111-2222-4333-8444-555555555555", "createdAt": "2025-03-01T10:00:00Z",
    "createdBy": "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE", "order": 3, "updatedAt": "2025-03-02T10:00:00Z", "revision": 7})";

// Not valid JSON until response() has replaced each ITEM. Edits made before that cannot touch the
// contents of the items.
const QByteArray responseJson = R"({"boardName": "Home", "latestCheckpoint": 12, "newItems": [ITEM],
    "deletedItems": ["aaaaaaaa-0000-4000-8000-000000000001"], "modifiedItems": [ITEM, ITEM], "conflictedItems": []})";

// Takes its argument by value because the replacements work in place. UNREVISED stands for the
// same item without its revision and occurs only in a test row that inserts it.
QByteArray response(QByteArray json = responseJson)
{
    QByteArray withoutRevision = itemJson;
    withoutRevision.replace(R"(, "revision": 7)", "");
    return json.replace("UNREVISED", withoutRevision).replace("ITEM", itemJson);
}

} // namespace

class SyncRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void decodesAResponse()
    {
        const SyncResponse decoded = decodeJson<SyncResponse>(response());
        QCOMPARE(decoded.boardName, QStringLiteral("Home"));
        QCOMPARE(decoded.latestCheckpoint, 12);
        QCOMPARE(decoded.newItems.size(), 1);
        QCOMPARE(decoded.modifiedItems.size(), 2);
        // The text has the id in lower case and the expectation in upper case; parsed ids compare
        // equal regardless of letter case.
        QCOMPARE(decoded.deletedItems, QList{QUuid::fromString(u"AAAAAAAA-0000-4000-8000-000000000001")});
        QVERIFY(decoded.conflictedItems.isEmpty());
        QCOMPARE(SyncResponse::fromJson(decoded.toJson()).toJson(), decoded.toJson());
    }

    void snakeCaseKeysDecodeAlike()
    {
        QByteArray snake = responseJson;
        // Only the response's own keys change, since the items are filled in afterwards and keep
        // their camel-case keys.
        snake.replace("boardName", "board_name")
            .replace("latestCheckpoint", "latest_checkpoint")
            .replace("newItems", "new_items")
            .replace("deletedItems", "deleted_items")
            .replace("modifiedItems", "modified_items")
            .replace("conflictedItems", "conflicted_items");
        QCOMPARE(decodeJson<SyncResponse>(response(snake)).toJson(), decodeJson<SyncResponse>(response()).toJson());
    }

    void everyListIsRequired_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("conflicts missing") << QByteArray(R"(, "conflictedItems": [])") << QByteArray();
        QTest::newRow("conflicts null") << QByteArray(R"("conflictedItems": [])") << QByteArray(R"("conflictedItems": null)");
        // The checkpoint is the only place where 12 occurs in the template. A number with a
        // fraction is refused, not truncated.
        QTest::newRow("checkpoint fractional") << QByteArray("12") << QByteArray("12.5");
        // The bracketed single ITEM matches only newItems, because modifiedItems holds two.
        QTest::newRow("new items an object") << QByteArray("[ITEM]") << QByteArray("{}");
        // The first item is valid and the second lacks its revision, so the bad one may not be
        // skipped silently.
        QTest::newRow("one new item without revision") << QByteArray(R"("newItems": [ITEM])")
                                                       << QByteArray(R"("newItems": [ITEM, UNREVISED])");
    }
    void everyListIsRequired()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QByteArray json = responseJson;
        QVERIFY(json.contains(from));
        json.replace(from, to);
        QVERIFY_THROWS_EXCEPTION(JsonDecodingError, decodeJson<SyncResponse>(response(json)));
    }

    void writesARequest()
    {
        SyncRequest empty;
        // A default request starts at checkpoint 0 and still writes its empty list.
        QCOMPARE(QJsonDocument(empty.toJson()).toJson(QJsonDocument::Compact), QByteArray("{\"checkpoint\":0,\"items\":[]}"));

        SyncRequest request;
        request.checkpoint = 31;
        request.items = {RemoteItem::fromJson(QJsonDocument::fromJson(itemJson).object())};
        const QJsonObject body = request.toJson();
        QCOMPARE(body.value("checkpoint").toInteger(), 31);
        QCOMPARE(body.value("items").toArray().size(), 1);
        // The request must embed an item exactly as the item encodes itself.
        QCOMPARE(body.value("items")[0].toObject(), request.items.first().toJson());
    }
};

QTEST_GUILESS_MAIN(SyncRecordsTest)
#include "SyncRecordsTest.moc"

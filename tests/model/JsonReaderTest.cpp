/*
 * Checks how JSON from the service becomes typed records: finding a key under its different
 * spellings, refusing wrong types and ranges, and naming the place of a failure. Input takes two
 * routes, either a QJsonObject that Qt has already parsed, handed to fromJson, or raw bytes handed
 * to decodeJson, decodeJsonList or JsonTape. Numbers at the 64-bit limits and text with byte-order
 * marks take the raw route, because Qt's parser could change them first. Many slots start from one
 * valid item, alter a single part, and use failingPath to turn the outcome into a value they can
 * compare.
 */
#include "model/CurrentUserResponse.h"
#include "model/ItemResponse.h"
#include "model/JsonReader.h"
#include "model/JsonTape.h"
#include "model/RemoteBoardResponse.h"
#include "model/RemoteItem.h"
#include "model/SyncResponse.h"
#include "model/UuidText.h"

#include <QJsonDocument>
#include <QTest>

#include <limits>

using namespace pellor;

namespace {

// Malformed text gives an empty object here, not an error, because the parse error is dropped. A
// test that depends on the text being valid must check for that.
QJsonObject parseObject(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// A valid item with assignee and author present and the deletion and archive times absent. Tests
// edit it by replacing text such as "Buy milk" or a key with its colon and one space, so a change
// of wording or spacing would turn those replacements into no-ops.
const QByteArray remoteItemJson = R"({
    "id": "0F0E0D0C-0B0A-4908-8706-050403020100",
    "content": "Buy milk",
    "status": "TODO",
    "boardId": "11111111-2222-4333-8444-555555555555",
    "createdAt": "2025-03-01T10:00:00Z",
    "createdBy": "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE",
    "assignee": "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE",
    "author": "ann@example.com",
    "order": 3,
    "updatedAt": "2025-03-02T10:00:00Z",
    "revision": 7
})";

// Runs `decode` and returns the failing path, or no value when it succeeded.
template <typename Decode>
std::optional<QString> failingPath(Decode decode)
{
    // Success is the empty optional and not an empty path, so a failure whose path is empty still
    // counts as one. Other exception types pass through and fail the test.
    try {
        decode();
        return std::nullopt;
    } catch (const JsonDecodingError& error) {
        return error.path();
    }
}

} // namespace

class JsonReaderTest : public QObject {
    Q_OBJECT
private slots:
    void convertsSnakeCaseKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("converted");
        QTest::newRow("two words") << "board_id" << "boardId";
        // Without an underscore the key must come back untouched; lower-casing it first would give
        // boardid.
        QTest::newRow("already camel") << "boardId" << "boardId";
        QTest::newRow("digits") << "unread_count_7d" << "unreadCount7d";
        QTest::newRow("upper case words") << "LATEST_CHECKPOINT" << "latestCheckpoint";
        QTest::newRow("doubled underscore") << "created__at" << "createdAt";
        // Only the underscore between words is consumed: the two in front and the one behind stay
        // around createdAt.
        QTest::newRow("leading and trailing underscores kept") << "__created_at_" << "__createdAt_";
        QTest::newRow("single word with leading underscore") << "_id" << "_id";
        QTest::newRow("underscores only") << "__" << "__";
        QTest::newRow("empty") << "" << "";
    }
    void convertsSnakeCaseKeys()
    {
        QFETCH(QString, key);
        QFETCH(QString, converted);
        QCOMPARE(JsonReader::convertFromSnakeCase(key), converted);
    }

    // Each row changes one key of a valid item: a QJsonValue::Undefined value
    // removes the key. A failing row names the path the error must report.
    void readsStrictly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("accepted");
        const QJsonValue removed(QJsonValue::Undefined);
        const QJsonValue null(QJsonValue::Null);
        QTest::newRow("required key missing") << "revision" << removed << false;
        // For a required key null is as bad as absence, while the optional rows below accept both.
        QTest::newRow("required key null") << "revision" << null << false;
        QTest::newRow("number as text") << "revision" << QJsonValue("7") << false;
        QTest::newRow("fractional number") << "order" << QJsonValue(1.5) << false;
        QTest::newRow("integral double") << "order" << QJsonValue(4.0) << true;
        QTest::newRow("beyond 64 bits") << "order" << QJsonValue(1e20) << false;
        // This is -(2^53 + 1), which a double can't hold exactly. The row checks acceptance only;
        // keepsValuesExactly checks that a number of this size survives.
        QTest::newRow("negative 64-bit") << "order" << QJsonValue(qint64(-9007199254740993)) << true;
        QTest::newRow("text as boolean") << "content" << QJsonValue(true) << false;
        QTest::newRow("empty text") << "content" << QJsonValue("") << true;
        QTest::newRow("lower-case id") << "id" << QJsonValue("0f0e0d0c-0b0a-4908-8706-050403020100") << true;
        // QUuid::fromString would take the braces, so the id reader has to be stricter than Qt.
        QTest::newRow("braced id") << "id" << QJsonValue("{0F0E0D0C-0B0A-4908-8706-050403020100}") << false;
        QTest::newRow("id without hyphens") << "id" << QJsonValue("0F0E0D0C0B0A49088706050403020100") << false;
        QTest::newRow("id with spaces") << "boardId" << QJsonValue(" 11111111-2222-4333-8444-555555555555") << false;
        QTest::newRow("id as number") << "createdBy" << QJsonValue(42) << false;
        QTest::newRow("optional missing") << "assignee" << removed << true;
        QTest::newRow("optional null") << "assignee" << null << true;
        QTest::newRow("optional of wrong type") << "author" << QJsonValue(5) << false;
        QTest::newRow("optional id not an id") << "assignee" << QJsonValue("nobody") << false;
        QTest::newRow("unknown key ignored") << "colour" << QJsonValue("red") << true;
        // RemoteItem holds the status as text, so a value that itemStatusFromJson would refuse
        // passes at this stage.
        QTest::newRow("unknown status kept") << "status" << QJsonValue("ARCHIVED") << true;
        QTest::newRow("text date not parsed here") << "createdAt" << QJsonValue("yesterday") << true;
    }
    void readsStrictly()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, accepted);
        QJsonObject object = parseObject(remoteItemJson);
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        const auto path = failingPath([&] { RemoteItem::fromJson(object); });
        QCOMPARE(!path.has_value(), accepted);
        if (path)
            QCOMPARE(*path, key);
    }

    // Text fields read exactly what was sent and survive being written out
    // and read back. Qt's reader agrees, except that it drops a byte-order
    // mark that opens a string.
    void readsTextAsSent_data()
    {
        QTest::addColumn<QByteArray>("content"); // as written in the JSON string
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("qtAgrees");
        const QString mark(QChar(0xFEFF));
        // EF BB BF is U+FEFF in UTF-8. The literal is split before b because b is a hexadecimal
        // digit and would otherwise be taken into the \xBF escape.
        QTest::newRow("mark after an escape") << QByteArray("a\\n\xEF\xBB\xBF" "b") << "a\n" + mark + "b" << true;
        QTest::newRow("mark after a unicode escape") << QByteArray("\\u00e9\xEF\xBB\xBF") << u"\u00e9"_qs + mark << true;
        QTest::newRow("escaped mark") << QByteArray("\\uFEFFb") << mark + "b" << true;
        // Alternates escapes with a two-byte and a four-byte character, so switching between plain
        // and escaped stretches is covered; the four-byte one takes two QChars.
        QTest::newRow("text beyond ASCII between escapes") << QByteArray("\\t\xC3\xA9\\\"\xF0\x9F\x98\x80\\/")
                                                           << u"\t\u00e9\"\U0001F600/"_qs << true;
        QTest::newRow("mark first") << QByteArray("\xEF\xBB\xBF" "b") << mark + "b" << false;
    }
    void readsTextAsSent()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QFETCH(bool, qtAgrees);
        QByteArray json = remoteItemJson;
        // The content goes in unescaped, so a row must hold text already valid inside a JSON
        // string.
        json.replace("\"Buy milk\"", "\"" + content + "\"");
        const QString qtReads = QJsonDocument::fromJson(json).object().value(QStringLiteral("content")).toString();
        // Pins Qt's own reading too: if Qt began to keep a leading mark, the last row would fail
        // here rather than pass unnoticed.
        QCOMPARE(qtReads == expected, qtAgrees);
        const RemoteItem item = decodeJson<RemoteItem>(json);
        QCOMPARE(item.content, expected);
        const QByteArray written = QJsonDocument(item.toJson()).toJson(QJsonDocument::Compact);
        QCOMPARE(decodeJson<RemoteItem>(written).content, expected);
    }

    void keepsValuesExactly()
    {
        QJsonObject object = parseObject(remoteItemJson);
        // This is 2^53 + 1; a detour through a double would give 9007199254740992.
        object.insert(QStringLiteral("order"), qint64(9007199254740993));
        object.insert(QStringLiteral("id"), QStringLiteral("0f0e0d0c-0b0a-4908-8706-050403020100"));
        const RemoteItem item = RemoteItem::fromJson(object);
        QCOMPARE(item.order, qint64(9007199254740993)); // beyond a double's exact range
        QCOMPARE(uuidText(item.id), QStringLiteral("0F0E0D0C-0B0A-4908-8706-050403020100"));
        QCOMPARE(item.assignee, parseUuid(u"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"));
        QCOMPARE(item.deletedAt, std::nullopt);
    }

    // Numbers as the service writes them, for a required and an optional
    // 64-bit field: both ends of the range hold, one past either end is refused.
    void readsSixtyFourBitsWithinRangeOnly_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("expected");
        const qint64 min = std::numeric_limits<qint64>::min();
        const qint64 max = std::numeric_limits<qint64>::max();
        QTest::newRow("minimum") << QByteArray("-9223372036854775808") << true << min;
        QTest::newRow("maximum") << QByteArray("9223372036854775807") << true << max;
        // As a double this rounds to -9223372036854775808, the minimum itself, so a range check
        // made after conversion would let it in. Refused rows carry 0 as a filler that is not
        // compared, because decoding throws first.
        QTest::newRow("one below the minimum") << QByteArray("-9223372036854775809") << false << qint64(0);
        QTest::newRow("one above the maximum") << QByteArray("9223372036854775808") << false << qint64(0);
        QTest::newRow("far below") << QByteArray("-18446744073709551616") << false << qint64(0);
        QTest::newRow("far above") << QByteArray("18446744073709551616") << false << qint64(0);
        QTest::newRow("exponent below") << QByteArray("-1e19") << false << qint64(0);
        // Written out this is -9223372036854776000, 192 below the minimum, and the nearest double
        // is the minimum itself. The row below gives the same number without a fraction.
        QTest::newRow("decimal exponent rounding to the minimum") << QByteArray("-922337203685477.6e4") << false << qint64(0);
        QTest::newRow("sixteen digits rounding to the minimum") << QByteArray("-9223372036854776e3") << false << qint64(0);
        QTest::newRow("small negative") << QByteArray("-42") << true << qint64(-42);
    }
    void readsSixtyFourBitsWithinRangeOnly()
    {
        QFETCH(QByteArray, number);
        QFETCH(bool, accepted);
        QFETCH(qint64, expected);
        for (const char* key : {"revision", "order"}) {
            QByteArray json = remoteItemJson;
            // Slides the new number in front of the old one: "revision": 7 becomes "revision": -42
            // ,"x": 7. The old value ends up under x, an unknown key that is ignored.
            json.replace(QByteArray("\"") + key + "\": ", QByteArray("\"") + key + "\": " + number + " ,\"x\": ");
            // Proves that the edited text is still valid JSON, so a refusal below is due to the
            // number and not to broken syntax.
            QVERIFY2(!parseObject(json).isEmpty(), key);
            const auto path = failingPath([&] {
                const RemoteItem item = decodeJson<RemoteItem>(json);
                // A failed comparison is recorded but returns only from the lambda, so the loop
                // goes on.
                QCOMPARE(key == QByteArray("order") ? item.order : item.revision, expected);
            });
            QCOMPARE(!path.has_value(), accepted);
            QCOMPARE(!failingPath([&] { decodeJsonList<RemoteItem>('[' + json + ']'); }).has_value(), accepted);
        }
        // The same number inside a string is text, not a number.
        QByteArray quoted = remoteItemJson;
        // The author now starts with an escaped quote followed by the number. A scan that took the
        // escaped quote for the end of the string would see a bare number and apply the range
        // check to it.
        quoted.replace("\"author\": \"", "\"author\": \"\\\" " + number + " ");
        QVERIFY(!failingPath([&] { decodeJson<RemoteItem>(quoted); }).has_value());
    }

    void readsSnakeCaseAndOwnKeysAlike()
    {
        const QByteArray snake = R"({
            "id": "0F0E0D0C-0B0A-4908-8706-050403020100", "content": "Buy milk", "status": "TODO",
            "board_id": "11111111-2222-4333-8444-555555555555", "created_at": "2025-03-01T10:00:00Z",
            "created_by": "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE", "assignee": "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE",
            "author": "ann@example.com", "order": 3, "updated_at": "2025-03-02T10:00:00Z", "revision": 7
        })";
        QCOMPARE(RemoteItem::fromJson(parseObject(snake)).toJson(), RemoteItem::fromJson(parseObject(remoteItemJson)).toJson());
    }

    void prefersTheOwnKeyOverASnakeCaseTwin()
    {
        const JsonReader reader(parseObject(R"({"board_name": "snake", "boardName": "own"})"));
        QCOMPARE(reader.string("boardName"), QStringLiteral("own"));
    }

    // Which member a key reads when several spellings are present or only an
    // unusual one is.
    void picksTheSpellingOfAKey_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("own form") << QByteArray(R"({"latestCheckpoint": 1, "board": 9})") << qint64(1);
        QTest::newRow("snake case") << QByteArray(R"({"latest_checkpoint": 2})") << qint64(2);
        QTest::newRow("upper-case snake") << QByteArray(R"({"LATEST_CHECKPOINT": 3})") << qint64(3);
        QTest::newRow("doubled underscore") << QByteArray(R"({"latest__checkpoint": 4})") << qint64(4);
        // The numbers differ between members, so the result tells which one was read. The
        // preferred spelling comes second here, so taking the first match would give 5.
        QTest::newRow("plain snake over unusual") << QByteArray(R"({"LATEST_CHECKPOINT": 5, "latest_checkpoint": 6})") << qint64(6);
        // The preference is own form, then plain snake case, then other spellings; here the own
        // form stands last and still wins.
        QTest::newRow("own over every snake") << QByteArray(R"({"latest__checkpoint": 7, "latest_checkpoint": 8, "latestCheckpoint": 9})")
                                              << qint64(9);
        QTest::newRow("prefix is not a match") << QByteArray(R"({"latest_checkpoint_old": 1, "latest_checkpoint": 10})") << qint64(10);
        QTest::newRow("escaped underscore") << QByteArray(R"({"latest\u005fcheckpoint": 11})") << qint64(11);
        QTest::newRow("escaped upper-case snake") << QByteArray(R"({"LATEST\u005FCHECKPOINT": 12})") << qint64(12);
        QTest::newRow("escaped doubled underscore") << QByteArray(R"({"latest\u005f_checkpoint": 13})") << qint64(13);
        QTest::newRow("escaped letter of the own form") << QByteArray(R"({"\u006catestCheckpoint": 14, "latest_checkpoint": 1})")
                                                        << qint64(14);
    }
    void picksTheSpellingOfAKey()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, expected);
        // Read from the text itself: Qt's reading would resolve the escapes first.
        const JsonReader reader(JsonObjectView(JsonTape::parse(json), 0));
        QCOMPARE(reader.int64("latestCheckpoint"), expected);
        // Half of a two-word key must not match, and an absent optional key gives no value instead
        // of throwing.
        QCOMPARE(reader.optionalInt64("latest"), std::nullopt);
        QCOMPARE(reader.optionalInt64("checkpoint"), std::nullopt);
    }

    void readsDateFieldsStrictly_data()
    {
        QTest::addColumn<QJsonValue>("updatedAt");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("utc") << QJsonValue("2025-03-01T10:00:00Z") << true;
        // 12:00 at +02:00 is 10:00 UTC, the same instant as the row above, so one expected time
        // serves both.
        QTest::newRow("offset") << QJsonValue("2025-03-01T12:00:00+02:00") << true;
        QTest::newRow("fractional seconds") << QJsonValue("2025-03-01T10:00:00.123Z") << false;
        QTest::newRow("no zone") << QJsonValue("2025-03-01T10:00:00") << false;
        QTest::newRow("number") << QJsonValue(1740823200) << false;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void readsDateFieldsStrictly()
    {
        QFETCH(QJsonValue, updatedAt);
        QFETCH(bool, accepted);
        // Id and revision are valid, so updatedAt is the only field that can fail.
        QJsonObject object{{"id", "0F0E0D0C-0B0A-4908-8706-050403020100"}, {"revision", 2}};
        if (!updatedAt.isUndefined())
            object.insert(QStringLiteral("updated_at"), updatedAt);
        const auto path = failingPath([&] {
            const ItemResponse response = ItemResponse::fromJson(object);
            QCOMPARE(response.updatedAt, QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
        });
        QCOMPARE(!path.has_value(), accepted);
        // The error names the record's own spelling although the document used updated_at.
        if (path)
            QCOMPARE(*path, QStringLiteral("updatedAt"));
    }

    // One bad element anywhere fails the whole document, and the message
    // says where it was.
    void namesTheFailingPathOfNestedRecords_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<QString>("path");
        // ITEM is replaced by the valid item, so element 0 passes. Element 1 has only an id, and
        // content is the first missing field met.
        QTest::newRow("sync item missing its fields")
            << QByteArray(R"({"boardName": "B", "latestCheckpoint": 4, "deletedItems": [], "modifiedItems": [],
                             "conflictedItems": [], "newItems": [ITEM, {"id": "0F0E0D0C-0B0A-4908-8706-050403020100"}]})")
            << "sync" << "newItems[1].content";
        QTest::newRow("sync element not an object")
            << QByteArray(R"({"boardName": "B", "latestCheckpoint": 4, "newItems": [], "modifiedItems": [7],
                             "deletedItems": [], "conflictedItems": []})")
            << "sync" << "modifiedItems[0]";
        // The key arrives as deleted_items, yet the path must say deletedItems.
        QTest::newRow("sync deleted id malformed")
            << QByteArray(R"({"boardName": "B", "latestCheckpoint": 4, "newItems": [], "modifiedItems": [],
                             "deleted_items": ["0F0E0D0C-0B0A-4908-8706-050403020100", "x"], "conflictedItems": []})")
            << "sync" << "deletedItems[1]";
        QTest::newRow("member role a number")
            << QByteArray(R"({"board": {"id": "0F0E0D0C-0B0A-4908-8706-050403020100", "name": "B", "createdAt": "",
                                        "updatedAt": "", "createdBy": "me", "revision": 1},
                             "boardOwner": MEMBER, "users": [MEMBER, {"userId": "0F0E0D0C-0B0A-4908-8706-050403020100",
                                 "email": "e", "grantedAt": "g", "role": 1, "boardId": "0F0E0D0C-0B0A-4908-8706-050403020100"}],
                             "usersEntitlementsStatus": {"limit": 1, "usage": 1, "remaining": 0},
                             "itemsEntitlementsStatus": {"limit": 1, "usage": 1, "remaining": 0}})")
            << "details" << "users[1].role";
        // pro_plan is a key of a map and therefore data: the path must keep it as sent, not turn
        // it into proPlan.
        QTest::newRow("plan limit missing")
            << QByteArray(R"({"user": {"id": "0F0E0D0C-0B0A-4908-8706-050403020100", "email": "e", "updatedAt": "2025-03-01T10:00:00Z"},
                             "entitlements": {"maxBoardsPerOwner": 1, "maxUsersPerBoard": 1, "maxItemsPerBoard": 1, "aiMonthlyTokenLimit": 1},
                             "plans": {"pro_plan": {"maxBoardsPerOwner": 1, "maxItemsPerBoard": 1, "aiMonthlyTokenLimit": 1}},
                             "boardEntitlementsStatus": {"limit": 1, "usage": 1, "remaining": 0},
                             "aiTokenEntitlementsStatus": {"limit": 1, "usage": 1, "remaining": 0}})")
            << "user" << "plans.pro_plan.maxUsersPerBoard";
    }
    void namesTheFailingPathOfNestedRecords()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, decoder);
        QFETCH(QString, path);
        // Replacement is case-sensitive, so keys such as newItems are left alone. All occurrences
        // are replaced, which fills both MEMBER places of the details row.
        json.replace("ITEM", remoteItemJson);
        json.replace("MEMBER", R"({"userId": "0F0E0D0C-0B0A-4908-8706-050403020100", "email": "e", "grantedAt": "g",
                                   "role": "OWNER", "boardId": "0F0E0D0C-0B0A-4908-8706-050403020100"})");
        try {
            // Any name other than sync or details falls to CurrentUserResponse, so a new record
            // type needs its own branch here.
            if (decoder == u"sync")
                decodeJson<SyncResponse>(json);
            else if (decoder == u"details")
                decodeJson<RemoteBoardResponse>(json);
            else
                decodeJson<CurrentUserResponse>(json);
            QFAIL("decoding should have failed");
        } catch (const JsonDecodingError& error) {
            QCOMPARE(error.path(), path);
            QVERIFY2(QString::fromStdString(error.what()).startsWith(path + u':'), error.what());
        }
    }

    void refusesDocumentsOfTheWrongShape_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not json") << QByteArray("{\"id\": ");
        QTest::newRow("array for an object") << QByteArray("[]");
        QTest::newRow("empty body") << QByteArray();
    }
    void refusesDocumentsOfTheWrongShape()
    {
        QFETCH(QByteArray, json);
        // Broken syntax and a wrong top-level shape raise the same exception type, so one catch
        // handles both.
        QVERIFY_THROWS_EXCEPTION(JsonDecodingError, decodeJson<ItemResponse>(json));
    }

    void decodesTopLevelArrays()
    {
        const QByteArray json = "[" + remoteItemJson + "," + remoteItemJson + "]";
        QCOMPARE(decodeJsonList<RemoteItem>(json).size(), 2);
        try {
            // With an array at the top the path opens with the index, and an empty object fails at
            // id, the first field reported.
            decodeJsonList<RemoteItem>("[" + remoteItemJson + ", {}]");
            QFAIL("decoding should have failed");
        } catch (const JsonDecodingError& error) {
            QCOMPARE(error.path(), QStringLiteral("[1].id"));
        }
    }
};

// The guiless main starts no GUI application, so the test needs no display. The moc file has to be
// included after the class because Q_OBJECT is used in a source file.
QTEST_GUILESS_MAIN(JsonReaderTest)
#include "JsonReaderTest.moc"

/*
 * Checks how the JSON text of a notification feed becomes a NotificationFeed. Helpers build the
 * text, decodeJson turns it into a NotificationFeedResponse, and toFeed makes the feed from that
 * answer and a count the caller passes in. Other tests exercise NotificationType by itself, both
 * its reading from text and its equality. The tests share no state, and refused input has to
 * surface as JsonDecodingError.
 */
#include "model/JsonReader.h"
#include "model/NotificationFeedResponse.h"

#include <QTest>

using namespace pellor;

namespace {

// Entries go between the brackets verbatim: several need commas between them, and empty bytes give
// an empty list. The key of the count can be swapped, for example for its snake-case spelling.
QByteArray feedJson(const QByteArray& entries, const QByteArray& countKey = "unreadCount7d", int count = 5)
{
    return "{\"items\": [" + entries + "], \"" + countKey + "\": " + QByteArray::number(count) + "}";
}

// The extra text lands just before the closing brace, so it must start with a comma. Each call
// makes a new id, which a test can only learn from the decoded answer.
QByteArray entry(const QByteArray& type, const QByteArray& extra = QByteArray())
{
    return R"({"id": ")" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + R"(", "type": ")" + type
        + R"(", "createdAt": "2025-03-01T10:00:00Z")" + extra + "}";
}

} // namespace

class NotificationFeedTest : public QObject {
    Q_OBJECT
private slots:
    void feedKeepsTheServicesCount()
    {
        const auto answer = decodeJson<NotificationFeedResponse>(feedJson(entry("ItemAssigned") + "," + entry("Other")));
        const NotificationFeed feed = answer.toFeed(answer.unreadCount7d);
        QCOMPARE(feed.items.size(), 2);
        QCOMPARE(feed.unreadCount, 5); // not the two unread entries
        QCOMPARE(feed.items[0].id, answer.items[0].id);
        QCOMPARE(feed.items[1].type, NotificationType::unknown("Other"));

        const auto empty = decodeJson<NotificationFeedResponse>(feedJson(QByteArray(), "unread_count_7d", 3));
        QVERIFY(empty.toFeed(empty.unreadCount7d).items.isEmpty());
        QCOMPARE(empty.unreadCount7d, 3);
    }

    void typeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<NotificationType>("type");
        QTest::newRow("item assigned") << "ItemAssigned" << NotificationType::itemAssigned();
        QTest::newRow("member joined") << "BoardMemberJoined" << NotificationType::boardMemberJoined();
        // Known texts match exactly. A different first letter or an added space gives an unknown
        // type that keeps the text as it came.
        QTest::newRow("letter case counts") << "boardMemberJoined" << NotificationType::unknown("boardMemberJoined");
        QTest::newRow("trailing space counts") << "ItemAssigned " << NotificationType::unknown("ItemAssigned ");
        QTest::newRow("empty") << "" << NotificationType::unknown("");
    }
    void typeTexts()
    {
        QFETCH(QString, text);
        QFETCH(NotificationType, type);
        const NotificationType read = NotificationType::fromText(text);
        QCOMPARE(read, type);
        QCOMPARE(read.text(), text);
    }

    void unknownTypesCompareByText()
    {
        QCOMPARE(NotificationType::unknown("A"), NotificationType::unknown("A"));
        QVERIFY(NotificationType::unknown("A") != NotificationType::unknown("a"));
        // An unknown type that carries a known type's text is still a different value, so equality
        // rests on more than text().
        QVERIFY(NotificationType::unknown("ItemAssigned") != NotificationType::itemAssigned());
        // One precomposed letter equals the same letter followed by a combining accent, although
        // the code units differ; a plain unit-by-unit comparison would fail here.
        QCOMPARE(NotificationType::unknown("\u00E9"), NotificationType::unknown("e\u0301"));
    }

    void entries_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("no optional keys") << QByteArray() << true;
        QTest::newRow("read null means unread") << QByteArray(R"(, "readAt": null)") << true;
        QTest::newRow("snake-case keys") << QByteArray(R"(, "board_id": "0F0E0D0C-0B0A-4908-8706-050403020100", "actor_display_name": "Ann")")
                                         << true;
        QTest::newRow("read time with fraction") << QByteArray(R"(, "readAt": "2025-03-01T10:00:00.1Z")") << false;
        QTest::newRow("board id not an id") << QByteArray(R"(, "boardId": "board")") << false;
    }
    void entries()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, accepted);
        try {
            // Only the second entry gets the extra text, so a refused row also shows that one bad
            // entry fails the whole answer.
            const auto answer = decodeJson<NotificationFeedResponse>(feedJson(entry("ItemAssigned") + "," + entry("X", extra)));
            QVERIFY(accepted);
            const NotificationItem item = answer.toFeed(0).items[1];
            QCOMPARE(item.readAt, std::nullopt);
            QCOMPARE(item.createdAt, QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
            // The expectation comes from the row's raw text. Among the accepted rows only the
            // snake-case one has these keys, so a new accepted row spelled boardId would need a
            // different check.
            QCOMPARE(item.boardId.has_value(), extra.contains("board_id"));
            QCOMPARE(item.actorDisplayName.has_value(), extra.contains("actor_display_name"));
        } catch (const JsonDecodingError& error) {
            QVERIFY2(!accepted, error.what());
        }
    }

    void requiredKeys()
    {
        QVERIFY_THROWS_EXCEPTION(JsonDecodingError, decodeJson<NotificationFeedResponse>("{\"items\": []}"));
        // Written out by hand because entry() always adds createdAt, the key whose absence is
        // tested here.
        QVERIFY_THROWS_EXCEPTION(JsonDecodingError, decodeJson<NotificationFeedResponse>(
                                                        feedJson(R"({"id": "0F0E0D0C-0B0A-4908-8706-050403020100", "type": "X"})")));
    }

    void emptyFeed()
    {
        QVERIFY(NotificationFeed::empty().items.isEmpty());
        QCOMPARE(NotificationFeed::empty().unreadCount, 0);
    }
};

QTEST_GUILESS_MAIN(NotificationFeedTest)
#include "NotificationFeedTest.moc"

/*
 * Checks how board members and the signed-in account are read from JSON and written back. Valid
 * sample objects are decoded by fromJson, and the row-driven tests replace one piece of the sample
 * text to see whether decoding still succeeds or throws JsonDecodingError. Further tests cover
 * member equality and the name part of an email address. The two records treat times differently:
 * a member's grantedAt stays text, while the account's times are parsed.
 */
#include "model/BoardUser.h"
#include "model/JsonDecodingError.h"
#include "model/User.h"

#include <QJsonDocument>
#include <QTest>

using namespace pellor;

namespace {

// Text that does not parse gives an empty object, which looks like an object with missing keys.
// Row edits therefore have to leave valid JSON, or a rejection would prove nothing about the key.
QJsonObject parseObject(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// Deliberately uneven input: a lower-case id, a mixed-case role, a fractional second and an avatar
// that is no URL. All of it has to be accepted.
const QByteArray memberJson = R"({"userId": "aaaaaaaa-0000-4000-8000-000000000001", "email": "ann@example.com",
    "grantedAt": "2025-03-01T10:00:00.5Z", "role": "Owner", "boardId": "BBBBBBBB-0000-4000-8000-000000000002",
    "displayName": "Ann", "avatarUrl": "not even a url"})";

const QByteArray userJson = R"({"id": "AAAAAAAA-0000-4000-8000-000000000001", "email": "ann@example.com",
    "displayName": "Ann", "handle": "ann", "avatarUrl": "avatars/ann.png",
    "lastLoginAt": "2025-03-01T10:00:00Z", "updatedAt": "2025-03-02T10:00:00+01:00", "plan": "pro"})";

} // namespace

// The people records: board members and the signed-in account.
class BoardUserTest : public QObject {
    Q_OBJECT
private slots:
    void decodesAMember()
    {
        const BoardUser member = BoardUser::fromJson(parseObject(memberJson));
        QCOMPARE(member.userId, QUuid::fromString(u"AAAAAAAA-0000-4000-8000-000000000001"));
        QCOMPARE(member.grantedAt, QStringLiteral("2025-03-01T10:00:00.5Z")); // kept as text, never parsed
        QCOMPARE(member.role, BoardRole::owner());
        QCOMPARE(member.displayName, QStringLiteral("Ann"));
        QCOMPARE(member.avatarUrl, QStringLiteral("not even a url"));
        // The round trip has to be lossless, with toJson writing keys and values that fromJson
        // reads back to an equal member.
        QCOMPARE(BoardUser::fromJson(member.toJson()), member);
    }

    void memberKeys_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("snake-case keys") << QByteArray("\"userId\"") << QByteArray("\"user_id\"") << true;
        // The match includes the trailing comma, so the object stays valid without the key.
        QTest::newRow("no display name") << QByteArray("\"displayName\": \"Ann\",") << QByteArray() << true;
        // The quotes and the capital letter keep the match off the email address, so only the
        // display name becomes null.
        QTest::newRow("null display name") << QByteArray("\"Ann\"") << QByteArray("null") << true;
        QTest::newRow("no grant time") << QByteArray("\"grantedAt\"") << QByteArray("\"granted\"") << false;
        QTest::newRow("role as a number") << QByteArray("\"Owner\"") << QByteArray("3") << false;
        QTest::newRow("no role") << QByteArray("\"role\"") << QByteArray("\"rank\"") << false;
        QTest::newRow("board id not an id") << QByteArray("\"BBBBBBBB-0000-4000-8000-000000000002\"") << QByteArray("\"b\"") << false;
    }
    void memberKeys()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, accepted);
        QByteArray json = memberJson;
        // The from text has to occur in the sample exactly, spaces included, because replace
        // leaves the text as it is when nothing matches.
        json.replace(from, to);
        bool decoded = true;
        try {
            BoardUser::fromJson(parseObject(json));
        } catch (const JsonDecodingError&) {
            decoded = false;
        }
        QCOMPARE(decoded, accepted);
    }

    void membersEqualOnEveryField()
    {
        const BoardUser member = BoardUser::fromJson(parseObject(memberJson));
        BoardUser other = member;
        QCOMPARE(other, member);
        // The grant time is compared as text, so one second's difference makes the members
        // unequal.
        other.grantedAt = QStringLiteral("2025-03-01T10:00:01Z");
        QVERIFY(other != member);
        // Starting again from the original keeps each check to a single differing field.
        other = member;
        other.displayName.reset();
        QVERIFY(other != member);
        other = member;
        // The trailing space is not trimmed, so this is a custom role and not the owner.
        other.role = BoardRole::custom("OWNER ");
        QVERIFY(other != member);
    }

    void emailLocalPart_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("localPart");
        QTest::newRow("plain address") << "ann@example.com" << "ann";
        QTest::newRow("nothing after the at sign") << "ann@" << "ann";
        QTest::newRow("two at signs") << "ann@b@c" << "ann";
        QTest::newRow("no at sign") << "ann" << "ann";
        // The first non-empty piece between at signs is taken, so an empty piece in front is
        // passed over.
        QTest::newRow("leading at sign") << "@ann@example.com" << "ann";
        QTest::newRow("leading at sign only") << "@ann" << "ann";
        // With no non-empty piece to take, the address is returned whole instead of as an empty
        // string.
        QTest::newRow("only at signs") << "@@" << "@@";
        QTest::newRow("empty") << "" << "";
    }
    void emailLocalPart()
    {
        QFETCH(QString, email);
        QFETCH(QString, localPart);
        BoardUser member;
        member.email = email;
        QCOMPARE(member.emailLocalPart(), localPart);
    }

    void decodesTheAccount()
    {
        const User user = User::fromJson(parseObject(userJson));
        QCOMPARE(user.handle, QStringLiteral("ann"));
        QCOMPARE(user.lastLoginAt, QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
        // The sample gives 10:00 at an offset of one hour ahead, which is 09:00 in UTC.
        QCOMPARE(user.updatedAt, QDateTime(QDate(2025, 3, 2), QTime(9, 0), Qt::UTC));
        QCOMPARE(user.plan, QStringLiteral("pro"));
        // Compares the JSON of both sides, so it covers the fields that toJson writes.
        QCOMPARE(User::fromJson(user.toJson()).toJson(), user.toJson());
    }

    void accountKeys_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("snake-case keys") << QByteArray("\"lastLoginAt\"") << QByteArray("\"last_login_at\"") << true;
        // The last login is optional and may be missing or null, whereas a missing update time is
        // rejected below.
        QTest::newRow("no last login") << QByteArray("\"lastLoginAt\"") << QByteArray("\"lastSeen\"") << true;
        QTest::newRow("null last login") << QByteArray("\"2025-03-01T10:00:00Z\"") << QByteArray("null") << true;
        // Optional does not mean lenient: a value that is present must be a full date and time, so
        // a bare date fails the whole decoding.
        QTest::newRow("last login not a wire date") << QByteArray("\"2025-03-01T10:00:00Z\"") << QByteArray("\"2025-03-01\"") << false;
        QTest::newRow("no update time") << QByteArray("\"updatedAt\"") << QByteArray("\"changedAt\"") << false;
        QTest::newRow("no email") << QByteArray("\"email\"") << QByteArray("\"mail\"") << false;
    }
    void accountKeys()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, accepted);
        QByteArray json = userJson;
        json.replace(from, to);
        bool decoded = true;
        try {
            // The result is dropped, since only whether decoding throws matters here.
            User::fromJson(parseObject(json));
        } catch (const JsonDecodingError&) {
            decoded = false;
        }
        QCOMPARE(decoded, accepted);
    }
};

QTEST_GUILESS_MAIN(BoardUserTest)
#include "BoardUserTest.moc"

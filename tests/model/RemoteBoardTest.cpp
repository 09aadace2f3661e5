/*
 * Checks the two steps that lead from a JSON object to a Board. RemoteBoard::fromJson reads keys
 * and value types and throws JsonDecodingError when they do not fit; toBoard then fills the Board
 * and parses the date texts. A malformed date therefore passes the first step and takes effect
 * only in the second. Several tests start from the constant boardJson and alter a copy.
 */
#include "model/JsonDecodingError.h"
#include "model/RemoteBoard.h"

#include <QJsonDocument>
#include <QTest>

using namespace pellor;

namespace {

QJsonObject parseObject(const QByteArray& json)
{
    // Bytes that are not valid JSON give an empty object here instead of an error, so a typing
    // mistake in a fixture shows up later as a missing key.
    return QJsonDocument::fromJson(json).object();
}

// The search texts in requiredKeys_data and snakeCaseReadsLikeOwnKeys are matched against this
// literal, so a change in its spelling has to be carried over to them.
const QByteArray boardJson = R"({"id": "0f0e0d0c-0b0a-4908-8706-050403020100", "name": "🚀 Launch",
    "createdAt": "2025-03-01T10:00:00Z", "updatedAt": "2025-03-02T12:00:00+02:00", "createdBy": "ann@example.com",
    "info": "Plans", "active": false, "revision": 42})";

} // namespace

class RemoteBoardTest : public QObject {
    Q_OBJECT
private slots:
    void convertsToACloudBoard()
    {
        const Board board = RemoteBoard::fromJson(parseObject(boardJson)).toBoard();
        QCOMPARE(board.id, QUuid::fromString(u"0F0E0D0C-0B0A-4908-8706-050403020100"));
        QCOMPARE(board.name, QStringLiteral("🚀 Launch"));
        QCOMPARE(board.createdAt, QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
        // 12:00 at +02:00 is 10:00 UTC, so the offset has to be applied and not dropped.
        QCOMPARE(board.updatedAt, QDateTime(QDate(2025, 3, 2), QTime(10, 0), Qt::UTC));
        // The JSON says nothing about syncing; the conversion itself turns it on. The lists and
        // optional members checked below have no key in the fixture either and stay empty.
        QVERIFY(board.syncWithServer);
        QCOMPARE(board.createdBy, QStringLiteral("ann@example.com"));
        QCOMPARE(board.info, QStringLiteral("Plans"));
        QVERIFY(!board.isActive);
        QCOMPARE(board.revision, 42);
        QVERIFY(board.items.isEmpty() && board.users.isEmpty());
        QVERIFY(!board.boardOwner && !board.userEntitlement && !board.entitlements);
    }

    void activeFlag_data()
    {
        QTest::addColumn<QByteArray>("active");
        QTest::addColumn<bool>("isActive");
        // A missing flag and a null one both mean active. Each fragment ends with a comma because
        // it is placed in front of the id.
        QTest::newRow("missing") << QByteArray() << true;
        QTest::newRow("null") << QByteArray(R"("active": null,)") << true;
        QTest::newRow("false") << QByteArray(R"("active": false,)") << false;
        QTest::newRow("true") << QByteArray(R"("active": true,)") << true;
    }
    void activeFlag()
    {
        QFETCH(QByteArray, active);
        QFETCH(bool, isActive);
        const QByteArray json = "{" + active + R"("id": "0F0E0D0C-0B0A-4908-8706-050403020100", "name": "B",
            "createdAt": "2025-03-01T10:00:00Z", "updatedAt": "2025-03-01T10:00:00Z", "createdBy": "x", "revision": 1})";
        QCOMPARE(RemoteBoard::fromJson(parseObject(json)).toBoard().isActive, isActive);
    }

    void unparsableDatesBecomeTheTimeOfConversion()
    {
        RemoteBoard remote = RemoteBoard::fromJson(parseObject(boardJson));
        // The decoded record still holds the date as text, so it can be replaced before
        // conversion. A fraction of a second is enough to make it unparsable.
        remote.createdAt = QStringLiteral("2025-03-01T10:00:00.123Z");
        // Taken before the conversion, so that this and a second reading afterwards enclose the
        // substituted time without a fixed clock.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const Board board = remote.toBoard();
        QVERIFY(board.createdAt >= before && board.createdAt <= QDateTime::currentDateTimeUtc());
        QCOMPARE(board.updatedAt, QDateTime(QDate(2025, 3, 2), QTime(10, 0), Qt::UTC)); // parsed on its own
    }

    void requiredKeys_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("snake case") << QByteArray("\"createdAt\"") << QByteArray("\"created_at\"") << true;
        QTest::newRow("no revision") << QByteArray("\"revision\"") << QByteArray("\"rev\"") << false;
        QTest::newRow("no creator") << QByteArray("\"createdBy\"") << QByteArray("\"creator\"") << false;
        QTest::newRow("info null") << QByteArray("\"Plans\"") << QByteArray("null") << true;
        // The word false occurs once in the fixture, as the value of active, so this turns just
        // that value into a string.
        QTest::newRow("active as text") << QByteArray("false") << QByteArray("\"false\"") << false;
        QTest::newRow("date text kept even if odd") << QByteArray("2025-03-01T10:00:00Z") << QByteArray("soon") << true;
    }
    void requiredKeys()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, accepted);
        QByteArray json = boardJson;
        // The search text must occur in the fixture; otherwise the unchanged, valid JSON is
        // decoded.
        json.replace(from, to);
        bool decoded = true;
        try {
            RemoteBoard::fromJson(parseObject(json));
        } catch (const JsonDecodingError&) {
            decoded = false;
        }
        QCOMPARE(decoded, accepted);
    }

    void snakeCaseReadsLikeOwnKeys()
    {
        QByteArray snake = boardJson;
        snake.replace("createdAt", "created_at").replace("updatedAt", "updated_at").replace("createdBy", "created_by");
        QCOMPARE(RemoteBoard::fromJson(parseObject(snake)).toJson(), RemoteBoard::fromJson(parseObject(boardJson)).toJson());
    }
};

QTEST_GUILESS_MAIN(RemoteBoardTest)
#include "RemoteBoardTest.moc"

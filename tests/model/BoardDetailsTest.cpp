/*
 * Checks how a board's details are decoded and folded into a board the app already holds. A JSON
 * template is edited as text, details() fills in the member, decodeJson produces a
 * RemoteBoardResponse, and BoardDetails::fromResponse turns that into fresh details. mergedBoard
 * then combines these with a held Board, or with none. Row edits have to be made before details()
 * runs, because they match the unfilled template.
 */
#include "model/BoardDetails.h"
#include "model/JsonReader.h"
#include "model/RemoteBoardResponse.h"

#include <QTest>

using namespace pellor;

namespace {

const QByteArray member = R"({"userId": "AAAAAAAA-0000-4000-8000-000000000001", "email": "ann@example.com",
    "grantedAt": "2025-03-01T10:00:00Z", "role": "OWNER", "boardId": "0F0E0D0C-0B0A-4908-8706-050403020100"})";

// MEMBER is a bare placeholder, so this is not valid JSON until details() has replaced both
// occurrences. Owner and sole member are thus the same record.
const QByteArray detailsJson = R"({
    "board": {"id": "0F0E0D0C-0B0A-4908-8706-050403020100", "name": "Team", "createdAt": "2025-03-01T10:00:00Z",
              "updatedAt": "2025-03-02T10:00:00Z", "createdBy": "ann", "revision": 9},
    "boardOwner": MEMBER, "users": [MEMBER],
    "usersEntitlementsStatus": {"limit": 5, "usage": 1, "remaining": 4},
    "itemsEntitlementsStatus": {"limit": 100, "usage": 30, "remaining": 70}})";

// Taking the array by value lets replace work on a copy and leaves detailsJson untouched for the
// other tests.
QByteArray details(QByteArray json = detailsJson)
{
    return json.replace("MEMBER", member);
}

} // namespace

// A board's details as the service sends them, and what they make of the
// board the app holds.
class BoardDetailsTest : public QObject {
    Q_OBJECT
private slots:
    void decodesAndBuildsDetails()
    {
        const BoardDetails built = BoardDetails::fromResponse(decodeJson<RemoteBoardResponse>(details()));
        QCOMPARE(built.board.name, QStringLiteral("Team"));
        QVERIFY(built.board.syncWithServer);
        // Members and owner sit beside the board in the details; the inner board stays without
        // them until mergedBoard fills them in.
        QVERIFY(built.board.users.isEmpty() && !built.board.boardOwner);
        QCOMPARE(built.boardOwner.role, BoardRole::owner());
        QCOMPARE(built.users, QList{built.boardOwner});
        QCOMPARE(built.usersEntitlementsStatus, (EntitlementsStatus{5, 1, 4}));
        QCOMPARE(built.itemsEntitlementsStatus, (EntitlementsStatus{100, 30, 70}));
    }

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("no members") << QByteArray("[MEMBER]") << QByteArray("[]") << true;
        QTest::newRow("members null") << QByteArray("[MEMBER]") << QByteArray("null") << false;
        // Renaming the key makes the quota missing while the JSON stays valid.
        QTest::newRow("no item quota") << QByteArray(R"("itemsEntitlementsStatus")") << QByteArray(R"("other")") << false;
        QTest::newRow("remaining as text") << QByteArray(R"("remaining": 70)") << QByteArray(R"("remaining": "70")") << false;
        // Matches the users quota alone, since the items quota has 70 at this place.
        QTest::newRow("remaining missing") << QByteArray(R"(, "remaining": 4)") << QByteArray() << false;
        QTest::newRow("unparsable board date still decodes")
            << QByteArray(R"("createdAt": "2025-03-01T10:00:00Z")") << QByteArray(R"("createdAt": "2025-03-01T10:00:00.5Z")") << true;
    }
    void decoding()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, accepted);
        QByteArray json = detailsJson;
        // Without this check, a row whose text does not occur would test the unchanged template.
        QVERIFY(json.contains(from));
        json.replace(from, to);
        bool decoded = true;
        try {
            decodeJson<RemoteBoardResponse>(details(json));
        } catch (const JsonDecodingError&) {
            decoded = false;
        }
        QCOMPARE(decoded, accepted);
    }

    void snakeCaseKeysDecodeAlike()
    {
        QByteArray snake = detailsJson;
        // Just the three outer keys change; nested keys such as createdAt stay in camel case.
        // Comparing the re-encoded JSON covers whatever toJson writes.
        snake.replace("boardOwner", "board_owner")
            .replace("usersEntitlementsStatus", "users_entitlements_status")
            .replace("itemsEntitlementsStatus", "items_entitlements_status");
        QCOMPARE(decodeJson<RemoteBoardResponse>(details(snake)).toJson(), decodeJson<RemoteBoardResponse>(details()).toJson());
    }

    void mergingKeepsTheHeldItems()
    {
        const BoardDetails fresh = BoardDetails::fromResponse(decodeJson<RemoteBoardResponse>(details()));
        Board held = fresh.board;
        held.name = QStringLiteral("Old name");
        held.revision = 3;
        Item item;
        item.id = QUuid::createUuid();
        held.items = {item};
        BoardUser stranger = fresh.boardOwner;
        stranger.userId = QUuid::createUuid();
        // The held list names a member the service does not report, which shows that the merge
        // replaces users instead of adding to them.
        held.users = {stranger};

        const Board merged = fresh.mergedBoard(held);
        QCOMPARE(merged.items.size(), 1);
        QCOMPARE(merged.items.first().id, item.id);
        QCOMPARE(merged.name, QStringLiteral("Team"));
        QCOMPARE(merged.revision, 9);
        QCOMPARE(merged.users, fresh.users);
        QCOMPARE(merged.boardOwner, fresh.boardOwner);
        // The items quota comes first and the users quota second, each as limit, usage, remaining.
        QCOMPARE(merged.entitlements, (BoardEntitlements{{100, 30, 70}, {5, 1, 4}}));
        QCOMPARE(merged.userEntitlement, merged.entitlements->users); // the board's member quota

        QVERIFY(fresh.mergedBoard(std::nullopt).items.isEmpty());
    }
};

QTEST_GUILESS_MAIN(BoardDetailsTest)
#include "BoardDetailsTest.moc"

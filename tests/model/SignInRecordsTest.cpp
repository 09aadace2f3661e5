/*
 * Checks the records exchanged during sign-in: the answer that starts a login, the body that
 * completes it, the tokens, and the description of the current user. Incoming records go through
 * decodeJson, which accepts camel-case and snake-case keys and throws JsonDecodingError when a
 * required one is absent. The outgoing body is compared as exact bytes. For the current user, a
 * flaw in a nested record must fail the whole decoding, which is tested by editing copies of one
 * constant text.
 */
#include "model/CompleteLoginRequest.h"
#include "model/CurrentUserResponse.h"
#include "model/JsonReader.h"
#include "model/LoginTokens.h"
#include "model/StartLoginResponse.h"

#include <QJsonDocument>
#include <QTest>

using namespace pellor;

namespace {

// The two plans spell their inner keys differently on purpose of the key test: pro_monthly uses
// snake case and free uses camel case. The user's plan names the first, whose numbers equal the
// top-level entitlements, so looking it up must give an equal record.
const QByteArray currentUserJson = R"({
    "user": {"id": "AAAAAAAA-0000-4000-8000-000000000001", "email": "ann@example.com", "updatedAt": "2025-03-01T10:00:00Z",
             "plan": "pro_monthly"},
    "entitlements": {"maxBoardsPerOwner": 10, "maxUsersPerBoard": -1, "maxItemsPerBoard": 500, "aiMonthlyTokenLimit": 1000},
    "plans": {"pro_monthly": {"max_boards_per_owner": 10, "max_users_per_board": -1, "max_items_per_board": 500,
                              "ai_monthly_token_limit": 1000},
              "free": {"maxBoardsPerOwner": 1, "maxUsersPerBoard": 2, "maxItemsPerBoard": 50, "aiMonthlyTokenLimit": 0}},
    "boardEntitlementsStatus": {"limit": 10, "usage": 2, "remaining": 8},
    "aiTokenEntitlementsStatus": {"limit": 1000, "usage": 10, "remaining": 990}})";

} // namespace

class SignInRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void startAnswer()
    {
        QCOMPARE(decodeJson<StartLoginResponse>("{\"login_url\": \"/auth/google?x=1\"}").loginUrl, QStringLiteral("/auth/google?x=1"));
        // An empty address is accepted; only a missing key is refused.
        QCOMPARE(decodeJson<StartLoginResponse>("{\"loginUrl\": \"\"}").loginUrl, QString());
        QVERIFY_THROWS_EXCEPTION(JsonDecodingError, decodeJson<StartLoginResponse>("{\"url\": \"x\"}"));
    }

    void tokens_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("own keys") << QByteArray(R"({"accessToken": "a", "refreshToken": "r"})") << true;
        QTest::newRow("snake keys") << QByteArray(R"({"access_token": "a", "refresh_token": "r"})") << true;
        QTest::newRow("no refresh token") << QByteArray(R"({"accessToken": "a"})") << false;
        // For a required text, null counts as missing.
        QTest::newRow("null refresh token") << QByteArray(R"({"accessToken": "a", "refreshToken": null})") << false;
    }
    void tokens()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        try {
            const LoginTokens tokens = decodeJson<LoginTokens>(json);
            // An accepted row goes on to the value checks, while a refused row that decodes anyway
            // stops here. An unexpected refusal ends in the catch block, where the error's own
            // text becomes the failure message.
            QVERIFY(accepted);
            QCOMPARE(tokens.accessToken, QStringLiteral("a"));
            QCOMPARE(tokens.refreshToken, QStringLiteral("r"));
        } catch (const JsonDecodingError& error) {
            QVERIFY2(!accepted, error.what());
        }
    }

    void completionBodyHasTheTwoKeys()
    {
        // QJsonObject keeps its keys sorted, which makes the exact bytes predictable. The empty
        // ott is still written, not left out.
        QCOMPARE(QJsonDocument((CompleteLoginRequest{QStringLiteral("N"), QString()}).toJson()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"deviceNonce":"N","ott":""})"));
    }

    void currentUser()
    {
        const CurrentUserResponse response = decodeJson<CurrentUserResponse>(currentUserJson);
        QCOMPARE(response.user.plan, QStringLiteral("pro_monthly"));
        QCOMPARE(response.entitlements.maxUsersPerBoard, -1);
        // Plan names are data and keep their spelling, so the user's plan is found.
        QCOMPARE(response.plans.keys(), (QStringList{"free", "pro_monthly"}));
        // The plan is optional and is dereferenced here, which relies on the comparison above
        // having found a value. A key missing from the map would give a default record and fail
        // the comparison.
        QCOMPARE(response.plans.value(*response.user.plan), response.entitlements);
        QCOMPARE(response.aiTokenEntitlementsStatus, (EntitlementsStatus{1000, 10, 990}));
        // Encoding, decoding and encoding again must give the same JSON, so fields that toJson
        // writes are also read back.
        QCOMPARE(CurrentUserResponse::fromJson(response.toJson()).toJson(), response.toJson());
    }

    void currentUserFailsAsAWhole_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("no plans at all") << QByteArray(R"("plans")") << QByteArray(R"("offers")") << false;
        // The replacement closes plans at once and moves the old contents under a key that is not
        // read, which keeps the JSON well formed. An empty map is accepted, a missing one is not.
        QTest::newRow("empty plans") << QByteArray(R"("plans": {)") << QByteArray(R"("plans": {}, "unused": {)") << true;
        // Only the AI token status has 990 remaining; the board status has 8 and is left intact.
        QTest::newRow("allowance without remaining") << QByteArray(R"(, "remaining": 990)") << QByteArray() << false;
        QTest::newRow("user without update time") << QByteArray(R"("updatedAt")") << QByteArray(R"("changed")") << false;
        QTest::newRow("snake-case top keys") << QByteArray(R"("aiTokenEntitlementsStatus")")
                                             << QByteArray(R"("ai_token_entitlements_status")") << true;
    }
    void currentUserFailsAsAWhole()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, accepted);
        QByteArray json = currentUserJson;
        // Guards against a row whose search text no longer occurs, which would test the unchanged
        // JSON.
        QVERIFY(json.contains(from));
        json.replace(from, to);
        bool decoded = true;
        try {
            decodeJson<CurrentUserResponse>(json);
        } catch (const JsonDecodingError&) {
            decoded = false;
        }
        QCOMPARE(decoded, accepted);
    }
};

QTEST_GUILESS_MAIN(SignInRecordsTest)
#include "SignInRecordsTest.moc"

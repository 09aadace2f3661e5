/*
 * Checks small request and answer records against exact JSON. Requests go through toJson and
 * compact to bytes that are compared literally; answers go through decodeJson into a typed record,
 * and bad input has to surface as JsonDecodingError. Qt Test runs answers once per row of
 * answers_data, pairing the two by name.
 */
#include "model/ChangeBoardOwnerRequest.h"
#include "model/FeedbackRequest.h"
#include "model/ImproveTextRequest.h"
#include "model/ImproveTextResponse.h"
#include "model/InvitationResponse.h"
#include "model/JsonReader.h"

#include <QJsonDocument>
#include <QTest>

using namespace pellor;

namespace {

// Compact output has no white space, so the expected bytes can be written out exactly.
QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class ActionRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void requestBodiesHaveOneKey()
    {
        // The id goes in with lower-case letters and has to come out in upper case.
        const QUuid member = QUuid::fromString(u"aaaaaaaa-0000-4000-8000-0000000000ff");
        QCOMPARE(compact(ChangeBoardOwnerRequest{member}.toJson()), QByteArray("{\"newOwnerId\":\"AAAAAAAA-0000-4000-8000-0000000000FF\"}"));
        // A null string still writes the key, with an empty string as its value.
        QCOMPARE(compact(ImproveTextRequest{QString()}.toJson()), QByteArray("{\"content\":\"\"}"));
        QCOMPARE(compact(FeedbackRequest{QStringLiteral("Nice \"app\"")}.toJson()), QByteArray("{\"text\":\"Nice \\\"app\\\"\"}"));
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("improved and original") << QByteArray(R"({"original": "a", "improved": "a"})") << true;
        QTest::newRow("no original") << QByteArray(R"({"improved": "b"})") << false;
        QTest::newRow("improved null") << QByteArray(R"({"original": "a", "improved": null})") << false;
    }
    void answers()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        bool decoded = true;
        try {
            const ImproveTextResponse response = decodeJson<ImproveTextResponse>(json);
            // Reached only when decoding succeeded; a throw skips it and clears decoded.
            QCOMPARE(response.improved, response.original);
        } catch (const JsonDecodingError&) {
            decoded = false;
        }
        QCOMPARE(decoded, accepted);
    }

    void invitationCodeTakenAsSent()
    {
        // QString treats null and empty as equal, so either one passes here.
        QCOMPARE(decodeJson<InvitationResponse>("{\"code\": \"\"}").code, QString());
        QCOMPARE(decodeJson<InvitationResponse>("{\"code\": \"K7-PQ\"}").code, QStringLiteral("K7-PQ"));
        QVERIFY_THROWS_EXCEPTION(JsonDecodingError, decodeJson<InvitationResponse>("{\"code\": 7}"));
    }
};

QTEST_GUILESS_MAIN(ActionRecordsTest)
#include "ActionRecordsTest.moc"

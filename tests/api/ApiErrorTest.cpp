/*
 * Checks how a failed request becomes an error record, a text for the user and a line in the log.
 * The tests work from the inside out: first the choice of the user's message, then the filling of
 * missing fields, and last the reading of whole response bodies through the network client. No
 * request is sent; status, address and body are handed straight to the client. A failing status
 * must both throw the record and log one line, while a success does neither.
 */
#include "api/ApiError.h"
#include "api/NetworkService.h"
#include "persistence/InMemoryTokenStore.h"

#include <QRegularExpression>
#include <QtTest>

using namespace pellor;

// The error record, its user message and the reading of error bodies.
class ApiErrorTest : public QObject {
    Q_OBJECT

private slots:
    void userMessage_data();
    void userMessage();
    void makeFillsGaps();
    void errorBody_data();
    void errorBody();
    void serverTimestampKeptAsSent();
    void successRange_data();
    void successRange();
};

void ApiErrorTest::userMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("code");
    QTest::addColumn<qint64>("status");
    QTest::addColumn<QString>("expected");

    const QString forbidden = QStringLiteral("You don't have permissions to perform this action.");
    const QString unauthorized = QStringLiteral("Unauthorized \u2014 please check your credentials.");
    QTest::newRow("own message kept") << "Board is full" << "LIMIT" << qint64(409) << "Board is full";
    // Without a status there is no reason phrase to compare with, so even this word is kept as a
    // message.
    QTest::newRow("no status keeps message") << "Unauthorized" << "X" << qint64(-1) << "Unauthorized";
    // A message that only repeats the status's reason phrase tells the user nothing and is
    // replaced: by a fixed text for 401 and 403, by the code for other statuses.
    QTest::newRow("reason phrase 403") << "FORBIDDEN" << "X" << qint64(403) << forbidden;
    QTest::newRow("reason phrase 401 any case") << "unauthorized" << "AUTH" << qint64(401) << unauthorized;
    QTest::newRow("empty 403") << "" << "" << qint64(403) << forbidden;
    QTest::newRow("reason phrase other status gives code") << "Not Found" << "BOARD_MISSING" << qint64(404) << "BOARD_MISSING";
    // The end of the chain: no message, no code and no fixed text for 500.
    QTest::newRow("nothing at all") << "" << "" << qint64(500) << "Unknown error";
}

void ApiErrorTest::userMessage()
{
    QFETCH(QString, message);
    QFETCH(QString, code);
    QFETCH(qint64, status);
    QFETCH(QString, expected);
    QCOMPARE(ApiError::userMessage(message, code, status), expected);
}

void ApiErrorTest::makeFillsGaps()
{
    // Every field is absent: the status becomes -1, code and message get the same filler, and the
    // path stays empty.
    const ApiError bare = ApiError::make(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    QCOMPARE(bare.status, -1);
    QCOMPARE(bare.code, QStringLiteral("Unknown error"));
    QCOMPARE(bare.message, QStringLiteral("Unknown error"));
    QCOMPARE(bare.path, QString());
    // The time is the current one, so only its form can be checked: UTC, whole seconds, ending in
    // Z.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$")).match(bare.timestamp).hasMatch());

    // The code is blank once trimmed and so counts as missing; the message, trimmed to "disk
    // full", takes its place.
    const ApiError trimmed = ApiError::make(500, QStringLiteral(" \n"), QStringLiteral("\t disk full \n"), QStringLiteral(" /api/x "));
    QCOMPARE(trimmed.code, QStringLiteral("disk full"));
    QCOMPARE(trimmed.message, QStringLiteral("disk full"));
    QCOMPARE(trimmed.path, QStringLiteral("/api/x"));
    // The exception text is the message, encoded as UTF-8.
    QCOMPARE(QString::fromUtf8(trimmed.what()), QStringLiteral("disk full"));
}

// Each row gives a status and a body, then the four fields of the record and the log line. Where
// the body names no path, the one from the request address is expected. The line starts with the
// status and "Error", except for 401 and 403, which use their own words.
void ApiErrorTest::errorBody_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("expectedStatus");
    QTest::addColumn<QString>("expectedCode");
    QTest::addColumn<QString>("expectedMessage");
    QTest::addColumn<QString>("expectedPath");
    QTest::addColumn<QString>("expectedLine");

    const QString forbidden = QStringLiteral("You don't have permissions to perform this action.");
    QTest::newRow("json body")
        << 404 << QByteArray(R"({"status":404,"code":"BOARD_NOT_FOUND","message":"Board not found"})")
        << qint64(404) << "BOARD_NOT_FOUND" << "Board not found" << "/api/boards/1" << "404 Error: Board not found";
    QTest::newRow("error stands in for code")
        << 400 << QByteArray(R"({"error":"BAD_NAME","message":"Name too long"})")
        << qint64(400) << "BAD_NAME" << "Name too long" << "/api/boards/1" << "400 Error: Name too long";
    QTest::newRow("code wins over error")
        << 400 << QByteArray(R"({"code":"A","error":"B","message":"m"})")
        << qint64(400) << "A" << "m" << "/api/boards/1" << "400 Error: m";
    // An empty code is still present, so "error" is not consulted; the gap is then filled from the
    // message, giving "m" twice.
    QTest::newRow("empty code does not fall back")
        << 400 << QByteArray(R"({"code":"","error":"B","message":"m"})")
        << qint64(400) << "m" << "m" << "/api/boards/1" << "400 Error: m";
    // A null counts as absent, unlike the empty text above, so "error" steps in.
    QTest::newRow("null code falls back")
        << 400 << QByteArray(R"({"code":null,"error":"B","message":"m"})")
        << qint64(400) << "B" << "m" << "/api/boards/1" << "400 Error: m";
    // The HTTP status wins in the record and the line. "Bad Request" is the phrase for the body's
    // 400, not for 409, and still gives way to the code.
    QTest::newRow("body status differs from the answer")
        << 409 << QByteArray(R"({"status":400,"code":"X","message":"Bad Request"})")
        << qint64(409) << "X" << "X" << "/api/boards/1" << "409 Error: X";
    QTest::newRow("path and texts trimmed")
        << 422 << QByteArray(R"({"code":"  C \n","message":"\t hello \n","path":" /api/other "})")
        << qint64(422) << "C" << "hello" << "/api/other" << "422 Error: hello";
    // With no body at all the reason phrase serves as code, and the user gets the fixed text for
    // 403.
    QTest::newRow("403 without body")
        << 403 << QByteArray() << qint64(403) << "Forbidden" << forbidden << "/api/boards/1"
        << QStringLiteral("403 Forbidden: ") + forbidden;
    QTest::newRow("403 with body")
        << 403 << QByteArray(R"({"code":"BOARD_ACCESS_DENIED","message":"You left this board"})")
        << qint64(403) << "BOARD_ACCESS_DENIED" << "You left this board" << "/api/boards/1"
        << "403 Forbidden: You left this board";
    // An empty object does count as a record, one with every field missing, so the fillers appear
    // instead of the phrase and the fixed text of the row above without a body.
    QTest::newRow("403 empty object")
        << 403 << QByteArray("{}") << qint64(403) << "Unknown error" << "Unknown error" << "/api/boards/1"
        << "403 Forbidden: Unknown error";
    QTest::newRow("401 reason phrase in other case")
        << 401 << QByteArray(R"({"code":"AUTH","message":"UNAUTHORIZED"})")
        << qint64(401) << "AUTH" << "Unauthorized \u2014 please check your credentials." << "/api/boards/1"
        << "401 Unauthorized: Unauthorized \u2014 please check your credentials.";
    // A body that is not a JSON record becomes the message as it stands, trimmed of its line end.
    QTest::newRow("500 html")
        << 500 << QByteArray("<html><body>Oops</body></html>\n")
        << qint64(500) << "Internal Server Error" << "<html><body>Oops</body></html>" << "/api/boards/1"
        << "500 Error: <html><body>Oops</body></html>";
    // One field of the wrong type spoils the whole record: the "message" inside is not picked out,
    // and the raw text is shown instead.
    QTest::newRow("status as text is not a record")
        << 422 << QByteArray(R"({"status":"422","message":"x"})")
        << qint64(422) << "Unprocessable Content" << R"({"status":"422","message":"x"})" << "/api/boards/1"
        << R"(422 Error: {"status":"422","message":"x"})";
    // These bytes cannot be decoded as text, so there is nothing to quote.
    QTest::newRow("not utf-8")
        << 502 << QByteArray("\xff\xfe\xfd") << qint64(502) << "Bad Gateway" << "No message" << "/api/boards/1"
        << "502 Error: No message";
    QTest::newRow("redirect fails too")
        << 300 << QByteArray() << qint64(300) << "Multiple Choices" << "Multiple Choices" << "/api/boards/1"
        << "300 Error: Multiple Choices";
}

void ApiErrorTest::errorBody()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(qint64, expectedStatus);
    QFETCH(QString, expectedCode);
    QFETCH(QString, expectedMessage);
    QFETCH(QString, expectedPath);
    QFETCH(QString, expectedLine);

    InMemoryTokenStore tokens;
    QStringList lines;
    // The client logs through this callback, which collects the lines for the comparison at the
    // end.
    NetworkService client({QStringLiteral("https://api.example.test"), std::chrono::seconds(60),
                           [&](const QString& line) { lines.append(line); }},
                          tokens);
    const HttpAnswer answer{status, QUrl(QStringLiteral("https://api.example.test/api/boards/1"))};
    try {
        client.validate(body, answer);
        // Reached only if nothing was thrown; QFAIL leaves the test here.
        QFAIL("a failing status passed");
    } catch (const ApiError& error) {
        QCOMPARE(error.status, expectedStatus);
        QCOMPARE(error.code, expectedCode);
        QCOMPARE(error.message, expectedMessage);
        QCOMPARE(error.path, expectedPath);
    }
    // Compares the whole list, so a second line would fail as well.
    QCOMPARE(lines, QStringList{expectedLine});
}

void ApiErrorTest::serverTimestampKeptAsSent()
{
    const HttpAnswer answer{500, QUrl(QStringLiteral("https://api.example.test/api/x"))};
    // The other texts are trimmed, but the time keeps its spaces and its milliseconds exactly as
    // the service wrote them.
    const ApiError error = NetworkService::parseErrorBody(R"({"timestamp":" 2025-01-01T00:00:00.123Z ","message":"m"})", answer);
    QCOMPARE(error.timestamp, QStringLiteral(" 2025-01-01T00:00:00.123Z "));
}

// Both edges of the success range, from each side: 200 to 299 pass.
void ApiErrorTest::successRange_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("passes");
    QTest::newRow("199") << 199 << false;
    QTest::newRow("200") << 200 << true;
    QTest::newRow("299") << 299 << true;
    QTest::newRow("300") << 300 << false;
}

void ApiErrorTest::successRange()
{
    QFETCH(int, status);
    QFETCH(bool, passes);
    InMemoryTokenStore tokens;
    QStringList lines;
    NetworkService client({QStringLiteral("https://api.example.test"), std::chrono::seconds(60),
                           [&](const QString& line) { lines.append(line); }},
                          tokens);
    bool passed = true;
    try {
        // The body is not JSON on purpose: a success must pass without its body being read as an
        // error.
        client.validate("not json", HttpAnswer{status, QUrl(QStringLiteral("https://api.example.test/x"))});
    } catch (const ApiError&) {
        passed = false;
    }
    QCOMPARE(passed, passes);
    // A line is logged exactly when the status fails.
    QCOMPARE(lines.isEmpty(), passes);
}

QTEST_GUILESS_MAIN(ApiErrorTest)
#include "ApiErrorTest.moc"

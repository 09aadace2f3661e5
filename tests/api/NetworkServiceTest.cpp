/*
 * Runs a NetworkService against a local FakeService and checks three things after a call: the
 * outcome, the requests the service recorded, and the lines the client logged. Most tests build a
 * Harness, script or handle answers by method and path, start a call as a QCoro task and wait for
 * its outcome, which holds either a value or a failure. The answers must be in place before the
 * call that meets them starts. A test that needs a call in mid-flight keeps the task, waits until
 * the service has counted the request, and only then acts on the client. The URL tests need no
 * service and check what the client builds or throws at once.
 */
#include "api/NetworkService.h"
#include "model/InvitationResponse.h"
#include "model/LoginTokens.h"
#include "persistence/InMemoryTokenStore.h"

#include "support/FakeService.h"
#include "support/TaskOutcome.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QtTest>

using namespace pellor;
using namespace std::chrono_literals;
using test::FakeService;
using test::ScriptedResponse;

namespace {

// The tests use these account names to read the token store directly, so a check on the store does
// not rest on what the client itself reports.
const QString accessAccount = TokenStore::accessTokenAccount();
const QString refreshAccount = TokenStore::refreshTokenAccount();

// A client wired to a fresh fake service, its token store and its log.
struct Harness {
    // Declaration order matters here: members are destroyed in reverse, so the client goes first,
    // while the token store it was given and the list its log callback appends to still exist.
    FakeService server;
    InMemoryTokenStore tokens;
    QStringList lines;
    std::unique_ptr<NetworkService> client;

    // An empty token argument means the store gets no entry at all, which differs from an entry
    // holding an empty string. An empty base URL means the fake service's own address;
    // transportFailures passes another one to reach a port where nobody listens.
    explicit Harness(const QString& access = {}, const QString& refresh = {},
                     std::chrono::milliseconds timeout = 10s, const QString& baseUrl = {})
    {
        // Both tokens are stored before the client is built, so the client finds them whether it
        // reads the store when constructed or later.
        if (!access.isEmpty())
            tokens.save(access, accessAccount);
        if (!refresh.isEmpty())
            tokens.save(refresh, refreshAccount);
        // The log callback captures this, so a Harness has to stay at the address where it was
        // built for as long as its client can log.
        client = std::make_unique<NetworkService>(
            NetworkService::Options{baseUrl.isEmpty() ? server.baseUrl() : baseUrl, timeout,
                                    [this](const QString& line) { lines.append(line); }},
            tokens);
    }

    QString url(const QString& path) const { return server.baseUrl() + path; }
    QString joinedLog() const { return lines.join(u'\n'); }
};

// The key names differ from the camel-case accessToken used by other answers here, so each test
// that refreshes with this answer also checks that the client reads the snake-case form.
ScriptedResponse tokenAnswer(const QString& access, const QString& refresh)
{
    // Snake case on purpose: the service may send either form.
    return ScriptedResponse::json(200, QJsonObject{{QStringLiteral("access_token"), access},
                                                   {QStringLiteral("refresh_token"), refresh}});
}

ScriptedResponse codeAnswer(const QString& code)
{
    return ScriptedResponse::json(200, QJsonObject{{QStringLiteral("code"), code}});
}

// The message ends up both in the ApiError and in the log, so a test can pass its own text, such
// as "Still no", and recognise it at the far end.
ScriptedResponse unauthorized(const QString& message = QStringLiteral("Token expired"))
{
    return ScriptedResponse::json(401, QJsonObject{{QStringLiteral("code"), QStringLiteral("TOKEN_EXPIRED")},
                                                   {QStringLiteral("message"), message}});
}

// The requests are taken by value because a coroutine keeps its parameters in its own frame, where
// they survive each suspension.
QCoro::Task<QStringList> twoCodesAtOnce(NetworkService* client, ApiRequest first, ApiRequest second)
{
    // QCoro tasks start running when they are called, so both requests are under way before the
    // first co_await. Awaiting the first call on this line would finish it before the second
    // began, and the two could not meet in one refresh.
    auto a = client->send<InvitationResponse>(first);
    auto b = client->send<InvitationResponse>(second);
    const InvitationResponse one = co_await std::move(a);
    const InvitationResponse two = co_await std::move(b);
    co_return QStringList{one.code, two.code};
}

} // namespace

// The exchange: bearer header, logging, one refresh and retry on 401, and
// every way a call can fail.
class NetworkServiceTest : public QObject {
    Q_OBJECT

private slots:
    void refreshAndRetryLogsEveryStep();
    void secondUnauthorizedEndsTheCall();
    void unauthorizedWithoutRefreshToken();
    // Qt Test runs a slot whose name ends in _data first and then calls the slot of the same name
    // once for each row; the pairing is by name alone, so both must be renamed together.
    void failedRefresh_data();
    void failedRefresh();
    void forbiddenStartsNoRefresh_data();
    void forbiddenStartsNoRefresh();
    void undecodableSuccessIsNotRetried();
    void untypedCallAcceptsAnySuccessBody();
    void transportFailures_data();
    void transportFailures();
    void timeoutEndsTheCall_data();
    void timeoutEndsTheCall();
    void answersAfterTheTimeoutFindNothingFreed();
    void aCallOutlivingItsClientEndsWithoutIt_data();
    void aCallOutlivingItsClientEndsWithoutIt();
    void concurrentUnauthorizedShareOneRefresh();
    void withoutTokenNoAuthorizationHeader();
    void refreshNeverCarriesBearer();
    void logoutClearsThePair_data();
    void logoutClearsThePair();
    void refreshFinishingAfterLogoutChangesNothing();
    void signInAfterLogoutStartedIsRefused();
    void redirects();
    void queryValuesAreEscapedAndSecretsRedacted();
    void makeURLQueries();
    void absoluteURL_data();
    void absoluteURL();
    void decodingLogRedactsTokens();
    void droppedCallsAreNotSentTwice_data();
    void droppedCallsAreNotSentTwice();
    void aRefusedResendIsNotNeverSent_data();
    void aRefusedResendIsNotNeverSent();
};

void NetworkServiceTest::refreshAndRetryLogsEveryStep()
{
    // The old and new tokens have distinct tails, so the checks below can tell which token went
    // into each request and the log can be searched for any of the four.
    Harness h(QStringLiteral("access-OLD-123"), QStringLiteral("refresh-OLD-456"));
    // The two answers are served in order: the first POST gets the 401 and the retry gets the
    // code. The body of the second is what the caller finally sees.
    h.server.script("POST", QStringLiteral("/api/x"), {unauthorized(), codeAnswer(QStringLiteral("ABC"))});
    h.server.script("POST", QStringLiteral("/auth/refresh"), tokenAnswer(QStringLiteral("access-NEW-789"), QStringLiteral("refresh-NEW-000")));

    const auto outcome = test::awaitOutcome(h.client->send<InvitationResponse>(h.client->makeRequest(QStringLiteral("/api/x"), "POST")));
    QVERIFY(outcome.succeeded());
    QCOMPARE(outcome.value->code, QStringLiteral("ABC"));

    // Old token, then the refresh (no bearer, the refresh token in the body), then the new token.
    const auto& requests = h.server.requests();
    // The size is checked before the indexing below; a failed QCOMPARE returns from the test, so a
    // missing request is reported instead of read past the end.
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].header("Authorization"), QByteArray("Bearer access-OLD-123"));
    QCOMPARE(requests[1].path, QStringLiteral("/auth/refresh"));
    QVERIFY(!requests[1].hasHeader("Authorization"));
    QCOMPARE(requests[1].header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(requests[1].json().object(), (QJsonObject{{QStringLiteral("refreshToken"), QStringLiteral("refresh-OLD-456")}}));
    QCOMPARE(requests[2].header("Authorization"), QByteArray("Bearer access-NEW-789"));

    // The new pair has to show in both places: in the client, which supplies the next bearer
    // header, and in the store under each account.
    QCOMPARE(h.client->accessToken(), QStringLiteral("access-NEW-789"));
    QCOMPARE(h.client->refreshToken(), QStringLiteral("refresh-NEW-000"));
    QCOMPARE(h.tokens.read(accessAccount), std::optional<QString>(QStringLiteral("access-NEW-789")));
    QCOMPARE(h.tokens.read(refreshAccount), std::optional<QString>(QStringLiteral("refresh-NEW-000")));

    const QString prefix = QStringLiteral("\U0001F310 [Net] ");
    const QString url = h.url(QStringLiteral("/api/x"));
    const QString headers = QStringLiteral(R"(headers=["Authorization": "Bearer ***redacted***"])");
    // The byte count in the expected log line is taken from the same body the service sends, so
    // changing the helper's message does not break this test.
    const QByteArray unauthorizedBody = unauthorized().body;
    // Nine lines in exact order: request, 401, the service's message, the decision to refresh,
    // refresh out and back, token update, retry out and back. The third has no prefix. Adding,
    // dropping or reordering a log line in the client makes the comparison below fail.
    const QStringList expected = {
        prefix + QStringLiteral("\u2192 POST ") + url + u' ' + headers,
        prefix + QStringLiteral("\u2190 401 /api/x (%1B)").arg(unauthorizedBody.size()),
        QStringLiteral("401 Unauthorized: Token expired"),
        prefix + QStringLiteral("\u26A0\uFE0F 401 for /api/x \u2192 attempting refresh (Token expired)"),
        prefix + QStringLiteral("\u2192 POST /auth/refresh"),
        prefix + QStringLiteral("\u2190 200 /auth/refresh"),
        prefix + QStringLiteral("\U0001F511 tokens updated"),
        prefix + QStringLiteral("\u21BB retry \u2192 POST ") + url + u' ' + headers,
        prefix + QStringLiteral("\u21BB retry \u2190 200 /api/x (%1B)").arg(codeAnswer(QStringLiteral("ABC")).body.size()),
    };
    QCOMPARE(h.lines, expected);
    // Only the tails of the tokens are searched for, so a log line that shortened a token but kept
    // its end would still be caught.
    for (const char* secret : {"OLD-123", "OLD-456", "NEW-789", "NEW-000"})
        QVERIFY2(!h.joinedLog().contains(QLatin1String(secret)), secret);
}

void NetworkServiceTest::secondUnauthorizedEndsTheCall()
{
    Harness h(QStringLiteral("a1"), QStringLiteral("r1"));
    // One scripted answer serves both GETs, so the retry with the new token a2 meets the same 401
    // as the first attempt with a1.
    h.server.script("GET", QStringLiteral("/api/x"), unauthorized(QStringLiteral("Still no")));
    h.server.script("POST", QStringLiteral("/auth/refresh"), tokenAnswer(QStringLiteral("a2"), QStringLiteral("r2")));

    const auto outcome = test::awaitOutcome(h.client->send(h.client->makeRequest(QStringLiteral("/api/x"))));
    // The error is the one from the retry, with the service's own code and message, not an error
    // about the refresh, which succeeded.
    const auto error = outcome.error<ApiError>();
    QVERIFY(error);
    QCOMPARE(error->status, 401);
    QCOMPARE(error->code, QStringLiteral("TOKEN_EXPIRED"));
    QCOMPARE(error->message, QStringLiteral("Still no"));
    // Two sends and one refresh are the limit for a call: a second 401 ends it, otherwise a
    // service that rejects each new token would keep it looping.
    QCOMPARE(h.server.count("GET", QStringLiteral("/api/x")), 2);
    QCOMPARE(h.server.count("POST", QStringLiteral("/auth/refresh")), 1);
    QCOMPARE(h.lines.last(), QStringLiteral("\U0001F310 [Net] \u2716\uFE0E request failed: Still no"));
}

void NetworkServiceTest::unauthorizedWithoutRefreshToken()
{
    // Only the access token is stored, so the 401 leads into the refresh step, which stops before
    // anything is sent.
    Harness h(QStringLiteral("a1"));
    h.server.script("GET", QStringLiteral("/api/x"), unauthorized());

    const auto error = test::awaitOutcome(h.client->send(h.client->makeRequest(QStringLiteral("/api/x")))).error<ApiError>();
    QVERIFY(error);
    QCOMPARE(error->status, 401);
    QCOMPARE(error->code, QStringLiteral("Unauthorized"));
    QCOMPARE(error->message, QStringLiteral("Missing refresh token."));
    // The error names the refresh path although no request went there, which the count below
    // shows; status 401 is likewise set by the client and not read from a refresh answer.
    QCOMPARE(error->path, QStringLiteral("/auth/refresh"));
    QCOMPARE(h.server.count("POST", QStringLiteral("/auth/refresh")), 0);
    QCOMPARE(h.lines.last(), QStringLiteral("\U0001F310 [Net] \u2716\uFE0E token refresh failed: Missing refresh token."));
    // A refresh that cannot start leaves the access token alone; only the call fails, and the
    // session is not logged out.
    QCOMPARE(h.client->accessToken(), QStringLiteral("a1"));
}

void NetworkServiceTest::failedRefresh_data()
{
    // The columns after the answer are what the caller should see. They split by cause: a refusal
    // by the service keeps its own status, code and the refresh path, while a refresh that yields
    // no usable answer gives status -1 and the path of the original call.
    QTest::addColumn<ScriptedResponse>("refreshAnswer");
    QTest::addColumn<qint64>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("path");

    QTest::newRow("refresh rejected")
        << ScriptedResponse::json(401, QJsonObject{{QStringLiteral("code"), QStringLiteral("REFRESH_REVOKED")},
                                                   {QStringLiteral("message"), QStringLiteral("Session ended")}})
        << qint64(401) << "REFRESH_REVOKED" << "/auth/refresh";
    // A 200 with half a pair counts as a failed refresh. Storing the one token that came would
    // leave a new access token beside an old refresh token.
    QTest::newRow("answer lacks a token")
        << ScriptedResponse::json(200, QJsonObject{{QStringLiteral("accessToken"), QStringLiteral("only-access")}})
        << qint64(-1) << "Token Refresh Failed" << "/api/x";
    QTest::newRow("connection dropped")
        << ScriptedResponse::dropped() << qint64(-1) << "Token Refresh Failed" << "/api/x";
}

void NetworkServiceTest::failedRefresh()
{
    QFETCH(ScriptedResponse, refreshAnswer);
    QFETCH(qint64, status);
    QFETCH(QString, code);
    QFETCH(QString, path);

    Harness h(QStringLiteral("a1"), QStringLiteral("r1"));
    h.server.script("GET", QStringLiteral("/api/x"), unauthorized());
    h.server.script("POST", QStringLiteral("/auth/refresh"), refreshAnswer);

    const auto error = test::awaitOutcome(h.client->send(h.client->makeRequest(QStringLiteral("/api/x")))).error<ApiError>();
    QVERIFY(error);
    QCOMPARE(error->status, status);
    QCOMPARE(error->code, code);
    QCOMPARE(error->path, path);
    // Only the start of the line is compared, because the reason after it differs from row to row
    // and for a dropped connection comes from the transport.
    QVERIFY(h.lines.last().startsWith(QStringLiteral("\U0001F310 [Net] \u2716\uFE0E token refresh failed: ")));
    // The pair stays as it was, and the request is not sent again.
    QCOMPARE(h.client->accessToken(), QStringLiteral("a1"));
    QCOMPARE(h.client->refreshToken(), QStringLiteral("r1"));
    QCOMPARE(h.tokens.read(refreshAccount), std::optional<QString>(QStringLiteral("r1")));
    QCOMPARE(h.server.count("GET", QStringLiteral("/api/x")), 1);
    // This matters for the row whose answer holds one token: the failure is logged, but the value
    // received must not appear in the line.
    QVERIFY(!h.joinedLog().contains(QStringLiteral("only-access")));
}

void NetworkServiceTest::forbiddenStartsNoRefresh_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("with body") << QByteArray(R"({"code":"BOARD_ACCESS_DENIED","message":"No access"})")
                               << "BOARD_ACCESS_DENIED" << "No access";
    // With no body there is nothing to take a code or message from, so the client fills in texts
    // of its own; the row above shows that a body wins over them.
    QTest::newRow("without body") << QByteArray() << "Forbidden"
                                  << "You don't have permissions to perform this action.";
}

void NetworkServiceTest::forbiddenStartsNoRefresh()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, code);
    QFETCH(QString, message);

    Harness h(QStringLiteral("a1"), QStringLiteral("r1"));
    // The body is passed as raw bytes under a JSON content type, so the same line can send a real
    // error object or nothing at all.
    h.server.script("DELETE", QStringLiteral("/api/x"), ScriptedResponse::text(403, body, "application/json"));

    const auto error = test::awaitOutcome(h.client->send(h.client->makeRequest(QStringLiteral("/api/x"), "DELETE"))).error<ApiError>();
    QVERIFY(error);
    QCOMPARE(error->status, 403);
    QCOMPARE(error->code, code);
    QCOMPARE(error->message, message);
    QCOMPARE(error->path, QStringLiteral("/api/x"));
    // A single request shows two things at once: no refresh was tried, although a refresh token is
    // stored, and the DELETE was not repeated. A 403 is about permission, which a new token would
    // not change.
    QCOMPARE(h.server.requests().size(), 1);
    // The first two lines, request out and answer in, are skipped; after them exactly these two
    // may follow, so a logged refresh attempt would fail the comparison.
    QCOMPARE(h.lines.mid(2), (QStringList{QStringLiteral("403 Forbidden: ") + message,
                                          QStringLiteral("\U0001F310 [Net] \u2716\uFE0E request failed: ") + message}));
}

void NetworkServiceTest::undecodableSuccessIsNotRetried()
{
    Harness h(QStringLiteral("a1"), QStringLiteral("r1"));
    // The body is valid JSON but lacks the code field that InvitationResponse needs, so the
    // failure arises in decoding, after the exchange itself went well.
    h.server.script("POST", QStringLiteral("/api/x"), ScriptedResponse::json(200, QJsonObject{{QStringLiteral("other"), 1}}));

    const auto error = test::awaitOutcome(h.client->send<InvitationResponse>(h.client->makeRequest(QStringLiteral("/api/x"), "POST"))).error<ApiError>();
    QVERIFY(error);
    QCOMPARE(error->code, QStringLiteral("Decoding Failed"));
    // The status stays 200, which lets a caller tell an unreadable success from a transport
    // failure, where it is -1.
    QCOMPARE(error->status, 200);
    QCOMPARE(error->path, QStringLiteral("/api/x"));
    QVERIFY(error->message.contains(QStringLiteral("code")));
    // The POST has already taken effect on the service, so an unreadable answer must not cause a
    // second one.
    QCOMPARE(h.server.requests().size(), 1);
    QVERIFY(h.lines.contains(QStringLiteral(R"(Decoding failed for InvitationResponse. Body: {"other":1})")));
}

void NetworkServiceTest::untypedCallAcceptsAnySuccessBody()
{
    Harness h;
    h.server.script("PATCH", QStringLiteral("/api/x"), ScriptedResponse::text(204, QByteArray()));
    // Status 299 is the top of the success range and the body cannot be parsed. A send without a
    // type never decodes, so both this and the empty 204 succeed.
    h.server.script("PUT", QStringLiteral("/api/x"), ScriptedResponse::text(299, "<not json>"));
    QVERIFY(test::awaitOutcome(h.client->send(h.client->makeRequest(QStringLiteral("/api/x"), "PATCH"))).succeeded());
    QVERIFY(test::awaitOutcome(h.client->send(h.client->makeRequest(QStringLiteral("/api/x"), "PUT"))).succeeded());
}

void NetworkServiceTest::transportFailures_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QByteArray>("method");
    QTest::newRow("connection refused") << true << QByteArray("GET");
    QTest::newRow("connection dropped") << false << QByteArray("GET");
    QTest::newRow("connection refused, DELETE") << true << QByteArray("DELETE");
    // A POST travels on a connection of its own.
    QTest::newRow("connection refused, POST") << true << QByteArray("POST");
    QTest::newRow("connection dropped, POST") << false << QByteArray("POST");
}

void NetworkServiceTest::transportFailures()
{
    QFETCH(bool, refused);
    QFETCH(QByteArray, method);
    QString baseUrl;
    // Port 0 lets the system pick a free port. The server closes when this block ends, so a later
    // connect to that port is refused, and the address still has a valid form.
    if (refused) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    }
    // When the connection is to be dropped, baseUrl is still empty and the Harness uses its own
    // service. In the refused rows the script below is set but no request arrives to use it.
    Harness h(QStringLiteral("a1"), QStringLiteral("r1"), 10s, baseUrl);
    h.server.script(method, QStringLiteral("/api/x"), ScriptedResponse::dropped());

    const auto error
        = test::awaitOutcome(h.client->send(h.client->makeRequest(QStringLiteral("/api/x"), method))).error<ApiError>();
    QVERIFY(error);
    // Refused at connect, the request never reached the server; dropped
    // after it arrived, it may have been applied.
    QCOMPARE(error->neverSent, refused);
    // Status -1 stands for "no HTTP answer", so it cannot be mistaken for a status the service
    // sent.
    QCOMPARE(error->status, -1);
    QCOMPARE(error->code, QStringLiteral("Request Failed"));
    QCOMPARE(error->path, QStringLiteral("/api/x"));
    QVERIFY(!error->message.isEmpty());
    if (refused)
        QVERIFY2(error->message.contains(QStringLiteral("refused"), Qt::CaseInsensitive), qPrintable(error->message));
    // Just the request line and the failure line: without an answer there is no line for one, and
    // a stored refresh token does not draw the client into a refresh.
    QCOMPARE(h.lines.size(), 2);
    QCOMPARE(h.lines.last(), QStringLiteral("\U0001F310 [Net] \u2716\uFE0E request failed: ") + error->message);
}

void NetworkServiceTest::timeoutEndsTheCall_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::newRow("GET") << QByteArray("GET");
    // A POST travels on a connection of its own, which goes with the call.
    QTest::newRow("POST") << QByteArray("POST");
}

void NetworkServiceTest::timeoutEndsTheCall()
{
    QFETCH(QByteArray, method);
    // The limit of 150 ms is far below the 5 s delay of the answer, so the order of the two events
    // does not depend on how busy the machine is.
    Harness h(QStringLiteral("a1"), QStringLiteral("r1"), 150ms);
    h.server.script(method, QStringLiteral("/api/slow"), codeAnswer(QStringLiteral("late")).after(5s));

    // The answer would come after 5 s and succeed: a failure that says it
    // timed out is the time-out's doing.
    const auto error = test::awaitOutcome(h.client->send<InvitationResponse>(h.client->makeRequest(QStringLiteral("/api/slow"), method))).error<ApiError>();
    // A null error here means the call succeeded with "late", so the time-out had no effect.
    QVERIFY2(error, "the timeout did not end the call");
    QCOMPARE(error->code, QStringLiteral("Request Failed"));
    QCOMPARE(error->status, -1);
    QCOMPARE(error->path, QStringLiteral("/api/slow"));
    QCOMPARE(error->message, QStringLiteral("The request timed out."));
    QTest::qWait(300); // whatever the ended transfer still has queued must find nothing freed
}

// Each method times out while the service is still working and answers a
// second later; the event loop runs on well past the late answers. Every
// object Qt was inside when the time-out fired must still be there.
void NetworkServiceTest::answersAfterTheTimeoutFindNothingFreed()
{
    // Times for each call: it is given up at about 500 ms and its answer is due at about 1500 ms,
    // one second after the client stopped waiting.
    Harness h(QStringLiteral("a1"), QStringLiteral("r1"), 500ms);
    const QList<QByteArray> methods{"POST", "PATCH", "DELETE"};
    std::vector<QCoro::Task<test::Outcome<InvitationResponse>>> calls;
    for (const QByteArray& method : methods) {
        const QString path = QStringLiteral("/api/slow/") + QString::fromLatin1(method).toLower();
        h.server.script(method, path, codeAnswer(QStringLiteral("late")).after(1500ms));
        // Each call is started here and kept, so all three wait side by side and time out
        // together. The path carries the method in lower case, which gives each its own script.
        calls.push_back(test::captureOutcome(h.client->send<InvitationResponse>(h.client->makeRequest(path, method))));
    }
    for (size_t index = 0; index < calls.size(); ++index) {
        const auto error = QCoro::waitFor(std::move(calls[index])).error<ApiError>();
        // The method name is the failure message, since the loop would otherwise not tell which of
        // the three calls went wrong.
        QVERIFY2(error, methods.at(qsizetype(index)).constData());
        QCOMPARE(error->code, QStringLiteral("Request Failed"));
        QCOMPARE(error->message, QStringLiteral("The request timed out."));
    }
    // The calls end near 500 ms, so this runs the event loop until about 2500 ms, a full second
    // beyond the late answers.
    QTest::qWait(2000);

    // The client goes on as before.
    h.server.script("POST", QStringLiteral("/api/after"), codeAnswer(QStringLiteral("on time")));
    const auto after = test::awaitOutcome(h.client->send<InvitationResponse>(h.client->makeRequest(QStringLiteral("/api/after"), "POST")));
    QVERIFY(after.succeeded());
    QCOMPARE(after.value->code, QStringLiteral("on time"));
}

void NetworkServiceTest::aCallOutlivingItsClientEndsWithoutIt_data()
{
    QTest::addColumn<ScriptedResponse>("answer");
    QTest::newRow("answered") << codeAnswer(QStringLiteral("late"));
    // A 401 would normally start a refresh. In this row the client that would do it is gone, so
    // the answer must end the call instead.
    QTest::newRow("unauthorized") << unauthorized();
    QTest::newRow("connection closed") << ScriptedResponse::closed();
}

// The window closes while a call's answer is on its way: once the answer
// comes, the call ends as cancelled, and nothing of the client it had (its
// log among it) is touched.
void NetworkServiceTest::aCallOutlivingItsClientEndsWithoutIt()
{
    QFETCH(ScriptedResponse, answer);
    Harness h(QStringLiteral("a1"), QStringLiteral("r1"));
    // The answer is held until the test releases it, which fixes the order: request received,
    // client destroyed, answer sent. A delay in milliseconds would leave that to chance.
    h.server.script("POST", QStringLiteral("/api/x"), answer.heldBack());
    h.server.script("POST", QStringLiteral("/auth/refresh"), tokenAnswer(QStringLiteral("a2"), QStringLiteral("r2")));
    auto call = test::captureOutcome(h.client->send<InvitationResponse>(h.client->makeRequest(QStringLiteral("/api/x"), "POST")));
    // Waits with the event loop running until the service has the request. Destroying the client
    // sooner could end the call before it was sent and test something else.
    QTRY_COMPARE(h.server.count("POST", QStringLiteral("/api/x")), 1);

    h.client.reset();
    // The copy is taken after the client is destroyed, so lines its destruction may log are
    // included; anything added from here on comes from the call that outlived it.
    const QStringList logged = h.lines;
    h.server.releaseHeldAnswers();

    const auto error = QCoro::waitFor(std::move(call)).error<ApiError>();
    QVERIFY(error);
    QCOMPARE(error->code, ApiError::requestFailed);
    QVERIFY2(error->message.contains(QStringLiteral("cancelled")), qPrintable(error->message));
    QCOMPARE(h.lines, logged);
    // The refresh was scripted above and would have been answered, so a count of zero means that
    // none was tried.
    QCOMPARE(h.server.count("POST", QStringLiteral("/auth/refresh")), 0);
}

void NetworkServiceTest::concurrentUnauthorizedShareOneRefresh()
{
    Harness h(QStringLiteral("old"), QStringLiteral("r1"));
    // The answer depends on the token and not on the order of arrival, because either call may
    // reach the service first. Returning the path as the code shows later that each caller got its
    // own answer.
    const auto byToken = [](const test::RecordedRequest& request) {
        return request.header("Authorization") == QByteArray("Bearer new") ? codeAnswer(request.path) : unauthorized();
    };
    h.server.handle("GET", QStringLiteral("/api/a"), byToken);
    h.server.handle("GET", QStringLiteral("/api/b"), byToken);
    // Slow enough that the second 401 arrives while the refresh is on the wire.
    h.server.script("POST", QStringLiteral("/auth/refresh"), tokenAnswer(QStringLiteral("new"), QStringLiteral("r2")).after(300ms));

    const auto outcome = test::awaitOutcome(twoCodesAtOnce(h.client.get(), h.client->makeRequest(QStringLiteral("/api/a")),
                                                           h.client->makeRequest(QStringLiteral("/api/b"))));
    QVERIFY(outcome.succeeded());
    // The old token fails on both paths, so each call went through a 401 and a retry with the new
    // token before it got its code.
    QCOMPARE(*outcome.value, (QStringList{QStringLiteral("/api/a"), QStringLiteral("/api/b")}));
    // With a second refresh the used token r1 would be sent again. Sharing one exchange sends it
    // once and leaves both calls with the same new pair.
    QCOMPARE(h.server.count("POST", QStringLiteral("/auth/refresh")), 1);
    QCOMPARE(h.client->refreshToken(), QStringLiteral("r2"));
}

void NetworkServiceTest::withoutTokenNoAuthorizationHeader()
{
    // With an empty store the header is left out altogether, not sent with an empty token, and the
    // log shows an empty header list.
    Harness h;
    h.server.script("GET", QStringLiteral("/api/x"), ScriptedResponse::empty(200));
    QVERIFY(test::awaitOutcome(h.client->send(h.client->makeRequest(QStringLiteral("/api/x")))).succeeded());
    QVERIFY(!h.server.requests().first().hasHeader("Authorization"));
    QCOMPARE(h.lines.first(), QStringLiteral("\U0001F310 [Net] \u2192 GET ") + h.url(QStringLiteral("/api/x")) + QStringLiteral(" headers=[]"));
}

void NetworkServiceTest::refreshNeverCarriesBearer()
{
    Harness h(QStringLiteral("a1"), QStringLiteral("r1"));
    h.server.script("POST", QStringLiteral("/auth/refresh"), tokenAnswer(QStringLiteral("a2"), QStringLiteral("r2")));
    // Called directly, without a 401 before it, so the first recorded request is the refresh
    // itself, although an access token was there to attach.
    QVERIFY(test::awaitOutcome(h.client->refreshTokens()).succeeded());
    QVERIFY(!h.server.requests().first().hasHeader("Authorization"));
    QCOMPARE(h.tokens.read(accessAccount), std::optional<QString>(QStringLiteral("a2")));
}

void NetworkServiceTest::logoutClearsThePair_data()
{
    QTest::addColumn<QString>("refreshToken");
    QTest::addColumn<QList<ScriptedResponse>>("answers");
    QTest::addColumn<QString>("expectedLine");
    QTest::addColumn<int>("logoutRequests"); // -1: at least one

    const QString prefix = QStringLiteral("\U0001F310 [Net] ");
    // The empty answer list means that no logout answer is scripted; with no refresh token there
    // is nothing to send, and the count of 0 confirms it.
    QTest::newRow("no refresh token")
        << QString() << QList<ScriptedResponse>{}
        << prefix + QStringLiteral("\u26AA\uFE0E Skip /auth/logout \u2013 no refresh token available") << 0;
    QTest::newRow("service agrees")
        << QStringLiteral("r1") << QList<ScriptedResponse>{ScriptedResponse::empty(204)}
        << prefix + QStringLiteral("\u2190 204 /auth/logout (0B)") << 1;
    QTest::newRow("service fails")
        << QStringLiteral("r1")
        << QList<ScriptedResponse>{ScriptedResponse::json(500, QJsonObject{{QStringLiteral("message"), QStringLiteral("Down")}})}
        << prefix + QStringLiteral("\u2716\uFE0E logout failed: Down") << 1;
    // The expected line is left empty because its wording comes from the transport; the test then
    // compares only the start of the last line.
    QTest::newRow("connection dropped")
        << QStringLiteral("r1") << QList<ScriptedResponse>{ScriptedResponse::dropped()}
        << QString() << -1;
    // The logout is treated like any other call: a1 gets a 401, the refresh stores a2 and r2, and
    // the retry succeeds, which makes two logout requests. The pair just stored must be cleared as
    // well.
    QTest::newRow("401 then refresh and retry")
        << QStringLiteral("r1") << QList<ScriptedResponse>{unauthorized(), ScriptedResponse::empty(200)}
        << prefix + QStringLiteral("\u21BB retry \u2190 200 /auth/logout (0B)") << 2;
}

void NetworkServiceTest::logoutClearsThePair()
{
    QFETCH(QString, refreshToken);
    QFETCH(QList<ScriptedResponse>, answers);
    QFETCH(QString, expectedLine);
    QFETCH(int, logoutRequests);

    Harness h(QStringLiteral("a1"), refreshToken);
    if (!answers.isEmpty())
        h.server.script("POST", QStringLiteral("/auth/logout"), answers);
    h.server.script("POST", QStringLiteral("/auth/refresh"), tokenAnswer(QStringLiteral("a2"), QStringLiteral("r2")));

    // Logging out succeeds for the caller in each row, even when the service fails or drops the
    // connection: the local pair goes regardless of what the service says.
    QVERIFY(test::awaitOutcome(h.client->logout()).succeeded());
    QCOMPARE(h.client->accessToken(), QString());
    QCOMPARE(h.client->refreshToken(), QString());
    // A missing entry is expected, not an empty string, so clearing has to remove both accounts
    // from the store.
    QCOMPARE(h.tokens.read(accessAccount), std::nullopt);
    QCOMPARE(h.tokens.read(refreshAccount), std::nullopt);
    // -1: at least once (Qt's HTTP layer itself sends again once when the
    // connection drops before any answer).
    if (logoutRequests >= 0)
        QCOMPARE(h.server.count("POST", QStringLiteral("/auth/logout")), logoutRequests);
    else
        QVERIFY(h.server.count("POST", QStringLiteral("/auth/logout")) >= 1);
    // Skipped when no request is expected, since first() may not be called on an empty list. The
    // first request carries the refresh token the test started with, also in the row where a later
    // one is sent after a refresh.
    if (logoutRequests != 0)
        QCOMPARE(h.server.requestsTo(QStringLiteral("/auth/logout")).first().json().object(),
                 (QJsonObject{{QStringLiteral("refreshToken"), refreshToken}}));
    if (expectedLine.isEmpty())
        QVERIFY(h.lines.last().startsWith(QStringLiteral("\U0001F310 [Net] \u2716\uFE0E logout failed: ")));
    else
        QVERIFY2(h.lines.contains(expectedLine), qPrintable(h.joinedLog()));
}

void NetworkServiceTest::refreshFinishingAfterLogoutChangesNothing()
{
    Harness h(QStringLiteral("a1"), QStringLiteral("r1"));
    h.server.script("GET", QStringLiteral("/api/x"), unauthorized());
    // The delay of 400 ms leaves room for the logout to begin while the new pair is still on its
    // way.
    h.server.script("POST", QStringLiteral("/auth/refresh"), tokenAnswer(QStringLiteral("late-access"), QStringLiteral("late-refresh")).after(400ms));
    h.server.script("POST", QStringLiteral("/auth/logout"), ScriptedResponse::empty(200));

    // Started but not awaited: the call gets its 401 and moves on to the refresh while the test
    // goes on below.
    auto call = h.client->send(h.client->makeRequest(QStringLiteral("/api/x")));
    // The logout must not begin before the refresh is on the wire, otherwise no late pair would
    // arrive and the test would pass without testing anything.
    QTRY_COMPARE(h.server.count("POST", QStringLiteral("/auth/refresh")), 1);
    QVERIFY(test::awaitOutcome(h.client->logout()).succeeded());
    const auto outcome = test::awaitOutcome(std::move(call));
    QVERIFY(!outcome.succeeded());

    // Had the late answer been adopted, late-access and late-refresh would appear here and the
    // user would be signed in again after logging out.
    QCOMPARE(h.client->accessToken(), QString());
    QCOMPARE(h.client->refreshToken(), QString());
    QCOMPARE(h.tokens.read(accessAccount), std::nullopt);
    QCOMPARE(h.tokens.read(refreshAccount), std::nullopt);
}

void NetworkServiceTest::signInAfterLogoutStartedIsRefused()
{
    Harness h;
    // The generation is read when a sign-in would begin and handed back when its tokens arrive. A
    // logout in between changes it, even when no token was stored, as here.
    const quint64 started = h.client->sessionGeneration();
    QVERIFY(test::awaitOutcome(h.client->logout()).succeeded());
    // The return value tells the caller that the tokens were refused; the checks after it show
    // that nothing was kept in the client or the store either.
    QVERIFY(!h.client->adoptSignIn(LoginTokens{QStringLiteral("a"), QStringLiteral("r")}, started));
    QCOMPARE(h.client->accessToken(), QString());
    QCOMPARE(h.tokens.read(accessAccount), std::nullopt);

    // The same tokens are accepted with the current generation, so the refusal above was due to
    // the stale number and not to the tokens.
    QVERIFY(h.client->adoptSignIn(LoginTokens{QStringLiteral("a"), QStringLiteral("r")}, h.client->sessionGeneration()));
    QCOMPARE(h.tokens.read(refreshAccount), std::optional<QString>(QStringLiteral("r")));
}

void NetworkServiceTest::redirects()
{
    Harness h(QStringLiteral("a1"));
    // A second service has an address of its own, which makes it a different origin from the one
    // the client was given.
    FakeService elsewhere;
    h.server.script("GET", QStringLiteral("/api/old"), ScriptedResponse::empty(302).withHeader("Location", "/api/new"));
    h.server.script("GET", QStringLiteral("/api/new"), codeAnswer(QStringLiteral("moved")));
    h.server.script("GET", QStringLiteral("/api/away"),
                    ScriptedResponse::empty(307).withHeader("Location", (elsewhere.baseUrl() + QStringLiteral("/steal")).toUtf8()));

    const auto same = test::awaitOutcome(h.client->send<InvitationResponse>(h.client->makeRequest(QStringLiteral("/api/old"))));
    QVERIFY(same.succeeded());
    QCOMPARE(same.value->code, QStringLiteral("moved"));
    // The bearer token goes along when the redirect stays on the same service; without it the
    // moved address would answer as if nobody were signed in.
    QCOMPARE(h.server.requestsTo(QStringLiteral("/api/new")).first().header("Authorization"), QByteArray("Bearer a1"));

    const auto away = test::awaitOutcome(h.client->send(h.client->makeRequest(QStringLiteral("/api/away")))).error<ApiError>();
    QVERIFY(away);
    // A redirect to another origin ends the call. The count of zero below shows that it is stopped
    // before any request, so the bearer token does not reach the other service.
    QCOMPARE(away->code, QStringLiteral("Request Failed"));
    QCOMPARE(elsewhere.requests().size(), 0);
}

void NetworkServiceTest::queryValuesAreEscapedAndSecretsRedacted()
{
    Harness h;
    h.server.script("PATCH", QStringLiteral("/api/x"), ScriptedResponse::empty(200));
    // Each special character would do damage if sent as it is: "&userId=1" would become a second
    // parameter, "#" would cut off the rest as a fragment, and "+" or "%" could be read back as
    // something else.
    const QString code = QStringLiteral("a&userId=1#b=c+d %e");
    QVERIFY(test::awaitOutcome(h.client->send(h.client->makeRequest(QStringLiteral("/api/x"), "PATCH", {{QStringLiteral("code"), code}}))).succeeded());

    const auto recorded = h.server.requests().first();
    // One item, equal to the whole original string, proves that the value was escaped on the way
    // out and came back unchanged.
    QCOMPARE(recorded.query.queryItems().size(), 1);
    QCOMPARE(recorded.queryValue(QStringLiteral("code")), std::optional<QString>(code));
    QVERIFY(h.lines.first().contains(QStringLiteral("?code=***redacted***")));
    // If only the part up to the "&" were redacted, the rest of the secret would still stand in
    // the log; the missing userId shows that the entire value is replaced.
    QVERIFY(!h.lines.first().contains(QStringLiteral("userId")));
}

void NetworkServiceTest::makeURLQueries()
{
    Harness h;
    const QString base = h.server.baseUrl();
    // A query written into the path is kept when no items are passed, but items replace it as a
    // whole: readOnly=true is gone once page=2 is given. A caller who needs both must pass both as
    // items.
    QCOMPARE(h.client->makeURL(QStringLiteral("/api/n?readOnly=true")).toString(), base + QStringLiteral("/api/n?readOnly=true"));
    QCOMPARE(h.client->makeURL(QStringLiteral("/api/n?readOnly=true"), {{QStringLiteral("page"), QStringLiteral("2")}}).toString(),
             base + QStringLiteral("/api/n?page=2"));

    InMemoryTokenStore tokens;
    NetworkService broken({QStringLiteral("not a base"), 1s, [](const QString&) {}}, tokens);
    try {
        // The error is thrown here, while the request is built, and not delivered through a task,
        // so callers must have makeRequest inside their try block as well.
        broken.makeRequest(QStringLiteral("/api/boards"));
        QFAIL("an address without scheme or host was accepted");
    } catch (const ApiError& error) {
        QCOMPARE(error.code, QStringLiteral("Invalid URL"));
        QCOMPARE(error.message, QStringLiteral("Invalid URL provided."));
        QCOMPARE(error.path, QStringLiteral("/api/boards"));
    }
}

void NetworkServiceTest::absoluteURL_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected"); // empty: refused with "Invalid URL"

    const QString https = QStringLiteral("https://api.example.test");
    // An http address is refused under an https base, even as a full address, while the last row
    // allows http because the base itself is http on loopback. A full https address may name
    // another host.
    QTest::newRow("relative joined") << https << "/login?x=1" << "https://api.example.test/login?x=1";
    QTest::newRow("absolute kept") << https << "https://accounts.example.test/o/auth?s=1" << "https://accounts.example.test/o/auth?s=1";
    QTest::newRow("plain http refused") << https << "http://accounts.example.test/o" << "";
    QTest::newRow("other scheme refused") << https << "javascript:alert(1)" << "";
    QTest::newRow("file refused") << https << "file:///etc/passwd" << "";
    QTest::newRow("http while on loopback") << "http://127.0.0.1:8080" << "/login" << "http://127.0.0.1:8080/login";
}

void NetworkServiceTest::absoluteURL()
{
    QFETCH(QString, base);
    QFETCH(QString, address);
    QFETCH(QString, expected);
    InMemoryTokenStore tokens;
    NetworkService client({base, 1s, [](const QString&) {}}, tokens);
    try {
        const QUrl url = client.absoluteURL(address);
        // In a row that expects a refusal, expected is empty, so an address that gets through
        // fails this comparison and needs no separate check.
        QCOMPARE(url.toString(), expected);
    } catch (const ApiError& error) {
        // An exception is right only in the refusal rows; in the others this fails and prints the
        // reason. The error's path is the address exactly as it was passed in.
        QVERIFY2(expected.isEmpty(), qPrintable(error.message));
        QCOMPARE(error.code, QStringLiteral("Invalid URL"));
        QCOMPARE(error.path, address);
    }
}

void NetworkServiceTest::decodingLogRedactsTokens()
{
    Harness h;
    // The answer has an access token but no refresh token, so decoding LoginTokens fails while a
    // real secret is in the body.
    h.server.script("POST", QStringLiteral("/auth/login"),
                    ScriptedResponse::json(200, QJsonObject{{QStringLiteral("accessToken"), QStringLiteral("secret-access")}}));
    const auto error = test::awaitOutcome(h.client->send<LoginTokens>(h.client->makeJSONRequest(QStringLiteral("/auth/login"), "POST"))).error<ApiError>();
    QVERIFY(error);
    QCOMPARE(error->code, QStringLiteral("Decoding Failed"));
    // The body is replaced as a whole, unlike the InvitationResponse case, where it is logged in
    // full; the type name is still there to help find the fault.
    QVERIFY(h.lines.contains(QStringLiteral("Decoding failed for LoginTokens. Body: ***redacted***")));
    QVERIFY(!h.joinedLog().contains(QStringLiteral("secret-access")));
}


// The service reads the request and drops the connection without answering.
// A call that could take effect twice (creating a board, joining one, an
// invitation, feedback: every POST and PATCH) must reach it once and fail;
// the others may be sent again by Qt and then succeed.
void NetworkServiceTest::droppedCallsAreNotSentTwice_data()
{
    // The row without a body is there because a POST must be sent once for its method, whether or
    // not it carries data.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<bool>("withBody");
    QTest::addColumn<bool>("sentOnce");
    QTest::newRow("POST with a body") << QByteArray("POST") << true << true;
    QTest::newRow("POST without a body") << QByteArray("POST") << false << true;
    QTest::newRow("PATCH") << QByteArray("PATCH") << true << true;
    QTest::newRow("GET") << QByteArray("GET") << false << false;
}

void NetworkServiceTest::droppedCallsAreNotSentTwice()
{
    QFETCH(QByteArray, method);
    QFETCH(bool, withBody);
    QFETCH(bool, sentOnce);
    Harness h(QStringLiteral("a1"));
    const QString path = QStringLiteral("/api/boards");
    const QJsonObject board{{QStringLiteral("name"), QStringLiteral("Plans")}};

    // A first call leaves a kept-alive connection behind.
    h.server.script("GET", QStringLiteral("/api/warm"), ScriptedResponse::json(200, QJsonObject{}));
    QVERIFY(!test::awaitOutcome(h.client->send(h.client->makeRequest(QStringLiteral("/api/warm")))).failure);

    // A 200 is waiting behind the drop, so a forbidden resend would not fail quietly: the call
    // would succeed and the count would be 2.
    h.server.script(method, path, QList<ScriptedResponse>{ScriptedResponse::dropped(),
                                                          ScriptedResponse::json(200, QJsonObject{})});
    const ApiRequest request = withBody ? h.client->makeJSONRequest(path, method, board)
                                        : h.client->makeRequest(path, method);
    const auto outcome = test::awaitOutcome(h.client->send(request));
    QTest::qWait(300); // a late resend would show up here
    if (sentOnce) {
        QCOMPARE(h.server.count(method, path), 1);
        const auto error = outcome.error<ApiError>();
        QVERIFY(error);
        QCOMPARE(error->status, -1);
        QCOMPARE(error->code, QStringLiteral("Request Failed"));
        // The wording tells the caller that the request may have been applied and was not
        // repeated, which a plain connection error would leave open.
        QVERIFY2(error->message.contains(QStringLiteral("not sent again")), qPrintable(error->message));
        if (withBody)
            QCOMPARE(h.server.requestsTo(path).first().json().object(), board);
    } else {
        // The caller sees one successful call, while the service counts two requests: the dropped
        // one and the one Qt sent again.
        QVERIFY(!outcome.failure);
        QCOMPARE(h.server.count(method, path), 2);
    }

    // The client goes on working: the next call gets its answer.
    h.server.script(method, path, ScriptedResponse::json(200, QJsonObject{}));
    QVERIFY(!test::awaitOutcome(h.client->send(request)).failure);
}

void NetworkServiceTest::aRefusedResendIsNotNeverSent_data()
{
    // The rows vary the method, the age of the connection and the way it ends, since Qt's decision
    // to send again can depend on these.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<bool>("keptAlive"); // the call goes out on a connection an earlier call left open
    QTest::addColumn<bool>("closed");    // the service closes the connection, else resets it
    QTest::newRow("DELETE, kept-alive connection reset") << QByteArray("DELETE") << true << false;
    QTest::newRow("DELETE, kept-alive connection closed") << QByteArray("DELETE") << true << true;
    QTest::newRow("DELETE, new connection reset") << QByteArray("DELETE") << false << false;
    QTest::newRow("DELETE, new connection closed") << QByteArray("DELETE") << false << true;
    QTest::newRow("GET, kept-alive connection reset") << QByteArray("GET") << true << false;
    QTest::newRow("PUT, new connection closed") << QByteArray("PUT") << false << true;
    // Never sent again: the drop itself ends the call.
    QTest::newRow("POST") << QByteArray("POST") << true << false;
    QTest::newRow("PATCH") << QByteArray("PATCH") << true << true;
}

// The service applies the call, its connection ends before the answer, and
// the service goes down. Qt sends an idempotent call again by itself and
// meets a refusal, which says nothing of the attempt that was applied.
void NetworkServiceTest::aRefusedResendIsNotNeverSent()
{
    QFETCH(QByteArray, method);
    QFETCH(bool, keptAlive);
    QFETCH(bool, closed);
    Harness h(QStringLiteral("a1"));
    // The warm-up call leaves an open connection for the next one to use; without it the call has
    // to connect first.
    if (keptAlive) {
        h.server.script("GET", QStringLiteral("/api/warm"), ScriptedResponse::json(200, QJsonObject{}));
        QVERIFY(!test::awaitOutcome(h.client->send(h.client->makeRequest(QStringLiteral("/api/warm")))).failure);
    }
    const QString path = QStringLiteral("/api/boards/b/items/i");
    int applied = 0;
    // The handler refers to locals of this test, which is fine because the call is awaited before
    // they go out of scope.
    h.server.handle(method, path, [&](const test::RecordedRequest&) {
        ++applied;
        // Refusal is switched on before the answer is returned, so by the time Qt notices the
        // ended connection and tries again, no new connection can get through.
        h.server.setRefusingConnections(true);
        return closed ? ScriptedResponse::closed() : ScriptedResponse::dropped();
    });
    // These methods carry a JSON body here; DELETE and GET go without one.
    const bool withBody = method == "PUT" || method == "POST" || method == "PATCH";
    const ApiRequest request = withBody
        ? h.client->makeJSONRequest(path, method, QJsonObject{{QStringLiteral("content"), QStringLiteral("x")}})
        : h.client->makeRequest(path, method);

    const auto error = test::awaitOutcome(h.client->send(request)).error<ApiError>();
    QVERIFY(error);
    // One run of the handler means that the resend did not reach the service: the call was applied
    // once, by the first attempt.
    QCOMPARE(applied, 1);
    QCOMPARE(error->code, QStringLiteral("Request Failed"));
    // Of the methods in the rows, DELETE, GET and PUT are sent again and end with the refusal;
    // POST and PATCH end with the drop itself and the client's own message.
    const bool resent = method != "POST" && method != "PATCH";
    QVERIFY2(error->message.contains(resent ? QStringLiteral("refused") : QStringLiteral("not sent again"),
                                     Qt::CaseInsensitive),
             qPrintable(error->message));
    // The last error alone looks like the refused case in transportFailures, where neverSent is
    // true. Here an earlier attempt was applied, so reporting true would invite the caller to
    // repeat a change already made.
    QVERIFY(!error->neverSent);
}

// The guiless main creates a QCoreApplication, which provides the event loop for the sockets and
// tasks without needing a display. The moc file is included after it because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(NetworkServiceTest)
#include "NetworkServiceTest.moc"

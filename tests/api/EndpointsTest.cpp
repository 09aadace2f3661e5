/*
 * Sends the calls of the service clients to a local fake server and checks both directions: what
 * goes out on the wire, and what the caller gets from the answer. A table holds one entry per
 * call, with the expected request, a scripted answer, a coroutine that makes the call and a short
 * text summing up its result. One test walks through the table with a new server and new tokens
 * for each entry. Two more tests cover cases the table cannot show: empty query values, and an
 * empty answer where a record is needed.
 */
#include "api/AuthRepository.h"
#include "api/BoardRepository.h"
#include "api/FeedbackRepository.h"
#include "api/NetworkService.h"
#include "api/NotificationRepository.h"
#include "api/UserRepository.h"
#include "model/CurrentUserResponse.h"
#include "model/UuidText.h"
#include "persistence/InMemoryTokenStore.h"

#include "support/FakeService.h"
#include "support/TaskOutcome.h"

#include <QJsonDocument>
#include <QtTest>

#include <functional>

using namespace pellor;
using test::FakeService;
using test::ScriptedResponse;

// moc's parser does not follow raw string literals: it skips the table.
#ifndef Q_MOC_RUN
namespace {

// Identifiers given in lower case: the wire must carry them upper case.
const QUuid boardId(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
const QUuid itemId(QStringLiteral("6f1c2d3e-4a5b-4c6d-8e7f-0a1b2c3d4e5f"));
const QUuid userId(QStringLiteral("9a8b7c6d-5e4f-4a3b-9c2d-1e0f9a8b7c6d"));
const QUuid notificationId(QStringLiteral("0d1e2f3a-4b5c-4d6e-8f7a-8b9c0d1e2f3a"));
// The upper-case forms are written out by hand, not made by uuidText, so the expected paths do not
// depend on the code being tested.
const QString B = QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
const QString I = QStringLiteral("6F1C2D3E-4A5B-4C6D-8E7F-0A1B2C3D4E5F");
const QString U = QStringLiteral("9A8B7C6D-5E4F-4A3B-9C2D-1E0F9A8B7C6D");
const QString N = QStringLiteral("0D1E2F3A-4B5C-4D6E-8F7A-8B9C0D1E2F3A");

// All clients share one network client, and with it the tokens and the base address. The reference
// has to stay the first member, because members are initialised in order of declaration and the
// others are built from it.
struct Clients {
    NetworkService& client;
    BoardRepository boards{client};
    AuthRepository auth{client};
    UserRepository users{client};
    NotificationRepository notifications{client};
    FeedbackRepository feedback{client};
};

using Invoke = std::function<QCoro::Task<QString>(Clients*)>;

// One call of the service: what the client must send and what it makes of the answer.
struct Call {
    // Names the data row, so it also shows up in the test output.
    const char* name;
    QByteArray method;
    // The path alone; anything after the question mark belongs in the query field.
    QString path;
    QString query;          // decoded "name=value", empty for none
    // Whether the JSON content type must be sent. It is separate from the body, since some calls
    // send the header with no body, such as markAllRead.
    bool contentType;
    QByteArray body;        // JSON, empty for no body at all
    // Whether the access token must go along; if not, the header has to be absent altogether.
    bool bearer;
    ScriptedResponse answer;
    // Makes the call and sums up its answer as text, so that calls with different result types fit
    // one table. The lambdas capture nothing and get the clients as a pointer argument, which the
    // coroutine keeps across its suspensions.
    Invoke invoke;
    QString result;         // a summary of what the caller got back
};

// The board's own identifier is in lower case and the creator's in upper case, as reading must
// accept both. The revision is fixed at 7, which the createBoard entry expects to see again.
QString remoteBoardJson(const QString& name)
{
    // Snake-case keys, as the service may send them.
    return QStringLiteral(R"({"id":"%1","name":"%2","created_at":"2025-03-01T10:00:00Z","updated_at":"2025-03-02T10:00:00Z","created_by":"%3","revision":7})")
        .arg(B.toLower(), name, U);
}

// The same kind of record with camel-case keys, the other spelling that must be understood. All
// four values go into a single arg call, so a percent sign in the content would not be taken for a
// further placeholder.
QString remoteItemJson(const QString& id, const QString& content)
{
    return QStringLiteral(R"({"id":"%1","content":"%2","status":"TODO","boardId":"%3","createdAt":"2025-03-01T10:00:00Z","createdBy":"%4","order":1,"updatedAt":"2025-03-01T10:00:00Z","revision":2})")
        .arg(id, content, B, U);
}

// The usual scripted answer: UTF-8 text marked as JSON, with status 200 unless told otherwise.
ScriptedResponse json(const QString& text, int status = 200)
{
    return ScriptedResponse::text(status, text.toUtf8(), "application/json");
}

// Shared by the three calls that change an item. It is built from the identifier above while the
// program starts, so it has to stay below it in the file.
const QString itemAnswer = QStringLiteral(R"({"id":"%1","revision":8,"updated_at":"2025-03-03T08:00:00Z"})").arg(I);

// Puts identifier, revision and time into one text, for example "6F1C2D3E-... r8
// 2025-03-03T08:00:00Z".
QString describe(const ItemResponse& answer)
{
    return QStringLiteral("%1 r%2 %3").arg(uuidText(answer.id)).arg(answer.revision).arg(answer.updatedAt.toString(Qt::ISODate));
}

Item sampleItem()
{
    Item item;
    item.id = itemId;
    item.boardId = boardId;
    item.content = QStringLiteral("Buy **milk**");
    item.status = ItemStatus::inProgress;
    item.order = 3;
    item.createdBy = userId;
    // 09:05:07.640 at one hour east of UTC. On the wire this has to become 08:05:07Z: moved to UTC
    // and without the milliseconds.
    item.createdAt = QDateTime(QDate(2025, 3, 1), QTime(9, 5, 7, 640), Qt::OffsetFromUTC, 3600);
    return item;
}

// The table of expected calls. Entries follow the order of the fields in Call, and a new entry
// also needs the row count in everyCall_data raised.
const QList<Call>& calls()
{
    // Built on first use and then kept until the program ends, so references to entries stay valid
    // while their coroutines run.
    static const QList<Call> table = {
        {"fetchBoards", "GET", QStringLiteral("/api/boards"), {}, false, {}, true,
         json(u'[' + remoteBoardJson(QStringLiteral("Groceries")) + u',' + remoteBoardJson(QStringLiteral("Work")) + u']'),
         [](Clients* c) -> QCoro::Task<QString> {
             // Joining both names also checks that the boards keep the order of the answer.
             const auto boards = co_await c->boards.fetchBoards();
             co_return boards[0].name + u',' + boards[1].name;
         },
         QStringLiteral("Groceries,Work")},
        {"createBoard", "POST", QStringLiteral("/api/boards"), {}, true, R"({"name":"🛒 Groceries"})", true,
         json(remoteBoardJson(QStringLiteral("🛒 Groceries"))),
         [](Clients* c) -> QCoro::Task<QString> {
             // The emoji must survive both ways, in the request body and in the name read back.
             const auto board = co_await c->boards.createBoard(QStringLiteral("🛒 Groceries"));
             co_return board.name + QStringLiteral(" r%1").arg(board.revision);
         },
         QStringLiteral("🛒 Groceries r7")},
        {"fetchBoardDetails", "GET", QStringLiteral("/api/boards/") + B, {}, false, {}, true,
         json(QStringLiteral(R"({"board":%1,"board_owner":{"userId":"%2","email":"ann@example.test","grantedAt":"2025-03-01T10:00:00Z","role":"OWNER","boardId":"%3"},"users":[],"users_entitlements_status":{"limit":5,"usage":1,"remaining":4},"items_entitlements_status":{"limit":100,"usage":10,"remaining":90}})")
                  .arg(remoteBoardJson(QStringLiteral("Work")), U, B)),
         [](Clients* c) -> QCoro::Task<QString> {
             // The answer mixes both key styles, snake case outside and camel case within the
             // owner. The 90 is what remains for items; the 4 that remains for users must not end
             // up here.
             const auto details = co_await c->boards.fetchBoardDetails(boardId);
             co_return details.board.name + u' ' + details.boardOwner.email + QStringLiteral(" %1").arg(details.itemsEntitlementsStatus.remaining);
         },
         QStringLiteral("Work ann@example.test 90")},
        {"setBoardActive", "PATCH", QStringLiteral("/api/boards/") + B, {}, true, R"({"active":false})", true,
         ScriptedResponse::empty(204),
         [](Clients* c) -> QCoro::Task<QString> { co_await c->boards.setBoardActive(boardId, false); co_return QStringLiteral("done"); },
         QStringLiteral("done")},
        {"renameBoard", "PATCH", QStringLiteral("/api/boards/") + B, {}, true, R"({"name":"📚 Reading"})", true,
         json(QStringLiteral("{\"anything\":true}")),
         [](Clients* c) -> QCoro::Task<QString> { co_await c->boards.renameBoard(boardId, QStringLiteral("📚 Reading")); co_return QStringLiteral("done"); },
         QStringLiteral("done")},
        {"updateBoardInfo", "PATCH", QStringLiteral("/api/boards/") + B, {}, true, R"({"info":""})", true,
         ScriptedResponse::empty(200),
         [](Clients* c) -> QCoro::Task<QString> { co_await c->boards.updateBoardInfo(boardId, QString()); co_return QStringLiteral("done"); },
         QStringLiteral("done")},
        {"deleteBoard", "DELETE", QStringLiteral("/api/boards/") + B, {}, false, {}, true,
         ScriptedResponse::text(200, "deleted"),
         [](Clients* c) -> QCoro::Task<QString> { co_await c->boards.deleteBoard(boardId); co_return QStringLiteral("done"); },
         QStringLiteral("done")},
        {"syncBoard", "POST", QStringLiteral("/api/boards/") + B + QStringLiteral("/sync"), {}, true,
         (QStringLiteral(R"({"checkpoint":42,"items":[)") + remoteItemJson(I, QStringLiteral("Local")) + QStringLiteral("]}")).toUtf8(), true,
         json(QStringLiteral(R"({"board_name":"Work","latest_checkpoint":43,"new_items":[%1],"deleted_items":["%2"],"modified_items":[],"conflicted_items":[]})")
                  .arg(remoteItemJson(N, QStringLiteral("Remote")), U.toLower())),
         [](Clients* c) -> QCoro::Task<QString> {
             // The unsynced item is read from the same JSON that the expected body contains, so
             // reading and writing it again must lose nothing.
             QList<RemoteItem> unsynced;
             unsynced.append(RemoteItem::fromJson(QJsonDocument::fromJson(remoteItemJson(I, QStringLiteral("Local")).toUtf8()).object()));
             const auto answer = co_await c->boards.syncBoard(boardId, unsynced, 42);
             // Checkpoint 42 is sent and 43 comes back. The deleted identifier arrives in lower
             // case and is shown in upper case through uuidText.
             co_return QStringLiteral("%1 %2 %3 %4").arg(answer.boardName).arg(answer.latestCheckpoint)
                 .arg(answer.newItems.first().content, uuidText(answer.deletedItems.first()));
         },
         QStringLiteral("Work 43 Remote ") + U},
        {"joinBoard", "PATCH", QStringLiteral("/api/boards/invitations"), QStringLiteral("code=AB&C=D#E+F"), false, {}, true,
         json(remoteBoardJson(QStringLiteral("Shared"))),
         [](Clients* c) -> QCoro::Task<QString> { co_return (co_await c->boards.joinBoard(QStringLiteral("AB&C=D#E+F"))).name; },
         QStringLiteral("Shared")},
        {"createInvitation", "POST", QStringLiteral("/api/boards/") + B + QStringLiteral("/invitations"), {}, false, {}, true,
         json(QStringLiteral(R"({"code":"K7P-2QX"})")),
         [](Clients* c) -> QCoro::Task<QString> { co_return (co_await c->boards.createInvitation(boardId)).code; },
         QStringLiteral("K7P-2QX")},
        {"removeUser", "DELETE", QStringLiteral("/api/boards/") + B + QStringLiteral("/users"), QStringLiteral("userId=") + U, false, {}, true,
         ScriptedResponse::empty(204),
         [](Clients* c) -> QCoro::Task<QString> { co_await c->boards.removeUser(boardId, userId); co_return QStringLiteral("done"); },
         QStringLiteral("done")},
        {"transferOwnership", "POST", QStringLiteral("/api/boards/") + B + QStringLiteral("/users/transfer-ownership"), {}, true,
         QStringLiteral(R"({"newOwnerId":"%1"})").arg(U).toUtf8(), true, ScriptedResponse::empty(200),
         [](Clients* c) -> QCoro::Task<QString> { co_await c->boards.transferOwnership(boardId, userId); co_return QStringLiteral("done"); },
         QStringLiteral("done")},
        {"upsertItem", "POST", QStringLiteral("/api/boards/%1/items/%2").arg(B, I), {}, true,
         QStringLiteral(R"({"content":"Buy **milk**","status":"IN_PROGRESS","order":3,"createdAt":"2025-03-01T08:05:07Z","boardId":"%1"})").arg(B).toUtf8(), true,
         json(itemAnswer),
         [](Clients* c) -> QCoro::Task<QString> { co_return describe(co_await c->boards.upsertItem(sampleItem())); },
         I + QStringLiteral(" r8 2025-03-03T08:00:00Z")},
        {"updateItem", "PATCH", QStringLiteral("/api/boards/%1/items/%2").arg(B, I), {}, true,
         R"({"status":"DONE","assignee":null,"revision":6})", true, json(itemAnswer),
         [](Clients* c) -> QCoro::Task<QString> {
             // Only the fields set here may appear in the body. The cleared assignee is sent as an
             // explicit null, which is different from an assignee left untouched, whose key is
             // missing.
             UpdateItemRequest request;
             request.status = QStringLiteral("DONE");
             request.assignee = FieldUpdate<QUuid>::cleared();
             request.revision = 6;
             co_return describe(co_await c->boards.updateItem(boardId, itemId, request));
         },
         I + QStringLiteral(" r8 2025-03-03T08:00:00Z")},
        {"deleteItem", "DELETE", QStringLiteral("/api/boards/%1/items/%2").arg(B, I), {}, false, {}, true, json(itemAnswer),
         [](Clients* c) -> QCoro::Task<QString> { co_return describe(co_await c->boards.deleteItem(boardId, itemId)); },
         I + QStringLiteral(" r8 2025-03-03T08:00:00Z")},
        {"improveText", "POST", QStringLiteral("/api/boards/%1/items/%2/improve").arg(U, I), {}, true,
         R"({"content":"Buy **milk**"})", true, json(QStringLiteral(R"({"original":"Buy **milk**","improved":"Buy milk."})")),
         // The board comes from the first argument, not from the item.
         [](Clients* c) -> QCoro::Task<QString> { co_return (co_await c->boards.improveText(userId, sampleItem())).improved; },
         QStringLiteral("Buy milk.")},
        {"startLogin", "GET", QStringLiteral("/auth/google/start"), QStringLiteral("deviceNonce=0f3c9a&x=1"), false, {}, true,
         json(QStringLiteral(R"({"login_url":"/login/google?state=s1"})")),
         [](Clients* c) -> QCoro::Task<QString> {
             // The service answers with a relative address, which the client completes with its
             // base address. That base belongs to the fake server of this run, so a fixed word
             // replaces it before the comparison.
             const QUrl url = co_await c->auth.startLogin(QStringLiteral("0f3c9a&x=1"));
             co_return url.toString().replace(c->client.baseURL(), QStringLiteral("<base>"));
         },
         QStringLiteral("<base>/login/google?state=s1")},
        {"completeLogin", "POST", QStringLiteral("/auth/login"), {}, true, R"({"deviceNonce":"0f3c9a","ott":""})", true,
         json(QStringLiteral(R"({"accessToken":"A9","refreshToken":"R9"})")),
         [](Clients* c) -> QCoro::Task<QString> {
             // The second argument is empty and must still be sent, as an empty "ott" in the body.
             const LoginTokens tokens = co_await c->auth.completeLogin(QStringLiteral("0f3c9a"), QString());
             co_return tokens.accessToken + u'/' + tokens.refreshToken;
         },
         QStringLiteral("A9/R9")},
        {"fetchCurrentUser", "GET", QStringLiteral("/api/users/me"), {}, true, {}, true,
         json(QStringLiteral(R"({"user":{"id":"%1","email":"ann@example.test","updated_at":"2025-03-01T10:00:00Z","plan":"pro_monthly"},"entitlements":{"maxBoardsPerOwner":10,"maxUsersPerBoard":5,"maxItemsPerBoard":500,"aiMonthlyTokenLimit":1000},"plans":{"pro_monthly":{"max_boards_per_owner":10,"max_users_per_board":5,"max_items_per_board":500,"ai_monthly_token_limit":1000}},"board_entitlements_status":{"limit":10,"usage":2,"remaining":8},"ai_token_entitlements_status":{"limit":1000,"usage":10,"remaining":990}})").arg(U)),
         [](Clients* c) -> QCoro::Task<QString> {
             // The keys within a plan may be in snake case, but the plan's name is data:
             // "pro_monthly" has to come back unchanged.
             const auto answer = co_await c->users.fetchCurrentUser();
             co_return answer.user.email + u' ' + answer.plans.keys().join(u',');
         },
         QStringLiteral("ann@example.test pro_monthly")},
        {"fetchFeed", "GET", QStringLiteral("/api/notifications"), QStringLiteral("readOnly=true"), false, {}, true,
         json(QStringLiteral(R"({"items":[{"id":"%1","type":"ItemAssigned","created_at":"2025-03-01T10:00:00Z"}],"unread_count_7d":5})").arg(N)),
         [](Clients* c) -> QCoro::Task<QString> {
             // The unread number comes from its own field: 5, although the feed holds a single
             // item.
             const auto feed = co_await c->notifications.fetchFeed();
             co_return QStringLiteral("%1 items, %2 unread").arg(feed.items.size()).arg(feed.unreadCount);
         },
         QStringLiteral("1 items, 5 unread")},
        {"markAllRead", "POST", QStringLiteral("/api/notifications/read-all"), {}, true, {}, true, ScriptedResponse::empty(204),
         [](Clients* c) -> QCoro::Task<QString> { co_await c->notifications.markAllRead(); co_return QStringLiteral("done"); },
         QStringLiteral("done")},
        {"markRead", "POST", QStringLiteral("/api/notifications/%1/read").arg(N), {}, true,
         QStringLiteral(R"({"id":"%1"})").arg(N).toUtf8(), true, ScriptedResponse::empty(200),
         [](Clients* c) -> QCoro::Task<QString> { co_await c->notifications.markRead(notificationId); co_return QStringLiteral("done"); },
         QStringLiteral("done")},
        {"submitFeedback", "POST", QStringLiteral("/api/feedback"), {}, true, R"({"text":"Lovely app \"really\""})", true,
         ScriptedResponse::empty(201),
         [](Clients* c) -> QCoro::Task<QString> { co_await c->feedback.submit(QStringLiteral("Lovely app \"really\"")); co_return QStringLiteral("done"); },
         QStringLiteral("done")},
        {"refreshTokens", "POST", QStringLiteral("/auth/refresh"), {}, true, R"({"refreshToken":"r1"})", false,
         json(QStringLiteral(R"({"access_token":"a2","refresh_token":"r2"})")),
         [](Clients* c) -> QCoro::Task<QString> {
             // Both tokens must be replaced, from a1 and r1 to a2 and r2. The request carries the
             // refresh token in its body and no access token in its header.
             co_await c->client.refreshTokens();
             co_return c->client.accessToken() + u'/' + c->client.refreshToken();
         },
         QStringLiteral("a2/r2")},
        {"logout", "POST", QStringLiteral("/auth/logout"), {}, true, R"({"refreshToken":"r1"})", true, ScriptedResponse::empty(200),
         [](Clients* c) -> QCoro::Task<QString> {
             // The request still goes out with the old tokens, a1 in the header and r1 in the
             // body; afterwards both are empty, which leaves just the slash between the brackets.
             co_await c->client.logout();
             co_return QStringLiteral("[%1/%2]").arg(c->client.accessToken(), c->client.refreshToken());
         },
         QStringLiteral("[/]")},
    };
    return table;
}

} // namespace
#endif

// Every call of the service: method, path, query, headers and body on the
// wire, and what the caller gets from the answer.
class EndpointsTest : public QObject {
    Q_OBJECT

private slots:
    void everyCall_data();
    void everyCall();
    void emptyQueryValuesAreStillSent();
    void deleteItemNeedsAnItemAnswer();
};

void EndpointsTest::everyCall_data()
{
    // A row carries only the position in the table, so Call needs no registration as a metatype.
    QTest::addColumn<int>("index");
    // Guards against an entry being lost or added unnoticed. If the number is wrong, the slot ends
    // here, before any row is made.
    QCOMPARE(calls().size(), 25);
    for (int index = 0; index < calls().size(); ++index)
        QTest::newRow(calls()[index].name) << index;
}

void EndpointsTest::everyCall()
{
    QFETCH(int, index);
    // A reference into the static table, so the entry and its coroutine outlive the call made
    // below.
    const Call& call = calls()[index];

    // A new server for each row, so the request count further down covers this call alone.
    FakeService server;
    InMemoryTokenStore tokens;
    // These two values reappear in the expectations: a1 in the bearer header, r1 in the bodies of
    // refreshTokens and logout.
    tokens.save(QStringLiteral("a1"), TokenStore::accessTokenAccount());
    tokens.save(QStringLiteral("r1"), TokenStore::refreshTokenAccount());
    NetworkService client({server.baseUrl(), std::chrono::seconds(10), [](const QString&) {}}, tokens);
    Clients clients{client};
    server.script(call.method, call.path, call.answer);

    // Runs the coroutine to its end and keeps either its value or its error, so a failure can be
    // reported below.
    const auto outcome = test::awaitOutcome(call.invoke(&clients));
    // Asked first because it can print the service's code and message, where the plain check after
    // it would only report a false value.
    if (const auto error = outcome.error<ApiError>())
        QFAIL(qPrintable(QStringLiteral("%1: %2").arg(error->code, error->message)));
    QVERIFY(outcome.succeeded());
    QCOMPARE(*outcome.value, call.result);

    // Exactly one request: no repeat, and no token refresh slipped in before it.
    QCOMPARE(server.requests().size(), 1);
    const test::RecordedRequest& sent = server.requests().first();
    QCOMPARE(sent.method, call.method);
    QCOMPARE(sent.path, call.path);
    QStringList query;
    // Puts the decoded pairs back into the "name=value" form of the table. A call without a query
    // gives an empty text, matching an empty entry.
    for (const auto& [name, value] : sent.query.queryItems(QUrl::FullyDecoded))
        query.append(name + u'=' + value);
    QCOMPARE(query.join(u'&'), call.query);
    // The header is optional on the recorded side too, so "not expected" means it must be missing,
    // not merely empty.
    QCOMPARE(sent.header("Content-Type"), call.contentType ? std::optional<QByteArray>("application/json") : std::nullopt);
    QCOMPARE(sent.header("Authorization"), call.bearer ? std::optional<QByteArray>("Bearer a1") : std::nullopt);
    // No body means no bytes at all, not an empty JSON object.
    if (call.body.isEmpty()) {
        QCOMPARE(sent.body, QByteArray());
    } else {
        QJsonParseError error;
        const QJsonDocument expected = QJsonDocument::fromJson(call.body, &error);
        // Makes sure the table's own text is valid JSON. Otherwise two unreadable bodies would
        // both parse to a null document and compare as equal.
        QCOMPARE(error.error, QJsonParseError::NoError);
        // Compared as documents, so the order of keys and the spacing are free, while the letter
        // case of identifiers still counts.
        QCOMPARE(QJsonDocument::fromJson(sent.body), expected);
    }
}

// Empty values must not drop their parameter from the address. The raw query is compared, so the
// name and its equals sign have to be there literally.
void EndpointsTest::emptyQueryValuesAreStillSent()
{
    FakeService server;
    InMemoryTokenStore tokens;
    NetworkService client({server.baseUrl(), std::chrono::seconds(10), [](const QString&) {}}, tokens);
    server.script("PATCH", QStringLiteral("/api/boards/invitations"), json(remoteBoardJson(QStringLiteral("X"))));
    // The counterpart to the startLogin entry in the table: a camel-case key and a complete
    // address, which must be returned as it is and not joined to the base.
    server.script("GET", QStringLiteral("/auth/google/start"), json(QStringLiteral("{\"loginUrl\":\"https://accounts.example.test/o\"}")));

    // The repository is a temporary; it lives until the end of this whole expression, by which
    // time awaitOutcome has finished the call.
    QVERIFY(test::awaitOutcome(BoardRepository(client).joinBoard(QString())).succeeded());
    const auto login = test::awaitOutcome(AuthRepository(client).startLogin(QString()));
    QVERIFY(login.succeeded());
    QCOMPARE(login.value->toString(), QStringLiteral("https://accounts.example.test/o"));

    // The requests are recorded in the order sent: the invitation first, then the login.
    QCOMPARE(server.requests()[0].rawQuery, QStringLiteral("code="));
    QCOMPARE(server.requests()[1].rawQuery, QStringLiteral("deviceNonce="));
}

// Gives the same empty success to two deletions. Deleting an item has to return the item's new
// revision and time, so an empty answer is an error there; deleting a board returns nothing and
// accepts it.
void EndpointsTest::deleteItemNeedsAnItemAnswer()
{
    FakeService server;
    InMemoryTokenStore tokens;
    NetworkService client({server.baseUrl(), std::chrono::seconds(10), [](const QString&) {}}, tokens);
    server.script("DELETE", QStringLiteral("/api/boards/%1/items/%2").arg(B, I), ScriptedResponse::empty(200));
    server.script("DELETE", QStringLiteral("/api/boards/") + B, ScriptedResponse::empty(200));

    const auto item = test::awaitOutcome(BoardRepository(client).deleteItem(boardId, itemId)).error<ApiError>();
    QVERIFY(item);
    // The status was 200, so the error comes from reading the answer, not from the service.
    QCOMPARE(item->code, QStringLiteral("Decoding Failed"));
    QVERIFY(test::awaitOutcome(BoardRepository(client).deleteBoard(boardId)).succeeded());
}

QTEST_GUILESS_MAIN(EndpointsTest)
#include "EndpointsTest.moc"

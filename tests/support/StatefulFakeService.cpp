/*
 * Answers a client's HTTP calls from boards, members and items held in memory, so a test can run
 * real clients against it. The fake HTTP layer hands over requests through a fallback set in the
 * constructor; answer() first decides whether a queued fault, failure or hold takes the request,
 * and answerApplied() then checks the token and membership and routes it down to the board, sync
 * or item code. Client changes to items and the set-up calls for them meet in storeItem() and
 * tombstone(), which take the board's next revision. Syncs compare those revisions with the
 * client's checkpoint, so an item change made by another route would stay unseen by clients.
 */
#include "StatefulFakeService.h"

#include "model/BoardUser.h"
#include "model/RemoteBoard.h"
#include "model/SyncResponse.h"
#include "model/UuidText.h"
#include "model/WireDate.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaObject>

#include <algorithm>

namespace pellor::test {

namespace {

QString now()
{
    return WireDate::format(QDateTime::currentDateTimeUtc());
}

// The five tables of one-off failures, lost answers, held answers, held requests and shutdowns
// share this key, such as "PATCH /api/boards". The method is brought to upper case, while the path
// must match the request's exactly.
QString failureKey(const QByteArray& method, const QString& path)
{
    return QString::fromLatin1(method.toUpper()) + u' ' + path;
}

// A missing key, a JSON null and a value of another type all give nullopt. Callers that must tell
// "clear it" from "leave it alone" test for the key first.
std::optional<QString> optionalText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

StatefulFakeService::StatefulFakeService(QObject* parent)
    : QObject(parent)
{
    m_http.setFallback([this](const RecordedRequest& request) { return answer(request); });
}

StatefulFakeService::~StatefulFakeService() = default;

// ---- Set-up -----------------------------------------------------------------

QUuid StatefulFakeService::addUser(const QString& email, const QString& accessToken)
{
    const QUuid id = QUuid::createUuid();
    m_usersByToken.insert(accessToken, User{id, email});
    // Kept apart from the token table so that a member can be described from the user id alone,
    // without knowing the token.
    m_emails.insert(id, email);
    return id;
}

// The creator becomes the first member, as owner, and the revision starts at 0, so the first item
// change is revision 1. A given id must not be in use already: the stored board would be replaced
// and its id listed twice in m_boardOrder.
QUuid StatefulFakeService::addBoard(const QString& name, const QUuid& owner, std::optional<QUuid> id)
{
    StoredBoard board;
    board.id = id.value_or(QUuid::createUuid());
    board.name = name;
    board.createdAt = now();
    board.updatedAt = board.createdAt;
    board.createdBy = owner;
    board.members.append(Member{owner, BoardRole::owner()});
    // The hash has no order of its own; this list gives the board listing its order, so the two
    // must be changed together.
    m_boardOrder.append(board.id);
    m_boards.insert(board.id, board);
    return board.id;
}

void StatefulFakeService::addMember(const QUuid& boardId, const QUuid& userId, BoardRole role)
{
    StoredBoard& board = m_boards[boardId];
    // Someone who is a member already keeps the role they have; adding them again does not change
    // it.
    if (!isMember(board, userId))
        board.members.append(Member{userId, role});
}

QString StatefulFakeService::createInvitation(const QUuid& boardId)
{
    // Id128 writes the id as 32 hex digits without braces or hyphens, and the first eight become
    // the code. It is looked up exactly as written, in upper case.
    const QString code = QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
    m_invitations.insert(code, boardId);
    return code;
}

void StatefulFakeService::removeMember(const QUuid& boardId, const QUuid& userId)
{
    m_boards[boardId].members.removeIf([&](const Member& member) { return member.userId == userId; });
}

// The revision stays as it is, since it counts item changes. Clients learn the new name all the
// same, because a sync answer carries the board's name whatever the checkpoint.
void StatefulFakeService::renameBoard(const QUuid& boardId, const QString& name)
{
    m_boards[boardId].name = name;
    m_boards[boardId].updatedAt = now();
}

// Nothing is left behind for the board, unlike a deleted item: a later call about it finds no
// entry and gets 404, as does an invitation code still pointing to it.
void StatefulFakeService::removeBoard(const QUuid& boardId)
{
    m_boards.remove(boardId);
    m_boardOrder.removeAll(boardId);
}

void StatefulFakeService::setBoardActive(const QUuid& boardId, bool active)
{
    m_boards[boardId].active = active;
}

std::optional<QString> StatefulFakeService::boardName(const QUuid& boardId) const
{
    const auto found = m_boards.constFind(boardId);
    // The name is wrapped in an optional because the two branches need a common type. In boardInfo
    // the field is an optional already, so there nullopt means either an unknown board or a board
    // without info.
    return found == m_boards.constEnd() ? std::nullopt : std::optional<QString>(found->name);
}

std::optional<QString> StatefulFakeService::boardInfo(const QUuid& boardId) const
{
    const auto found = m_boards.constFind(boardId);
    return found == m_boards.constEnd() ? std::nullopt : found->info;
}

std::optional<bool> StatefulFakeService::boardActive(const QUuid& boardId) const
{
    const auto found = m_boards.constFind(boardId);
    return found == m_boards.constEnd() ? std::nullopt : std::optional<bool>(found->active);
}

// An unknown board gives 0, the same as a board without changes; value() reads a default board and
// inserts nothing.
qint64 StatefulFakeService::revision(const QUuid& boardId) const
{
    return m_boards.value(boardId).revision;
}

// Takes no part in the conflict check: whatever revision the given item carries is overwritten
// with the board's next one, so the change goes in as the latest.
qint64 StatefulFakeService::putItem(const QUuid& boardId, RemoteItem item)
{
    return storeItem(m_boards[boardId], std::move(item));
}

qint64 StatefulFakeService::deleteItem(const QUuid& boardId, const QUuid& itemId)
{
    return tombstone(m_boards[boardId], itemId);
}

QList<RemoteItem> StatefulFakeService::items(const QUuid& boardId) const
{
    QList<RemoteItem> live;
    const StoredBoard board = m_boards.value(boardId);
    for (const QUuid& id : board.itemOrder) {
        // The board is a const copy here, so operator[] returns the item by value and cannot
        // insert; the reference keeps that value alive for the loop's turn.
        const StoredItem& stored = board.items[id];
        if (!stored.deletedRevision)
            live.append(stored.item);
    }
    // Each item change takes a revision of its own, so no two items of a board tie and the order
    // is fixed.
    std::sort(live.begin(), live.end(), [](const RemoteItem& a, const RemoteItem& b) { return a.revision < b.revision; });
    return live;
}

// A tombstone reads as absent. This is why a PATCH or DELETE of a deleted item gets 404, and why a
// POST with its id starts from a blank item.
std::optional<RemoteItem> StatefulFakeService::item(const QUuid& boardId, const QUuid& itemId) const
{
    const StoredBoard board = m_boards.value(boardId);
    const auto found = board.items.constFind(itemId);
    if (found == board.items.constEnd() || found->deletedRevision)
        return std::nullopt;
    return found->item;
}

void StatefulFakeService::failNext(const QByteArray& method, const QString& path, const ScriptedResponse& response)
{
    m_failures[failureKey(method, path)].append(response);
}

ScriptedResponse StatefulFakeService::accessDenied(const QString& path)
{
    return error(403, QStringLiteral("BOARD_ACCESS_DENIED"), QStringLiteral("You no longer have access to this board."),
                 path);
}

int StatefulFakeService::syncCount(const QUuid& boardId) const
{
    return m_syncCounts.value(boardId);
}

// ---- State changes -------------------------------------------------------------

qint64 StatefulFakeService::storeItem(StoredBoard& board, RemoteItem item)
{
    item.boardId = board.id;
    // The count goes up before it is used: with the board at 7, the item gets 8 and the board
    // stands at 8. The item's board and revision are set here whatever the caller passed in.
    item.revision = ++board.revision;
    // Whether a stored item is deleted is told by deletedRevision, not by this field, so an item
    // stored here counts as live.
    item.deletedAt.reset();
    auto found = board.items.find(item.id);
    if (found == board.items.end()) {
        board.items.insert(item.id, StoredItem{item, item.revision, std::nullopt});
        board.itemOrder.append(item.id);
    } else {
        // A deleted item that comes back counts as new again.
        if (found->deletedRevision)
            found->createdRevision = item.revision;
        found->item = item;
        found->deletedRevision.reset();
    }
    return item.revision;
}

// Takes a new revision even when the item is a tombstone already, so a caller that wants a
// repeated deletion to change nothing must check first, as answerSync does.
qint64 StatefulFakeService::tombstone(StoredBoard& board, const QUuid& itemId)
{
    const qint64 revision = ++board.revision;
    auto found = board.items.find(itemId);
    if (found == board.items.end()) {
        // Never seen here (made and deleted offline): the tombstone still
        // tells the client to drop its copy.
        RemoteItem gone;
        gone.id = itemId;
        gone.boardId = board.id;
        board.items.insert(itemId, StoredItem{gone, revision, revision});
        board.itemOrder.append(itemId);
        return revision;
    }
    // The item's own revision moves along with the deletion, so an edit made before it is caught.
    // With the item at 4 and deleted at 5, an upload based on 4 no longer matches and becomes a
    // conflict.
    found->item.revision = revision;
    found->deletedRevision = revision;
    return revision;
}

// ---- Answers -------------------------------------------------------------------------

ScriptedResponse StatefulFakeService::error(int status, const QString& code, const QString& message,
                                            const QString& path)
{
    return ScriptedResponse::json(status, QJsonObject{{QStringLiteral("timestamp"), now()},
                                                      {QStringLiteral("status"), status},
                                                      {QStringLiteral("code"), code},
                                                      {QStringLiteral("message"), message},
                                                      {QStringLiteral("path"), path}});
}

bool StatefulFakeService::isMember(const StoredBoard& board, const QUuid& userId) const
{
    return std::any_of(board.members.cbegin(), board.members.cend(),
                       [&](const Member& member) { return member.userId == userId; });
}

QJsonObject StatefulFakeService::boardJson(const StoredBoard& board) const
{
    RemoteBoard remote;
    remote.id = board.id;
    remote.name = board.name;
    remote.createdAt = board.createdAt;
    remote.updatedAt = board.updatedAt;
    remote.createdBy = uuidText(board.createdBy);
    remote.info = board.info;
    remote.active = board.active;
    remote.revision = board.revision;
    return remote.toJson();
}

QJsonObject StatefulFakeService::memberJson(const StoredBoard& board, const Member& member) const
{
    BoardUser user;
    user.userId = member.userId;
    user.email = m_emails.value(member.userId);
    // No time of joining is kept, so each member is given the board's creation time.
    user.grantedAt = board.createdAt;
    user.role = member.role;
    user.boardId = board.id;
    return user.toJson();
}

QJsonObject StatefulFakeService::detailsJson(const StoredBoard& board) const
{
    QJsonArray users;
    // Stays an empty object when no member has the owner role, for instance after the owner was
    // removed.
    QJsonObject owner;
    for (const Member& member : board.members) {
        users.append(memberJson(board, member));
        if (member.role == BoardRole::owner())
            owner = memberJson(board, member);
    }
    qint64 liveItems = 0;
    for (const StoredItem& stored : board.items)
        liveItems += stored.deletedRevision ? 0 : 1;
    // Remaining stops at zero: a limit of 10 with 3 members leaves 7, and with 12 members 0 rather
    // than -2. The limits are reported here, while adding members or items does not check them.
    const auto quota = [](qint64 limit, qint64 usage) {
        return QJsonObject{{QStringLiteral("limit"), limit},
                           {QStringLiteral("usage"), usage},
                           {QStringLiteral("remaining"), std::max<qint64>(0, limit - usage)}};
    };
    return QJsonObject{{QStringLiteral("board"), boardJson(board)},
                       {QStringLiteral("boardOwner"), owner},
                       {QStringLiteral("users"), users},
                       {QStringLiteral("usersEntitlementsStatus"), quota(10, board.members.size())},
                       {QStringLiteral("itemsEntitlementsStatus"), quota(1000, liveItems)}};
}

// The table counts, so calling this twice loses the answers of the next two matching requests.
void StatefulFakeService::loseNextAnswer(const QByteArray& method, const QString& path)
{
    ++m_lostAnswers[failureKey(method, path)];
}

void StatefulFakeService::setUnreachable(bool unreachable)
{
    m_http.setRefusingConnections(unreachable);
    if (!unreachable)
        m_downAfter.clear();
}

void StatefulFakeService::goDownAfterNext(const QByteArray& method, const QString& path)
{
    ++m_downAfter[failureKey(method, path)];
}

void StatefulFakeService::holdNextAnswer(const QByteArray& method, const QString& path)
{
    ++m_heldAnswers[failureKey(method, path)];
}

void StatefulFakeService::holdNextRequest(const QByteArray& method, const QString& path)
{
    ++m_heldRequests[failureKey(method, path)];
}

void StatefulFakeService::releaseHeldAnswers()
{
    m_heldAnswers.clear();
    m_heldRequests.clear();
    m_http.releaseHeldAnswers();
}

void StatefulFakeService::stallNext(const QByteArray& method, const QString& path)
{
    // Goes through the queue of failures, which is read before anything is applied; that keeps the
    // request out of the board. It also takes its turn behind failures queued earlier for the same
    // method and path.
    failNext(method, path, unreadable());
}

ScriptedResponse StatefulFakeService::unreadable()
{
    // What a gateway sends when the service behind it did not answer in
    // time: nothing the client can read as the service's answer.
    return ScriptedResponse::text(200, "<html><body>Gateway timeout</body></html>", "text/html");
}

void StatefulFakeService::faultNextRequest(const QString& accessToken, Fault fault)
{
    // Faults queue per token and go one to a request, whatever its path, so a client's next three
    // requests meet the first three in order.
    m_tokenFaults[accessToken].append(fault);
}

void StatefulFakeService::setOffline(const QString& accessToken, bool offline)
{
    if (offline)
        m_offline.insert(accessToken);
    else
        m_offline.remove(accessToken);
}

ScriptedResponse StatefulFakeService::conflict(const QString& path)
{
    return error(409, QStringLiteral("CONFLICT"), QStringLiteral("The item was changed by someone else."), path);
}

ScriptedResponse StatefulFakeService::answer(const RecordedRequest& request)
{
    const QString authorization = QString::fromLatin1(request.header("Authorization").value_or(QByteArray()));
    const QString token = authorization.startsWith(QStringLiteral("Bearer ")) ? authorization.mid(7) : QString();
    // Being offline and the outage are checked before any queue is read, so faults and failures
    // queued for the client wait until it gets through again.
    if (m_offline.contains(token))
        return ScriptedResponse::dropped();
    if (m_outage)
        return error(503, QStringLiteral("SERVICE_UNAVAILABLE"), QStringLiteral("The service is unavailable."),
                     request.path);
    std::optional<Fault> fault;
    if (auto faults = m_tokenFaults.find(token); faults != m_tokenFaults.end() && !faults->isEmpty())
        fault = faults->takeFirst();
    // Both of these return before answerApplied, which is what leaves the request unapplied. The
    // other two faults are dealt with after it.
    if (fault == Fault::refused)
        return error(500, QStringLiteral("SERVER_ERROR"), QStringLiteral("Something went wrong."), request.path);
    if (fault == Fault::dropped)
        return unreadable();

    auto queued = m_failures.find(failureKey(request.method, request.path));
    if (queued != m_failures.end() && !queued->isEmpty())
        return queued->takeFirst();

    // Uses up one count for this request's method and path and tells whether there was one. Spent
    // entries stay in the table at zero, hence the test of the value as well as of the key.
    const auto takeOne = [&](QHash<QString, int>& counts) {
        const auto count = counts.find(failureKey(request.method, request.path));
        if (count == counts.end() || *count <= 0)
            return false;
        --*count;
        return true;
    };
    if (takeOne(m_heldRequests)) {
        ScriptedResponse later = ScriptedResponse::empty(200).heldBack();
        // The request is captured by value because the reference ends with this call, long before
        // the release. Applying it only then lets the requests that arrive meanwhile go first, so
        // a held PATCH can turn out stale.
        later.madeOnRelease = [this, request] { return answerApplied(request); };
        return later;
    }
    // From here on the request has taken effect; what follows changes only what the client hears
    // of it.
    ScriptedResponse response = answerApplied(request);
    if (takeOne(m_downAfter)) {
        m_http.setRefusingConnections(true);
        return ScriptedResponse::dropped();
    }
    if (takeOne(m_heldAnswers))
        return response.heldBack();
    if (fault == Fault::answerLate) {
        ++m_lostAnswerCount;
        if (m_lateAnswerHandler) {
            // Queued, so the handler runs after this function has returned its answer. It gets
            // copies of the token and the request, and with this object as the context the call is
            // dropped if the service is destroyed first.
            QMetaObject::invokeMethod(
                this, [handler = m_lateAnswerHandler, token, request] { handler(token, request); }, Qt::QueuedConnection);
        }
        return ScriptedResponse::unanswered();
    }
    // Looked up after the request was applied, so a loss that a sync hook queues for this same
    // method and path already counts for it.
    auto lost = m_lostAnswers.find(failureKey(request.method, request.path));
    if (fault == Fault::answerLost || (lost != m_lostAnswers.end() && *lost > 0)) {
        // With the fault set, the iterator may be at the end of the table and must not be read; a
        // count queued for the path is then kept for a later request.
        if (fault != Fault::answerLost)
            --*lost;
        ++m_lostAnswerCount;
        response = unreadable();
    }
    return response;
}

ScriptedResponse StatefulFakeService::answerApplied(const RecordedRequest& request)
{

    // The token is read from the request again because a held request comes here directly on its
    // release, with nothing but the request itself.
    const QString authorization = QString::fromLatin1(request.header("Authorization").value_or(QByteArray()));
    const QString token = authorization.startsWith(QStringLiteral("Bearer ")) ? authorization.mid(7) : QString();
    const auto user = m_usersByToken.constFind(token);
    if (token.isEmpty() || user == m_usersByToken.constEnd())
        return error(401, QStringLiteral("UNAUTHORIZED"), QStringLiteral("Unauthorized"), request.path);

    const QString prefix = QStringLiteral("/api/boards");
    if (request.path == prefix)
        return answerBoards(request, *user);
    // Must come before the general board path, which would take "invitations" for a board id and
    // answer 404.
    if (request.path == prefix + QStringLiteral("/invitations") && request.method == "PATCH") {
        // take() removes the code as it reads it, which makes it one-time; it is spent even if its
        // board has since been deleted. An unknown code gives a null id.
        const QUuid boardId = m_invitations.take(request.queryValue(QStringLiteral("code")).value_or(QString()));
        if (boardId.isNull() || !m_boards.contains(boardId))
            return error(404, QStringLiteral("INVITATION_NOT_FOUND"), QStringLiteral("Invitation not found."),
                         request.path);
        addMember(boardId, user->id);
        return ScriptedResponse::json(200, boardJson(m_boards[boardId]));
    }
    if (!request.path.startsWith(prefix + u'/'))
        return error(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Not found."), request.path);

    // "/api/boards/B/items/I" becomes the parts B, items and I. The first picks the board, and
    // answerBoard gets the rest, here items and I.
    const QStringList parts = request.path.mid(prefix.size() + 1).split(u'/');
    const std::optional<QUuid> boardId = parseUuid(parts.first());
    if (!boardId || !m_boards.contains(*boardId))
        return error(404, QStringLiteral("BOARD_NOT_FOUND"), QStringLiteral("Board not found."), request.path);
    StoredBoard& board = m_boards[*boardId];
    if (!isMember(board, user->id))
        return accessDenied(request.path);
    return answerBoard(request, *user, board, parts.mid(1));
}

ScriptedResponse StatefulFakeService::answerBoards(const RecordedRequest& request, const User& user)
{
    if (request.method == "GET") {
        QJsonArray boards;
        for (const QUuid& id : std::as_const(m_boardOrder)) {
            const auto found = m_boards.constFind(id);
            if (found != m_boards.constEnd() && isMember(*found, user.id))
                boards.append(boardJson(*found));
        }
        return ScriptedResponse::json(200, boards);
    }
    if (request.method == "POST") {
        const QString name = request.json().object().value(QStringLiteral("name")).toString();
        const QUuid id = addBoard(name, user.id);
        return ScriptedResponse::json(200, boardJson(m_boards[id]));
    }
    return error(405, QStringLiteral("METHOD_NOT_ALLOWED"), QStringLiteral("Method not allowed."), request.path);
}

ScriptedResponse StatefulFakeService::answerBoard(const RecordedRequest& request, const User& user, StoredBoard& board,
                                                  const QStringList& rest)
{
    if (rest.isEmpty()) {
        if (request.method == "GET")
            return ScriptedResponse::json(200, detailsJson(board));
        if (request.method == "PATCH") {
            const QJsonObject body = request.json().object();
            if (const auto name = optionalText(body, QStringLiteral("name")))
                board.name = *name;
            // The key's presence decides: a body without "info" leaves it alone, while a null
            // clears it. The name above can be replaced but not cleared by a null.
            if (body.contains(QStringLiteral("info")))
                board.info = optionalText(body, QStringLiteral("info"));
            if (body.value(QStringLiteral("active")).isBool())
                board.active = body.value(QStringLiteral("active")).toBool();
            board.updatedAt = now();
            return ScriptedResponse::empty(200);
        }
        if (request.method == "DELETE") {
            m_boards.remove(board.id);
            m_boardOrder.removeAll(board.id);
            return ScriptedResponse::empty(200);
        }
    } else if (rest == QStringList{QStringLiteral("sync")} && request.method == "POST") {
        return answerSync(request, board);
    } else if (rest.size() == 2 && rest.first() == QStringLiteral("items")) {
        const std::optional<QUuid> itemId = parseUuid(rest.at(1));
        if (!itemId)
            return error(400, QStringLiteral("BAD_REQUEST"), QStringLiteral("Bad item id."), request.path);
        return answerItem(request, user, board, *itemId);
    } else if (rest == QStringList{QStringLiteral("invitations")} && request.method == "POST") {
        const QString code = QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
        m_invitations.insert(code, board.id);
        return ScriptedResponse::json(200, QJsonObject{{QStringLiteral("code"), code}});
    } else if (rest == QStringList{QStringLiteral("users")} && request.method == "DELETE") {
        const std::optional<QUuid> userId = parseUuid(request.queryValue(QStringLiteral("userId")).value_or(QString()));
        // An id that cannot be read, or that belongs to nobody on the board, changes nothing and
        // still gets 200.
        if (userId)
            removeMember(board.id, *userId);
        return ScriptedResponse::empty(200);
    } else if (rest == QStringList{QStringLiteral("users"), QStringLiteral("transfer-ownership")}
               && request.method == "POST") {
        const std::optional<QUuid> newOwner
            = parseUuid(request.json().object().value(QStringLiteral("newOwnerId")).toString());
        if (!newOwner || !isMember(board, *newOwner))
            return error(400, QStringLiteral("NOT_A_MEMBER"), QStringLiteral("Not a member."), request.path);
        // One pass sets every role, so the board ends with exactly one owner; all other members
        // become editors, whatever they were.
        for (Member& member : board.members)
            member.role = member.userId == *newOwner ? BoardRole::owner() : BoardRole::editor();
        return ScriptedResponse::empty(200);
    }
    return error(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Not found."), request.path);
}

ScriptedResponse StatefulFakeService::answerSync(const RecordedRequest& request, StoredBoard& board)
{
    // The id is copied before the hook runs, because the hook may remove the board and leave the
    // reference passed in dangling. Below, the board is looked up afresh for the same reason.
    const QUuid boardId = board.id;
    ++m_syncCounts[boardId];
    if (m_syncHook)
        m_syncHook(boardId);
    // The hook may have changed anything, the board's existence included.
    if (!m_boards.contains(boardId))
        return error(404, QStringLiteral("BOARD_NOT_FOUND"), QStringLiteral("Board not found."), request.path);
    StoredBoard& current = m_boards[boardId];

    const QJsonObject body = request.json().object();
    // A missing checkpoint reads as 0, below every revision given out, so the client gets the
    // whole board.
    const qint64 checkpoint = body.value(QStringLiteral("checkpoint")).toInteger();
    QSet<QUuid> conflicted;
    try {
        // Uploads are applied one at a time, each with a revision of its own. One that cannot be
        // read ends the sync with 400, and those before it stay applied.
        for (const QJsonValue& value : body.value(QStringLiteral("items")).toArray()) {
            const RemoteItem uploaded = RemoteItem::fromJson(value.toObject());
            const auto held = current.items.constFind(uploaded.id);
            // The revisions must be equal: with 7 held here, an upload based on 5 is refused. An
            // item unknown here has nothing to differ from and is accepted whatever revision it
            // names.
            if (held != current.items.constEnd() && held->item.revision != uploaded.revision) {
                conflicted.insert(uploaded.id); // based on an older revision than the service's
                continue;
            }
            if (uploaded.deletedAt) {
                // An item that is deleted already keeps its tombstone, so sending the same
                // deletion again takes no new revision.
                if (held == current.items.constEnd() || !held->deletedRevision)
                    tombstone(current, uploaded.id);
            } else {
                storeItem(current, uploaded);
            }
        }
    } catch (const std::exception& failure) {
        return error(400, QStringLiteral("BAD_REQUEST"), QString::fromUtf8(failure.what()), request.path);
    }

    SyncResponse response;
    response.conflictedItems = QList<QUuid>(conflicted.cbegin(), conflicted.cend());
    response.boardName = current.name;
    // Read after the uploads, so it covers them. A client at 4 that adds one item to a board at 4
    // gets that item back as new with revision 5, and 5 as its next checkpoint.
    response.latestCheckpoint = current.revision;
    for (const QUuid& id : std::as_const(current.itemOrder)) {
        const StoredItem& stored = current.items[id];
        // A conflicted item comes back as the service holds it, however old.
        const qint64 since = conflicted.contains(id) ? -1 : checkpoint;
        // With a checkpoint of 4, an item created at 3 and changed at 6 is modified, one created
        // at 5 and changed at 6 is new, and one deleted at 6 is sent as its id alone, even if the
        // client never saw it.
        if (stored.deletedRevision) {
            if (*stored.deletedRevision > since)
                response.deletedItems.append(id);
        } else if (stored.createdRevision > since) {
            response.newItems.append(stored.item);
        } else if (stored.item.revision > since) {
            response.modifiedItems.append(stored.item);
        }
    }
    return ScriptedResponse::json(200, response.toJson());
}

ScriptedResponse StatefulFakeService::answerItem(const RecordedRequest& request, const User& user, StoredBoard& board,
                                                 const QUuid& itemId)
{
    const QJsonObject body = request.json().object();
    const auto itemAnswer = [&](qint64 revision) {
        return ScriptedResponse::json(200, QJsonObject{{QStringLiteral("id"), uuidText(itemId)},
                                                       {QStringLiteral("revision"), revision},
                                                       {QStringLiteral("updatedAt"), now()}});
    };
    const std::optional<RemoteItem> existing = item(board.id, itemId);

    if (request.method == "POST") {
        // Posting to an id in use replaces the item without a revision check. Starting from the
        // existing one keeps the fields that are not set below, among them who created it.
        RemoteItem created = existing.value_or(RemoteItem{});
        created.id = itemId;
        created.content = body.value(QStringLiteral("content")).toString();
        created.status = body.value(QStringLiteral("status")).toString();
        created.order = body.value(QStringLiteral("order")).toInteger();
        created.createdAt = body.value(QStringLiteral("createdAt")).toString();
        created.assignee = parseUuid(body.value(QStringLiteral("assignee")).toString());
        if (!existing) {
            created.createdBy = user.id;
            created.author = user.email;
        }
        created.updatedAt = now();
        return itemAnswer(storeItem(board, created));
    }
    // Works on a copy and sets the fields the body names, leaving the stored item alone until the
    // result goes through storeItem.
    const auto applyChange = [&](RemoteItem changed) {
        if (const auto content = optionalText(body, QStringLiteral("content")))
            changed.content = *content;
        if (const auto status = optionalText(body, QStringLiteral("status")))
            changed.status = *status;
        if (body.value(QStringLiteral("order")).isDouble())
            changed.order = body.value(QStringLiteral("order")).toInteger();
        if (body.contains(QStringLiteral("assignee")))
            changed.assignee = parseUuid(body.value(QStringLiteral("assignee")).toString());
        // Presence counts here too: a null takes the item out of the archive, and a body without
        // the key leaves it as it is.
        if (body.contains(QStringLiteral("archivedAt")))
            changed.archivedAt = optionalText(body, QStringLiteral("archivedAt"));
        changed.updatedAt = now();
        return changed;
    };
    const std::optional<QUuid> target = parseUuid(body.value(QStringLiteral("boardId")).toString());
    // A body that names no revision is not stale, so such a change is applied to whatever the
    // service holds.
    const auto stale = [&](const RemoteItem& held) {
        return body.value(QStringLiteral("revision")).isDouble()
               && body.value(QStringLiteral("revision")).toInteger() != held.revision;
    };

    // A move may also name its target board in the path: the item then comes
    // from another board, which the caller must be a member of as well.
    if (!existing && request.method == "PATCH" && target == board.id) {
        for (const QUuid& otherId : std::as_const(m_boardOrder)) {
            const std::optional<RemoteItem> held = otherId == board.id ? std::nullopt : item(otherId, itemId);
            if (!held)
                continue;
            if (!isMember(m_boards[otherId], user.id))
                return accessDenied(request.path);
            if (stale(*held))
                return conflict(request.path);
            // Each board counts for itself, so a move takes a revision in both. With the source at
            // 12 and the target at 3, the tombstone gets 13 there and the item 4 here, and the
            // answer carries the 4. The source's other members learn of the move through the
            // tombstone.
            tombstone(m_boards[otherId], itemId);
            return itemAnswer(storeItem(board, applyChange(*held)));
        }
    }

    if (!existing)
        return error(404, QStringLiteral("ITEM_NOT_FOUND"), QStringLiteral("Item not found."), request.path);
    // A deletion names no revision to compare, so it removes the item however recently it was
    // changed.
    if (request.method == "DELETE")
        return itemAnswer(tombstone(board, itemId));
    if (request.method == "PATCH") {
        if (stale(*existing))
            return conflict(request.path);
        // Worked out before the move below, from a copy, so the tombstone left in this board does
        // not touch what the other board receives.
        const RemoteItem changed = applyChange(*existing);
        if (target && *target != board.id) {
            // A move: the item leaves this board and joins the other one.
            if (!m_boards.contains(*target) || !isMember(m_boards[*target], user.id))
                return accessDenied(request.path);
            // Reached after the checks on the target have passed, so a refused move leaves the
            // item where it was.
            tombstone(board, itemId);
            return itemAnswer(storeItem(m_boards[*target], changed));
        }
        return itemAnswer(storeItem(board, changed));
    }
    return error(405, QStringLiteral("METHOD_NOT_ALLOWED"), QStringLiteral("Method not allowed."), request.path);
}

} // namespace pellor::test

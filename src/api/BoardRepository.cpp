/*
 * Turns board, member and item operations into HTTP requests and awaits the answers. Paths below
 * one board come from boardPath or itemPath, and a model request supplies the JSON where a body is
 * needed. Calls without a result use the plain send, which adds the bearer token when there is
 * one, tries once more after a 401 and a token refresh, and drops the answer's body. Only a sync
 * may write its JSON on a pool thread.
 */
#include "api/BoardRepository.h"

#include "api/NetworkService.h"
#include "model/ChangeBoardOwnerRequest.h"
#include "model/ImproveTextRequest.h"
#include "model/RemoteBoardRequest.h"
#include "model/SyncRequest.h"
#include "model/UpsertItemRequest.h"
#include "model/UuidText.h"

#include <QFuture>
#include <QJsonDocument>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace pellor {

namespace {

QString boardPath(const QUuid& boardId)
{
    return QStringLiteral("/api/boards/") + uuidText(boardId);
}

QString itemPath(const QUuid& boardId, const QUuid& itemId)
{
    return boardPath(boardId) + QStringLiteral("/items/") + uuidText(itemId);
}

// Uploads from which a sync's body is written on a pool thread: a few
// milliseconds of work.
constexpr qsizetype encodeElsewhereFrom = 500;

// Serves both the inline and the pool-thread branch of syncBoard, so the bytes are the same
// whichever thread writes them.
QByteArray encoded(const SyncRequest& body)
{
    return QJsonDocument(body.toJson()).toJson(QJsonDocument::Compact);
}

// Takes the request by value: it lives in the coroutine frame until it is moved into the pool
// task, which then owns its data.
QCoro::Task<QByteArray> encodedElsewhere(SyncRequest body)
{
    // QPromise can only be moved, while a task stored in a std::function must be copyable; the
    // shared pointer bridges that and keeps the promise alive until the task ends.
    auto promise = std::make_shared<QPromise<QByteArray>>();
    QFuture<QByteArray> done = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, body = std::move(body)] {
        // The result goes in before finish(), which completes the future and lets the awaiting
        // coroutine go on.
        promise->addResult(encoded(body));
        promise->finish();
    });
    co_return co_await done;
}

} // namespace

// Every call reads the client pointer before its first suspension, so a call
// in flight does not depend on the repository value that started it.

BoardRepository::BoardRepository(NetworkService& client)
    : m_client(&client)
{
}

QCoro::Task<QList<RemoteBoard>> BoardRepository::fetchBoards() const
{
    NetworkService& client = *m_client;
    co_return co_await client.send<QList<RemoteBoard>>(client.makeRequest(QStringLiteral("/api/boards")));
}

QCoro::Task<RemoteBoard> BoardRepository::createBoard(QString name) const
{
    NetworkService& client = *m_client;
    RemoteBoardRequest body;
    body.name = name;
    co_return co_await client.send<RemoteBoard>(
        client.makeJSONRequest(QStringLiteral("/api/boards"), "POST", body.toJson()));
}

QCoro::Task<RemoteBoardResponse> BoardRepository::fetchBoardDetails(QUuid id) const
{
    NetworkService& client = *m_client;
    co_return co_await client.send<RemoteBoardResponse>(client.makeRequest(boardPath(id)));
}

// This call, renameBoard and updateBoardInfo send a PATCH to the same path, and each fills in one
// field of RemoteBoardRequest.
QCoro::Task<> BoardRepository::setBoardActive(QUuid id, bool active) const
{
    NetworkService& client = *m_client;
    RemoteBoardRequest body;
    body.active = active;
    co_await client.send(client.makeJSONRequest(boardPath(id), "PATCH", body.toJson()));
}

QCoro::Task<> BoardRepository::renameBoard(QUuid id, QString name) const
{
    NetworkService& client = *m_client;
    RemoteBoardRequest body;
    body.name = name;
    co_await client.send(client.makeJSONRequest(boardPath(id), "PATCH", body.toJson()));
}

QCoro::Task<> BoardRepository::updateBoardInfo(QUuid id, std::optional<QString> info) const
{
    NetworkService& client = *m_client;
    RemoteBoardRequest body;
    body.info = info;
    co_await client.send(client.makeJSONRequest(boardPath(id), "PATCH", body.toJson()));
}

// The client treats DELETE as idempotent, so Qt may send it again after a dropped connection; POST
// and PATCH calls are not resent that way.
QCoro::Task<> BoardRepository::deleteBoard(QUuid id) const
{
    NetworkService& client = *m_client;
    co_await client.send(client.makeRequest(boardPath(id), "DELETE"));
}

// The encoding threshold counts items, not bytes: 499 are written out on the calling thread, 500
// go to the pool.
QCoro::Task<SyncResponse> BoardRepository::syncBoard(QUuid id, QList<RemoteItem> items, qint64 checkpoint) const
{
    NetworkService& client = *m_client;
    SyncRequest body;
    body.checkpoint = checkpoint;
    body.items = std::move(items);
    // Made without a body at first, which still sets the URL, method, timeout and JSON content
    // type; the bytes are put in below.
    ApiRequest request = client.makeJSONRequest(boardPath(id) + QStringLiteral("/sync"), "POST");
    // The uploads of a long offline spell take tens of milliseconds to write
    // out: a pool thread does it while this one turns.
    if (body.items.size() >= encodeElsewhereFrom)
        request.body = co_await encodedElsewhere(std::move(body));
    else
        request.body = encoded(body);
    co_return co_await client.send<SyncResponse>(std::move(request));
}

// The invitation code travels in the query, where the client percent-encodes it and masks it in
// its log lines.
QCoro::Task<RemoteBoard> BoardRepository::joinBoard(QString code) const
{
    NetworkService& client = *m_client;
    // The request is built before the co_await: g++ 12 cannot keep a braced
    // list alive across a suspension point.
    const ApiRequest request = client.makeRequest(QStringLiteral("/api/boards/invitations"), "PATCH",
                                                  {NetworkService::QueryItem{QStringLiteral("code"), code}});
    co_return co_await client.send<RemoteBoard>(request);
}

QCoro::Task<InvitationResponse> BoardRepository::createInvitation(QUuid boardId) const
{
    NetworkService& client = *m_client;
    co_return co_await client.send<InvitationResponse>(
        client.makeRequest(boardPath(boardId) + QStringLiteral("/invitations"), "POST"));
}

// The member is named by a userId query item, not in the path, and this DELETE has no body.
QCoro::Task<> BoardRepository::removeUser(QUuid boardId, QUuid userId) const
{
    NetworkService& client = *m_client;
    const ApiRequest request = client.makeRequest(boardPath(boardId) + QStringLiteral("/users"), "DELETE",
                                                  {NetworkService::QueryItem{QStringLiteral("userId"), uuidText(userId)}});
    co_await client.send(request);
}

QCoro::Task<> BoardRepository::transferOwnership(QUuid boardId, QUuid newOwnerId) const
{
    NetworkService& client = *m_client;
    ChangeBoardOwnerRequest body;
    body.newOwnerId = newOwnerId;
    co_await client.send(client.makeJSONRequest(boardPath(boardId) + QStringLiteral("/users/transfer-ownership"),
                                                "POST", body.toJson()));
}

// The item supplies both ids of its own path, so item.boardId must already name the board it
// belongs to.
QCoro::Task<ItemResponse> BoardRepository::upsertItem(Item item) const
{
    NetworkService& client = *m_client;
    co_return co_await client.send<ItemResponse>(client.makeJSONRequest(
        itemPath(item.boardId, item.id), "POST", UpsertItemRequest::fromItem(item).toJson()));
}

QCoro::Task<ItemResponse> BoardRepository::updateItem(QUuid boardId, QUuid itemId, UpdateItemRequest request) const
{
    NetworkService& client = *m_client;
    co_return co_await client.send<ItemResponse>(
        client.makeJSONRequest(itemPath(boardId, itemId), "PATCH", request.toJson()));
}

// Unlike deleteBoard, this decodes the server's answer and returns it.
QCoro::Task<ItemResponse> BoardRepository::deleteItem(QUuid boardId, QUuid itemId) const
{
    NetworkService& client = *m_client;
    co_return co_await client.send<ItemResponse>(client.makeRequest(itemPath(boardId, itemId), "DELETE"));
}

// Only the content goes into the body; the path uses the boardId argument, and item.boardId is not
// read.
QCoro::Task<ImproveTextResponse> BoardRepository::improveText(QUuid boardId, Item item) const
{
    NetworkService& client = *m_client;
    ImproveTextRequest body;
    body.content = item.content;
    co_return co_await client.send<ImproveTextResponse>(
        client.makeJSONRequest(itemPath(boardId, item.id) + QStringLiteral("/improve"), "POST", body.toJson()));
}

} // namespace pellor

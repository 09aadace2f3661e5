/*
 * Declares awaitable calls that map ids, names and items onto service requests. The repository
 * only borrows its client, and its calls share nothing else through it. Arguments are taken by
 * value because a coroutine keeps such parameters in its frame, whereas a reference could dangle
 * once the call suspends.
 */
#pragma once

#include "model/ImproveTextResponse.h"
#include "model/InvitationResponse.h"
#include "model/Item.h"
#include "model/ItemResponse.h"
#include "model/RemoteBoard.h"
#include "model/RemoteBoardResponse.h"
#include "model/RemoteItem.h"
#include "model/SyncResponse.h"
#include "model/UpdateItemRequest.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

namespace pellor {

class NetworkService;

// The service's calls on boards, their members and their items. A plain
// value over the shared client: one request per call, failures passed on as
// ApiError, no state of its own.
class BoardRepository {
public:
    // The client is stored by address and not owned, so it must outlive every use of the
    // repository.
    explicit BoardRepository(NetworkService& client);

    NetworkService& client() const { return *m_client; }

    QCoro::Task<QList<RemoteBoard>> fetchBoards() const;
    QCoro::Task<RemoteBoard> createBoard(QString name) const;
    QCoro::Task<RemoteBoardResponse> fetchBoardDetails(QUuid id) const;
    QCoro::Task<> setBoardActive(QUuid id, bool active) const;
    QCoro::Task<> renameBoard(QUuid id, QString name) const;
    QCoro::Task<> updateBoardInfo(QUuid id, std::optional<QString> info) const;
    QCoro::Task<> deleteBoard(QUuid id) const;
    // Takes over the item list; from 500 items on, the JSON is written on a pool thread before the
    // request goes out.
    QCoro::Task<SyncResponse> syncBoard(QUuid id, QList<RemoteItem> items, qint64 checkpoint) const;
    QCoro::Task<RemoteBoard> joinBoard(QString code) const;
    QCoro::Task<InvitationResponse> createInvitation(QUuid boardId) const;
    QCoro::Task<> removeUser(QUuid boardId, QUuid userId) const;
    QCoro::Task<> transferOwnership(QUuid boardId, QUuid newOwnerId) const;
    QCoro::Task<ItemResponse> upsertItem(Item item) const;
    QCoro::Task<ItemResponse> updateItem(QUuid boardId, QUuid itemId, UpdateItemRequest request) const;
    QCoro::Task<ItemResponse> deleteItem(QUuid boardId, QUuid itemId) const;
    QCoro::Task<ImproveTextResponse> improveText(QUuid boardId, Item item) const;

private:
    NetworkService* m_client;
};

} // namespace pellor

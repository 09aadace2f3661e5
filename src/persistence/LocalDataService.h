#pragma once

#include "persistence/LocalItem.h"
#include "persistence/ModelContext.h"

#include "model/Board.h"
#include "model/Item.h"
#include "model/RemoteItem.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace pellor {

// The queries and changes the app makes on its store of boards and items.
// Holds no state; every operation takes the context it works on last.
//
// Each changing operation is one transaction: it is stored whole or not at
// all, and a failure (a query, a write or the commit) throws StoreError, so
// no caller can report a change that was not stored.
class LocalDataService {
public:
    LocalDataService() = delete;

    using ErrorReporter = std::function<void(const QString& message)>;

    // Boards without a deletion mark, local and cloud alike, as boards without
    // items; in store order. Throws on a failed fetch.
    static QList<Board> fetchBoards(ModelContext& context);
    static QList<Board> fetchCloudBoards(ModelContext& context);
    static bool localBoardExists(const QUuid& id, ModelContext& context);

    // Takes the board's own fields onto the stored board with its id (which
    // keeps its id and deletion mark); a board that is not stored stays so.
    static void updateLocalBoard(const Board& board, ModelContext& context);
    // The board alone; its items stay in the store.
    static void deleteBoardRecord(const QUuid& id, ModelContext& context);
    // The board and every item that names it, together.
    static void deleteLocalBoard(const QUuid& id, ModelContext& context);
    // Every cloud board with its items, after sign-out; local boards stay.
    // All or nothing: on failure nothing is deleted, the error's text goes to
    // `reportError` and the result is false.
    static bool deleteCloudBoards(ModelContext& context, const ErrorReporter& reportError);

    // The board's items from a revision on, most recently updated first. A
    // failed fetch gives an empty list.
    static QList<LocalItem> fetchLocalItems(const QUuid& boardId, qint64 minRevision, ModelContext& context);
    // The board's items that the service has not received. A failed fetch gives an empty list.
    static QList<LocalItem> fetchUnsyncedItems(const QUuid& boardId, ModelContext& context);
    // Nothing when the item is not stored or the fetch failed.
    static std::optional<LocalItem> fetchLocalItem(const QUuid& id, ModelContext& context);

    // Takes every field but id and createdAt onto the stored item with the
    // item's id; an item that is not stored stays so.
    static void updateLocalItem(const Item& item, ModelContext& context);
    static void deleteLocalItem(const QUuid& id, ModelContext& context);
    static void deleteLocalItems(const QList<QUuid>& ids, ModelContext& context);

    // Items from the service: a new one is stored unsynced; a stored one takes
    // the service's fields but keeps its createdAt, deletion mark and synced
    // mark, and its updatedAt when the service's does not parse.
    static void applyRemoteItems(const QList<RemoteItem>& items, ModelContext& context);
    // As applyRemoteItems, and marks those of the board as known to the
    // service in the same write, as markItemsSynced would afterwards: the
    // sync stores thousands of items and a second pass over them doubles its
    // store work.
    static void applySyncedRemoteItems(const QUuid& boardId, const QList<RemoteItem>& items, ModelContext& context);

    // Marks the given items of the board as known to the service. The sync
    // passes the items it uploaded (unchanged since it collected them) and
    // those it applied, so a change made while it ran stays unsynced.
    static void markItemsSynced(const QUuid& boardId, const QSet<QUuid>& itemIds, ModelContext& context);
};

} // namespace pellor

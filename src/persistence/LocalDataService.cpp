#include "persistence/LocalDataService.h"

#include "persistence/LocalBoard.h"
#include "persistence/StoreSchema.h"

#include "model/UuidText.h"
#include "model/WireDate.h"

namespace pellor {

namespace {

QList<Board> toBoards(const QList<LocalBoard>& stored)
{
    QList<Board> boards;
    boards.reserve(stored.size());
    for (const LocalBoard& board : stored)
        boards.append(board.toBoard());
    return boards;
}

QVariant optionalDate(const std::optional<QDateTime>& date)
{
    return date ? QVariant(date->toMSecsSinceEpoch()) : QVariant();
}

} // namespace

QList<Board> LocalDataService::fetchBoards(ModelContext& context)
{
    return toBoards(context.fetchBoards(StorePredicate::boardsNotDeleted()));
}

QList<Board> LocalDataService::fetchCloudBoards(ModelContext& context)
{
    return toBoards(context.fetchBoards(StorePredicate::cloudBoards() && StorePredicate::boardsNotDeleted()));
}

bool LocalDataService::localBoardExists(const QUuid& id, ModelContext& context)
{
    return context.countBoards(StorePredicate::boardById(id)) > 0;
}

void LocalDataService::updateLocalBoard(const Board& board, ModelContext& context)
{
    context.transaction([&] {
        const QList<LocalBoard> matches = context.fetchBoards(StorePredicate::boardById(board.id));
        if (matches.isEmpty())
            return;
        LocalBoard stored = matches.first();
        stored.name = board.name;
        stored.createdAt = board.createdAt;
        stored.updatedAt = board.updatedAt;
        stored.syncWithServer = board.syncWithServer;
        stored.createdBy = board.createdBy;
        stored.info = board.info;
        stored.isActive = board.isActive;
        stored.revision = board.revision;
        context.update(stored);
    });
}

void LocalDataService::deleteBoardRecord(const QUuid& id, ModelContext& context)
{
    context.transaction([&] { context.deleteBoards(StorePredicate::boardById(id)); });
}

void LocalDataService::deleteLocalBoard(const QUuid& id, ModelContext& context)
{
    context.transaction([&] {
        context.deleteItems(StorePredicate::itemsOfBoard(id));
        deleteBoardRecord(id, context);
    });
}

bool LocalDataService::deleteCloudBoards(ModelContext& context, const ErrorReporter& reportError)
{
    try {
        context.transaction([&] {
            for (const LocalBoard& board : context.fetchBoards(StorePredicate::cloudBoards())) {
                context.deleteItems(StorePredicate::itemsOfBoard(board.id));
                context.deleteBoards(StorePredicate::boardById(board.id));
            }
        });
        return true;
    } catch (const StoreError& error) {
        if (reportError)
            reportError(error.message());
        return false;
    }
}

QList<LocalItem> LocalDataService::fetchLocalItems(const QUuid& boardId, qint64 minRevision, ModelContext& context)
{
    try {
        return context.fetchItems(StorePredicate::itemsOfBoardFromRevision(boardId, minRevision),
                                  ModelContext::ItemOrder::newestUpdateFirst);
    } catch (const StoreError&) {
        return {};
    }
}

QList<LocalItem> LocalDataService::fetchUnsyncedItems(const QUuid& boardId, ModelContext& context)
{
    try {
        return context.fetchItems(StorePredicate::unsyncedItemsOfBoard(boardId));
    } catch (const StoreError&) {
        return {};
    }
}

std::optional<LocalItem> LocalDataService::fetchLocalItem(const QUuid& id, ModelContext& context)
{
    try {
        const QList<LocalItem> matches = context.fetchItems(StorePredicate::itemById(id));
        if (matches.isEmpty())
            return std::nullopt;
        return matches.first();
    } catch (const StoreError&) {
        return std::nullopt;
    }
}

void LocalDataService::updateLocalItem(const Item& item, ModelContext& context)
{
    context.transaction([&] {
        const QList<LocalItem> matches = context.fetchItems(StorePredicate::itemById(item.id));
        if (matches.isEmpty())
            return;
        LocalItem stored = LocalItem::fromItem(item);
        stored.createdAt = matches.first().createdAt;
        context.update(stored);
    });
}

void LocalDataService::deleteLocalItem(const QUuid& id, ModelContext& context)
{
    context.transaction([&] { context.deleteItems(StorePredicate::itemById(id)); });
}

void LocalDataService::deleteLocalItems(const QList<QUuid>& ids, ModelContext& context)
{
    context.transaction([&] {
        for (const QUuid& id : ids)
            context.deleteItems(StorePredicate::itemById(id));
    });
}

namespace {

// One statement per item: a new id inserts the item as received; a stored
// one takes the service's fields and keeps createdAt, deletedAt, its
// updatedAt when the service's text does not parse (the last parameter is
// then null), and its synced mark unless the item is to be marked.
void storeRemoteItems(const QList<RemoteItem>& items, const std::optional<QUuid>& syncedBoardId, ModelContext& context)
{
    static const QString sql =
        QStringLiteral("INSERT INTO LocalItem (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                       "ON CONFLICT (id) DO UPDATE SET content = excluded.content, status = excluded.status, "
                       "boardId = excluded.boardId, createdBy = excluded.createdBy, assignee = excluded.assignee, "
                       "author = excluded.author, \"order\" = excluded.\"order\", "
                       "updatedAt = COALESCE(?, LocalItem.updatedAt), revision = excluded.revision, "
                       "archivedAt = excluded.archivedAt, didSync = MAX(LocalItem.didSync, excluded.didSync)")
            .arg(StoreSchema::itemColumns());
    context.transaction([&] {
        for (const RemoteItem& remote : items) {
            const LocalItem received = LocalItem::fromRemote(remote);
            const bool markSynced = syncedBoardId && received.boardId == *syncedBoardId;
            context.run(sql, {
                                 uuidText(received.id),
                                 received.content,
                                 itemStatusText(received.status),
                                 uuidText(received.boardId),
                                 uuidText(received.createdBy),
                                 received.assignee ? QVariant(uuidText(*received.assignee)) : QVariant(),
                                 received.author ? QVariant(*received.author) : QVariant(),
                                 received.createdAt.toMSecsSinceEpoch(),
                                 received.order,
                                 received.updatedAt.toMSecsSinceEpoch(),
                                 optionalDate(received.deletedAt),
                                 optionalDate(received.archivedAt),
                                 received.revision,
                                 markSynced ? 1 : 0,
                                 optionalDate(WireDate::parse(remote.updatedAt)),
                             });
        }
    });
}

} // namespace

void LocalDataService::applyRemoteItems(const QList<RemoteItem>& items, ModelContext& context)
{
    storeRemoteItems(items, std::nullopt, context);
}

void LocalDataService::applySyncedRemoteItems(const QUuid& boardId, const QList<RemoteItem>& items,
                                              ModelContext& context)
{
    storeRemoteItems(items, boardId, context);
}

void LocalDataService::markItemsSynced(const QUuid& boardId, const QSet<QUuid>& itemIds, ModelContext& context)
{
    // A sync marks thousands of items: one statement marks a whole batch of
    // them. Every batch binds the same number of ids, so one prepared
    // statement serves them all; the last one repeats its final id to fill
    // its places, which marks nothing more. The "+" keeps SQLite from
    // walking the board's index (every item of the board, per batch) instead
    // of looking each id up by its key.
    constexpr qsizetype batchSize = 250;
    static const QString sql = [] {
        QString places = QStringLiteral("?");
        for (qsizetype index = 1; index < batchSize; ++index)
            places += QStringLiteral(", ?");
        return QStringLiteral("UPDATE LocalItem SET didSync = 1 WHERE +boardId = ? AND id IN (%1)").arg(places);
    }();

    QVariantList values;
    values.reserve(1 + batchSize);
    values.append(uuidText(boardId));
    context.transaction([&] {
        for (auto id = itemIds.constBegin(); id != itemIds.constEnd();) {
            values.resize(1);
            for (; id != itemIds.constEnd() && values.size() <= batchSize; ++id)
                values.append(uuidText(*id));
            while (values.size() <= batchSize)
                values.append(values.constLast());
            context.run(sql, values);
        }
    });
}

} // namespace pellor

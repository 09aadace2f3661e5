#include "persistence/LocalDataService.h"

#include "persistence/LocalBoard.h"
#include "persistence/StoreSchema.h"

#include "model/UuidText.h"
#include "model/WireDate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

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

QList<Item> LocalDataService::fetchShownItems(const QUuid& boardId, ModelContext& context)
{
    try {
        return context.fetchShownItems(StorePredicate::itemsOfBoardFromRevision(boardId, 0),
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
// one takes the service's fields and keeps createdAt and its updatedAt when
// the service's text does not parse (the last parameter is then null). It
// keeps its deletion mark, and its synced mark unless the item is to be
// marked, except for whole copies: those clear the deletion mark and are
// marked synced.
void storeRemoteItems(const QList<RemoteItem>& items, const std::optional<QUuid>& syncedBoardId, bool wholeCopies,
                      ModelContext& context)
{
    const auto statement = [](const char* deletionAndSyncedMark) {
        return QStringLiteral("INSERT INTO LocalItem (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                              "ON CONFLICT (id) DO UPDATE SET content = excluded.content, status = excluded.status, "
                              "boardId = excluded.boardId, createdBy = excluded.createdBy, "
                              "assignee = excluded.assignee, author = excluded.author, "
                              "\"order\" = excluded.\"order\", updatedAt = COALESCE(?, LocalItem.updatedAt), "
                              "revision = excluded.revision, archivedAt = excluded.archivedAt, %2")
            .arg(StoreSchema::itemColumns(), QLatin1String(deletionAndSyncedMark));
    };
    static const QString merging = statement("didSync = MAX(LocalItem.didSync, excluded.didSync)");
    static const QString whole = statement("deletedAt = NULL, didSync = 1, unansweredWrites = NULL");
    const QString& sql = wholeCopies ? whole : merging;
    context.transaction([&] {
        for (const RemoteItem& remote : items) {
            const LocalItem received = LocalItem::fromRemote(remote);
            const bool markSynced = wholeCopies || (syncedBoardId && received.boardId == *syncedBoardId);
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
                                 wholeCopies ? QVariant() : optionalDate(received.deletedAt),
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
    storeRemoteItems(items, std::nullopt, false, context);
}

void LocalDataService::applySyncedRemoteItems(const QUuid& boardId, const QList<RemoteItem>& items,
                                              ModelContext& context)
{
    storeRemoteItems(items, boardId, false, context);
}

QHash<QUuid, LocalDataService::StoredItemState> LocalDataService::fetchItemStates(const QList<QUuid>& ids,
                                                                                 ModelContext& context)
{
    // As in markItemsSynced: one prepared statement per batch of ids, the last
    // batch filled with its final id.
    constexpr qsizetype batchSize = 250;
    static const QString sql = [] {
        QString places = QStringLiteral("?");
        for (qsizetype index = 1; index < batchSize; ++index)
            places += QStringLiteral(", ?");
        return QStringLiteral("SELECT id, boardId, revision, didSync FROM LocalItem WHERE id IN (%1)").arg(places);
    }();

    QHash<QUuid, StoredItemState> states;
    QVariantList values;
    values.reserve(batchSize);
    for (qsizetype start = 0; start < ids.size(); start += batchSize) {
        values.clear();
        for (qsizetype index = start; index < ids.size() && values.size() < batchSize; ++index)
            values.append(uuidText(ids.at(index)));
        while (values.size() < batchSize)
            values.append(values.constLast());
        QSqlQuery& query = context.run(sql, values);
        while (query.next()) {
            const std::optional<QUuid> id = parseUuid(query.value(0).toString());
            const std::optional<QUuid> boardId = parseUuid(query.value(1).toString());
            if (id && boardId)
                states.insert(*id, StoredItemState{*boardId, query.value(2).toLongLong(), query.value(3).toBool()});
        }
        query.finish();
    }
    return states;
}

void LocalDataService::storeServiceCopies(const QList<RemoteItem>& items, ModelContext& context)
{
    storeRemoteItems(items, std::nullopt, true, context);
}

void LocalDataService::rebaseLocalItem(const QUuid& id, const QUuid& boardId, qint64 revision, ModelContext& context)
{
    static const QString sql
        = QStringLiteral("UPDATE LocalItem SET boardId = ?, revision = ?, unansweredWrites = NULL WHERE id = ?");
    context.transaction([&] { context.run(sql, {uuidText(boardId), revision, uuidText(id)}); });
}

namespace {

constexpr qsizetype keptUnansweredWrites = 8;

QList<LocalItem> readUnansweredWrites(const QUuid& id, ModelContext& context, bool* stored = nullptr)
{
    static const QString sql = QStringLiteral("SELECT unansweredWrites FROM LocalItem WHERE id = ?");
    QSqlQuery& query = context.run(sql, {uuidText(id)});
    const bool found = query.next();
    const QByteArray text = found ? query.value(0).toString().toUtf8() : QByteArray();
    query.finish();
    if (stored)
        *stored = found;
    QList<LocalItem> writes;
    for (const QJsonValue& value : QJsonDocument::fromJson(text).array()) {
        try {
            writes.append(LocalItem::fromRemote(RemoteItem::fromJson(value.toObject())));
        } catch (const std::exception&) {
            // Not one of ours: skipped, like a write never noted.
        }
    }
    return writes;
}

QVariant unansweredWritesText(const QList<LocalItem>& writes)
{
    if (writes.isEmpty())
        return QVariant();
    QJsonArray array;
    for (const LocalItem& write : writes)
        array.append(write.toRemoteItem().toJson());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace

void LocalDataService::relocateLocalItem(const QUuid& id, const QUuid& fromBoardId, const QUuid& toBoardId,
                                         ModelContext& context)
{
    static const QString sql = QStringLiteral("UPDATE LocalItem SET boardId = ?, unansweredWrites = ? WHERE id = ?");
    context.transaction([&] {
        QList<LocalItem> writes = readUnansweredWrites(id, context);
        writes.removeIf([&](const LocalItem& write) { return write.boardId == fromBoardId; });
        context.run(sql, {uuidText(toBoardId), unansweredWritesText(writes), uuidText(id)});
    });
}

void LocalDataService::noteUnansweredWrite(const LocalItem& sent, ModelContext& context)
{
    static const QString sql = QStringLiteral("UPDATE LocalItem SET unansweredWrites = ? WHERE id = ?");
    context.transaction([&] {
        bool stored = false;
        QList<LocalItem> writes = readUnansweredWrites(sent.id, context, &stored);
        if (!stored)
            return;
        writes.append(sent);
        while (writes.size() > keptUnansweredWrites)
            writes.removeFirst();
        context.run(sql, {unansweredWritesText(writes), uuidText(sent.id)});
    });
}

QList<LocalItem> LocalDataService::unansweredWrites(const QUuid& id, ModelContext& context)
{
    return readUnansweredWrites(id, context);
}

void LocalDataService::forgetUnansweredWrites(const QUuid& id, ModelContext& context)
{
    static const QString sql
        = QStringLiteral("UPDATE LocalItem SET unansweredWrites = NULL WHERE id = ? AND unansweredWrites IS NOT NULL");
    context.transaction([&] { context.run(sql, {uuidText(id)}); });
}

void LocalDataService::deleteLocalItemsOfBoard(const QUuid& boardId, const QList<QUuid>& ids, ModelContext& context)
{
    static const QString sql = QStringLiteral("DELETE FROM LocalItem WHERE id = ? AND boardId = ?");
    const QString board = uuidText(boardId);
    context.transaction([&] {
        for (const QUuid& id : ids)
            context.run(sql, {uuidText(id), board});
    });
}

std::optional<Item> LocalDataService::applyItemChange(const Item& base, const Item& changed,
                                                      const std::optional<ItemChangeAnswer>& answer,
                                                      ModelContext& context)
{
    return context.transaction([&]() -> std::optional<Item> {
        const QList<LocalItem> matches = context.fetchItems(StorePredicate::itemById(changed.id));
        if (matches.isEmpty())
            return std::nullopt;
        const LocalItem& stored = matches.first();
        const bool storedIsNewer = answer && answer->boardId == stored.boardId && answer->revision <= stored.revision;
        if (storedIsNewer)
            return stored.toItem();

        Item result = stored.toItem();
        if (changed.content != base.content)
            result.content = changed.content;
        if (changed.status != base.status)
            result.status = changed.status;
        if (changed.order != base.order)
            result.order = changed.order;
        if (changed.boardId != base.boardId)
            result.boardId = changed.boardId;
        if (changed.assignee != base.assignee)
            result.assignee = changed.assignee;
        if (changed.archivedAt != base.archivedAt)
            result.archivedAt = changed.archivedAt;
        if (changed.deletedAt != base.deletedAt)
            result.deletedAt = changed.deletedAt;
        result.updatedAt = changed.updatedAt;

        if (!answer) {
            result.didSync = false;
        } else {
            if (answer->boardId == result.boardId) {
                result.revision = answer->revision;
                result.updatedAt = answer->updatedAt;
            }
            // A whole item is what the service now has, so it is in step
            // unless something else changed here meanwhile; a partial change
            // leaves any other pending change pending.
            const auto sameFields = [](const Item& a, const Item& b) {
                return a.content == b.content && a.status == b.status && a.order == b.order && a.boardId == b.boardId
                       && a.assignee == b.assignee && a.archivedAt == b.archivedAt && a.deletedAt == b.deletedAt;
            };
            result.didSync = answer->wholeItem ? sameFields(result, changed) : stored.didSync;
        }
        context.update(LocalItem::fromItem(result));
        return result;
    });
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

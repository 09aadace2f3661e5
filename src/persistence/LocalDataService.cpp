#include "persistence/LocalDataService.h"

#include "persistence/LocalBoard.h"
#include "persistence/LocalStoreCoding.h"
#include "persistence/StoreSchema.h"

#include "model/JsonObjectView.h"
#include "model/UuidText.h"
#include "model/WireDate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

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

void LocalDataService::renameLocalBoard(const QUuid& id, const QString& name, ModelContext& context)
{
    static const QString sql = QStringLiteral("UPDATE LocalBoard SET name = ? WHERE id = ?");
    context.transaction([&] { context.run(sql, {name, uuidText(id)}); });
}

void LocalDataService::takeBackBoardName(const QUuid& id, const QString& refusedName, const QString& previousName,
                                         ModelContext& context)
{
    static const QString sql = QStringLiteral("UPDATE LocalBoard SET name = ? WHERE id = ? AND name = ?");
    context.transaction([&] { context.run(sql, {previousName, uuidText(id), refusedName}); });
}

void LocalDataService::deleteBoardRecord(const QUuid& id, ModelContext& context)
{
    context.transaction([&] { context.deleteBoards(StorePredicate::boardById(id)); });
}

namespace {

// The moves from or onto a board that leaves: a cloud board that leaves
// this computer still holds its items on the service, and a copy never takes
// the id of an item the service may bring back one day. A move onto a cloud
// board that leaves stays for the sync of the board it left, which tells
// what became of it.
void forgetPendingMovesOf(const QUuid& boardId, ModelContext& context)
{
    static const QString sql = QStringLiteral(
        "DELETE FROM PendingMove WHERE sourceBoardId = ? OR (targetBoardId = ? AND copyId IS NOT NULL)");
    context.run(sql, {uuidText(boardId), uuidText(boardId)});
}

} // namespace

QSet<QUuid> LocalDataService::deleteLocalBoard(const QUuid& id, ModelContext& context)
{
    return context.transaction([&] {
        const QSet<QUuid> givenBack = giveBackMovedItems(id, context);
        context.deleteItems(StorePredicate::itemsOfBoard(id));
        deleteBoardRecord(id, context);
        forgetPendingMovesOf(id, context);
        return givenBack;
    });
}

bool LocalDataService::deleteCloudBoards(ModelContext& context, const ErrorReporter& reportError,
                                         QSet<QUuid>* givenBack)
{
    try {
        const QSet<QUuid> tookBack = context.transaction([&] {
            QSet<QUuid> boards;
            for (const LocalBoard& board : context.fetchBoards(StorePredicate::cloudBoards())) {
                boards.unite(giveBackMovedItems(board.id, context));
                context.deleteItems(StorePredicate::itemsOfBoard(board.id));
                context.deleteBoards(StorePredicate::boardById(board.id));
                forgetPendingMovesOf(board.id, context);
            }
            return boards;
        });
        if (givenBack)
            *givenBack = tookBack;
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

bool LocalDataService::updateLocalItem(const Item& item, ModelContext& context)
{
    return context.transaction([&] {
        const QList<LocalItem> matches = context.fetchItems(StorePredicate::itemById(item.id));
        if (matches.isEmpty())
            return false;
        LocalItem stored = LocalItem::fromItem(item);
        stored.createdAt = matches.first().createdAt;
        context.update(stored);
        return true;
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
    static const QString whole = statement("deletedAt = NULL, didSync = 1, syncBase = NULL, unansweredWrites = NULL");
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
        RowReader rows = context.select(sql, values);
        while (rows.next()) {
            const std::optional<QUuid> id = parseUuid(rows.text(0));
            const std::optional<QUuid> boardId = parseUuid(rows.text(1));
            if (id && boardId)
                states.insert(*id, StoredItemState{*boardId, rows.integer(2), rows.integer(3) != 0});
        }
    }
    return states;
}

void LocalDataService::storeServiceCopies(const QList<RemoteItem>& items, ModelContext& context)
{
    storeRemoteItems(items, std::nullopt, true, context);
}

namespace {

constexpr qsizetype keptUnansweredWrites = 8;

// The key of the fields changed here, kept in the base's text beside the
// item's own fields.
const QLatin1String changedHereKey("changedHere");
// And the board a sync found the item gone from, while its change waits to
// be found on another board.
const QLatin1String leftBoardKey("leftBoard");
// And the row of a local board the item was moved from, until the service has it.
const QLatin1String movedFromKey("movedFrom");
// And, for a deletion that merged the item into another, that item, and the
// text this computer last gave it.
const QLatin1String mergedIntoKey("mergedInto");
const QLatin1String mergedTextKey("mergedText");
// And the items it waited for before, when the item merged into was merged in turn.
const QLatin1String mergedEarlierKey("mergedEarlier");
const QLatin1String earlierTargetKey("target");
const QLatin1String earlierTextKey("text");
// And that the merge is settled: the deletion goes up.
const QLatin1String mergeSettledKey("mergeSettled");

QJsonArray earlierJson(const QList<LocalDataService::PendingChange::MergeMark::Earlier>& earlier)
{
    QJsonArray array;
    for (const LocalDataService::PendingChange::MergeMark::Earlier& mark : earlier)
        array.append(QJsonObject{{earlierTargetKey, uuidText(mark.target)}, {earlierTextKey, mark.text}});
    return array;
}

QList<LocalDataService::PendingChange::MergeMark::Earlier> earlierFromJson(const QJsonValue& value)
{
    QList<LocalDataService::PendingChange::MergeMark::Earlier> earlier;
    for (const QJsonValue& element : value.toArray()) {
        const QJsonObject object = element.toObject();
        const std::optional<QUuid> target = parseUuid(object.value(earlierTargetKey).toString());
        if (!target)
            return {}; // not one of ours: the mark waits for its latest item alone
        earlier.append({*target, object.value(earlierTextKey).toString()});
    }
    return earlier;
}

QJsonObject rowJson(const LocalItem& row)
{
    QJsonObject object = row.toRemoteItem().toJson();
    // The wire form leaves out the synced mark.
    object.insert(QStringLiteral("didSync"), row.didSync);
    return object;
}

std::optional<LocalItem> rowFromJson(const QJsonObject& object)
{
    try {
        LocalItem row = LocalItem::fromRemote(RemoteItem::fromJson(JsonObjectView(object)));
        row.didSync = object.value(QStringLiteral("didSync")).toBool();
        return row;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QVariant baseText(const std::optional<LocalItem>& base, const std::optional<ItemFields>& changedHere,
                  const std::optional<QUuid>& leftBoard = std::nullopt,
                  const std::optional<LocalItem>& movedFrom = std::nullopt,
                  const std::optional<LocalDataService::PendingChange::MergeMark>& mergedInto = std::nullopt)
{
    if (!base && !leftBoard && !movedFrom && !mergedInto)
        return QVariant();
    QJsonObject object = base ? base->toRemoteItem().toJson() : QJsonObject();
    if (changedHere && !changedHere->isEmpty()) // an empty list would say no more than none
        object.insert(changedHereKey, changedHere->toJson());
    if (leftBoard)
        object.insert(leftBoardKey, uuidText(*leftBoard));
    if (movedFrom)
        object.insert(movedFromKey, rowJson(*movedFrom));
    if (mergedInto) {
        object.insert(mergedIntoKey, uuidText(mergedInto->target));
        object.insert(mergedTextKey, mergedInto->text);
        if (!mergedInto->earlier.isEmpty())
            object.insert(mergedEarlierKey, earlierJson(mergedInto->earlier));
        if (mergedInto->settled)
            object.insert(mergeSettledKey, true);
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void readBase(const QString& text, LocalDataService::PendingChange& change)
{
    if (text.isEmpty())
        return;
    const std::shared_ptr<const JsonTape> tape = localStoreJson::document(text.toUtf8());
    if (!tape || tape->token(0).type != JsonTape::Type::object)
        return; // not one of ours: as if none was kept
    const JsonObjectView object(tape, 0);
    quint32 changedHere = 0;
    bool holdsItem = false;
    std::optional<QUuid> mergeTarget;
    QString mergeText; // none kept by an older version: the text holding the merged item's is all that counts
    QList<LocalDataService::PendingChange::MergeMark::Earlier> mergedEarlier;
    bool mergeSettled = false;
    for (quint32 key = object.firstKey(); key < object.endOfMembers(); key = object.nextKey(key)) {
        if (tape->spells(tape->token(key), changedHereKey))
            changedHere = key + 1;
        else if (tape->spells(tape->token(key), leftBoardKey) && tape->token(key + 1).type == JsonTape::Type::string)
            change.leftBoard = parseUuid(tape->string(tape->token(key + 1)));
        else if (tape->spells(tape->token(key), movedFromKey) && tape->token(key + 1).type == JsonTape::Type::object)
            change.movedFrom = rowFromJson(tape->toJsonValue(key + 1).toObject());
        else if (tape->spells(tape->token(key), mergedIntoKey) && tape->token(key + 1).type == JsonTape::Type::string)
            mergeTarget = parseUuid(tape->string(tape->token(key + 1)));
        else if (tape->spells(tape->token(key), mergedTextKey) && tape->token(key + 1).type == JsonTape::Type::string)
            mergeText = tape->string(tape->token(key + 1));
        else if (tape->spells(tape->token(key), mergedEarlierKey) && tape->token(key + 1).type == JsonTape::Type::array)
            mergedEarlier = earlierFromJson(tape->toJsonValue(key + 1));
        else if (tape->spells(tape->token(key), mergeSettledKey) && tape->token(key + 1).type == JsonTape::Type::boolean)
            mergeSettled = tape->token(key + 1).flags & JsonTape::isTrue;
        else
            holdsItem = true;
    }
    if (mergeTarget)
        change.mergedInto
            = LocalDataService::PendingChange::MergeMark{*mergeTarget, mergeText, mergedEarlier, mergeSettled};
    if (!holdsItem)
        return; // no base was known
    try {
        change.base = LocalItem::fromRemote(RemoteItem::fromJson(object));
    } catch (const std::exception&) {
        return; // not one of ours: as if none was kept
    }
    if (changedHere != 0)
        change.changedHere = ItemFields::fromJson(tape->toJsonValue(changedHere));
}

QList<UnansweredWrite> writesFromText(const QString& text)
{
    QList<UnansweredWrite> writes;
    const std::shared_ptr<const JsonTape> tape = text.isEmpty() ? nullptr : localStoreJson::document(text.toUtf8());
    if (!tape || tape->token(0).type != JsonTape::Type::array)
        return writes;
    for (quint32 element = 1; element < tape->token(0).next; element = tape->token(element).next) {
        if (tape->token(element).type != JsonTape::Type::object)
            continue;
        if (std::optional<UnansweredWrite> write = UnansweredWrite::fromJson(JsonObjectView(tape, element)))
            writes.append(std::move(*write));
    }
    return writes;
}

QVariant writesText(const QList<UnansweredWrite>& writes)
{
    if (writes.isEmpty())
        return QVariant();
    QJsonArray array;
    for (const UnansweredWrite& write : writes)
        array.append(write.toJson());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The base and the unanswered writes of the given rows, by id.
QHash<QUuid, LocalDataService::PendingChange> withPendingParts(const QList<LocalItem>& rows, const QString& sql,
                                                               const QVariantList& values, ModelContext& context)
{
    QHash<QUuid, LocalDataService::PendingChange> changes;
    for (const LocalItem& row : rows)
        changes.insert(row.id, {row, std::nullopt, {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    RowReader parts = context.select(sql, values);
    while (parts.next()) {
        const std::optional<QUuid> id = parseUuid(parts.text(0));
        const auto change = id ? changes.find(*id) : changes.end();
        if (change == changes.end())
            continue;
        readBase(parts.text(1), *change);
        change->writes = writesFromText(parts.text(2));
    }
    return changes;
}

const QString& setSyncBaseSql()
{
    static const QString sql = QStringLiteral("UPDATE LocalItem SET syncBase = ? WHERE id = ?");
    return sql;
}

const QString& pendingPartsOfBoardSql()
{
    static const QString sql
        = QStringLiteral("SELECT id, syncBase, unansweredWrites FROM LocalItem WHERE boardId = ? AND didSync = 0");
    return sql;
}

} // namespace

// Before a cloud board's items go: those moved there from a local board that
// the service never took go back to it, unless that board is gone or the row
// is there again: under their own id, as the copy holds them now (an edit
// made since stays). Gives the boards that took items back.
QSet<QUuid> LocalDataService::giveBackMovedItems(const QUuid& boardId, ModelContext& context)
{
    QSet<QUuid> givenBack;
    const QList<LocalItem> rows = context.fetchItems(StorePredicate::unsyncedItemsOfBoard(boardId));
    if (rows.isEmpty())
        return givenBack;
    for (const PendingChange& change : withPendingParts(rows, pendingPartsOfBoardSql(), {uuidText(boardId)}, context)) {
        if (!change.movedFrom)
            continue;
        const QList<LocalBoard> home = context.fetchBoards(StorePredicate::boardById(change.movedFrom->boardId));
        if (home.isEmpty() || home.first().syncWithServer
            || !context.fetchItems(StorePredicate::itemById(change.movedFrom->id)).isEmpty())
            continue;
        LocalItem back = change.row;
        back.id = change.movedFrom->id;
        back.boardId = change.movedFrom->boardId;
        back.createdAt = change.movedFrom->createdAt;
        back.revision = change.movedFrom->revision;
        back.didSync = change.movedFrom->didSync;
        context.insert(back);
        givenBack.insert(change.movedFrom->boardId);
    }
    return givenBack;
}

QHash<QUuid, LocalDataService::PendingChange> LocalDataService::fetchPendingChanges(const QUuid& boardId,
                                                                                   ModelContext& context)
{
    // Only reads: keeps nobody from writing meanwhile.
    return context.readTransaction([&] {
        const QList<LocalItem> rows = context.fetchItems(StorePredicate::unsyncedItemsOfBoard(boardId));
        return withPendingParts(rows, pendingPartsOfBoardSql(), {uuidText(boardId)}, context);
    });
}

QList<LocalItem> LocalDataService::fetchItemsToUpload(const QUuid& boardId, ModelContext& context)
{
    try {
        QList<LocalItem> items;
        const QHash<QUuid, PendingChange> pending = fetchPendingChanges(boardId, context);
        for (const PendingChange& change : pending) {
            if (change.awaitsItsBoard() || change.leftItsBoard())
                continue;
            // A merge's deletion waits until the merge is known to be made
            // on the service: should the merged text give way to someone
            // else's, this item comes back rather than going.
            if (change.waitsForMerge())
                continue;
            items.append(change.row);
        }
        return items;
    } catch (const StoreError&) {
        return {};
    }
}

std::optional<LocalDataService::PendingChange> LocalDataService::fetchPendingChange(const QUuid& id,
                                                                                   ModelContext& context)
{
    static const QString sql = QStringLiteral("SELECT id, syncBase, unansweredWrites FROM LocalItem WHERE id = ?");
    return context.readTransaction([&]() -> std::optional<PendingChange> {
        const QList<LocalItem> rows = context.fetchItems(StorePredicate::itemById(id));
        if (rows.isEmpty())
            return std::nullopt;
        return withPendingParts(rows, sql, {uuidText(id)}, context).value(id);
    });
}

ItemFields LocalDataService::PendingChange::changedFields() const
{
    if (changedHere)
        return *changedHere;
    return base ? ItemFields::differing(*base, row, ItemFields::mergeable()) : ItemFields();
}

void LocalDataService::rebaseLocalItem(const LocalItem& merged, const LocalItem& serviceCopy, ModelContext& context)
{
    static const QString sql = QStringLiteral(
        "UPDATE LocalItem SET content = ?, status = ?, boardId = ?, assignee = ?, \"order\" = ?, deletedAt = ?, "
        "archivedAt = ?, revision = ?, didSync = 0, syncBase = ?, unansweredWrites = NULL WHERE id = ?");
    const ItemFields changedHere = ItemFields::differing(merged, serviceCopy, ItemFields::mergeable());
    context.transaction([&] {
        // A merge's deletion kept over the service's copy still waits for its merged text.
        std::optional<PendingChange::MergeMark> mergedInto;
        if (merged.deletedAt) {
            if (const std::optional<PendingChange> change = fetchPendingChange(merged.id, context))
                mergedInto = change->mergedInto;
        }
        context.run(sql, {merged.content, itemStatusText(merged.status), uuidText(merged.boardId),
                          merged.assignee ? QVariant(uuidText(*merged.assignee)) : QVariant(), merged.order,
                          optionalDate(merged.deletedAt), optionalDate(merged.archivedAt), merged.revision,
                          baseText(serviceCopy, changedHere, std::nullopt, std::nullopt, mergedInto),
                          uuidText(merged.id)});
    });
}

QList<UnansweredWrite> LocalDataService::unansweredWrites(const QUuid& id, ModelContext& context)
{
    const std::optional<PendingChange> change = fetchPendingChange(id, context);
    return change ? change->writes : QList<UnansweredWrite>();
}

void LocalDataService::relocateLocalItem(const QUuid& id, const QUuid& fromBoardId, const QUuid& toBoardId,
                                         ModelContext& context)
{
    static const QString sql
        = QStringLiteral("UPDATE LocalItem SET boardId = ?, unansweredWrites = ?, syncBase = ? WHERE id = ?");
    context.transaction([&] {
        std::optional<PendingChange> change = fetchPendingChange(id, context);
        if (!change)
            return;
        change->writes.removeIf([&](const UnansweredWrite& write) { return write.sent.boardId == fromBoardId; });
        // Without a base (kept by an older version) the row as it is stands
        // for one, on the board it leaves.
        LocalItem base = change->base.value_or(change->row);
        base.boardId = fromBoardId;
        context.run(sql, {uuidText(toBoardId), writesText(change->writes),
                          baseText(base, change->changedHere, std::nullopt, change->movedFrom, change->mergedInto),
                          uuidText(id)});
    });
}

void LocalDataService::markLeftItsBoard(const QUuid& id, const QUuid& boardId, ModelContext& context)
{
    context.transaction([&] {
        const std::optional<PendingChange> change = fetchPendingChange(id, context);
        if (!change || change->row.boardId != boardId || change->row.didSync)
            return;
        context.run(setSyncBaseSql(),
                    {baseText(change->base, change->changedHere, boardId, change->movedFrom, change->mergedInto),
                     uuidText(id)});
    });
}

void LocalDataService::noteUnansweredWrite(const UnansweredWrite& write, ModelContext& context)
{
    static const QString sql = QStringLiteral("UPDATE LocalItem SET unansweredWrites = ? WHERE id = ?");
    context.transaction([&] {
        std::optional<PendingChange> change = fetchPendingChange(write.sent.id, context);
        if (!change)
            return;
        change->writes.append(write);
        while (change->writes.size() > keptUnansweredWrites)
            change->writes.removeFirst();
        context.run(sql, {writesText(change->writes), uuidText(write.sent.id)});
    });
}

QSet<QUuid> LocalDataService::noteUnansweredWrites(const QList<UnansweredWrite>& writes, ModelContext& context)
{
    static const QString sql = QStringLiteral("UPDATE LocalItem SET unansweredWrites = ? WHERE id = ?");
    return context.transaction([&] {
        QSet<QUuid> noted;
        for (const UnansweredWrite& write : writes) {
            std::optional<PendingChange> change = fetchPendingChange(write.sent.id, context);
            if (!change || std::any_of(change->writes.cbegin(), change->writes.cend(),
                                       [&](const UnansweredWrite& known) { return known.sameAs(write); }))
                continue;
            change->writes.append(write);
            while (change->writes.size() > keptUnansweredWrites)
                change->writes.removeFirst();
            context.run(sql, {writesText(change->writes), uuidText(write.sent.id)});
            noted.insert(write.sent.id);
        }
        return noted;
    });
}

void LocalDataService::forgetUnansweredWrites(const QList<UnansweredWrite>& writes, ModelContext& context)
{
    static const QString sql = QStringLiteral("UPDATE LocalItem SET unansweredWrites = ? WHERE id = ?");
    context.transaction([&] {
        for (const UnansweredWrite& write : writes) {
            std::optional<PendingChange> change = fetchPendingChange(write.sent.id, context);
            if (!change)
                continue;
            for (qsizetype index = change->writes.size() - 1; index >= 0; --index) {
                if (change->writes.at(index).sameAs(write)) {
                    change->writes.removeAt(index);
                    context.run(sql, {writesText(change->writes), uuidText(write.sent.id)});
                    break;
                }
            }
        }
    });
}

void LocalDataService::forgetUnansweredWrites(const QUuid& id, ModelContext& context)
{
    static const QString sql
        = QStringLiteral("UPDATE LocalItem SET unansweredWrites = NULL WHERE id = ? AND unansweredWrites IS NOT NULL");
    context.transaction([&] { context.run(sql, {uuidText(id)}); });
}

void LocalDataService::forgetMoveNotes(const QUuid& id, const QUuid& targetId, ModelContext& context)
{
    static const QString sql = QStringLiteral("UPDATE LocalItem SET unansweredWrites = ? WHERE id = ?");
    context.transaction([&] {
        std::optional<PendingChange> change = fetchPendingChange(id, context);
        if (!change)
            return;
        const qsizetype removed = change->writes.removeIf([&](const UnansweredWrite& write) {
            return write.fields.contains(ItemFields::Field::boardId) && write.sent.boardId == targetId;
        });
        if (removed > 0)
            context.run(sql, {writesText(change->writes), uuidText(id)});
    });
}

void LocalDataService::upgradeUnansweredWrites(ModelContext& context)
{
    static const QString noted = QStringLiteral("SELECT id FROM LocalItem WHERE unansweredWrites IS NOT NULL");
    static const QString sql = QStringLiteral("UPDATE LocalItem SET unansweredWrites = ? WHERE id = ?");
    context.transaction([&] {
        QList<QUuid> ids;
        {
            RowReader rows = context.select(noted);
            while (rows.next()) {
                if (const std::optional<QUuid> id = parseUuid(rows.text(0)))
                    ids.append(*id);
            }
        }
        for (const QUuid& id : std::as_const(ids)) {
            // Read in the older form, written in the new one.
            const std::optional<PendingChange> change = fetchPendingChange(id, context);
            if (change)
                context.run(sql, {writesText(change->writes), uuidText(id)});
        }
    });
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
                                                      ModelContext& context, ItemFields* overtaken)
{
    return context.transaction([&]() -> std::optional<Item> {
        const std::optional<PendingChange> pending = fetchPendingChange(changed.id, context);
        if (!pending)
            return std::nullopt;
        const LocalItem& stored = pending->row;
        const bool storedIsNewer = answer && answer->boardId == stored.boardId && answer->revision <= stored.revision;
        if (storedIsNewer)
            return stored.toItem();

        // Without an answer, a field the service gave a newer value meanwhile
        // keeps that value: this change was made on an older one, and the
        // service refuses a change of an older revision.
        const LocalItem madeFrom = LocalItem::fromItem(base);
        const LocalItem wanted = LocalItem::fromItem(changed);
        const ItemFields setBefore = stored.didSync ? ItemFields() : pending->changedFields();
        ItemFields lostToNewer;
        if (!answer || answer->boardId != stored.boardId) {
            for (const ItemFields::Field field : ItemFields::differing(madeFrom, wanted, ItemFields::mergeable()).list()) {
                if (!setBefore.contains(field) && !ItemFields::same(field, madeFrom, stored)
                    && !ItemFields::same(field, wanted, stored))
                    lostToNewer.insert(field);
            }
        }
        if (overtaken)
            *overtaken = lostToNewer;
        if (!lostToNewer.isEmpty() && ItemFields::differing(madeFrom, wanted).without(lostToNewer).isEmpty())
            return stored.toItem(); // nothing of it is left to keep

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
        if (!lostToNewer.isEmpty()) {
            LocalItem kept = LocalItem::fromItem(result);
            for (const ItemFields::Field field : lostToNewer.list())
                ItemFields::copy(field, stored, kept);
            result = kept.toItem();
        }

        // The copy both sides last agreed on, before this change, and the
        // fields set here since, this change's among them.
        const std::optional<LocalItem> agreed = stored.didSync ? std::optional<LocalItem>(stored) : pending->base;
        std::optional<LocalItem> newBase = agreed;
        ItemFields changedHere
            = setBefore.united(ItemFields::differing(madeFrom, wanted, ItemFields::mergeable()).without(lostToNewer));
        if (answer && answer->boardId == result.boardId) {
            result.revision = answer->revision;
            result.updatedAt = answer->updatedAt;
            // The service applied the request over the copy it held at the
            // revision the request named: the agreed copy with the fields
            // sent. With none agreed (an item only ever added here), only a
            // request of every field says what the service holds.
            std::optional<LocalItem> onService = answer->madeOn ? answer->madeOn : agreed;
            if (!onService && answer->carried.containsAll(ItemFields::everyRequestField()))
                onService = LocalItem::fromItem(changed);
            if (onService) {
                const LocalItem sent = LocalItem::fromItem(changed);
                for (const ItemFields::Field field : answer->carried.list())
                    ItemFields::copy(field, sent, *onService);
                onService->deletedAt.reset();
                onService->boardId = answer->boardId;
                onService->revision = answer->revision;
                result.didSync = ItemFields::differing(LocalItem::fromItem(result), *onService).isEmpty();
                newBase = result.didSync ? std::nullopt : onService;
                // What the request carried, both sides now hold.
                changedHere = changedHere.without(answer->carried);
            } else {
                // What the service holds beside the fields sent is unknown.
                result.didSync = false;
                newBase.reset();
            }
        } else {
            result.didSync = false;
        }
        // Found gone from its board, the change still waits to be found on
        // another one, unless the service took this change where it is.
        const bool stillAway = !stored.didSync && !(answer && answer->boardId == result.boardId);
        const std::optional<QUuid> leftBoard = stillAway ? pending->leftBoard : std::nullopt;
        // Once the service holds the item, its source row has no more part to play.
        const std::optional<LocalItem> movedFrom = answer ? std::nullopt : pending->movedFrom;
        context.update(LocalItem::fromItem(result));
        // A deletion that merged the item into another stays one while it waits.
        const std::optional<PendingChange::MergeMark> mergedInto = result.didSync ? std::nullopt : pending->mergedInto;
        context.run(setSyncBaseSql(),
                    {baseText(newBase, changedHere, leftBoard, movedFrom, mergedInto), uuidText(result.id)});
        if (result.didSync)
            forgetUnansweredWrites(result.id, context); // the service holds it all now
        return result;
    });
}

void LocalDataService::storeNewItem(const LocalItem& row, const UnansweredWrite& add,
                                    const std::optional<LocalItem>& movedFrom, ModelContext& context)
{
    static const QString sql = QStringLiteral("UPDATE LocalItem SET syncBase = ?, unansweredWrites = ? WHERE id = ?");
    context.transaction([&] {
        LocalItem waiting = row;
        waiting.didSync = false;
        context.insert(waiting);
        context.run(sql, {baseText(add.sent, std::nullopt, std::nullopt, movedFrom), writesText({add}),
                          uuidText(row.id)});
    });
}

bool LocalDataService::markAdded(const LocalItem& added, ModelContext& context)
{
    return context.transaction([&] {
        const QList<LocalItem> stored = context.fetchItems(StorePredicate::itemById(added.id));
        if (stored.isEmpty() || stored.first().boardId != added.boardId)
            return false;
        LocalItem inStep = added;
        inStep.didSync = true;
        context.update(inStep);
        static const QString sql
            = QStringLiteral("UPDATE LocalItem SET syncBase = NULL, unansweredWrites = NULL WHERE id = ?");
        context.run(sql, {uuidText(added.id)});
        return true;
    });
}

bool LocalDataService::takeBackChange(const PendingChange& before, const LocalItem& left, ModelContext& context)
{
    static const QString sql = QStringLiteral("UPDATE LocalItem SET syncBase = ?, unansweredWrites = ? WHERE id = ?");
    return context.transaction([&] {
        const QList<LocalItem> stored = context.fetchItems(StorePredicate::itemById(left.id));
        if (stored.isEmpty() || !(stored.first() == left))
            return false;
        if (before.row.id != left.id)
            context.deleteItems(StorePredicate::itemById(left.id));
        context.insert(before.row);
        context.run(sql, {baseText(before.base, before.changedHere, before.leftBoard, before.movedFrom, before.mergedInto),
                          writesText(before.writes), uuidText(before.row.id)});
        return true;
    });
}

void LocalDataService::holdForMerge(const QUuid& sourceId, const QUuid& targetId, const QString& mergedText,
                                    ModelContext& context)
{
    context.transaction([&] {
        const std::optional<PendingChange> change = fetchPendingChange(sourceId, context);
        if (!change || change->row.didSync)
            return;
        context.run(setSyncBaseSql(), {baseText(change->base, change->changedHere, change->leftBoard, change->movedFrom,
                                                PendingChange::MergeMark{targetId, mergedText, {}}),
                                       uuidText(sourceId)});
    });
}

namespace {

// The merges waiting on the board: deletions waiting for upload, with a
// mark. Only those are read: a board back from a long offline spell may hold
// thousands of other changes.
QList<LocalDataService::PendingChange> mergesWaitingOn(const QUuid& boardId, ModelContext& context)
{
    static const QString sql = QStringLiteral("SELECT id, syncBase, unansweredWrites FROM LocalItem "
                                              "WHERE boardId = ? AND didSync = 0 AND deletedAt IS NOT NULL");
    QList<LocalDataService::PendingChange> waiting;
    const QList<LocalItem> rows = context.fetchItems(StorePredicate::unsyncedDeletionsOfBoard(boardId));
    if (rows.isEmpty())
        return waiting;
    for (const LocalDataService::PendingChange& change : withPendingParts(rows, sql, {uuidText(boardId)}, context)) {
        if (change.waitsForMerge())
            waiting.append(change);
    }
    return waiting;
}

// The merges waiting for `targetId`, on its board.
QList<LocalDataService::PendingChange> mergesWaitingFor(const QUuid& targetId, ModelContext& context)
{
    const QList<LocalItem> target = context.fetchItems(StorePredicate::itemById(targetId));
    if (target.isEmpty())
        return {};
    QList<LocalDataService::PendingChange> waiting = mergesWaitingOn(target.first().boardId, context);
    waiting.removeIf([&](const LocalDataService::PendingChange& change) { return change.mergedInto->target != targetId; });
    return waiting;
}

// Gives the merge another mark, all else it keeps as it is.
void remarkMerge(const LocalDataService::PendingChange& change,
                 const std::optional<LocalDataService::PendingChange::MergeMark>& mark, ModelContext& context)
{
    context.run(setSyncBaseSql(),
                {baseText(change.base, change.changedHere, change.leftBoard, change.movedFrom, mark),
                 uuidText(change.row.id)});
}

// The mark of a merge whose deletion goes up: what it waited for is over.
LocalDataService::PendingChange::MergeMark settledMerge(LocalDataService::PendingChange::MergeMark mark)
{
    mark.earlier.clear();
    mark.settled = true;
    return mark;
}

// Whether the merge was handed over from `fromId` when that was merged in turn.
bool handedOverFrom(const LocalDataService::PendingChange& change, const QUuid& fromId)
{
    return !change.mergedInto->earlier.isEmpty() && change.mergedInto->earlier.last().target == fromId;
}

// The mark the merge had before it was handed over.
LocalDataService::PendingChange::MergeMark handedBack(LocalDataService::PendingChange::MergeMark mark)
{
    const LocalDataService::PendingChange::MergeMark::Earlier before = mark.earlier.takeLast();
    mark.target = before.target;
    mark.text = before.text;
    return mark;
}

bool isInlineSpace(QChar character)
{
    return character.isSpace() && character != u'\n';
}

// Whether `at` starts a paragraph: the text before it ends in a blank line, or holds nothing but white space.
bool startsParagraph(QStringView text, qsizetype at)
{
    qsizetype before = at;
    while (before > 0 && isInlineSpace(text[before - 1]))
        --before;
    if (before == 0)
        return true;
    if (text[before - 1] != u'\n')
        return false;
    --before;
    while (before > 0 && isInlineSpace(text[before - 1]))
        --before;
    return before == 0 || text[before - 1] == u'\n';
}

// Whether a word ends at `at`: the end of the text, or no letter, digit or mark follows.
bool endsWord(QStringView text, qsizetype at)
{
    if (at >= text.size())
        return true;
    const QChar next = text[at];
    return !next.isLetterOrNumber() && !next.isMark();
}

// The item a merge went into as this computer holds it: its row, or, once
// the service let it go in a move off its cloud board whose copy has not
// taken its id yet, that copy. None when neither is stored. Throws on a
// failed read.
std::optional<LocalItem> mergeTargetHeld(const QUuid& targetId, ModelContext& context)
{
    const QList<LocalItem> rows = context.fetchItems(StorePredicate::itemById(targetId));
    if (!rows.isEmpty())
        return rows.first();
    const std::optional<PendingMove> move = LocalDataService::fetchPendingMove(targetId, context);
    if (!move || !move->copyId)
        return std::nullopt;
    const QList<LocalItem> copies = context.fetchItems(StorePredicate::itemById(*move->copyId));
    if (copies.isEmpty())
        return std::nullopt;
    return copies.first();
}

bool onLocalBoard(const LocalItem& item, ModelContext& context)
{
    const QList<LocalBoard> boards = context.fetchBoards(StorePredicate::boardById(item.boardId));
    return !boards.isEmpty() && !boards.first().syncWithServer;
}

} // namespace

bool LocalDataService::holdsMergedText(const QString& text, const QString& merged)
{
    const QString placed = merged.trimmed();
    for (qsizetype at = text.indexOf(placed); at >= 0; at = text.indexOf(placed, at + 1)) {
        if (startsParagraph(text, at) && endsWord(text, at + placed.size()))
            return true;
        if (placed.isEmpty())
            break;
    }
    return false;
}

void LocalDataService::noteEditOfMergedText(const QUuid& targetId, const QString& text, ModelContext& context)
{
    context.transaction([&] {
        for (const PendingChange& change : mergesWaitingFor(targetId, context)) {
            PendingChange::MergeMark mark = *change.mergedInto;
            mark.text = text;
            remarkMerge(change, mark, context);
        }
    });
}

QList<QUuid> LocalDataService::releaseMergesInto(const QUuid& targetId, ModelContext& context)
{
    return context.transaction([&] {
        QList<QUuid> released;
        for (const PendingChange& change : mergesWaitingFor(targetId, context)) {
            remarkMerge(change, settledMerge(*change.mergedInto), context);
            released.append(change.row.id);
        }
        return released;
    });
}

QList<QUuid> LocalDataService::handOverMerges(const QUuid& fromId, const QUuid& toId, const QString& text,
                                              ModelContext& context)
{
    return context.transaction([&] {
        QList<QUuid> handed;
        for (const PendingChange& change : mergesWaitingFor(fromId, context)) {
            PendingChange::MergeMark mark = *change.mergedInto;
            mark.earlier.append({mark.target, mark.text});
            mark.target = toId;
            mark.text = text;
            remarkMerge(change, mark, context);
            handed.append(change.row.id);
        }
        return handed;
    });
}

QList<QUuid> LocalDataService::handBackMerges(const QUuid& fromId, const QUuid& toId, ModelContext& context)
{
    return context.transaction([&] {
        QList<QUuid> handed;
        for (const PendingChange& change : mergesWaitingFor(toId, context)) {
            if (!handedOverFrom(change, fromId))
                continue;
            remarkMerge(change, handedBack(*change.mergedInto), context);
            handed.append(change.row.id);
        }
        return handed;
    });
}

LocalDataService::SettledMerges LocalDataService::settleMerges(const QUuid& boardId,
                                                               const std::function<bool(const QUuid&)>& leaveAlone,
                                                               ModelContext& context)
{
    static const QString bringBackSql
        = QStringLiteral("UPDATE LocalItem SET deletedAt = NULL, syncBase = ? WHERE id = ?");
    // Every sync asks; most boards hold no merge waiting, and a look takes no write lock.
    if (context.readTransaction([&] { return mergesWaitingOn(boardId, context).isEmpty(); }))
        return {};
    return context.transaction([&] {
        const QList<PendingChange> waiting = mergesWaitingOn(boardId, context);
        // Those left for the next sync: the merges naming an item left
        // alone, and, together, a merge and those handed over from its
        // item, which go back to it should it not be made.
        QSet<QUuid> waits;
        for (const PendingChange& change : waiting) {
            if (leaveAlone && (leaveAlone(change.row.id) || leaveAlone(change.mergedInto->target))) {
                waits.insert(change.row.id);
                if (!change.mergedInto->earlier.isEmpty())
                    waits.insert(change.mergedInto->earlier.last().target);
            }
        }
        for (const PendingChange& change : waiting) {
            if (!change.mergedInto->earlier.isEmpty() && waits.contains(change.mergedInto->earlier.last().target))
                waits.insert(change.row.id);
        }
        QHash<QUuid, bool> made;
        for (const PendingChange& change : waiting) {
            if (waits.contains(change.row.id))
                continue;
            // Read so that a failed read throws: an item that could not be
            // read must not pass for one that is gone.
            const std::optional<LocalItem> held = mergeTargetHeld(change.mergedInto->target, context);
            if (!held) {
                made.insert(change.row.id, false);
                continue;
            }
            const LocalItem& target = *held;
            if (onLocalBoard(target, context)) {
                // Moved here onto a local board, with the text this computer
                // gave it: nobody else can change it there.
                made.insert(change.row.id, true);
                continue;
            }
            if (!target.deletedAt && !target.didSync)
                continue; // what this computer gave it still waits for upload
            const QString& given = change.mergedInto->text;
            made.insert(change.row.id, target.deletedAt || (!given.isEmpty() && target.content == given)
                                           || holdsMergedText(target.content, change.row.content));
        }

        SettledMerges settled;
        for (const PendingChange& change : waiting) {
            const auto fate = made.constFind(change.row.id);
            if (fate == made.constEnd())
                continue;
            // Handed over from an item whose own merge gave way: it waits
            // for that item again, which holds its text as before.
            const PendingChange::MergeMark& mark = *change.mergedInto;
            if (!mark.earlier.isEmpty() && !made.value(mark.earlier.last().target, true)) {
                remarkMerge(change, handedBack(mark), context);
                continue;
            }
            const QVariant base = baseText(change.base, change.changedHere, change.leftBoard, change.movedFrom);
            if (*fate) {
                remarkMerge(change, settledMerge(mark), context);
                settled.released.append(change.row.id);
                continue;
            }
            // Back as it was, waiting for upload: the service may never have
            // had it (added here and merged before it went up).
            context.run(bringBackSql, {base, uuidText(change.row.id)});
            LocalItem back = change.row;
            back.deletedAt.reset();
            settled.broughtBack.append(back);
        }
        return settled;
    });
}

bool LocalDataService::renameItem(const QUuid& from, const QUuid& to, ModelContext& context)
{
    static const QString sql = QStringLiteral("UPDATE LocalItem SET id = ? WHERE id = ?");
    return context.transaction([&] { return context.run(sql, {uuidText(to), uuidText(from)}) > 0; });
}

void LocalDataService::notePendingMove(const PendingMove& move, ModelContext& context)
{
    static const QString sql = QStringLiteral(
        "INSERT OR REPLACE INTO PendingMove (itemId, sourceBoardId, targetBoardId, copyId, targetCheckpoint) "
        "VALUES (?, ?, ?, ?, ?)");
    context.transaction([&] {
        context.run(sql, {uuidText(move.itemId), uuidText(move.sourceBoardId), uuidText(move.targetBoardId),
                          move.copyId ? QVariant(uuidText(*move.copyId)) : QVariant(),
                          move.targetCheckpoint ? QVariant(*move.targetCheckpoint) : QVariant()});
    });
}

void LocalDataService::forgetPendingMove(const QUuid& itemId, ModelContext& context)
{
    static const QString sql = QStringLiteral("DELETE FROM PendingMove WHERE itemId = ?");
    context.transaction([&] { context.run(sql, {uuidText(itemId)}); });
}

namespace {

QList<PendingMove> selectPendingMoves(const QString& condition, const QVariantList& values, ModelContext& context)
{
    RowReader rows = context.select(
        QStringLiteral("SELECT itemId, sourceBoardId, targetBoardId, copyId, targetCheckpoint FROM PendingMove "
                       "WHERE %1")
            .arg(condition),
        values);
    QList<PendingMove> moves;
    while (rows.next()) {
        const std::optional<QUuid> itemId = parseUuid(rows.text(0));
        const std::optional<QUuid> source = parseUuid(rows.text(1));
        const std::optional<QUuid> target = parseUuid(rows.text(2));
        if (itemId && source && target)
            moves.append(PendingMove{*itemId, *source, *target, parseUuid(rows.text(3)),
                                     rows.isNull(4) ? std::nullopt : std::optional<qint64>(rows.integer(4))});
    }
    return moves;
}

} // namespace

std::optional<PendingMove> LocalDataService::fetchPendingMove(const QUuid& itemId, ModelContext& context)
{
    const QList<PendingMove> moves = context.readTransaction(
        [&] { return selectPendingMoves(QStringLiteral("itemId = ?"), {uuidText(itemId)}, context); });
    return moves.isEmpty() ? std::nullopt : std::optional<PendingMove>(moves.first());
}

QList<PendingMove> LocalDataService::fetchPendingMoves(const QUuid& sourceBoardId, ModelContext& context)
{
    return context.readTransaction(
        [&] { return selectPendingMoves(QStringLiteral("sourceBoardId = ?"), {uuidText(sourceBoardId)}, context); });
}

int LocalDataService::countMovesBetweenCloudBoards(ModelContext& context)
{
    static const QString sql = QStringLiteral("SELECT count(*) FROM PendingMove WHERE copyId IS NULL");
    return context.readTransaction([&] {
        RowReader rows = context.select(sql);
        return rows.next() ? int(rows.integer(0)) : 0;
    });
}

QList<LocalDataService::RenamedCopy> LocalDataService::settleMovesOffTheCloud(
    const QUuid& boardId, const std::function<bool(const QUuid&)>& leaveAlone, ModelContext& context)
{
    // Every sync asks; most boards have no move off them waiting, and a look takes no write lock.
    const QList<PendingMove> waiting = fetchPendingMoves(boardId, context);
    if (std::none_of(waiting.cbegin(), waiting.cend(), [](const PendingMove& move) { return move.copyId.has_value(); }))
        return {};
    return context.transaction([&] {
        QList<RenamedCopy> renamed;
        for (const PendingMove& move : fetchPendingMoves(boardId, context)) {
            if (!move.copyId || (leaveAlone && (leaveAlone(move.itemId) || leaveAlone(*move.copyId))))
                continue;
            // Read so that a failed read throws: a row that could not be
            // read must not pass for one that is gone.
            const QList<LocalItem> item = context.fetchItems(StorePredicate::itemById(move.itemId));
            if (!item.isEmpty() && item.first().boardId == boardId && item.first().deletedAt)
                continue; // its deletion still waits for the service
            forgetPendingMove(move.itemId, context);
            if (!item.isEmpty())
                continue; // back on the board, or on another one: the copy keeps its own id
            const QList<LocalItem> copy = context.fetchItems(StorePredicate::itemById(*move.copyId));
            if (copy.isEmpty() || copy.first().boardId != move.targetBoardId
                || !renameItem(*move.copyId, move.itemId, context))
                continue;
            renamed.append({*move.copyId, move.itemId, move.targetBoardId});
        }
        return renamed;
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
        return QStringLiteral("UPDATE LocalItem SET didSync = 1, syncBase = NULL, unansweredWrites = NULL "
                              "WHERE +boardId = ? AND id IN (%1)")
            .arg(places);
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

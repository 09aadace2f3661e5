/*
 * Reads the answer to a board's sync and writes one in the same shape. New and modified items
 * travel as whole records, which RemoteItem reads and writes, while deleted and conflicted ones
 * travel as bare ids.
 */
#include "model/SyncResponse.h"

#include "model/JsonReader.h"
#include "model/UuidText.h"

#include <QJsonArray>

namespace pellor {

namespace {

// Keeps the list's order. An empty list gives an empty array, so toJson() still writes the key
// that an answer is required to have.
QJsonArray itemsToJson(const QList<RemoteItem>& items)
{
    QJsonArray array;
    for (const RemoteItem& item : items)
        array.append(item.toJson());
    return array;
}

QJsonArray idsToJson(const QList<QUuid>& ids)
{
    QJsonArray array;
    for (const QUuid& id : ids)
        array.append(uuidText(id));
    return array;
}

} // namespace

SyncResponse SyncResponse::fromJson(const JsonObjectView& object)
{
    const JsonReader reader(object);
    SyncResponse response;
    response.boardName = reader.string("boardName");
    response.latestCheckpoint = reader.int64("latestCheckpoint");
    response.newItems = reader.list<RemoteItem>("newItems");
    response.deletedItems = reader.uuidList("deletedItems");
    response.modifiedItems = reader.list<RemoteItem>("modifiedItems");
    // Only ids arrive for a conflict, so whoever handles one has to find the item's content
    // elsewhere.
    response.conflictedItems = reader.uuidList("conflictedItems");
    return response;
}

QJsonObject SyncResponse::toJson() const
{
    return QJsonObject{
        {QStringLiteral("boardName"), boardName},
        {QStringLiteral("latestCheckpoint"), latestCheckpoint},
        {QStringLiteral("newItems"), itemsToJson(newItems)},
        {QStringLiteral("deletedItems"), idsToJson(deletedItems)},
        {QStringLiteral("modifiedItems"), itemsToJson(modifiedItems)},
        {QStringLiteral("conflictedItems"), idsToJson(conflictedItems)},
    };
}

} // namespace pellor

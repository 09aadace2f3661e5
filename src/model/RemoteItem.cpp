/*
 * Reads an item of a sync from JSON and writes it in the same shape. Ids become QUuid values on
 * the way in, while the dates and the status stay text that is neither parsed nor checked here, so
 * toJson() repeats them as they stand.
 */
#include "model/RemoteItem.h"

#include "model/JsonReader.h"
#include "model/UuidText.h"

namespace pellor {

RemoteItem RemoteItem::fromJson(const JsonObjectView& object)
{
    const JsonReader reader(object);
    RemoteItem item;
    item.id = reader.uuid("id");
    item.content = reader.string("content");
    item.status = reader.string("status");
    item.boardId = reader.uuid("boardId");
    item.createdAt = reader.string("createdAt");
    // Read as an identifier, unlike RemoteBoard's createdBy, which stays plain text.
    item.createdBy = reader.uuid("createdBy");
    item.order = reader.int64("order");
    item.updatedAt = reader.string("updatedAt");
    item.revision = reader.int64("revision");
    item.assignee = reader.optionalUuid("assignee");
    item.author = reader.optionalString("author");
    item.deletedAt = reader.optionalString("deletedAt");
    item.archivedAt = reader.optionalString("archivedAt");
    return item;
}

QJsonObject RemoteItem::toJson() const
{
    // QJsonValue takes a qint64 as a whole number, so a large order or revision is not rounded
    // through a double.
    QJsonObject object{
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("content"), content},
        {QStringLiteral("status"), status},
        {QStringLiteral("boardId"), uuidText(boardId)},
        {QStringLiteral("createdAt"), createdAt},
        {QStringLiteral("createdBy"), uuidText(createdBy)},
        {QStringLiteral("order"), order},
        {QStringLiteral("updatedAt"), updatedAt},
        {QStringLiteral("revision"), revision},
    };
    // Here and below, only a missing value drops the key. An author holding an empty text is still
    // written, as "".
    if (assignee)
        object.insert(QStringLiteral("assignee"), uuidText(*assignee));
    if (author)
        object.insert(QStringLiteral("author"), *author);
    if (deletedAt)
        object.insert(QStringLiteral("deletedAt"), *deletedAt);
    if (archivedAt)
        object.insert(QStringLiteral("archivedAt"), *archivedAt);
    return object;
}

} // namespace pellor

/*
 * Builds the update requests for an item and reads back which fields a request carries. The
 * single-change builders start from baseOf, which adds assignee, archive date and revision;
 * fields() instead fills in only what its set names, plus the revision. carriedFields is the
 * reverse of fields(), so a field added to one needs adding to the other.
 */
#include "boards/ItemUpdateRequests.h"

#include "model/WireDate.h"

namespace pellor {

namespace {

FieldUpdate<QUuid> assigneeOf(const Item& item)
{
    // No assignee becomes an explicit clear, not "unchanged", which carriedFields would read as a
    // field the request leaves out.
    return item.assignee ? FieldUpdate<QUuid>::set(*item.assignee) : FieldUpdate<QUuid>::cleared();
}

FieldUpdate<QString> archiveDateText(const std::optional<QDateTime>& archivedAt)
{
    return archivedAt ? FieldUpdate<QString>::set(WireDate::format(*archivedAt)) : FieldUpdate<QString>::cleared();
}

// The two fields every change carries, and the revision the change is based on.
UpdateItemRequest baseOf(const Item& item)
{
    UpdateItemRequest request;
    request.assignee = assigneeOf(item);
    request.archivedAt = archiveDateText(item.archivedAt);
    request.revision = item.revision;
    return request;
}

} // namespace

UpdateItemRequest ItemUpdateRequests::wholeItem(const Item& item)
{
    return fields(item, ItemFields::everyRequestField());
}

UpdateItemRequest ItemUpdateRequests::status(const Item& item, ItemStatus status)
{
    UpdateItemRequest request = baseOf(item);
    // The new status comes from the argument, while item supplies the rest: carriedFields then
    // reports status, assignee and archivedAt.
    request.status = itemStatusText(status);
    return request;
}

UpdateItemRequest ItemUpdateRequests::archiveDate(const Item& item, const std::optional<QDateTime>& archivedAt)
{
    UpdateItemRequest request = baseOf(item);
    // Replaces the item's present date, which baseOf has just put in; an empty archivedAt sends a
    // clear.
    request.archivedAt = archiveDateText(archivedAt);
    return request;
}

UpdateItemRequest ItemUpdateRequests::board(const Item& item, const QUuid& targetBoardId)
{
    UpdateItemRequest request = baseOf(item);
    request.boardId = targetBoardId;
    return request;
}

UpdateItemRequest ItemUpdateRequests::fields(const Item& item, ItemFields fields)
{
    using Field = ItemFields::Field;
    UpdateItemRequest request;
    // Set whatever the field set holds, so even an empty set gives a request with a revision.
    request.revision = item.revision;
    if (fields.contains(Field::content))
        request.content = item.content;
    if (fields.contains(Field::status))
        request.status = itemStatusText(item.status);
    if (fields.contains(Field::order))
        request.order = item.order;
    if (fields.contains(Field::boardId))
        request.boardId = item.boardId;
    if (fields.contains(Field::assignee))
        request.assignee = assigneeOf(item);
    if (fields.contains(Field::archivedAt))
        request.archivedAt = archiveDateText(item.archivedAt);
    return request;
}

ItemFields ItemUpdateRequests::carriedFields(const UpdateItemRequest& request)
{
    using Field = ItemFields::Field;
    ItemFields fields;
    if (request.content)
        fields.insert(Field::content);
    if (request.status)
        fields.insert(Field::status);
    if (request.order)
        fields.insert(Field::order);
    if (request.boardId)
        fields.insert(Field::boardId);
    // A cleared assignee or archive date counts as carried, since clearing is a change too.
    if (!request.assignee.isUnchanged())
        fields.insert(Field::assignee);
    if (!request.archivedAt.isUnchanged())
        fields.insert(Field::archivedAt);
    return fields;
}

ItemFields ItemUpdateRequests::addedFields()
{
    using Field = ItemFields::Field;
    // archivedAt is the one field left out here of the six that fields() handles.
    return {Field::content, Field::status, Field::order, Field::boardId, Field::assignee};
}

} // namespace pellor

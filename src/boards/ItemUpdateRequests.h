#pragma once

#include "model/Item.h"
#include "model/ItemStatus.h"
#include "model/UpdateItemRequest.h"
#include "persistence/ItemFields.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

namespace pellor {

// The partial changes the item operations send. Fields a change does not
// name are left out; the assignee and archive date are always written (null
// when the item has none), so the service never keeps a stale value.
struct ItemUpdateRequests {
    // Every field, as the item holds it: an edit or a merge.
    static UpdateItemRequest wholeItem(const Item& item);
    static UpdateItemRequest status(const Item& item, ItemStatus status);
    static UpdateItemRequest archiveDate(const Item& item, const std::optional<QDateTime>& archivedAt);
    static UpdateItemRequest board(const Item& item, const QUuid& targetBoardId);
    // The given fields with the item's values, based on its revision.
    static UpdateItemRequest fields(const Item& item, ItemFields fields);
    // The fields a change carries to the service.
    static ItemFields carriedFields(const UpdateItemRequest& request);
    // What a new item's upload carries.
    static ItemFields addedFields();
};

} // namespace pellor

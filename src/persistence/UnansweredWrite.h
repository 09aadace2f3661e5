#pragma once

#include "persistence/ItemFields.h"
#include "persistence/LocalItem.h"

#include "model/JsonObjectView.h"

#include <QJsonObject>

#include <optional>

namespace pellor {

// A change sent to the service for an item whose answer never came: it may
// have been applied. Kept with the item's row, so a sync can tell a value on
// the service is one this computer asked for. It holds the fields the request
// carried, the values it sent for them, and the values this computer's copy
// held for them once the operation was over: the sent ones when the change was
// kept here, the earlier ones when it was not (a status change or a move).
struct UnansweredWrite {
    ItemFields fields;
    LocalItem sent;
    // None for a write noted by an older version, which kept only what it
    // sent: what this computer held after it is not known.
    std::optional<LocalItem> held;

    // The same fields, sent and held values, as the store keeps them.
    bool sameAs(const UnansweredWrite& other) const { return toJson() == other.toJson(); }

    QJsonObject toJson() const;
    // Also reads the form stores of schema 1.1 kept, the whole item as sent:
    // every field counts as carried, and what was held is not known. A list
    // of fields that is not clean says as little, and is read the same way.
    // None when the text is not a write at all.
    static std::optional<UnansweredWrite> fromJson(const JsonObjectView& object);
};

} // namespace pellor

#pragma once

#include "model/ItemStatus.h"

#include <QString>

namespace pellor {

// What a notification row knows of the stored item a notification names.
struct NotificationItemDetails {
    QString content;
    ItemStatus status = ItemStatus::todo;
};

} // namespace pellor

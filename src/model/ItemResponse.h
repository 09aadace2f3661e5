#pragma once

#include "model/JsonObjectView.h"

#include <QDateTime>
#include <QJsonObject>
#include <QUuid>

namespace pellor {

// The service's answer to creating, changing or deleting an item.
struct ItemResponse {
    QUuid id;
    qint64 revision = 0;
    QDateTime updatedAt;

    static ItemResponse fromJson(const JsonObjectView& object);
    // Written with the record's own keys; lets tests and fakes play the service.
    QJsonObject toJson() const;
};

} // namespace pellor

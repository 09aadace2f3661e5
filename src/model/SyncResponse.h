#pragma once

#include "model/JsonObjectView.h"
#include "model/RemoteItem.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

namespace pellor {

// The service's answer to a board's sync. Every list is required, empty or not.
struct SyncResponse {
    QString boardName;
    qint64 latestCheckpoint = 0;
    QList<RemoteItem> newItems;
    QList<QUuid> deletedItems;
    QList<RemoteItem> modifiedItems;
    QList<QUuid> conflictedItems;

    static SyncResponse fromJson(const JsonObjectView& object);
    // Written with the record's own keys; lets tests and fakes play the service.
    QJsonObject toJson() const;
};

} // namespace pellor

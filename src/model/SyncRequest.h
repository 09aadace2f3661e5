#pragma once

#include "model/RemoteItem.h"

#include <QJsonObject>
#include <QList>

namespace pellor {

// The body of one board's sync: its stored checkpoint (0 when it has none)
// and the items this computer has not uploaded yet.
struct SyncRequest {
    qint64 checkpoint = 0;
    QList<RemoteItem> items;

    QJsonObject toJson() const;
};

} // namespace pellor

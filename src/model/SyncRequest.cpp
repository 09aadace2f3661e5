/*
 * Builds a sync body from the checkpoint and the items in list order; without items, "items" is an
 * empty array.
 */
#include "model/SyncRequest.h"

#include <QJsonArray>

namespace pellor {

QJsonObject SyncRequest::toJson() const
{
    QJsonArray array;
    for (const RemoteItem& item : items)
        array.append(item.toJson());
    return QJsonObject{
        {QStringLiteral("checkpoint"), checkpoint},
        {QStringLiteral("items"), array},
    };
}

} // namespace pellor

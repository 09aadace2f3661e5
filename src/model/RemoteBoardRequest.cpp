/*
 * Writes the fields that hold a value: only `active` set to false gives {"active": false}, none
 * set gives {}.
 */
#include "model/RemoteBoardRequest.h"

namespace pellor {

QJsonObject RemoteBoardRequest::toJson() const
{
    QJsonObject object;
    if (name)
        object.insert(QStringLiteral("name"), *name);
    if (info)
        object.insert(QStringLiteral("info"), *info);
    if (active)
        object.insert(QStringLiteral("active"), *active);
    return object;
}

} // namespace pellor

/*
 * Writes the new owner's id as text under a single key.
 */
#include "model/ChangeBoardOwnerRequest.h"

#include "model/UuidText.h"

namespace pellor {

QJsonObject ChangeBoardOwnerRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("newOwnerId"), uuidText(newOwnerId)}};
}

} // namespace pellor

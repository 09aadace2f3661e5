#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

namespace pellor {

// The body that hands a board to another member.
struct ChangeBoardOwnerRequest {
    QUuid newOwnerId;

    QJsonObject toJson() const;
};

} // namespace pellor

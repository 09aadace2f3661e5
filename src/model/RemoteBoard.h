#pragma once

#include "model/Board.h"
#include "model/JsonObjectView.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellor {

// The service's form of a board. Its dates stay text until toBoard().
struct RemoteBoard {
    QUuid id;
    QString name;
    QString createdAt;
    QString updatedAt;
    QString createdBy; // as received; not necessarily an identifier
    std::optional<QString> info;
    std::optional<bool> active;
    qint64 revision = 0;

    static RemoteBoard fromJson(const JsonObjectView& object);
    // Written with the record's own keys; lets tests and fakes play the service.
    QJsonObject toJson() const;

    // A cloud board with no items, members, owner or usage figures. A date
    // that does not parse becomes the time of the conversion; no `active`
    // means active.
    Board toBoard() const;
};

} // namespace pellor

#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace pellor {

// A partial description of a cloud board: each call sets the one part it
// changes, and fields without a value are left out (never null).
struct RemoteBoardRequest {
    std::optional<QString> name; // full name, leading emoji included
    std::optional<QString> info;
    std::optional<bool> active; // false archives the board

    QJsonObject toJson() const;
};

} // namespace pellor

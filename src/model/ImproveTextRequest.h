#pragma once

#include <QJsonObject>
#include <QString>

namespace pellor {

// An item's current markdown, for the service to improve; sent even when empty.
struct ImproveTextRequest {
    QString content;

    QJsonObject toJson() const;
};

} // namespace pellor

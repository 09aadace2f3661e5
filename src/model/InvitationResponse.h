#pragma once

#include "model/JsonObjectView.h"

#include <QJsonObject>
#include <QString>

namespace pellor {

// A board's new one-time invitation code, taken as sent (even empty).
struct InvitationResponse {
    QString code;

    static InvitationResponse fromJson(const JsonObjectView& object);
    // Written with the record's own keys; lets tests and fakes play the service.
    QJsonObject toJson() const;
};

} // namespace pellor

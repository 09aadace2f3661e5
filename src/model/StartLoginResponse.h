#pragma once

#include "model/JsonObjectView.h"

#include <QJsonObject>
#include <QString>

namespace pellor {

// The answer that starts a browser sign-in. The address may be relative to the
// service's base address; the caller resolves it.
struct StartLoginResponse {
    QString loginUrl;

    static StartLoginResponse fromJson(const JsonObjectView& object);
    // Written with the record's own keys; lets tests and fakes play the service.
    QJsonObject toJson() const;
};

} // namespace pellor

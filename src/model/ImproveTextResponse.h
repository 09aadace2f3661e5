#pragma once

#include "model/JsonObjectView.h"

#include <QJsonObject>
#include <QString>

namespace pellor {

// The service's improved version of an item's text. Both keys are required,
// though only `improved` is used.
struct ImproveTextResponse {
    QString original;
    QString improved;

    static ImproveTextResponse fromJson(const JsonObjectView& object);
    // Written with the record's own keys; lets tests and fakes play the service.
    QJsonObject toJson() const;
};

} // namespace pellor

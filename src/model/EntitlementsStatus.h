#pragma once

#include "model/JsonObjectView.h"

#include <QJsonObject>
#include <QMetaType>

namespace pellor {

// One quota as the service counts it, each figure exactly as sent: the app
// derives none of them from the others.
struct EntitlementsStatus {
    qint64 limit = 0;
    qint64 usage = 0;
    qint64 remaining = 0;

    static EntitlementsStatus fromJson(const JsonObjectView& object);
    QJsonObject toJson() const;

    friend bool operator==(const EntitlementsStatus&, const EntitlementsStatus&) = default;
};

} // namespace pellor

Q_DECLARE_METATYPE(pellor::EntitlementsStatus)

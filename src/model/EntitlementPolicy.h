#pragma once

#include "model/JsonObjectView.h"

#include <QJsonObject>
#include <QMetaType>

namespace pellor {

// The limits of one plan. A negative limit means the plan sets none.
struct EntitlementPolicy {
    qint64 maxBoardsPerOwner = 0;
    qint64 maxUsersPerBoard = 0;
    qint64 maxItemsPerBoard = 0;
    qint64 aiMonthlyTokenLimit = 0;

    static EntitlementPolicy fromJson(const JsonObjectView& object);
    QJsonObject toJson() const;

    friend bool operator==(const EntitlementPolicy&, const EntitlementPolicy&) = default;
};

} // namespace pellor

Q_DECLARE_METATYPE(pellor::EntitlementPolicy)

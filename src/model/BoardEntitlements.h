#pragma once

#include "model/BoardEntitlement.h"

#include <QMetaType>

namespace pellor {

// A board's two quotas: its items and its members.
struct BoardEntitlements {
    BoardEntitlement items;
    BoardEntitlement users;

    friend bool operator==(const BoardEntitlements&, const BoardEntitlements&) = default;
};

} // namespace pellor

Q_DECLARE_METATYPE(pellor::BoardEntitlements)

#pragma once

#include "model/EntitlementsStatus.h"

#include <QMetaType>

namespace pellor {

// One quota of a board as the in-memory board keeps it; always a copy of
// what the service reported.
struct BoardEntitlement {
    qint64 limit = 0;
    qint64 usage = 0;
    qint64 remaining = 0;

    static BoardEntitlement fromStatus(const EntitlementsStatus& status)
    {
        return BoardEntitlement{status.limit, status.usage, status.remaining};
    }

    friend bool operator==(const BoardEntitlement&, const BoardEntitlement&) = default;
};

} // namespace pellor

Q_DECLARE_METATYPE(pellor::BoardEntitlement)

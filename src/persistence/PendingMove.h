#pragma once

#include <QUuid>
#include <QtGlobal>

#include <optional>

namespace pellor {

// A move of an item off a cloud board that the service has not confirmed.
// It is written down with the move, before the move's request leaves, and
// goes once the move's outcome is stored. Should that never happen (the app
// ends, the answer is lost, the store refuses it), the source board's next
// sync settles it: between two cloud boards the sync asks the service again
// to make the move; off the cloud, the copy the move made on the local board
// takes the item's own id once the cloud board has let the item go.
struct PendingMove {
    QUuid itemId;
    QUuid sourceBoardId;
    QUuid targetBoardId;
    // Off the cloud: the copy on the local board, under an id of its own
    // until the service has let the item go.
    std::optional<QUuid> copyId;
    // Between cloud boards: the target board's checkpoint when the move was
    // written down. Should the item be back on its board later, the target's
    // changes since then tell whether it went there meanwhile (the move was
    // made, and someone moved it back). None for a move written down by an
    // older version.
    std::optional<qint64> targetCheckpoint;

    bool operator==(const PendingMove&) const = default;
};

} // namespace pellor

#pragma once

#include "model/Board.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellor {

// A board as the store keeps it: the board's own fields, no items, members,
// owner or usage figures. Unique by id.
struct LocalBoard {
    QUuid id;
    QString name;
    QDateTime createdAt;
    bool syncWithServer = false;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt; // never set by the app; marked boards are left out of the board lists
    QString createdBy = QStringLiteral("n/a");
    std::optional<QString> info;
    bool isActive = true;
    qint64 revision = 0;

    // Copies the board's own fields; `deletedAt` stays absent.
    static LocalBoard fromBoard(const Board& board);

    // The stored fields as a board with empty items and members, no owner
    // and no usage figures; the board engine adds those.
    Board toBoard() const;
};

} // namespace pellor

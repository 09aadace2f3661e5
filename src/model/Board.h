#pragma once

#include "model/BoardEntitlement.h"
#include "model/BoardEntitlements.h"
#include "model/BoardUser.h"
#include "model/Item.h"
#include "model/OverallBoardProgress.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellor {

// A board as the app holds it in memory, the one record edited in place.
// Equal and hashed by id alone: a changed copy still equals its original.
struct Board {
    QUuid id;
    QString name; // a leading emoji, when there is one, is part of it
    QDateTime createdAt;
    QDateTime updatedAt;
    bool syncWithServer = false; // true: a cloud board
    QString createdBy = QStringLiteral("n/a");
    QList<Item> items; // archived and soft-deleted items included
    QList<BoardUser> users;
    std::optional<BoardEntitlement> userEntitlement;
    std::optional<BoardEntitlements> entitlements;
    std::optional<QString> info; // description
    bool isActive = true;
    std::optional<BoardUser> boardOwner;
    qint64 revision = 0; // 0 until the board has been on the service

    // A board made on this computer: fresh id, both times now, nothing else.
    static Board makeNew(const QString& name, bool syncWithServer);

    // Whether the user may change everything on this board. Always true for
    // a local board; on a cloud board the first member entry with that user
    // id decides, and only the owner role counts.
    bool isOwner(const std::optional<QUuid>& userId) const;

    // Counts per status over the items that are not soft-deleted; archived
    // items count like any other.
    OverallBoardProgress progress() const;

    friend bool operator==(const Board& a, const Board& b) { return a.id == b.id; }
};

inline size_t qHash(const Board& board, size_t seed = 0)
{
    return qHash(board.id, seed);
}

} // namespace pellor

Q_DECLARE_METATYPE(pellor::Board)

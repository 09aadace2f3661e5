#pragma once

#include "model/ItemStatus.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellor {

struct User;

// One item of a board. Treated as immutable: a change builds a new value that
// replaces the old one in its board. Identified by `id`; items are compared
// by their ids, so there is deliberately no operator==.
struct Item {
    QUuid id;
    QString content; // markdown
    ItemStatus status = ItemStatus::todo;
    qint64 order = 0;
    QUuid boardId;
    QUuid createdBy;
    std::optional<QUuid> assignee;
    std::optional<QString> author;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt; // soft deletion
    std::optional<QDateTime> archivedAt;
    qint64 revision = 0; // 0 until the service has seen the item
    bool didSync = false; // false: the board's next sync must upload it

    // An item written on this computer: fresh id, both times now, unsynced.
    // The creator and author come from the signed-in user; with nobody signed
    // in the creator is a fresh id and there is no author.
    static Item makeNew(const QString& content, ItemStatus status, qint64 order, const QUuid& boardId,
                        const std::optional<QUuid>& assignee, const User* signedInUser);

    // This item under the identity of `earlier` (its id, creation time and
    // place on the board). A draft given back after a refused add is saved
    // again as the item it was: the service's add is an upsert, so it ends
    // with one item even when it took the first attempt.
    Item withIdentityOf(const Item& earlier) const;
};

} // namespace pellor

Q_DECLARE_METATYPE(pellor::Item)

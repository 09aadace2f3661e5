#pragma once

#include "model/Item.h"
#include "model/ItemStatus.h"
#include "model/RemoteItem.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellor {

// An item as the store keeps it. Unique by id; it names its board by
// `boardId` only, so nothing cascades. `didSync` false marks a change made on
// this computer that the board's next sync uploads.
struct LocalItem {
    QUuid id;
    QString content;
    ItemStatus status = ItemStatus::todo;
    QUuid boardId;
    QUuid createdBy;
    std::optional<QUuid> assignee;
    std::optional<QString> author;
    QDateTime createdAt;
    qint64 order = 0;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    std::optional<QDateTime> archivedAt;
    qint64 revision = 0;
    bool didSync = false;

    // Every field alike, the synced mark included.
    bool operator==(const LocalItem&) const = default;

    // All fourteen fields, the synced mark included.
    static LocalItem fromItem(const Item& item);

    // An item first received from the service: unsynced until the sync that
    // brought it completes. A status other than the three wire values reads
    // as Todo; a creation or update date that does not parse becomes now; a
    // deletion or archive date that does not parse becomes absent.
    static LocalItem fromRemote(const RemoteItem& remote);

    Item toItem() const;
    // The wire form of the stored item, for upload. It has no synced mark.
    RemoteItem toRemoteItem() const;

    // The status of a service item as the store reads it: exact wire values, else Todo.
    static ItemStatus statusFromRemote(const QString& text);
};

} // namespace pellor

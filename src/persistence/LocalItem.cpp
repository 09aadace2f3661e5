/*
 * Moves an item between the in-memory Item, the stored LocalItem and the wire RemoteItem. The two
 * Item conversions copy field by field, while the remote ones also turn status and dates into text
 * and back. Reading from the wire doesn't fail: text that can't be read is replaced by a fallback
 * and not kept, so a later toRemoteItem sends the fallback.
 */
#include "persistence/LocalItem.h"

#include "model/WireDate.h"

namespace pellor {

namespace {

// Reads the clock on each call, so two unreadable dates in one item can differ slightly.
QDateTime parsedOrNow(const QString& text)
{
    if (const auto date = WireDate::parse(text))
        return *date;
    return QDateTime::currentDateTimeUtc();
}

// Missing text and unreadable text both give nullopt, so the caller can't tell them apart.
std::optional<QDateTime> parsedOrAbsent(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return WireDate::parse(*text);
}

std::optional<QString> formatted(const std::optional<QDateTime>& date)
{
    if (!date)
        return std::nullopt;
    return WireDate::format(*date);
}

} // namespace

// A field added to LocalItem must also be copied here and in toItem, or it silently keeps its
// default.
LocalItem LocalItem::fromItem(const Item& item)
{
    LocalItem stored;
    stored.id = item.id;
    stored.content = item.content;
    stored.status = item.status;
    stored.boardId = item.boardId;
    stored.createdBy = item.createdBy;
    stored.assignee = item.assignee;
    stored.author = item.author;
    stored.createdAt = item.createdAt;
    stored.order = item.order;
    stored.updatedAt = item.updatedAt;
    stored.deletedAt = item.deletedAt;
    stored.archivedAt = item.archivedAt;
    stored.revision = item.revision;
    stored.didSync = item.didSync;
    return stored;
}

LocalItem LocalItem::fromRemote(const RemoteItem& remote)
{
    LocalItem stored;
    stored.status = statusFromRemote(remote.status);
    stored.createdAt = parsedOrNow(remote.createdAt);
    stored.updatedAt = parsedOrNow(remote.updatedAt);
    stored.deletedAt = parsedOrAbsent(remote.deletedAt);
    stored.archivedAt = parsedOrAbsent(remote.archivedAt);
    stored.id = remote.id;
    stored.content = remote.content;
    stored.boardId = remote.boardId;
    stored.createdBy = remote.createdBy;
    stored.assignee = remote.assignee;
    stored.author = remote.author;
    stored.order = remote.order;
    stored.revision = remote.revision;
    // RemoteItem carries no synced mark, so this value can't come from the service.
    stored.didSync = false;
    return stored;
}

Item LocalItem::toItem() const
{
    Item item;
    item.id = id;
    item.content = content;
    item.status = status;
    item.order = order;
    item.boardId = boardId;
    item.createdBy = createdBy;
    item.assignee = assignee;
    item.author = author;
    item.createdAt = createdAt;
    item.updatedAt = updatedAt;
    item.deletedAt = deletedAt;
    item.archivedAt = archivedAt;
    item.revision = revision;
    item.didSync = didSync;
    return item;
}

// Absent deletion and archive dates stay absent instead of becoming empty text.
RemoteItem LocalItem::toRemoteItem() const
{
    RemoteItem remote;
    remote.id = id;
    remote.content = content;
    remote.status = itemStatusText(status);
    remote.boardId = boardId;
    remote.createdAt = WireDate::format(createdAt);
    remote.createdBy = createdBy;
    remote.assignee = assignee;
    remote.author = author;
    remote.order = order;
    remote.updatedAt = WireDate::format(updatedAt);
    remote.deletedAt = formatted(deletedAt);
    remote.archivedAt = formatted(archivedAt);
    remote.revision = revision;
    return remote;
}

ItemStatus LocalItem::statusFromRemote(const QString& text)
{
    // Unknown text isn't an error here, so one odd status doesn't lose the item.
    return itemStatusFromText(text).value_or(ItemStatus::todo);
}

} // namespace pellor

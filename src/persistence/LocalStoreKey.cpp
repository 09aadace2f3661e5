/*
 * Pairs each setting's stored name with its default and gives both back as a typed key; nothing is
 * read or written here. A stored value is found by its name alone, so a changed name leaves the
 * old value behind and the default shows again. Names for one board or one section are a fixed
 * prefix plus a suffix.
 */
#include "persistence/LocalStoreKey.h"

#include "model/UuidText.h"

namespace pellor {

LocalStoreKey<std::optional<QUuid>> LocalStoreKeys::selectedBoardId()
{
    return {QStringLiteral("selectedBoardId"), std::nullopt};
}

LocalStoreKey<QSet<QUuid>> LocalStoreKeys::highlightedBoards()
{
    return {QStringLiteral("highlightedBoards"), {}};
}

LocalStoreKey<std::optional<QUuid>> LocalStoreKeys::cloudDataUserId()
{
    return {QStringLiteral("cloudData.userId"), std::nullopt};
}

LocalStoreKey<std::optional<QUuid>> LocalStoreKeys::quickCaptureBoardId()
{
    return {QStringLiteral("board.quickCaptureId"), std::nullopt};
}

LocalStoreKey<bool> LocalStoreKeys::archivedCollapsed()
{
    return {QStringLiteral("sidebar.archivedCollapsed"), true};
}

LocalStoreKey<qint64> LocalStoreKeys::inviteButtonTapCount()
{
    return {QStringLiteral("board.inviteButtonTapCount"), 0};
}

LocalStoreKey<AppAppearance> LocalStoreKeys::appearanceSelection()
{
    return {QStringLiteral("appearance.selection"), AppAppearance::dark};
}

QString LocalStoreKeys::checkpointPrefix()
{
    return QStringLiteral("checkpoint.");
}

LocalStoreKey<std::optional<qint64>> LocalStoreKeys::checkpoint(const QUuid& boardId)
{
    // Having no checkpoint is nullopt and not 0, so a stored 0 stays a value of its own.
    return {checkpointPrefix() + uuidText(boardId), std::nullopt};
}

LocalStoreKey<QList<SidebarEntryStorage>> LocalStoreKeys::sidebarLayout(SidebarSection section)
{
    return {QStringLiteral("sidebar.layout.") + sectionName(section), {}};
}

LocalStoreKey<QList<QUuid>> LocalStoreKeys::legacyBoardOrder(SidebarSection section)
{
    return {QStringLiteral("board.order.") + sectionName(section), {}};
}

QString LocalStoreKeys::sectionName(SidebarSection section)
{
    // Whatever is not local counts as remote: a third section would share the remote keys until it
    // gets a name here.
    return section == SidebarSection::local ? QStringLiteral("local") : QStringLiteral("remote");
}

} // namespace pellor

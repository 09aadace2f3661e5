/*
 * Ties each notification to its full name and back. Only the switch holds the names; the lookup
 * from text compares against what the switch returns for each listed value, so the two directions
 * cannot disagree.
 */
#include "persistence/AppNotification.h"

namespace pellor {

QString appNotificationName(AppNotification notification)
{
    switch (notification) {
    case AppNotification::requestNewItemEditor:
        return QStringLiteral("net.pellor.requestNewItemEditor");
    case AppNotification::requestBoardRefresh:
        return QStringLiteral("net.pellor.requestBoardRefresh");
    case AppNotification::requestAllBoardsRefresh:
        return QStringLiteral("net.pellor.requestAllBoardsRefresh");
    case AppNotification::requestTodoTab:
        return QStringLiteral("net.pellor.requestTodoTab");
    case AppNotification::requestInProgressTab:
        return QStringLiteral("net.pellor.requestInProgressTab");
    case AppNotification::requestDoneTab:
        return QStringLiteral("net.pellor.requestDoneTab");
    case AppNotification::requestEditorSave:
        return QStringLiteral("net.pellor.requestEditorSave");
    case AppNotification::requestSidebarToggle:
        return QStringLiteral("net.pellor.requestSidebarToggle");
    }
    // Only a value that is not an enumerator gets here.
    return {};
}

std::optional<AppNotification> appNotificationFromName(const QString& name)
{
    // A linear scan over eight names; an empty name matches none of them, since each has a text.
    for (const AppNotification notification : allAppNotifications()) {
        if (appNotificationName(notification) == name)
            return notification;
    }
    return std::nullopt;
}

QList<AppNotification> allAppNotifications()
{
    // Written by hand, so a new notification must be added here too; otherwise
    // appNotificationFromName would not find its name.
    return {
        AppNotification::requestNewItemEditor,
        AppNotification::requestBoardRefresh,
        AppNotification::requestAllBoardsRefresh,
        AppNotification::requestTodoTab,
        AppNotification::requestInProgressTab,
        AppNotification::requestDoneTab,
        AppNotification::requestEditorSave,
        AppNotification::requestSidebarToggle,
    };
}

} // namespace pellor

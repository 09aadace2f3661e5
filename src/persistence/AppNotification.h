#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace pellor {

// Application-wide commands that one part of the window issues and another
// carries out. A notification carries nothing but its name.
enum class AppNotification {
    requestNewItemEditor,
    requestBoardRefresh,
    requestAllBoardsRefresh,
    requestTodoTab,
    requestInProgressTab,
    requestDoneTab,
    requestEditorSave,
    requestSidebarToggle,
};

// "net.pellor." followed by the member's name.
QString appNotificationName(AppNotification notification);

// The notification with exactly this name (case-sensitive), if any.
std::optional<AppNotification> appNotificationFromName(const QString& name);

QList<AppNotification> allAppNotifications();

} // namespace pellor

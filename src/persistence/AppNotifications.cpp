/*
 * Turns a posted notification into two signals: the one that bears its name, then the general
 * posted. Text goes through appNotificationFromName first and then takes the same path, so both
 * overloads reach the same receivers.
 */
#include "persistence/AppNotifications.h"

namespace pellor {

AppNotifications& AppNotifications::instance()
{
    static AppNotifications* const centre = new AppNotifications; // lives as long as the process
    return *centre;
}

AppNotifications::AppNotifications(QObject* parent)
    : QObject(parent)
{
}

void AppNotifications::post(AppNotification notification)
{
    // A notification without a case here would still reach posted, but no signal of its own.
    switch (notification) {
    case AppNotification::requestNewItemEditor:
        emit requestNewItemEditor();
        break;
    case AppNotification::requestBoardRefresh:
        emit requestBoardRefresh();
        break;
    case AppNotification::requestAllBoardsRefresh:
        emit requestAllBoardsRefresh();
        break;
    case AppNotification::requestTodoTab:
        emit requestTodoTab();
        break;
    case AppNotification::requestInProgressTab:
        emit requestInProgressTab();
        break;
    case AppNotification::requestDoneTab:
        emit requestDoneTab();
        break;
    case AppNotification::requestEditorSave:
        emit requestEditorSave();
        break;
    case AppNotification::requestSidebarToggle:
        emit requestSidebarToggle();
        break;
    }
    // Comes last, so with direct connections a receiver of the specific signal has run before one
    // of posted.
    emit posted(notification);
}

void AppNotifications::post(const QString& name)
{
    if (const auto notification = appNotificationFromName(name))
        post(*notification);
}

} // namespace pellor

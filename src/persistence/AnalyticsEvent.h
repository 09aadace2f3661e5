#pragma once

#include <QList>
#include <QString>

namespace pellor {

// Every event the app reports; each name is what the analytics service sees.
enum class AnalyticsEvent {
    appOpened,
    signInStarted,
    signInCompleted,
    signInFailed,
    logout,
    boardCreated,
    boardSelected,
    boardJoined,
    boardArchived,
    boardDeleted,
    boardRefreshCompleted,
    itemAdded,
    itemUpdated,
    itemDeleted,
    itemArchived,
    itemUnarchived,
    itemMerged,
    itemMoved,
    itemStatusChanged,
    boardRefreshRequested,
    planUpgradeTapped,
};

// "app_opened", "sign_in_started", …
QString analyticsEventName(AnalyticsEvent event);

QList<AnalyticsEvent> allAnalyticsEvents();

} // namespace pellor

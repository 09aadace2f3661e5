/*
 * Maps each event to the fixed text the analytics service receives and lists the events by
 * counting through the enum. The names are spelled out rather than derived, so renaming an
 * enumerator leaves the reported name as it was. The switch and the list both depend on the enum's
 * declaration: a new event needs a case here and a place inside the counted range.
 */
#include "persistence/AnalyticsEvent.h"

namespace pellor {

QString analyticsEventName(AnalyticsEvent event)
{
    switch (event) {
    case AnalyticsEvent::appOpened:
        return QStringLiteral("app_opened");
    case AnalyticsEvent::signInStarted:
        return QStringLiteral("sign_in_started");
    case AnalyticsEvent::signInCompleted:
        return QStringLiteral("sign_in_completed");
    case AnalyticsEvent::signInFailed:
        return QStringLiteral("sign_in_failed");
    case AnalyticsEvent::logout:
        return QStringLiteral("logout");
    case AnalyticsEvent::boardCreated:
        return QStringLiteral("board_created");
    case AnalyticsEvent::boardSelected:
        return QStringLiteral("board_selected");
    case AnalyticsEvent::boardJoined:
        return QStringLiteral("board_joined");
    case AnalyticsEvent::boardArchived:
        return QStringLiteral("board_archived");
    case AnalyticsEvent::boardDeleted:
        return QStringLiteral("board_deleted");
    case AnalyticsEvent::boardRefreshCompleted:
        return QStringLiteral("board_refresh_completed");
    case AnalyticsEvent::itemAdded:
        return QStringLiteral("item_added");
    case AnalyticsEvent::itemUpdated:
        return QStringLiteral("item_updated");
    case AnalyticsEvent::itemDeleted:
        return QStringLiteral("item_deleted");
    case AnalyticsEvent::itemArchived:
        return QStringLiteral("item_archived");
    case AnalyticsEvent::itemUnarchived:
        return QStringLiteral("item_unarchived");
    case AnalyticsEvent::itemMerged:
        return QStringLiteral("item_merged");
    case AnalyticsEvent::itemMoved:
        return QStringLiteral("item_moved");
    case AnalyticsEvent::itemStatusChanged:
        return QStringLiteral("item_status_changed");
    case AnalyticsEvent::boardRefreshRequested:
        return QStringLiteral("board_refresh_requested");
    case AnalyticsEvent::planUpgradeTapped:
        return QStringLiteral("plan_upgrade_tapped");
    }
    // Reached only by a value outside the enumerators, which gets a null text.
    return {};
}

QList<AnalyticsEvent> allAnalyticsEvents()
{
    QList<AnalyticsEvent> events;
    // Relies on consecutive values, from appOpened at 0 to planUpgradeTapped at 20, giving 21
    // events. One declared between them is picked up by itself; one added after the last needs a
    // new upper bound.
    for (int value = static_cast<int>(AnalyticsEvent::appOpened); value <= static_cast<int>(AnalyticsEvent::planUpgradeTapped); ++value)
        events.append(static_cast<AnalyticsEvent>(value));
    return events;
}

} // namespace pellor

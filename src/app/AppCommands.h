#pragma once

#include "persistence/AnalyticsEvent.h"

#include <QObject>
#include <QVariantMap>

#include <functional>

class QAction;
class QMenuBar;
class QWidget;

namespace pellor {

class AppNotifications;
class AuthState;
class UpdaterViewModel;

// The app's menu commands. Each posts its request and leaves the work to the
// view that listens for it; "Check for Updates…" asks the updater. The two
// commands that talk to the service are enabled only while somebody is
// signed in. The shortcuts work in every window of the app.
class AppCommands : public QObject {
    Q_OBJECT

public:
    using Tracker = std::function<void(AnalyticsEvent event, const QVariantMap& properties)>;

    AppCommands(AuthState& auth, AppNotifications& notifications, UpdaterViewModel& updater, Tracker track,
                QObject* parent = nullptr);

    QAction* newItem() const { return m_newItem; }
    QAction* syncBoardItems() const { return m_syncBoardItems; }
    QAction* refreshAllBoards() const { return m_refreshAllBoards; }
    QAction* toggleSidebar() const { return m_toggleSidebar; }
    QAction* checkForUpdates() const { return m_checkForUpdates; }
    QAction* quit() const { return m_quit; }

    // The app menu ("Pellor"), then File, Boards and View.
    void populate(QMenuBar* menuBar) const;

private:
    QAction* makeAction(const QString& title, const QKeySequence& shortcut);
    void updateSignedInCommands();

    AuthState& m_auth;
    AppNotifications& m_notifications;
    UpdaterViewModel& m_updater;
    Tracker m_track;
    QAction* m_newItem;
    QAction* m_syncBoardItems;
    QAction* m_refreshAllBoards;
    QAction* m_toggleSidebar;
    QAction* m_checkForUpdates;
    QAction* m_quit;
};

} // namespace pellor

/*
 * Turns menu entries and shortcuts into requests. The constructor creates the six actions once and
 * connects each to a notification, the updater or the application; populate then only places those
 * same objects in a menu bar, so disabling or triggering one acts alike wherever it is shown. The
 * sign-in state reaches the board commands through updateSignedInCommands, at construction and on
 * each change.
 */
#include "app/AppCommands.h"

#include "account/AuthState.h"
#include "app/UpdaterViewModel.h"
#include "persistence/AppNotifications.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace pellor {

AppCommands::AppCommands(AuthState& auth, AppNotifications& notifications, UpdaterViewModel& updater, Tracker track,
                         QObject* parent)
    : QObject(parent)
    , m_auth(auth)
    , m_notifications(notifications)
    , m_updater(updater)
    , m_track(std::move(track))
{
    m_newItem = makeAction(tr("&New Item"), QKeySequence(Qt::CTRL | Qt::Key_N));
    m_syncBoardItems = makeAction(tr("&Sync Board Items"), QKeySequence(Qt::CTRL | Qt::Key_R));
    // The empty sequence leaves this command without a shortcut; its menu entry can still trigger
    // it.
    m_refreshAllBoards = makeAction(tr("&Refresh All Boards"), QKeySequence());
    m_toggleSidebar = makeAction(tr("&Toggle Sidebar"), QKeySequence(Qt::CTRL | Qt::Key_QuoteLeft));
    m_checkForUpdates = makeAction(tr("&Check for Updates…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
    m_quit = makeAction(tr("&Quit Pellor"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quit->setMenuRole(QAction::QuitRole);

    connect(m_newItem, &QAction::triggered, this,
            [this] { m_notifications.post(AppNotification::requestNewItemEditor); });
    connect(m_syncBoardItems, &QAction::triggered, this, [this] {
        // Asks again although a disabled action does not trigger, so the request does not depend
        // on the enabled flag having caught up with the sign-in state.
        if (m_auth.isLoggedIn())
            m_notifications.post(AppNotification::requestBoardRefresh);
    });
    connect(m_refreshAllBoards, &QAction::triggered, this, [this] {
        if (!m_auth.isLoggedIn())
            return;
        // The tracker may be empty, and calling an empty std::function would throw; the refresh is
        // posted either way.
        if (m_track)
            m_track(AnalyticsEvent::boardRefreshRequested, {{QStringLiteral("source"), QStringLiteral("command_menu")}});
        m_notifications.post(AppNotification::requestAllBoardsRefresh);
    });
    connect(m_toggleSidebar, &QAction::triggered, this,
            [this] { m_notifications.post(AppNotification::requestSidebarToggle); });
    // The window that shows the answer listens to the updater.
    connect(m_checkForUpdates, &QAction::triggered, this, [this] { m_updater.checkForUpdates(); });
    // Closes the windows rather than quitting outright, so a window can still refuse in its close
    // event.
    connect(m_quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);

    connect(&m_auth, &AuthState::isLoggedInChanged, this, &AppCommands::updateSignedInCommands);
    // The signal tells only of later changes, so the first state is set by hand.
    updateSignedInCommands();
}

QAction* AppCommands::makeAction(const QString& title, const QKeySequence& shortcut)
{
    auto* action = new QAction(title, this);
    action->setShortcut(shortcut);
    // Like a menu bar shared by all windows: the commands answer wherever the focus is.
    action->setShortcutContext(Qt::ApplicationShortcut);
    return action;
}

void AppCommands::updateSignedInCommands()
{
    const bool signedIn = m_auth.isLoggedIn();
    m_syncBoardItems->setEnabled(signedIn);
    m_refreshAllBoards->setEnabled(signedIn);
}

void AppCommands::populate(QMenuBar* menuBar) const
{
    QMenu* appMenu = menuBar->addMenu(tr("&Pellor"));
    appMenu->addAction(m_checkForUpdates);
    appMenu->addSeparator();
    appMenu->addAction(m_quit);

    QMenu* file = menuBar->addMenu(tr("&File"));
    file->addAction(m_newItem);
    file->addAction(m_syncBoardItems);

    QMenu* boards = menuBar->addMenu(tr("&Boards"));
    boards->addAction(m_refreshAllBoards);

    QMenu* view = menuBar->addMenu(tr("&View"));
    view->addAction(m_toggleSidebar);
}

} // namespace pellor

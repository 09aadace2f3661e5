#pragma once

#include "sidebar/SidebarMode.h"
#include "workspace/ViewMode.h"

#include <QObject>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace pellor {

class AppNotifications;
class AuthState;
class BoardViewModel;
class LocalStore;
class ModelContext;
struct Board;

// The state and start-up of the main window: which status tab the workspace
// shows, whether the sidebar is hidden, which boards it lists and whether the
// boards overview covers the window. Coming on screen it loads the boards
// from the store (a fresh store gets the local board "On My Mac") and
// selects the board chosen last time; from then on it remembers every new
// selection, routes opened addresses to the sign-in and answers the tab and
// sidebar requests.
class ContentViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(pellor::ViewMode currentView READ currentView WRITE setCurrentView NOTIFY currentViewChanged)
    Q_PROPERTY(pellor::SidebarMode sidebarMode READ sidebarMode WRITE setSidebarMode NOTIFY sidebarModeChanged)
    Q_PROPERTY(bool isSidebarHidden READ isSidebarHidden NOTIFY sidebarHiddenChanged)
    Q_PROPERTY(bool isBoardsOverviewPresented READ isBoardsOverviewPresented WRITE setBoardsOverviewPresented NOTIFY
                   boardsOverviewPresentedChanged)

public:
    struct Dependencies {
        BoardViewModel* boards = nullptr;
        AuthState* auth = nullptr;
        LocalStore* localStore = nullptr;
        ModelContext* context = nullptr;
        AppNotifications* notifications = nullptr;
        // Turns the notification feed's polling on or off; empty until the feed exists.
        std::function<void(bool enabled)> setPollingEnabled;
    };

    explicit ContentViewModel(Dependencies dependencies, QObject* parent = nullptr);

    ViewMode currentView() const { return m_currentView; }
    void setCurrentView(ViewMode view);
    SidebarMode sidebarMode() const { return m_sidebarMode; }
    void setSidebarMode(SidebarMode mode);
    bool isSidebarHidden() const { return m_isSidebarHidden; }
    bool isBoardsOverviewPresented() const { return m_isBoardsOverviewPresented; }
    void setBoardsOverviewPresented(bool presented);

    // The window came on screen: polling follows the sign-in, the start-up
    // load begins (not awaited) and from now on selections are remembered.
    void appear();

    // Boards from the store, "On My Mac" when there are none, then the saved selection.
    QCoro::Task<> loadInitialBoards();

    // A window that reports its paints lets the start-up paint first: the
    // board the user will see is read alone and painted before every other
    // board's items are read.
    void setReportsPaints(bool reports) { m_reportsPaints = reports; }
    void windowPainted();

    // Remembers the board under "selectedBoardId".
    void saveSelectedBoard(const Board& board);

    // Every address the app is asked to open goes to the sign-in, which
    // keeps only its own callback.
    void handleOpenUrl(const QString& url);

    // Shows or hides the sidebar; does nothing (false) while the overview covers it.
    bool toggleSidebar();

    // The settings store the window reads its saved orders from.
    LocalStore& localStore() const { return *m_deps.localStore; }
    // The signed-in state the rail and the sidebar follow.
    AuthState& auth() const { return *m_deps.auth; }

    // "Refresh All Boards": while signed in, the board list from the service
    // (no toasts), the boards read again, then every cloud board of the
    // sidebar's mode synced, ending with one summary toast.
    QCoro::Task<> refreshAllBoards();

    static constexpr const char* firstBoardName = "On My Mac";

signals:
    void currentViewChanged();
    void sidebarModeChanged();
    void sidebarHiddenChanged();
    void boardsOverviewPresentedChanged();
    // The start-up load began, and the boards and the selection it restores
    // are in; once per load, early when the load waits for the keychain.
    void initialLoadStarted();
    void initialLoadFinished();
    // The board the start-up shows first is in, before every board is read.
    void firstBoardShown();
    void paintedWhileLoading();
    // The window's first frame is on its way to the screen; work that the
    // first frame does not show starts from here.
    void firstPainted();

private:
    void selectionChanged();
    // Keeps this computer's cloud boards with the signed-in account: another
    // account's are cleared as at sign-out before the new one's load, and
    // signing in again reloads the board list.
    QCoro::Task<> followSignedInUser();

    Dependencies m_deps;
    ViewMode m_currentView = ViewMode::inProgress;
    SidebarMode m_sidebarMode = SidebarMode::active;
    bool m_isSidebarHidden = false;
    bool m_isBoardsOverviewPresented = false;
    bool m_isOnScreen = false;
    bool m_reportsPaints = false;
    bool m_awaitsPaint = false;
    bool m_hasPainted = false;
    bool m_signedInAgain = false; // the last sign-in replaced a session that was still signed in
    QUuid m_shownSelectionId;
};

} // namespace pellor

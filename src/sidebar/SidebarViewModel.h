#pragma once

#include "model/Board.h"
#include "sidebar/SidebarMode.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace pellor {

class AppNotifications;
class BoardViewModel;
class ModelContext;
class ToastManager;

// What the sidebar does besides showing its list: it keeps the board list
// current (when first shown, on every sign-in or sign-out, and on "Refresh
// All Boards"), carries out the new-board and join-board dialogs' results,
// selects clicked boards and starts the browser sign-in.
class SidebarViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(pellor::SidebarMode sidebarMode READ sidebarMode WRITE setSidebarMode NOTIFY sidebarModeChanged)

public:
    struct Dependencies {
        BoardViewModel* boards = nullptr;
        // The signed-in state and the browser sign-in; the app passes its AuthState's.
        std::function<bool()> isLoggedIn;
        std::function<void()> startSignIn;
        ModelContext* context = nullptr;
        ToastManager* toasts = nullptr;
        // When given, "Refresh All Boards" is answered here; leave it out
        // where the window answers the command itself.
        AppNotifications* notifications = nullptr;
        // False where the window reads the store itself as it appears: the
        // sidebar's first signed-out refresh would read every item a second time.
        bool readsStoreOnAppear = true;
    };

    explicit SidebarViewModel(Dependencies dependencies, QObject* parent = nullptr);

    // Set by the main window, which owns the mode; only read here.
    SidebarMode sidebarMode() const { return m_mode; }
    void setSidebarMode(SidebarMode mode);
    QString title() const;
    bool isLoggedIn() const;

    // The sidebar came on screen: the first refresh runs, and from now on
    // every change of the signed-in state starts another.
    void appear();
    // Signed in: the list from the service (no toasts), then the boards from
    // the store; signed out: the store only. A newer run supersedes it.
    QCoro::Task<> refreshBoardList();
    // The menu command: nothing while signed out; otherwise the list, the
    // boards, then a sync of every cloud board of the current mode.
    QCoro::Task<> refreshAllBoards();

    void selectBoard(const Board& board);
    // A local board is selected once made; a cloud board joins the list when
    // the service answers, and its failure has shown its own toast. Gives
    // why a local board could not be made (the store refused it), which the
    // form shows beside the name still typed; none otherwise.
    QCoro::Task<std::optional<QString>> createBoard(QString name, bool cloud);
    // Reports the outcome as a toast.
    QCoro::Task<> joinBoard(QString code);
    void signIn();
    // The signed-in state changed: the list refreshes (once the sidebar is shown).
    void signedInStateChanged();

    static constexpr double joinToastSeconds = 2.5;

signals:
    void sidebarModeChanged();
    void isLoggedInChanged();

private:
    QCoro::Task<> createCloudBoard(QString name);

    Dependencies m_deps;
    SidebarMode m_mode = SidebarMode::active;
    bool m_appeared = false;
    quint64 m_refreshRun = 0;
};

} // namespace pellor

#include "app/ContentViewModel.h"

#include "account/AuthState.h"
#include "api/SignalWait.h"
#include "boards/BoardViewModel.h"
#include "persistence/AppNotifications.h"
#include "persistence/LocalStore.h"
#include "persistence/LocalStoreKey.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace pellor {

ContentViewModel::ContentViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    Q_ASSERT(m_deps.boards && m_deps.auth && m_deps.localStore && m_deps.context && m_deps.notifications);
    AppNotifications* notifications = m_deps.notifications;
    connect(notifications, &AppNotifications::requestTodoTab, this, [this] { setCurrentView(ViewMode::todo); });
    connect(notifications, &AppNotifications::requestInProgressTab, this,
            [this] { setCurrentView(ViewMode::inProgress); });
    connect(notifications, &AppNotifications::requestDoneTab, this, [this] { setCurrentView(ViewMode::done); });
    connect(notifications, &AppNotifications::requestSidebarToggle, this, [this] { toggleSidebar(); });
    connect(notifications, &AppNotifications::requestAllBoardsRefresh, this, [this] { refreshAllBoards(); });

    connect(m_deps.auth, &AuthState::isLoggedInChanged, this, [this] {
        if (m_isOnScreen && m_deps.setPollingEnabled)
            m_deps.setPollingEnabled(m_deps.auth->isLoggedIn());
    });
    // Signing in again over an ended session keeps isLoggedIn true: what
    // belongs to one account follows the account, not the flag.
    connect(m_deps.auth, &AuthState::sessionChanged, this, [this] {
        m_signedInAgain = m_deps.auth->isLoggedIn();
        // New tokens over a live session: the feed is the new account's
        // from now on, and the previous one's goes at once.
        if (m_signedInAgain && m_isOnScreen && m_deps.setPollingEnabled) {
            m_deps.setPollingEnabled(false);
            m_deps.setPollingEnabled(true);
        }
    });
    connect(m_deps.auth, &AuthState::signedInUserChanged, this, [this] { followSignedInUser(); });
    connect(m_deps.boards, &BoardViewModel::selectedBoardChanged, this, &ContentViewModel::selectionChanged);
}

QCoro::Task<> ContentViewModel::refreshAllBoards()
{
    if (!m_deps.auth->isLoggedIn())
        co_return;
    QPointer<ContentViewModel> self(this);
    QPointer<BoardViewModel> boards(m_deps.boards);
    ModelContext& context = *m_deps.context;
    // The mode as the user asked, even if it changes while the list loads.
    const bool activeMode = m_sidebarMode == SidebarMode::active;
    co_await boards->refreshAllBoards(context, false);
    if (!self || !boards || !m_deps.auth->isLoggedIn())
        co_return;
    boards->loadBoards(context, true);
    co_await boards->syncAllCloudBoards(context, activeMode);
}

QCoro::Task<> ContentViewModel::followSignedInUser()
{
    AuthState& auth = *m_deps.auth;
    const std::optional<QUuid> userId = auth.signedInUserId();
    if (!userId)
        co_return; // signed out, or new tokens whose account is not known yet

    QPointer<ContentViewModel> self(this);
    QPointer<BoardViewModel> boards(m_deps.boards);
    ModelContext& context = *m_deps.context;
    LocalStore& store = *m_deps.localStore;
    const bool signedInAgain = std::exchange(m_signedInAgain, false);
    const std::optional<QUuid> holder = store.value(LocalStoreKeys::cloudDataUserId());
    // Cloud data kept from before this record existed is taken to be the
    // account the stored tokens belong to.
    const bool otherAccount = holder && *holder != *userId;
    if (otherAccount) {
        const bool cleared = co_await boards->clearCloudData(context);
        // Data the store would not give up stays the other account's.
        if (!cleared || !self || !boards || auth.signedInUserId() != userId)
            co_return;
    }
    store.set(userId, LocalStoreKeys::cloudDataUserId());

    // A sign-in from signed out already made the sidebar fetch the list.
    if (!otherAccount && !signedInAgain)
        co_return;
    if (!co_await boards->refreshAllBoards(context, false))
        co_return;
    if (!self || !boards || auth.signedInUserId() != userId)
        co_return;
    boards->loadBoards(context, true);
}

void ContentViewModel::setCurrentView(ViewMode view)
{
    if (m_currentView == view)
        return;
    m_currentView = view;
    emit currentViewChanged();
}

void ContentViewModel::setSidebarMode(SidebarMode mode)
{
    if (m_sidebarMode == mode)
        return;
    m_sidebarMode = mode;
    emit sidebarModeChanged();
}

void ContentViewModel::setBoardsOverviewPresented(bool presented)
{
    if (m_isBoardsOverviewPresented == presented)
        return;
    m_isBoardsOverviewPresented = presented;
    emit boardsOverviewPresentedChanged();
}

void ContentViewModel::appear()
{
    m_isOnScreen = true;
    // What is selected as the window appears was not chosen by the user here.
    m_shownSelectionId = m_deps.boards->selectedBoard().id;
    if (m_deps.setPollingEnabled)
        m_deps.setPollingEnabled(m_deps.auth->isLoggedIn());
    loadInitialBoards();
}

QCoro::Task<> ContentViewModel::loadInitialBoards()
{
    QPointer<ContentViewModel> self(this);
    BoardViewModel& boards = *m_deps.boards;
    ModelContext& context = *m_deps.context;
    // Read before loading: the load's own choice of a first selection is
    // remembered as it happens and would hide the user's.
    const std::optional<QUuid> savedId = m_deps.localStore->value(LocalStoreKeys::selectedBoardId());

    emit initialLoadStarted();
    if (m_reportsPaints && boards.loadBoardsShowing(savedId, context, m_deps.auth->isLoggedIn())
        && !boards.boards().isEmpty()) {
        emit firstBoardShown();
        // A window that never paints (hidden at once, say) must not hold up the load.
        m_awaitsPaint = true;
        co_await SignalWait::until(this, &ContentViewModel::paintedWhileLoading, std::chrono::milliseconds(1000));
        if (!self)
            co_return;
        m_awaitsPaint = false;
    }
    // An unreadable store is not an empty one: making "On My Mac" then would
    // add a second first board once the store reads again.
    if (!boards.loadBoards(context, m_deps.auth->isLoggedIn())) {
        emit initialLoadFinished();
        co_return;
    }

    // Until the keychain answers, the list is what a signed-out user sees:
    // it shows now, but whether the store holds no board, or the saved one
    // is gone, is decided once the sign-in is known.
    AuthState& auth = *m_deps.auth;
    const bool waitsForSignIn = !auth.storedSignInRead().isOpen();
    if (waitsForSignIn) {
        emit initialLoadFinished();
        co_await auth.storedSignInRead();
        if (!self)
            co_return;
        if (auth.isLoggedIn() && !boards.loadBoards(context, true))
            co_return;
    }

    if (boards.boards().isEmpty()) {
        // A store that refuses it has shown why; the list stays empty.
        const BoardViewModel::LocalBoardCreation first
            = boards.createLocalBoard(QString::fromUtf8(firstBoardName), context);
        if (first.board) {
            co_await boards.selectBoard(*first.board, context);
            if (!self)
                co_return;
        }
    }

    if (savedId) {
        const QList<Board> listed = boards.boards();
        const auto saved = std::find_if(listed.begin(), listed.end(), [&](const Board& board) { return board.id == *savedId; });
        if (saved != listed.end()) {
            co_await boards.selectBoard(*saved, context);
            if (!self)
                co_return;
        }
    }
    if (!waitsForSignIn)
        emit initialLoadFinished();
}

void ContentViewModel::windowPainted()
{
    // On a later turn: the paint pass ends by sending the frame to the screen.
    if (!m_hasPainted) {
        m_hasPainted = true;
        QTimer::singleShot(0, this, &ContentViewModel::firstPainted);
    }
    if (!m_awaitsPaint)
        return;
    m_awaitsPaint = false;
    QTimer::singleShot(0, this, &ContentViewModel::paintedWhileLoading);
}

void ContentViewModel::saveSelectedBoard(const Board& board)
{
    m_deps.localStore->set(std::optional<QUuid>(board.id), LocalStoreKeys::selectedBoardId());
}

void ContentViewModel::selectionChanged()
{
    if (!m_isOnScreen)
        return;
    const Board& selected = m_deps.boards->selectedBoard();
    if (selected.id == m_shownSelectionId)
        return;
    m_shownSelectionId = selected.id;
    saveSelectedBoard(selected);
}

void ContentViewModel::handleOpenUrl(const QString& url)
{
    m_deps.auth->handleOpenURL(url);
}

bool ContentViewModel::toggleSidebar()
{
    if (m_isBoardsOverviewPresented)
        return false;
    m_isSidebarHidden = !m_isSidebarHidden;
    emit sidebarHiddenChanged();
    return true;
}

} // namespace pellor

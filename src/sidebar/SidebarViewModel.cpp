/*
 * Carries out the sidebar's actions by handing them to the board engine, with the store context
 * passed along on each call. Work that waits for the service runs as coroutines, which check after
 * a wait that this object still exists before they touch its members. The call to appear starts
 * the first refresh and allows signedInStateChanged to start later ones. Overlapping list
 * refreshes are told apart by a run number.
 */
#include "sidebar/SidebarViewModel.h"

#include "api/ApiError.h"
#include "boards/BoardViewModel.h"
#include "boards/ToastManager.h"
#include "persistence/AppNotifications.h"

#include <QPointer>

namespace pellor {

SidebarViewModel::SidebarViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(dependencies)
{
    // These four are used without further checks; startSignIn and notifications may be left out.
    Q_ASSERT(m_deps.boards && m_deps.isLoggedIn && m_deps.context && m_deps.toasts);
    if (m_deps.notifications)
        connect(m_deps.notifications, &AppNotifications::requestAllBoardsRefresh, this, [this] { refreshAllBoards(); });
}

void SidebarViewModel::setSidebarMode(SidebarMode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit sidebarModeChanged();
}

QString SidebarViewModel::title() const
{
    return m_mode == SidebarMode::active ? tr("Boards") : tr("Archived");
}

bool SidebarViewModel::isLoggedIn() const
{
    return m_deps.isLoggedIn();
}

void SidebarViewModel::signedInStateChanged()
{
    // isLoggedIn asks the dependency each time, so the state must have changed before this is
    // called.
    emit isLoggedInChanged();
    if (m_appeared)
        refreshBoardList();
}

void SidebarViewModel::appear()
{
    if (m_appeared)
        return;
    // Set before the early return, so that a later sign-in refreshes the list even when the first
    // load is skipped.
    m_appeared = true;
    if (!isLoggedIn() && !m_deps.readsStoreOnAppear)
        return;
    refreshBoardList();
}

QCoro::Task<> SidebarViewModel::refreshBoardList()
{
    // If run 1 is waiting when a sign-out starts run 2, run 1 wakes to find 2 in m_refreshRun and
    // stops without loading.
    const quint64 run = ++m_refreshRun;
    QPointer<SidebarViewModel> self(this);
    BoardViewModel& boards = *m_deps.boards;
    ModelContext& context = *m_deps.context;
    if (isLoggedIn()) {
        co_await boards.refreshAllBoards(context, false);
        // A sign-in or sign-out meanwhile started a newer run, which loads for itself.
        if (!self || run != m_refreshRun)
            co_return;
    }
    boards.loadBoards(context, isLoggedIn());
}

QCoro::Task<> SidebarViewModel::refreshAllBoards()
{
    if (!isLoggedIn())
        co_return;
    // The object may be destroyed during the wait, so this guard is tested before m_mode or the
    // signed-in state is read.
    QPointer<SidebarViewModel> self(this);
    BoardViewModel& boards = *m_deps.boards;
    ModelContext& context = *m_deps.context;
    co_await boards.refreshAllBoards(context, false);
    if (!self)
        co_return;
    boards.loadBoards(context, isLoggedIn());
    // The mode as it is now, after the list came back.
    const bool active = m_mode == SidebarMode::active;
    co_await boards.syncAllCloudBoards(context, active);
}

void SidebarViewModel::selectBoard(const Board& board)
{
    m_deps.boards->selectBoard(board, *m_deps.context);
}

// The name is taken by value, so the coroutine keeps its own copy while it waits.
QCoro::Task<std::optional<QString>> SidebarViewModel::createBoard(QString name, bool cloud)
{
    if (cloud) {
        // Not awaited: the dialog closes at once and the board appears when the service answers.
        createCloudBoard(name);
        // No value means only that there is nothing to show in the form; the cloud board may still
        // fail later.
        co_return std::nullopt;
    }
    BoardViewModel& boards = *m_deps.boards;
    ModelContext& context = *m_deps.context;
    const BoardViewModel::LocalBoardCreation created = boards.createLocalBoard(name, context);
    if (!created.board)
        co_return created.failure;
    co_await boards.selectBoard(*created.board, context);
    co_return std::nullopt;
}

QCoro::Task<> SidebarViewModel::createCloudBoard(QString name)
{
    // createBoard does not await this task, so an exception leaving it would reach no handler.
    try {
        co_await m_deps.boards->createCloudBoard(name, *m_deps.context);
    } catch (...) {
        // The engine has already shown the failure.
    }
}

QCoro::Task<> SidebarViewModel::joinBoard(QString code)
{
    // Copied before the wait; nothing after it reads a member of this object.
    ToastManager* toasts = m_deps.toasts;
    try {
        co_await m_deps.boards->joinBoard(code, *m_deps.context);
        toasts->showSuccess(tr("Joined board successfully"), joinToastSeconds);
    } catch (const ApiError& error) {
        toasts->showError(error.description(), joinToastSeconds);
    } catch (const std::exception& error) {
        toasts->showError(QString::fromUtf8(error.what()), joinToastSeconds);
    }
}

void SidebarViewModel::signIn()
{
    // Calling an empty std::function would throw, so without a handler the click does nothing.
    if (m_deps.startSignIn)
        m_deps.startSignIn();
}

} // namespace pellor

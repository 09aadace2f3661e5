/*
 * Resolves a notification to its board and moves the app there. select() checks the board
 * reference, finds the board through lookupBoard(), closes the popover, waits for the board to be
 * selected and only then asks for a tab and flashes the item. Both failures return before the
 * popover is closed, so the user sees the toast with the feed still open.
 */
#include "feed/NotificationRouter.h"

#include "api/ApiError.h"
#include "boards/BoardViewModel.h"
#include "boards/ToastManager.h"
#include "feed/NotificationPreview.h"
#include "feed/NotificationViewModel.h"
#include "persistence/AppNotifications.h"
#include "persistence/LocalDataService.h"

namespace pellor {

NotificationRouter::NotificationRouter(Dependencies dependencies)
    : m_deps(std::move(dependencies))
{
}

std::optional<Board> NotificationRouter::lookupBoard(const QUuid& boardId) const
{
    for (const Board& board : m_deps.boards->boards()) {
        if (board.id == boardId)
            return board;
    }
    QList<Board> stored;
    try {
        stored = LocalDataService::fetchBoards(*m_deps.context);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    for (const Board& board : stored) {
        if (board.id == boardId) {
            // With the board in the engine's list, the next lookup of this id can end in the first
            // loop without reading the store.
            m_deps.boards->upsertBoard(board);
            return board;
        }
    }
    return std::nullopt;
}

std::optional<QString> NotificationRouter::boardName(const NotificationItem& item) const
{
    if (!item.boardId)
        return std::nullopt;
    std::optional<Board> board = lookupBoard(*item.boardId);
    // The lookup may just have added the board, so the list is asked once more and its entry, if
    // there is one, replaces the copy found above.
    if (std::optional<Board> inEngine = m_deps.boards->board(*item.boardId))
        board = std::move(inEngine);
    if (!board)
        return std::nullopt;
    const QString name = trimmedText(board->name);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QCoro::Task<bool> NotificationRouter::select(NotificationItem item, std::optional<NotificationItemDetails> details)
{
    if (!item.boardId) {
        m_deps.toasts->showError(QStringLiteral("This notification is missing a board reference."), errorToastSeconds);
        co_return false;
    }
    const std::optional<Board> board = lookupBoard(*item.boardId);
    // Details the caller already holds are used as they are; the store is read only when it passed
    // none.
    if (!details)
        details = NotificationPreview::fetchDetails(item, *m_deps.context);
    if (!board) {
        m_deps.toasts->showError(QStringLiteral("We couldn't find that board locally yet."), errorToastSeconds);
        co_return false;
    }
    // Everything the rest needs is copied out: the popover and its rows may
    // be gone once the selection has been made.
    const Dependencies deps = m_deps;
    deps.feed->setPopoverPresented(false);
    // The board, the item and the details are held by value in the coroutine's frame, so they
    // outlast the row that started the selection.
    co_await deps.boards->selectBoard(*board, *deps.context);

    // This type ends at the settings: no tab is requested and no item flashed, even if the
    // notification carries an item id.
    if (item.type.kind() == NotificationType::Kind::boardMemberJoined) {
        if (deps.openBoardSettingsUsers)
            deps.openBoardSettingsUsers();
        co_return true;
    }
    // Without details the status is unknown and no tab is requested, but the flash below still
    // goes by the item id alone.
    if (details) {
        switch (details->status) {
        case ItemStatus::todo:
            deps.notifications->post(AppNotification::requestTodoTab);
            break;
        case ItemStatus::inProgress:
            deps.notifications->post(AppNotification::requestInProgressTab);
            break;
        case ItemStatus::done:
            deps.notifications->post(AppNotification::requestDoneTab);
            break;
        }
    }
    if (item.itemId)
        deps.boards->flashItem(*item.itemId);
    co_return true;
}

} // namespace pellor

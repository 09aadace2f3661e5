#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "model/RemoteBoard.h"
#include "persistence/LocalBoard.h"
#include "persistence/LocalDataService.h"
#include "persistence/ModelContext.h"

#include <QPointer>

#include <algorithm>

namespace pellor {

QCoro::Task<> BoardViewModel::createCloudBoard(QString name, ModelContext& context)
{
    RemoteBoard created;
    std::exception_ptr failure;
    const quint64 session = m_signOutCount;
    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    try {
        created = co_await m_boardRepo.createBoard(name);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || store.expired())
        co_return; // the window closed meanwhile: the next refresh of the board list brings it
    // Signed out while the answer was on its way: the board belongs to the
    // account that left; nothing of it is stored, listed or announced.
    if (session != m_signOutCount)
        co_return;
    if (failure) {
        // No board exists yet, so there is no access to check.
        showErrorToast(errorDescription(failure), 4.0);
        std::rethrow_exception(failure);
    }

    const Board board = created.toBoard();
    try {
        context.insert(LocalBoard::fromBoard(board));
    } catch (...) {
        // The service has the board; the next board list refresh stores it.
    }
    // Appended when unknown; a refresh that listed it meanwhile is not doubled.
    upsertBoard(board);

    showSuccessToast(QStringLiteral("Created board \"%1\"").arg(name), 2.5);
    track(AnalyticsEvent::boardCreated, {{QStringLiteral("storage"), storageName(true)}});
}

QCoro::Task<> BoardViewModel::joinBoard(QString code, ModelContext& context)
{
    // A wrong or used code comes back as the service's error, unchanged.
    const quint64 session = m_signOutCount;
    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    const RemoteBoard joined = co_await m_boardRepo.joinBoard(code);
    if (!self || store.expired())
        co_return; // the window closed meanwhile: the next refresh of the board list brings it
    if (session != m_signOutCount)
        co_return; // signed out meanwhile: the board belongs to the account that left
    Board board = joined.toBoard();

    bool alreadyStored = false;
    try {
        alreadyStored = LocalDataService::localBoardExists(board.id, context);
    } catch (...) {
        alreadyStored = false;
    }

    if (alreadyStored) {
        LocalDataService::updateLocalBoard(board, context);
        showInfoToast(QStringLiteral("Board already exists locally. Selecting it instead."), 2.5);
        // The service's values replace the board's own; what it holds besides
        // (items, members, usage) stays until the selection reloads it.
        if (const std::optional<Board> held = this->board(board.id)) {
            board.items = held->items;
            board.users = held->users;
            board.userEntitlement = held->userEntitlement;
            board.entitlements = held->entitlements;
            board.boardOwner = held->boardOwner;
        }
    } else {
        try {
            context.insert(LocalBoard::fromBoard(board));
        } catch (...) {
            // The service has the board; the next board list refresh stores it.
        }
    }

    upsertBoard(board);
    ensureValidSelection();
    track(AnalyticsEvent::boardJoined,
          {{QStringLiteral("storage"), storageName(true)},
           {QStringLiteral("result"), alreadyStored ? QStringLiteral("existing_local") : QStringLiteral("joined")}});

    if (alreadyStored) {
        if (const std::optional<Board> held = this->board(board.id))
            co_await selectBoard(*held, context);
    }
}

QCoro::Task<> BoardViewModel::removeMember(QUuid userId, Board board, ModelContext& context)
{
    std::exception_ptr failure;
    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    try {
        co_await m_boardRepo.removeUser(board.id, userId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || store.expired())
        co_return; // the window closed meanwhile
    if (failure) {
        co_await handleBoardAccessError(failure, board.id, context);
        std::rethrow_exception(failure);
    }

    const auto withoutMember = [&](Board& held) {
        held.users.removeIf([&](const BoardUser& user) { return user.userId == userId; });
    };
    QList<Board> boards = m_boards;
    const auto listed = std::find_if(boards.begin(), boards.end(), [&](const Board& b) { return b.id == board.id; });
    if (listed != boards.end()) {
        withoutMember(*listed);
        setBoards(std::move(boards));
    }
    if (m_selectedBoard.id == board.id) {
        Board selected = m_selectedBoard;
        withoutMember(selected);
        setSelectedBoard(selected);
    }

    try {
        co_await loadBoardDetails(board.id);
    } catch (...) {
        // The member is gone on the service; the figures refresh next time.
    }
}

QCoro::Task<> BoardViewModel::transferOwnership(Board board, QUuid newOwnerId, ModelContext& context)
{
    std::exception_ptr failure;
    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    try {
        co_await m_boardRepo.transferOwnership(board.id, newOwnerId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || store.expired())
        co_return; // the window closed meanwhile
    if (failure) {
        co_await handleBoardAccessError(failure, board.id, context);
        std::rethrow_exception(failure);
    }

    // Roles change only through the service's own account of the board.
    try {
        co_await loadBoardDetails(board.id);
    } catch (...) {
    }
}

} // namespace pellor

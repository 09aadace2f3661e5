#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "persistence/LocalBoard.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalItem.h"
#include "persistence/LocalStore.h"
#include "persistence/LocalStoreKey.h"
#include "persistence/ModelContext.h"

#include <QHash>

#include <algorithm>

namespace pellor {

std::optional<QList<Board>> BoardViewModel::fetchListedBoards(ModelContext& context, bool isLoggedIn)
{
    QList<Board> stored;
    try {
        stored = LocalDataService::fetchBoards(context);
    } catch (...) {
        // An unreadable store is not an empty one: keep what is listed, and
        // let the caller see the failure rather than create a first board.
        return std::nullopt;
    }
    // The store holds every board this computer keeps, cloud boards left out
    // of the list or not: the quick-capture choice goes only with its board.
    validateQuickCaptureBoard(stored);
    if (!isLoggedIn)
        stored.removeIf([](const Board& board) { return board.syncWithServer; });
    return stored;
}

bool BoardViewModel::loadBoards(ModelContext& context, bool isLoggedIn)
{
    const std::optional<QList<Board>> stored = fetchListedBoards(context, isLoggedIn);
    if (!stored)
        return false;
    setBoards(makeBoards(*stored, context));
    setHighlightedBoards(m_localStore->value(LocalStoreKeys::highlightedBoards()));
    ensureValidSelection();
    return true;
}

bool BoardViewModel::loadBoardsShowing(const std::optional<QUuid>& preferredId, ModelContext& context, bool isLoggedIn)
{
    const std::optional<QList<Board>> stored = fetchListedBoards(context, isLoggedIn);
    if (!stored)
        return false;
    setBoards(makeBoards(*stored, context, false));
    setHighlightedBoards(m_localStore->value(LocalStoreKeys::highlightedBoards()));
    const auto preferred = std::find_if(m_boards.cbegin(), m_boards.cend(),
                                        [&](const Board& listed) { return listed.id == preferredId; });
    if (preferred != m_boards.cend() && preferred->id != m_selectedBoard.id)
        setSelectedBoard(*preferred);
    ensureValidSelection();
    const bool selectionListed = std::any_of(m_boards.cbegin(), m_boards.cend(),
                                             [&](const Board& listed) { return listed.id == m_selectedBoard.id; });
    if (selectionListed)
        loadItems(m_selectedBoard.id, context);
    return true;
}

QList<Board> BoardViewModel::makeBoards(const QList<Board>& storedBoards, ModelContext& context)
{
    return makeBoards(storedBoards, context, true);
}

QList<Board> BoardViewModel::makeBoards(const QList<Board>& storedBoards, ModelContext& context, bool readsItems)
{
    // Members are not stored; they come with a board's details, so a reload
    // keeps the ones already held.
    QHash<QUuid, QList<BoardUser>> membersById;
    for (const Board& board : std::as_const(m_boards)) {
        if (!membersById.contains(board.id))
            membersById.insert(board.id, board.users);
    }

    QList<Board> boards;
    boards.reserve(storedBoards.size());
    for (Board board : storedBoards) {
        if (readsItems)
            board.items = loadStoredItems(board.id, context);
        const QList<BoardUser> members = membersById.value(board.id);
        if (!members.isEmpty())
            board.users = members;
        boards.append(std::move(board));
    }
    return boards;
}

QList<Item> BoardViewModel::loadStoredItems(const QUuid& boardId, ModelContext& context)
{
    // Soft-deleted items wait in the store for the next sync; they are never shown.
    return LocalDataService::fetchShownItems(boardId, context);
}

std::optional<Board> BoardViewModel::loadItems(const QUuid& boardId, ModelContext& context)
{
    std::optional<Board> found = board(boardId);
    if (!found)
        return std::nullopt;
    return loadItemsInto(std::move(*found), context);
}

Board BoardViewModel::loadItemsInto(Board board, ModelContext& context)
{
    board.items = loadStoredItems(board.id, context);
    upsertBoard(board);
    return board;
}

BoardViewModel::LocalBoardCreation BoardViewModel::createLocalBoard(const QString& name, ModelContext& context)
{
    Board board;
    board.id = QUuid::createUuid();
    board.name = name;
    board.createdAt = QDateTime::currentDateTimeUtc();
    board.updatedAt = board.createdAt;
    board.syncWithServer = false;
    board.createdBy = QStringLiteral("n/a");
    board.isActive = true;
    board.revision = 0;

    try {
        context.insert(LocalBoard::fromBoard(board));
    } catch (...) {
        // A board the store refused would be gone at the next launch: it is
        // neither listed nor announced, and the caller keeps what was typed.
        const QString failure = errorDescription(std::current_exception());
        showErrorToast(QStringLiteral("Couldn't create board \"%1\". ").arg(name) + failure, 4.0);
        return {std::nullopt, failure};
    }

    QList<Board> boards = m_boards;
    boards.append(board);
    setBoards(std::move(boards));
    upsertBoard(board);

    showSuccessToast(QStringLiteral("Created board \"%1\"").arg(name), 2.5);
    track(AnalyticsEvent::boardCreated, {{QStringLiteral("storage"), storageName(false)}});
    return {board, QString()};
}

} // namespace pellor

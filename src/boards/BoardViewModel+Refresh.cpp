#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "model/RemoteBoard.h"
#include "persistence/LocalBoard.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalStore.h"
#include "persistence/LocalStoreKey.h"
#include "persistence/ModelContext.h"
#include "persistence/RevisionHighlightController.h"

namespace pellor {

void BoardViewModel::noteBoardRemoved(const QUuid& boardId)
{
    m_removedBoards.insert(boardId, ++m_removalSerial);
}

bool BoardViewModel::removedSince(const QUuid& boardId, quint64 serial) const
{
    return m_removedBoards.value(boardId, 0) > serial;
}

QCoro::Task<bool> BoardViewModel::refreshAllBoards(ModelContext& context, bool showToast)
{
    const quint64 session = m_signOutCount;
    const quint64 removalsBefore = m_removalSerial;

    QList<Board> listed;
    std::exception_ptr failure;
    try {
        const QList<RemoteBoard> remote = co_await m_boardRepo.fetchBoards();
        listed.reserve(remote.size());
        for (const RemoteBoard& board : remote)
            listed.append(board.toBoard());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A failed fetch says nothing about which boards exist: nothing is
        // created or removed.
        if (showToast)
            showErrorToast(errorDescription(failure), 4.0);
        co_return false;
    }
    if (session != m_signOutCount)
        co_return false; // signed out while the list was on its way: its boards must not come back

    // A board removed here while the list was on its way (deleted, revoked)
    // stays removed even though the list still had it.
    listed.removeIf([&](const Board& board) { return removedSince(board.id, removalsBefore); });

    QSet<QUuid> listedIds;
    for (const Board& board : std::as_const(listed))
        listedIds.insert(board.id);

    QList<QUuid> dropped;
    QList<Board> stored;
    try {
        context.transaction([&] {
            for (const Board& board : std::as_const(listed)) {
                if (LocalDataService::localBoardExists(board.id, context))
                    LocalDataService::updateLocalBoard(board, context);
                else
                    context.insert(LocalBoard::fromBoard(board));
            }
            for (const Board& board : LocalDataService::fetchCloudBoards(context)) {
                if (!listedIds.contains(board.id)) {
                    LocalDataService::deleteLocalBoard(board.id, context);
                    dropped.append(board.id);
                }
            }
            stored = LocalDataService::fetchBoards(context);
        });
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (showToast)
            showErrorToast(errorDescription(failure), 4.0);
        co_return false;
    }

    for (const QUuid& boardId : std::as_const(dropped))
        m_revisionHighlightController->removeCheckpoint(boardId);

    setBoards(makeBoards(stored, context));
    setHighlightedBoards(m_localStore->value(LocalStoreKeys::highlightedBoards()));
    ensureValidSelection();

    if (showToast)
        showSuccessToast(QStringLiteral("Boards refreshed"), 2.5);
    co_return true;
}

QCoro::Task<> BoardViewModel::syncAllCloudBoards(ModelContext& context, bool isActive)
{
    QList<QUuid> boardIds;
    for (const Board& board : std::as_const(m_boards)) {
        if (board.syncWithServer && board.isActive == isActive)
            boardIds.append(board.id);
    }
    if (boardIds.isEmpty()) {
        showInfoToast(QStringLiteral("No cloud boards to sync."), 2.5);
        co_return;
    }

    int failed = 0;
    for (const QUuid& boardId : std::as_const(boardIds)) {
        // Each sync takes the board as it is by then; one removed meanwhile counts as failed.
        const std::optional<Board> current = board(boardId);
        if (!current || !co_await syncBoard(*current, context, false))
            ++failed;
    }

    if (failed == 0)
        showSuccessToast(QStringLiteral("Synced all cloud boards"), 2.5);
    else if (failed == boardIds.size())
        showErrorToast(QStringLiteral("Failed to sync cloud boards"), 4.0);
    else
        showErrorToast(QStringLiteral("Some boards failed to sync"), 4.0);
    updateShouldHighlightRefresh();
}

QCoro::Task<> BoardViewModel::clearCloudDataAfterSignOut(ModelContext& context)
{
    ++m_signOutCount; // answers still on their way belong to the old session
    m_settledDeletions.clear();

    QSet<QUuid> cloudBoards;
    for (const Board& board : std::as_const(m_boards)) {
        if (board.syncWithServer)
            cloudBoards.insert(board.id);
    }

    // The stored cloud boards go with every item, unsynced ones included:
    // they belong to the account that just signed out.
    LocalDataService::deleteCloudBoards(context, [this](const QString& message) { showErrorToast(message, 4.0); });

    QList<Board> remaining = m_boards;
    remaining.removeIf([&](const Board& board) { return cloudBoards.contains(board.id); });
    if (remaining.size() != m_boards.size())
        setBoards(std::move(remaining));

    m_revisionHighlightController->removeAllCheckpoints();

    if (cloudBoards.isEmpty())
        setHighlightedBoards({});
    else
        setHighlightedBoards(m_highlightedBoards - cloudBoards);

    if (!m_boards.isEmpty()) {
        setSelectedBoard(Board(m_boards.first()));
        loadItems(m_boards.first().id, context);
    } else {
        m_localStore->remove(LocalStoreKeys::selectedBoardId().name);
    }
    updateShouldHighlightRefresh();
    showSuccessToast(QStringLiteral("Signed out. Local sync data cleared."), 4.0);
    co_return;
}

} // namespace pellor

#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "model/RemoteBoard.h"
#include "persistence/LocalBoard.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalStore.h"
#include "persistence/LocalStoreKey.h"
#include "persistence/ModelContext.h"
#include "persistence/RevisionHighlightController.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace pellor {

void BoardViewModel::noteBoardRemoved(const QUuid& boardId, BoardRemoval why)
{
    m_removedBoards.insert(boardId, RemovedBoard{++m_removalSerial, why});
    if (isQuickCaptureBoard(boardId))
        setQuickCaptureBoardId(std::nullopt);
}

bool BoardViewModel::removedSince(const QUuid& boardId, quint64 serial) const
{
    return removalSince(boardId, serial).has_value();
}

std::optional<BoardViewModel::BoardRemoval> BoardViewModel::removalSince(const QUuid& boardId, quint64 serial) const
{
    const auto removed = m_removedBoards.constFind(boardId);
    if (removed == m_removedBoards.cend() || removed->serial <= serial)
        return std::nullopt;
    return removed->why;
}

QCoro::Task<bool> BoardViewModel::refreshAllBoards(ModelContext& context, bool showToast)
{
    // A sync of all boards that follows reports what this refresh removes.
    m_revokedSinceSummary.clear();
    const quint64 session = m_signOutCount;
    const quint64 removalsBefore = m_removalSerial;
    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();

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
    if (!self || store.expired())
        co_return false; // the window closed while the list was on its way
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

    // A board the user had on screen that the service no longer lists was
    // taken from them: it goes with the same notice as when a sync finds it
    // revoked.
    QStringList removedNames;
    for (const QUuid& boardId : std::as_const(dropped)) {
        m_revisionHighlightController->removeCheckpoint(boardId);
        noteBoardRemoved(boardId, BoardRemoval::revoked);
        if (const std::optional<Board> shown = board(boardId))
            removedNames.append(shown->name);
    }

    setBoards(makeBoards(stored, context));
    setHighlightedBoards(m_localStore->value(LocalStoreKeys::highlightedBoards()));
    for (const QUuid& boardId : std::as_const(dropped))
        clearHighlight(boardId);
    ensureValidSelection();
    if (!removedNames.isEmpty()) {
        m_revokedSinceSummary += removedNames;
        showInfoToast(revokedBoardsNotice(removedNames), 4.0);
    }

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
        // The board list's refresh may just have taken the last one away:
        // its notice would be replaced, so this one names it.
        const QStringList revoked = std::exchange(m_revokedSinceSummary, {});
        if (revoked.isEmpty())
            showInfoToast(QStringLiteral("No cloud boards to sync."), 2.5);
        else
            showInfoToast(QStringLiteral("No cloud boards to sync. ") + revokedBoardsNotice(revoked), 4.0);
        co_return;
    }

    int failed = 0;
    // A failure for lack of room says why, and what to do.
    QString fullDisk;
    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    for (const QUuid& boardId : std::as_const(boardIds)) {
        // Each sync takes the board as it is by then; one removed meanwhile counts as failed.
        const std::optional<Board> current = board(boardId);
        const bool synced = current && co_await syncBoard(*current, context, false);
        if (!self || store.expired())
            co_return; // the window closed meanwhile
        if (!synced) {
            ++failed;
            if (const auto refused = m_syncsRefusedForRoom.constFind(boardId); refused != m_syncsRefusedForRoom.cend())
                fullDisk = *refused;
        }
    }

    // The one toast also names every board taken away since the list was
    // refreshed, whose own notice it would otherwise replace.
    const QStringList revoked = std::exchange(m_revokedSinceSummary, {});
    const auto withNotice = [&](const QString& summary) {
        return revoked.isEmpty() ? summary : summary + QStringLiteral(". ") + revokedBoardsNotice(revoked);
    };
    const auto failedWith = [&](const QString& summary) {
        return withNotice(fullDisk.isEmpty() ? summary : summary + QStringLiteral(". ") + fullDisk);
    };
    const int revokedHere = static_cast<int>(std::count_if(boardIds.cbegin(), boardIds.cend(), [&](const QUuid& id) {
        return !board(id).has_value() && m_removedBoards.contains(id);
    }));
    if (failed == 0)
        showSuccessToast(withNotice(QStringLiteral("Synced all cloud boards")), revoked.isEmpty() ? 2.5 : 4.0);
    else if (failed == revokedHere && !revoked.isEmpty())
        showInfoToast(revokedBoardsNotice(revoked), 4.0);
    else if (failed == boardIds.size())
        showErrorToast(failedWith(QStringLiteral("Failed to sync cloud boards")), 4.0);
    else
        showErrorToast(failedWith(QStringLiteral("Some boards failed to sync")), 4.0);
    updateShouldHighlightRefresh();
}

int BoardViewModel::unsyncedCloudChangeCount(ModelContext& context) const
{
    int count = 0;
    try {
        for (const Board& board : LocalDataService::fetchCloudBoards(context))
            count += static_cast<int>(LocalDataService::fetchUnsyncedItems(board.id, context).size());
        count += LocalDataService::countMovesBetweenCloudBoards(context);
    } catch (...) {
        // An unreadable store cannot say: count what it cannot read as at risk.
        return std::max(count, 1);
    }
    return count;
}

int BoardViewModel::unsyncedMovesKeptHereCount(ModelContext& context) const
{
    int count = 0;
    try {
        QSet<QUuid> localBoards;
        QList<Board> cloudBoards;
        for (const Board& board : LocalDataService::fetchBoards(context)) {
            if (board.syncWithServer)
                cloudBoards.append(board);
            else
                localBoards.insert(board.id);
        }
        for (const Board& board : std::as_const(cloudBoards)) {
            const QHash<QUuid, LocalDataService::PendingChange> changes
                = LocalDataService::fetchPendingChanges(board.id, context);
            // Off the cloud: the copy is on the local board already, while
            // the cloud board's row still waits to be deleted there.
            for (const PendingMove& move : LocalDataService::fetchPendingMoves(board.id, context)) {
                if (move.copyId && changes.contains(move.itemId)
                    && LocalDataService::fetchLocalItem(*move.copyId, context))
                    ++count;
            }
            // Onto the cloud: the row goes back to its local board when the
            // cloud board's rows go, unless that board or the row is gone.
            for (const LocalDataService::PendingChange& change : changes) {
                if (change.movedFrom && localBoards.contains(change.movedFrom->boardId)
                    && !LocalDataService::fetchLocalItem(change.movedFrom->id, context))
                    ++count;
            }
        }
    } catch (...) {
        return 0; // nothing known to be kept
    }
    return count;
}

QCoro::Task<int> BoardViewModel::uploadUnsyncedCloudChanges(ModelContext& context)
{
    // A change whose request is out is stored already, waiting for upload:
    // once its answer is in, what is still waiting goes up with the rest.
    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    co_await waitForItemOperations();
    // Gone meanwhile (the window closed), the engine cannot count what
    // waits in the store: it counts as at risk, as when the store cannot be read.
    if (!self || store.expired())
        co_return 1;
    // A sync may hand a change on to another board (a move it settles takes
    // the item's unsent change along): that board goes up in a round more.
    constexpr int rounds = 3;
    QHash<QUuid, int> changesSynced;
    for (int round = 0; round < rounds; ++round) {
        QList<std::pair<Board, int>> pending;
        try {
            // Boards holding changes, or moves off them the service has not
            // confirmed, that a sync has not already left as they are.
            for (const Board& stored : LocalDataService::fetchCloudBoards(context)) {
                const int changes = int(LocalDataService::fetchUnsyncedItems(stored.id, context).size()
                                        + LocalDataService::fetchPendingMoves(stored.id, context).size());
                if (changes > 0 && changesSynced.value(stored.id, -1) != changes)
                    pending.append({board(stored.id).value_or(stored), changes});
            }
        } catch (...) {
            co_return unsyncedCloudChangeCount(context);
        }
        if (pending.isEmpty())
            break;
        for (const auto& [board, changes] : std::as_const(pending)) {
            co_await syncBoard(board, context, false);
            if (!self || store.expired())
                co_return 1;
            changesSynced.insert(board.id, changes);
        }
    }
    co_return unsyncedCloudChangeCount(context);
}

QCoro::Task<> BoardViewModel::clearCloudDataAfterSignOut(ModelContext& context)
{
    // A failed clear has said so; it must not be covered by a word of success.
    if (co_await clearCloudData(context))
        showSuccessToast(QStringLiteral("Signed out. Local sync data cleared."), 4.0);
}

QCoro::Task<bool> BoardViewModel::clearCloudData(ModelContext& context)
{
    ++m_signOutCount; // answers still on their way belong to the old session
    m_settledDeletions.clear();
    m_changesGivenWay.clear();

    QSet<QUuid> cloudBoards;
    for (const Board& board : std::as_const(m_boards)) {
        if (board.syncWithServer)
            cloudBoards.insert(board.id);
    }

    // The stored cloud boards go with every item, unsynced ones included:
    // they belong to the account that just signed out. When the store
    // refuses, they stay, and so do the record of whose they are and their
    // checkpoints: the next account to sign in clears them again, rather
    // than taking them for its own.
    QSet<QUuid> givenBack;
    const bool cleared = LocalDataService::deleteCloudBoards(
        context,
        [this](const QString& message) {
            showErrorToast(QStringLiteral("Couldn't clear the cloud boards from this computer. ") + message, 4.0);
        },
        &givenBack);

    QList<Board> remaining = m_boards;
    remaining.removeIf([&](const Board& board) { return cloudBoards.contains(board.id); });
    if (remaining.size() != m_boards.size())
        setBoards(std::move(remaining));

    if (cleared) {
        m_revisionHighlightController->removeAllCheckpoints();
        m_localStore->remove(LocalStoreKeys::cloudDataUserId().name);
        // Only local boards are left on this computer, and all of them are listed.
        if (m_quickCaptureBoardId
            && std::none_of(m_boards.cbegin(), m_boards.cend(),
                            [&](const Board& board) { return board.id == *m_quickCaptureBoardId; }))
            setQuickCaptureBoardId(std::nullopt);
    }

    if (cloudBoards.isEmpty())
        setHighlightedBoards({});
    else
        setHighlightedBoards(m_highlightedBoards - cloudBoards);

    // Items moved onto a cloud board that the service never took are back where they came from.
    for (const QUuid& localId : std::as_const(givenBack))
        loadItems(localId, context);
    if (!m_boards.isEmpty()) {
        setSelectedBoard(Board(m_boards.first()));
        loadItems(m_boards.first().id, context);
    } else {
        m_localStore->remove(LocalStoreKeys::selectedBoardId().name);
    }
    updateShouldHighlightRefresh();
    co_return cleared;
}

} // namespace pellor

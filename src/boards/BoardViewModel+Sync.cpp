#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalItem.h"
#include "persistence/ModelContext.h"
#include "persistence/RevisionHighlightController.h"
#include "persistence/StorePredicate.h"

#include <QHash>

namespace pellor {

namespace {

bool sameStoredItem(const LocalItem& a, const LocalItem& b)
{
    return a.id == b.id && a.content == b.content && a.status == b.status && a.boardId == b.boardId
           && a.createdBy == b.createdBy && a.assignee == b.assignee && a.author == b.author
           && a.createdAt == b.createdAt && a.order == b.order && a.updatedAt == b.updatedAt
           && a.deletedAt == b.deletedAt && a.archivedAt == b.archivedAt && a.revision == b.revision
           && a.didSync == b.didSync;
}

QList<RemoteItem> withoutItems(const QList<RemoteItem>& items, const QSet<QUuid>& left)
{
    QList<RemoteItem> kept;
    kept.reserve(items.size());
    for (const RemoteItem& item : items) {
        if (!left.contains(item.id))
            kept.append(item);
    }
    return kept;
}

} // namespace

QCoro::Task<bool> BoardViewModel::syncBoard(Board board, ModelContext& context, bool showToast)
{
    const QUuid boardId = board.id;
    if (m_syncingBoards.contains(boardId))
        co_return false; // one sync per board at a time
    setSyncing(boardId, true);
    setRefreshState(BoardRefreshState::refreshing, boardId);

    const quint64 session = m_signOutCount;
    const qint64 checkpoint = m_revisionHighlightController->checkpoint(boardId).value_or(0);
    // What is uploaded, as it was when collected: only these items may be
    // marked synced afterwards, and only if nobody changed them meanwhile.
    const QList<LocalItem> sent = LocalDataService::fetchUnsyncedItems(boardId, context);
    QList<RemoteItem> outgoing;
    outgoing.reserve(sent.size());
    for (const LocalItem& item : sent)
        outgoing.append(item.toRemoteItem());

    SyncResponse response;
    std::exception_ptr failure;
    try {
        response = co_await m_boardRepo.syncBoard(boardId, outgoing, checkpoint);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return co_await failSync(failure, boardId, context, showToast, board.syncWithServer);

    // The board may have been revoked, deleted or signed out while the
    // answer was on its way; then nothing of it comes back.
    std::optional<Board> current = this->board(boardId);
    if (!current || session != m_signOutCount) {
        setRefreshState(std::nullopt, boardId);
        setSyncing(boardId, false);
        co_return false;
    }
    current->name = response.boardName;

    bool stored = false;
    try {
        stored = applySyncResponse(*current, response, sent, context);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return co_await failSync(failure, boardId, context, showToast, current->syncWithServer);
    if (!stored) {
        setRefreshState(std::nullopt, boardId);
        setSyncing(boardId, false);
        co_return false;
    }
    // Only now that the items are committed: a failure before this point
    // leaves the old checkpoint, so the next sync fetches the same changes.
    m_revisionHighlightController->storeCheckpoint(boardId, response.latestCheckpoint);

    loadItemsInto(*current, context);
    clearHighlight(boardId);
    if (showToast)
        showSuccessToast(QStringLiteral("Board refreshed"), 2.5);
    setRefreshState(BoardRefreshState::success, boardId, 3.0);
    track(AnalyticsEvent::boardRefreshCompleted, {{QStringLiteral("storage"), storageName(current->syncWithServer)},
                                                  {QStringLiteral("result"), QStringLiteral("success")}});
    setSyncing(boardId, false);
    co_return true;
}

bool BoardViewModel::applySyncResponse(const Board& board, const SyncResponse& response, const QList<LocalItem>& sent,
                                       ModelContext& context)
{
    return context.transaction([&] {
        if (!LocalDataService::localBoardExists(board.id, context))
            return false; // removed from the store meanwhile (revoked, signed out)

        LocalDataService::updateLocalBoard(board, context);

        // Items changed on this computer while the request was out: they were
        // not sent (or not in this form), so they stay unsynced and the
        // service's copy must not overwrite them; the next sync uploads them.
        QHash<QUuid, LocalItem> sentById;
        for (const LocalItem& item : sent)
            sentById.insert(item.id, item);
        QSet<QUuid> changedMeanwhile;
        const QList<LocalItem> unsyncedNow = context.fetchItems(StorePredicate::unsyncedItemsOfBoard(board.id));
        for (const LocalItem& item : unsyncedNow) {
            const auto original = sentById.constFind(item.id);
            if (original == sentById.constEnd() || !sameStoredItem(*original, item))
                changedMeanwhile.insert(item.id);
        }

        const QList<RemoteItem> newItems = withoutItems(response.newItems, changedMeanwhile);
        const QList<RemoteItem> modifiedItems = withoutItems(response.modifiedItems, changedMeanwhile);
        // Received items are marked synced as they are stored; the sent ones
        // left (not received back) are marked after.
        LocalDataService::applySyncedRemoteItems(board.id, newItems, context);
        LocalDataService::deleteLocalItems(response.deletedItems, context);
        LocalDataService::applySyncedRemoteItems(board.id, modifiedItems, context);

        QSet<QUuid> synced;
        for (const LocalItem& item : sent) {
            if (!changedMeanwhile.contains(item.id))
                synced.insert(item.id);
        }
        for (const RemoteItem& item : newItems)
            synced.remove(item.id);
        for (const RemoteItem& item : modifiedItems)
            synced.remove(item.id);
        LocalDataService::markItemsSynced(board.id, synced, context);
        return true;
    });
}

QCoro::Task<bool> BoardViewModel::failSync(std::exception_ptr error, QUuid boardId, ModelContext& context,
                                           bool showToast, bool syncWithServer)
{
    if (co_await handleBoardAccessError(error, boardId, context)) {
        // The removal has already dropped the board's indicator.
        setSyncing(boardId, false);
        co_return false;
    }
    if (!board(boardId)) {
        // Gone meanwhile for another reason: nobody is left to tell.
        setRefreshState(std::nullopt, boardId);
        setSyncing(boardId, false);
        co_return false;
    }
    if (showToast)
        showErrorToast(errorDescription(error), 4.0);
    setRefreshState(BoardRefreshState::failure, boardId);
    track(AnalyticsEvent::boardRefreshCompleted, {{QStringLiteral("storage"), storageName(syncWithServer)},
                                                  {QStringLiteral("result"), QStringLiteral("failure")}});
    setSyncing(boardId, false);
    co_return false;
}

} // namespace pellor

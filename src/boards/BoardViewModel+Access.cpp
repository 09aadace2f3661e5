#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalStore.h"
#include "persistence/LocalStoreKey.h"
#include "persistence/RevisionHighlightController.h"

namespace pellor {

QString BoardViewModel::revokedBoardsNotice(const QStringList& boardNames)
{
    if (boardNames.size() == 1)
        return QStringLiteral("Access to \"%1\" was revoked. The board has been removed.").arg(boardNames.first());
    QStringList quoted;
    for (const QString& name : boardNames)
        quoted.append(u'"' + name + u'"');
    return QStringLiteral("Access to %1 was revoked. The boards have been removed.").arg(quoted.join(QStringLiteral(", ")));
}

QCoro::Task<bool> BoardViewModel::handleBoardAccessError(std::exception_ptr error, QUuid boardId,
                                                         ModelContext& context)
{
    if (!refusedAccess(error))
        co_return false;
    co_await handleRevokedBoard(boardId, context);
    co_return true;
}

QCoro::Task<> BoardViewModel::handleRevokedBoard(QUuid boardId, ModelContext& context)
{
    // Nothing here awaits, so the removal runs in one piece.
    const std::optional<Board> found = board(boardId);

    // The stored copy goes whether or not the board is in memory: a revoked
    // board must not come back with the next load.
    QSet<QUuid> givenBack;
    try {
        givenBack = LocalDataService::deleteLocalBoard(boardId, context);
    } catch (...) {
        if (found) {
            showErrorToast(QStringLiteral("Failed to clear local data for revoked board. ")
                               + errorDescription(std::current_exception()),
                           4.0);
        }
    }

    noteBoardRemoved(boardId, BoardRemoval::revoked);
    removeBoardsWithId(boardId);
    if (m_boardRefreshStates.remove(boardId))
        emit boardRefreshStatesChanged();
    m_refreshStateResets.remove(boardId);
    setSyncing(boardId, false);
    m_revisionHighlightController->removeCheckpoint(boardId);
    clearHighlight(boardId);
    if (m_localStore->value(LocalStoreKeys::selectedBoardId()) == boardId)
        m_localStore->remove(LocalStoreKeys::selectedBoardId().name);
    // Items moved onto the board that the service never took are back where they came from.
    for (const QUuid& localId : std::as_const(givenBack))
        loadItems(localId, context);

    if (!found)
        co_return; // nothing the user knew of on screen: no notice

    ensureValidSelection();
    updateShouldHighlightRefresh();

    m_revokedSinceSummary.append(found->name);
    showInfoToast(revokedBoardsNotice({found->name}), 4.0);
    co_return;
}

} // namespace pellor

#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "model/BoardDetails.h"
#include "model/RemoteBoardResponse.h"
#include "persistence/LocalDataService.h"
#include "persistence/RevisionHighlightController.h"

#include <QPointer>

#include <algorithm>

namespace pellor {

QCoro::Task<> BoardViewModel::selectBoard(Board board, ModelContext& context)
{
    const std::optional<Board> loaded = loadItems(board.id, context);
    if (!loaded)
        co_return;
    setSelectedBoard(*loaded);
    track(AnalyticsEvent::boardSelected, {{QStringLiteral("storage"), storageName(loaded->syncWithServer)},
                                          {QStringLiteral("state"), loaded->isActive ? QStringLiteral("active")
                                                                                     : QStringLiteral("archived")}});
    updateShouldHighlightRefresh();

    if (!loaded->syncWithServer)
        co_return;
    // A cloud board never synced on this computer holds nothing of the
    // service's yet: its first showing fetches it, with the row's own
    // indicator and no toast, alongside the details.
    std::optional<QCoro::Task<bool>> firstSync;
    if (!m_revisionHighlightController->checkpoint(loaded->id) && !m_syncingBoards.contains(loaded->id))
        firstSync.emplace(syncBoard(*loaded, context, false));
    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    std::exception_ptr failure;
    try {
        co_await loadBoardDetails(loaded->id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || store.expired())
        co_return; // the window closed meanwhile
    // Only a revoked access matters here; the board stays selected with what
    // the store holds when the details cannot be had.
    if (failure)
        co_await handleBoardAccessError(failure, loaded->id, context);
    if (firstSync)
        co_await std::move(*firstSync);
}

QCoro::Task<> BoardViewModel::updateBoardInfo(Board board, ModelContext& context)
{
    std::exception_ptr storeFailure;
    try {
        LocalDataService::updateLocalBoard(board, context);
    } catch (...) {
        storeFailure = std::current_exception();
    }

    std::exception_ptr serviceFailure;
    if (board.syncWithServer) {
        const QPointer<BoardViewModel> self(this);
        const std::weak_ptr<const void> store = context.lifetime();
        try {
            co_await m_boardRepo.updateBoardInfo(board.id, board.info.value_or(QString()));
        } catch (...) {
            serviceFailure = std::current_exception();
        }
        if (!self || store.expired())
            co_return; // the window closed meanwhile: the description is stored already
        if (serviceFailure && co_await handleBoardAccessError(serviceFailure, board.id, context))
            co_return;
    }

    // A description the user typed must not vanish without a word.
    if (const std::exception_ptr failure = serviceFailure ? serviceFailure : storeFailure)
        showErrorToast(QStringLiteral("Couldn't save the description. ") + errorDescription(failure), 4.0);
}

QCoro::Task<BoardDetails> BoardViewModel::loadBoardDetails(QUuid boardId)
{
    const bool heldAtStart = board(boardId).has_value();
    const quint64 session = m_signOutCount;
    const QPointer<BoardViewModel> self(this);
    const RemoteBoardResponse response = co_await m_boardRepo.fetchBoardDetails(boardId);
    BoardDetails details = BoardDetails::fromResponse(response);
    if (!self) {
        details.board = details.mergedBoard(std::nullopt);
        co_return details; // the window closed meanwhile
    }

    // Look again: the board may have been removed while the answer was on its way.
    const std::optional<Board> held = board(boardId);
    if ((heldAtStart && !held) || session != m_signOutCount) {
        details.board = details.mergedBoard(std::nullopt);
        co_return details; // gone meanwhile (revoked, deleted, signed out): nothing comes back
    }

    // What this computer holds of the board: the revision it last listed,
    // or the checkpoint of its last sync when that is further on.
    const qint64 storedRevision = std::max(held ? held->revision : 0,
                                           m_revisionHighlightController->checkpoint(boardId).value_or(0));
    const Board merged = details.mergedBoard(held);
    upsertBoard(merged);
    // Only revisions someone else made light the board; this computer's own
    // (a move away from it, say, whose revision the service did not report)
    // do not.
    if (m_revisionHighlightController->hasOthersRevisions(boardId, storedRevision, merged.revision))
        insertHighlight(boardId);
    if (boardId == m_selectedBoard.id)
        updateShouldHighlightRefresh();

    details.board = merged;
    co_return details;
}

QCoro::Task<> BoardViewModel::deleteBoard(Board board, ModelContext& context)
{
    std::exception_ptr failure;
    bool deletedOnService = false;
    if (board.syncWithServer) {
        const QPointer<BoardViewModel> self(this);
        const std::weak_ptr<const void> store = context.lifetime();
        try {
            co_await m_boardRepo.deleteBoard(board.id);
            deletedOnService = true;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || store.expired())
            co_return; // the window closed meanwhile: the next refresh of the board list removes it
    }
    QSet<QUuid> givenBack;
    if (!failure) {
        try {
            givenBack = LocalDataService::deleteLocalBoard(board.id, context);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure && deletedOnService) {
        // Gone on the service, though still in the store here: it leaves the
        // window now, answers still on their way take it for gone, and the
        // next refresh of the board list removes it from the store (giving
        // back what was moved onto it from a local board).
        noteBoardRemoved(board.id, BoardRemoval::deleted);
        removeBoardsWithId(board.id);
        clearHighlight(board.id);
        ensureValidSelection();
        showErrorToast(QStringLiteral("Deleted board \"%1\" on the server, but this computer could not remove it yet. ")
                               .arg(board.name)
                           + errorDescription(failure),
                       4.0);
        co_return;
    }
    if (failure) {
        if (!co_await handleBoardAccessError(failure, board.id, context))
            showErrorToast(errorDescription(failure), 4.0);
        co_return;
    }

    noteBoardRemoved(board.id, BoardRemoval::deleted);
    removeBoardsWithId(board.id);
    // Items moved onto the board that the service never took are back where they came from.
    for (const QUuid& localId : std::as_const(givenBack))
        loadItems(localId, context);
    clearHighlight(board.id);
    showSuccessToast(QStringLiteral("Deleted board \"%1\"").arg(board.name), 2.5);
    track(AnalyticsEvent::boardDeleted,
          {{QStringLiteral("storage"), storageName(board.syncWithServer)},
           {QStringLiteral("state"), board.isActive ? QStringLiteral("active") : QStringLiteral("archived")}});
    ensureValidSelection();
}

QCoro::Task<> BoardViewModel::archiveBoard(Board board, ModelContext& context)
{
    co_await setBoardActive(std::move(board), false, context);
}

QCoro::Task<> BoardViewModel::unarchiveBoard(Board board, ModelContext& context)
{
    co_await setBoardActive(std::move(board), true, context);
}

QCoro::Task<> BoardViewModel::setBoardActive(Board board, bool active, ModelContext& context)
{
    std::exception_ptr failure;
    if (board.syncWithServer) {
        const QPointer<BoardViewModel> self(this);
        const std::weak_ptr<const void> store = context.lifetime();
        try {
            co_await m_boardRepo.setBoardActive(board.id, active);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || store.expired())
            co_return; // the window closed meanwhile: the next refresh of the board list brings it
    }

    // Change the board as it is now, not the copy the caller started with.
    std::optional<Board> current = this->board(board.id);
    if (!failure && !current) {
        if (board.syncWithServer)
            co_return; // removed while the service answered: nothing comes back
        current = board;
    }

    if (!failure) {
        current->isActive = active;
        current->updatedAt = QDateTime::currentDateTimeUtc();
        try {
            LocalDataService::updateLocalBoard(*current, context);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        if (!co_await handleBoardAccessError(failure, board.id, context))
            showErrorToast(errorDescription(failure), 4.0);
        co_return;
    }

    upsertBoard(*current);
    if (active) {
        showSuccessToast(QStringLiteral("Unarchived board \"%1\"").arg(current->name), 2.5);
    } else {
        clearHighlight(board.id);
        showSuccessToast(QStringLiteral("Archived board \"%1\"").arg(current->name), 2.5);
        track(AnalyticsEvent::boardArchived, {{QStringLiteral("storage"), storageName(current->syncWithServer)}});
    }
    ensureValidSelection();
}

} // namespace pellor

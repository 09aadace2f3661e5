#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "boards/ItemUpdateRequests.h"
#include "persistence/LocalDataService.h"
#include "persistence/ModelContext.h"
#include "persistence/RevisionHighlightController.h"

#include <QPointer>

#include <algorithm>

namespace pellor {

QCoro::Task<BoardViewModel::MoveResult> BoardViewModel::changeItemStatus(Item item, ItemStatus status,
                                                                         ModelContext& context)
{
    // The board the change is made on: the selection as the drop found it.
    const Board changedBoard = m_selectedBoard;
    const bool cloud = changedBoard.syncWithServer;
    bool succeeded = false;
    bool synced = false;
    MoveResult answer{QStringLiteral("Failed to move"), true};

    const auto found = std::find_if(changedBoard.items.cbegin(), changedBoard.items.cend(),
                                    [&](const Item& listed) { return listed.id == item.id; });
    if (found == changedBoard.items.cend()) {
        // Not on the selected board (the selection changed before the drop was handled).
    } else if (itemStatusText(found->status) == itemStatusText(status)) {
        answer = {QStringLiteral("Item is already in this status"), true};
    } else {
        const Item current = *found;
        Item changed = current;
        changed.status = status;
        changed.updatedAt = QDateTime::currentDateTimeUtc();
        std::optional<qint64> revision = changed.revision;
        std::optional<MoveResult> outcome;
        // Made here, but not on the service: what to say in place of a success.
        QString toldInstead;
        if (!cloud) {
            try {
                noteItemWritten(changed.id);
                LocalDataService::updateLocalItem(changed, context);
            } catch (...) {
                outcome = refusedStatusChange(std::current_exception());
            }
        } else {
            const QPointer<BoardViewModel> self(this);
            outcome = co_await sendStatusChange(current, changed, changedBoard, context, revision, toldInstead);
            if (!self)
                co_return *outcome; // the window closed meanwhile
        }
        if (outcome) {
            answer = *outcome;
        } else {
            if (m_selectedBoard.id == changedBoard.id) {
                Board selected = m_selectedBoard;
                const auto position = std::find_if(selected.items.begin(), selected.items.end(),
                                                   [&](const Item& listed) { return listed.id == changed.id; });
                if (position != selected.items.end()) {
                    *position = changed;
                    setSelectedBoard(selected);
                }
                upsertBoard(m_selectedBoard, revision);
            } else {
                // Selected away meanwhile: the revision belongs to the board
                // the change was made on, never to the one selected now.
                replaceListedItem(changedBoard.id, changed, revision);
            }
            succeeded = true;
            synced = changed.didSync;
            answer = {toldInstead.isEmpty() ? QStringLiteral("Item moved successfully") : toldInstead, false};
        }
    }

    track(AnalyticsEvent::itemStatusChanged,
          {{QStringLiteral("storage"), storageName(cloud)},
           {QStringLiteral("result"), succeeded ? QStringLiteral("success") : QStringLiteral("failed")},
           {QStringLiteral("synced"), synced},
           {QStringLiteral("status"), itemStatusText(status)}});
    co_return answer;
}

BoardViewModel::MoveResult BoardViewModel::refusedStatusChange(std::exception_ptr failure)
{
    if (refusedWithARemedy(failure))
        return {QStringLiteral("Failed to move. ") + errorDescription(failure), true};
    return {QStringLiteral("Failed to move"), true};
}

// A status change of a cloud board's item: stored, waiting for upload,
// before it is sent, so that the board's next sync carries it whatever
// becomes of the request; taken back when the service surely did not make
// it, since a status change keeps no change the service refused. Nothing
// when it is made here (`changed` and `revision` then say how it is stored,
// and `toldInstead` what to say when the service does not have it yet);
// else what to tell.
QCoro::Task<std::optional<BoardViewModel::MoveResult>> BoardViewModel::sendStatusChange(
    Item current, Item& changed, Board board, ModelContext& context, std::optional<qint64>& revision,
    QString& toldInstead)
{
    const quint64 session = m_signOutCount;
    const UpdateItemRequest request = ItemUpdateRequests::status(current, changed.status);
    const std::optional<LocalDataService::PendingChange> before = LocalDataService::fetchPendingChange(current.id, context);
    std::optional<Item> left;
    std::optional<UnansweredWrite> sent;
    // A sync meanwhile leaves the row, and its upload, to the change.
    std::optional<ItemWriteLog::Underway> underway(std::in_place, m_itemWrites, current.id);
    try {
        left = writeDownChange(current, changed, ItemUpdateRequests::carriedFields(request), context, sent);
    } catch (...) {
        co_return refusedStatusChange(std::current_exception());
    }

    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    ChangeBasis basis{current, changed, &context};
    const auto [answered, failure, gaveWay, toldAlready] = co_await sendChange(current.boardId, current.id, request, &basis);
    underway.reset();
    if (!self || store.expired())
        co_return MoveResult{QStringLiteral("Failed to move"), true}; // nobody is left to tell
    if (session != m_signOutCount)
        co_return MoveResult{QStringLiteral("Network error: could not move item"), true};
    if (gaveWay) {
        // Another member set the status first: the item keeps theirs, and
        // the words say so in place of a failure of this computer's.
        if (!toldAlready)
            emit changeNotKept(gaveWay->sentence());
        if (const std::optional<LocalItem> stored = LocalDataService::fetchLocalItem(current.id, context))
            replaceListedItem(board.id, stored->toItem(), std::nullopt);
        co_return MoveResult{gaveWay->sentence(), true};
    }

    if (answered) {
        changed = left.value_or(changed);
        revision = storeAnswer(basis.base, basis.changed, *answered, board.id, changed, context);
        co_return std::nullopt;
    }

    if (co_await handleBoardAccessError(failure, board.id, context))
        co_return MoveResult{QStringLiteral("Network error: could not move item"), true};
    // The service did not make it, or cannot say: the status goes back to
    // what it was. A change left unanswered stays noted, so a sync that finds
    // the new status on the service knows it for this computer's own.
    bool takenBack = !left || !before;
    std::exception_ptr refusal;
    // A write refused once is tried once more: the status the service did
    // not take should not stay here by a store's passing refusal.
    for (int attempt = 0; attempt < 2 && !takenBack; ++attempt) {
        try {
            noteItemWritten(current.id);
            takenBack = LocalDataService::takeBackChange(*before, LocalItem::fromItem(*left), context);
            if (!takenBack)
                break; // changed meanwhile: the change made since stands on it
        } catch (...) {
            refusal = std::current_exception();
        }
    }
    if (outcomeUnknown(failure))
        noteUnacknowledgedWrite(request, changed, current, context);
    else if (!takenBack)
        forgetNote(sent, context);
    if (!takenBack) {
        // The store kept the new status: it stays, and goes up with the next
        // sync, which the words say rather than a success. A status another
        // computer sets first wins over it there (the sync tells that too).
        revision.reset();
        changed = left.value_or(changed);
        const QString why = refusal ? QStringLiteral(" This computer could not take it back: ") + errorDescription(refusal)
                                    : QString();
        toldInstead = QStringLiteral("The server did not take the move now (%1). It is kept here and goes up with "
                                     "the next sync, unless the item's status is changed on another computer first.")
                          .arg(errorDescription(failure))
                      + why;
        co_return std::nullopt;
    }
    co_return MoveResult{QStringLiteral("Failed to move"), true};
}

} // namespace pellor

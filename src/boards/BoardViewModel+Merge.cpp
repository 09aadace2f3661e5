#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "boards/FirstWords.h"
#include "boards/ItemUpdateRequests.h"
#include "boards/LocalizedErrorText.h"
#include "model/Graphemes.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalItem.h"
#include "persistence/ModelContext.h"
#include "persistence/RevisionHighlightController.h"
#include "persistence/StoreError.h"

#include <QScopeGuard>

#include <algorithm>

namespace pellor {

namespace {

// Line breaks at the end of the text, a CRLF counting as one, up to `limit`.
int trailingLineBreaks(QStringView text, int limit)
{
    int count = 0;
    qsizetype end = text.size();
    while (count < limit && end > 0 && text[end - 1] == u'\n') {
        end -= (end >= 2 && text[end - 2] == u'\r') ? 2 : 1;
        ++count;
    }
    return count;
}

} // namespace

std::optional<QString> BoardViewModel::mergedContent(const QString& base, const QString& addition)
{
    const QString trimmedAddition = addition.trimmed();
    if (trimmedAddition.isEmpty())
        return base;

    QString merged;
    if (base.trimmed().isEmpty()) {
        merged = trimmedAddition;
    } else {
        merged = base;
        merged += QString(2 - trailingLineBreaks(base, 2), u'\n');
        merged += trimmedAddition;
    }
    // Cutting at the limit would drop what the user wrote: refuse instead.
    if (graphemeCount(merged) > maxItemCharacters)
        return std::nullopt;
    return merged;
}

QCoro::Task<> BoardViewModel::mergeItem(ItemTransfer transfer, Item target, Board board, ModelContext& context)
{
    if (transfer.itemId == target.id)
        co_return;
    // A second drop of a card whose merge is on its way is the same merge:
    // the first tells how it ends.
    if (m_mergesUnderway.contains(transfer.itemId))
        co_return;

    const std::optional<LocalItem> storedSource = LocalDataService::fetchLocalItem(transfer.itemId, context);
    if (!storedSource) {
        showErrorToast(QStringLiteral("Couldn't find the item to merge"), 4.0);
        co_return;
    }
    if (storedSource->deletedAt)
        co_return; // merged or deleted already, waiting for upload
    const Item source = storedSource->toItem();
    if (source.boardId != target.boardId) {
        showErrorToast(QStringLiteral("Items can only be merged within the same board"), 4.0);
        co_return;
    }

    const std::optional<QString> merged = mergedContent(target.content, source.content);
    if (!merged) {
        showErrorToast(QStringLiteral("Couldn't merge: the merged text would be longer than %1 characters.")
                           .arg(maxItemCharacters),
                       4.0);
        co_return;
    }

    const bool cloud = board.syncWithServer;
    const bool changesTarget = *merged != target.content;
    Item mergedTarget = target;
    if (changesTarget) {
        mergedTarget.content = *merged;
        mergedTarget.updatedAt = QDateTime::currentDateTimeUtc();
    }
    std::optional<qint64> revision = target.revision;
    MergeOutcome toldInstead;

    if (!cloud) {
        // Both in one write: a merge is stored whole or not at all.
        try {
            context.transaction([&] {
                noteItemWritten(target.id);
                noteItemWritten(source.id);
                if (changesTarget)
                    LocalDataService::updateLocalItem(mergedTarget, context);
                LocalDataService::deleteLocalItem(source.id, context);
            });
        } catch (...) {
            showErrorToast(QStringLiteral("Couldn't update item locally. ")
                               + localizedErrorDescription(std::current_exception()),
                           4.0);
            co_return;
        }
    } else {
        const QPointer<BoardViewModel> self(this);
        m_mergesUnderway.insert(source.id);
        const auto unmark = qScopeGuard([&] {
            if (self)
                m_mergesUnderway.remove(source.id);
        });
        const std::optional<MergeOutcome> outcome
            = co_await sendMerge(source, target, mergedTarget, changesTarget, board, context, revision);
        if (!self || !outcome)
            co_return; // told already, or the board is gone
        toldInstead = *outcome;
    }

    // A board removed meanwhile (deleted, revoked) is not brought back.
    if (std::optional<Board> current = this->board(board.id)) {
        const auto position = std::find_if(current->items.begin(), current->items.end(),
                                           [&](const Item& listed) { return listed.id == mergedTarget.id; });
        if (position != current->items.end())
            *position = mergedTarget;
        else
            current->items.append(mergedTarget);
        current->items.removeIf([&](const Item& listed) { return listed.id == source.id; });
        upsertBoard(*current, revision);
    }
    flashItem(mergedTarget.id);
    track(AnalyticsEvent::itemMerged, {{QStringLiteral("storage"), storageName(cloud)},
                                       {QStringLiteral("synced"), mergedTarget.didSync},
                                       {QStringLiteral("status"), itemStatusText(mergedTarget.status)}});
    if (toldInstead.isEmpty())
        showSuccessToast(QStringLiteral("Items merged"), 2.5);
    else
        showInfoToast(toldInstead, 2.5);
}

// A merge on a cloud board. Both halves are stored before anything is sent:
// the target with the merged text and the source marked deleted, both
// waiting for upload, the source's deletion held until the merge is known to
// be made on the service. Whatever becomes of the two requests (the app
// ends, an answer is lost, the store refuses it, someone else changes the
// target meanwhile), the board's syncs settle the rest, so the merge ends
// whole, or not at all with the source back. A change request the service
// surely refused takes both back, and the merge is not made. None when the
// merge stopped (told, or the board is gone); else an empty text when it is
// made on the service, or what to tell when it waits for the next sync.
QCoro::Task<std::optional<BoardViewModel::MergeOutcome>> BoardViewModel::sendMerge(
    Item source, Item target, Item& mergedTarget, bool changesTarget, Board board, ModelContext& context,
    std::optional<qint64>& revision)
{
    const quint64 session = m_signOutCount;
    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    const UpdateItemRequest request = ItemUpdateRequests::wholeItem(mergedTarget);
    const std::optional<LocalDataService::PendingChange> targetBefore
        = LocalDataService::fetchPendingChange(target.id, context);
    const std::optional<LocalDataService::PendingChange> sourceBefore
        = LocalDataService::fetchPendingChange(source.id, context);
    Item deletedSource = source;
    deletedSource.deletedAt = QDateTime::currentDateTimeUtc();
    deletedSource.updatedAt = *deletedSource.deletedAt;
    deletedSource.didSync = false;
    std::optional<Item> targetLeft;
    std::optional<Item> sourceLeft;
    std::optional<UnansweredWrite> targetSent;
    std::optional<UnansweredWrite> sourceSent;
    // A sync meanwhile leaves both rows, and their upload, to the merge.
    const ItemWriteLog::Underway targetUnderway(m_itemWrites, target.id);
    const ItemWriteLog::Underway sourceUnderway(m_itemWrites, source.id);
    try {
        context.transaction([&] {
            noteItemWritten(target.id);
            noteItemWritten(source.id);
            if (changesTarget) {
                targetLeft = writeDownChange(target, mergedTarget, ItemUpdateRequests::carriedFields(request), context,
                                             targetSent);
            }
            sourceLeft = writeDownChange(source, deletedSource, {ItemFields::Field::deletedAt}, context, sourceSent);
            if (sourceLeft && changesTarget) {
                LocalDataService::holdForMerge(source.id, target.id, mergedTarget.content, context);
                // Merges still waiting for the source wait for the target
                // now: their texts go on into it with the source's own.
                LocalDataService::handOverMerges(source.id, target.id, mergedTarget.content, context);
            } else if (sourceLeft) {
                // Nothing of the source goes on: what was merged into it
                // goes with it, as when the user deletes it.
                LocalDataService::releaseMergesInto(source.id, context);
            }
        });
    } catch (...) {
        // Nothing is sent that this computer could not keep.
        showErrorToast(QStringLiteral("Couldn't update item locally. ")
                           + localizedErrorDescription(std::current_exception()),
                       4.0);
        co_return std::nullopt;
    }
    if (targetLeft)
        mergedTarget = *targetLeft;
    // The window shows the merge as the store holds it now, while its
    // requests wait their turn: a second drop finds the card gone.
    removeListedItem(board.id, source.id, std::nullopt);
    placeListedItem(board.id, mergedTarget, std::nullopt);

    const OperationInFlight inFlight(this);
    std::exception_ptr failure;
    const auto waitsForTheNextSync = [&](const std::exception_ptr& why) {
        revision.reset();
        return MergeOutcome(QStringLiteral("Couldn't sync the merge. Merged locally. ") + localizedErrorDescription(why));
    };

    // The target first: when anything fails after it, both texts still exist.
    if (changesTarget) {
        // Its turn comes once a sync of the board on its way, and any other
        // request of the target, has ended; the merge stays written down
        // meanwhile. Should the app end, or the user sign out, first, nothing
        // is sent: the next sync carries the merge, or it left with the
        // account's boards.
        const ItemFields merging{ItemFields::Field::content};
        const std::optional<bool> waited = co_await waitForTurnToSend(board.id, target.id, merging);
        if (!waited || !self || store.expired())
            co_return std::nullopt;
        UpdateItemRequest sending = request;
        if (*waited) {
            if (const std::optional<ChangeThatGaveWay> gaveWay = takeChangeThatGaveWay(target.id)) {
                // Another member rewrote the item merged into while the
                // merge waited, and their text stands: nothing is sent, and
                // the item dragged onto it is back. Should the store keep
                // its deletion, the next sync brings it back and says so.
                endItemRequest(target.id);
                bool back = false;
                try {
                    context.transaction([&] {
                        noteItemWritten(source.id);
                        back = !sourceLeft || !sourceBefore
                               || LocalDataService::takeBackChange(*sourceBefore, LocalItem::fromItem(*sourceLeft),
                                                                   context);
                        if (!back)
                            throw StoreError(QStringLiteral("The item changed meanwhile"));
                        LocalDataService::handBackMerges(source.id, target.id, context);
                    });
                } catch (...) {
                    back = false;
                }
                loadItems(board.id, context);
                if (back && !gaveWay->toldAlready)
                    reportLostChanges({LostChange(LostChange::Kind::mergeUndone, firstWords(source.content))});
                co_return std::nullopt;
            }
            // What came meanwhile went under the merge: it is sent as stored
            // now, on the revision stored now.
            std::optional<LocalItem> row;
            try {
                row = LocalDataService::fetchLocalItem(target.id, context);
            } catch (...) {
            }
            if (row && row->boardId == board.id && !row->deletedAt) {
                LocalItem base = *row;
                ItemFields::copy(ItemFields::Field::content, LocalItem::fromItem(target), base);
                target = base.toItem();
                mergedTarget = row->toItem();
                sending = ItemUpdateRequests::wholeItem(mergedTarget);
            }
        }
        std::optional<ItemResponse> answer;
        std::optional<LocalItem> madeOn;
        try {
            answer = co_await sendItemUpdate(board.id, target.id, sending, LocalItem::fromItem(target), context, &madeOn);
        } catch (...) {
            failure = std::current_exception();
        }
        // The next request of the target goes once this answer is stored.
        if (self)
            endItemRequest(target.id);
        if (!self || store.expired())
            co_return std::nullopt; // the window closed meanwhile: the next sync carries the rest
        if (session != m_signOutCount)
            co_return std::nullopt; // signed out meanwhile: the items are gone with the account's data
        if (failure) {
            if (co_await handleBoardAccessError(failure, board.id, context))
                co_return std::nullopt;
            if (!outcomeUnknown(failure)) {
                // Surely not made: both halves go back as they were.
                bool takenBack = false;
                try {
                    context.transaction([&] {
                        noteItemWritten(target.id);
                        noteItemWritten(source.id);
                        takenBack = (!targetLeft || !targetBefore
                                     || LocalDataService::takeBackChange(*targetBefore, LocalItem::fromItem(*targetLeft),
                                                                         context))
                                    && (!sourceLeft || !sourceBefore
                                        || LocalDataService::takeBackChange(*sourceBefore,
                                                                            LocalItem::fromItem(*sourceLeft), context));
                        if (!takenBack)
                            throw StoreError(QStringLiteral("The items changed meanwhile"));
                        // The merges handed over from the source wait for it again.
                        LocalDataService::handBackMerges(source.id, target.id, context);
                    });
                } catch (...) {
                    takenBack = false;
                }
                if (takenBack) {
                    loadItems(board.id, context);
                    showErrorToast(QStringLiteral("Couldn't update the destination item. ")
                                       + localizedErrorDescription(failure),
                                   4.0);
                    co_return std::nullopt;
                }
                // Kept here: the next sync sends the merged text as a plain
                // change, and settles the merge by what the service does with it.
                forgetNote(targetSent, context);
            } else {
                m_revisionHighlightController->noteOwnUnnumberedRevision(board.id);
            }
            co_return waitsForTheNextSync(failure);
        }

        // Made on the service: the merged text is stored as answered, and
        // the source's deletion may go, in one write. Should the store
        // refuse it, the next sync finds the merged text on the service as
        // sent, and lets the deletion go then.
        const LocalDataService::ItemChangeAnswer change{board.id, answer->revision, answer->updatedAt,
                                                        ItemUpdateRequests::carriedFields(sending), madeOn};
        Item answered = mergedTarget;
        answered.revision = answer->revision;
        answered.updatedAt = answer->updatedAt;
        answered.didSync = true;
        // The deletion that follows takes the next revision: both are this computer's.
        m_revisionHighlightController->noteOwnRevision(board.id, answer->revision);
        try {
            context.transaction([&] {
                noteItemWritten(target.id);
                noteItemWritten(source.id);
                if (const std::optional<Item> stored
                    = LocalDataService::applyItemChange(target, answered, change, context))
                    mergedTarget = *stored;
                LocalDataService::forgetUnansweredWrites(target.id, context);
                for (const QUuid& mergedAway : LocalDataService::releaseMergesInto(target.id, context))
                    m_mergedAway.insert(mergedAway);
            });
        } catch (...) {
            revision.reset();
            co_return MergeOutcome(QStringLiteral("Items merged here; the next sync finishes the merge on the server. ")
                                   + localizedErrorDescription(std::current_exception()));
        }
        revision = std::max(answer->revision, target.revision);
    }

    // The source's deletion takes its turn too, after any other request of it.
    const ItemFields deleting{ItemFields::Field::deletedAt};
    const std::optional<bool> sourceTurn = co_await waitForTurnToSend(board.id, source.id, deleting);
    if (!sourceTurn || !self || store.expired())
        co_return std::nullopt; // the mark waits for the next sync, or left with the account
    std::optional<ItemResponse> deletion;
    try {
        deletion = co_await m_boardRepo.deleteItem(board.id, source.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        endItemRequest(source.id);
    if (!self || store.expired())
        co_return std::nullopt;
    if (session != m_signOutCount)
        co_return std::nullopt;
    if (failure) {
        if (co_await handleBoardAccessError(failure, board.id, context))
            co_return std::nullopt;
        settleFailedRequest(failure, board.id, sourceSent, context);
        // The source stays marked deleted, waiting for upload: the next sync
        // removes it on the service, and the merge is whole.
        co_return waitsForTheNextSync(failure);
    }
    try {
        noteItemWritten(source.id);
        LocalDataService::deleteLocalItem(source.id, context);
        revision = std::max(deletion->revision, revision.value_or(deletion->revision));
    } catch (...) {
        revision.reset(); // the mark stays, and the next sync settles it
    }
    co_return MergeOutcome();
}

} // namespace pellor

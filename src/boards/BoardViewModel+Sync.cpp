#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "boards/FirstWords.h"
#include "boards/ItemFieldMerge.h"
#include "boards/TurnEnds.h"
#include "persistence/BackgroundStore.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalItem.h"
#include "persistence/ModelContext.h"
#include "persistence/RevisionHighlightController.h"
#include "persistence/StorePredicate.h"
#include "persistence/SyncAnswerWriter.h"
#include "persistence/SyncUpload.h"

#include <QHash>
#include <QPointer>

#include <algorithm>

namespace pellor {

QCoro::Task<bool> BoardViewModel::syncBoard(Board board, ModelContext& context, bool showToast)
{
    co_return co_await syncBoard(std::move(board), context, showToast, nullptr);
}

QCoro::Task<bool> BoardViewModel::syncBoard(Board board, ModelContext& context, bool showToast, ItemSearch* search,
                                            std::optional<quint64> ownPlace)
{
    const QUuid boardId = board.id;
    if (m_syncingBoards.contains(boardId))
        co_return false; // one sync per board at a time
    // The changes that came before it and still wait for their turn go
    // first: they wait only for syncs that were running when they came.
    // A sync made for another board's search does not wait: that board's
    // sync, which a change may be waiting for, waits for it. A sync an
    // operation starts for itself is part of its turn, and takes its place.
    const quint64 place = ownPlace ? *ownPlace : ++m_turnSerial;
    if (!search && placeHeldBefore(boardId, place, ownPlace)) {
        const QPointer<BoardViewModel> self(this);
        const std::shared_ptr<TurnEnds> ends = m_turnEnds;
        while (self && placeHeldBefore(boardId, place, ownPlace))
            co_await ends->next();
        if (!self || m_syncingBoards.contains(boardId))
            co_return false;
    }
    m_syncPlaces.insert(boardId, place);
    setSyncing(boardId, true);
    setRefreshState(BoardRefreshState::refreshing, boardId);
    m_syncsRefusedForRoom.remove(boardId);

    const quint64 session = m_signOutCount;
    // The engine, or its store, may go while the sync waits (the window
    // closing): then nothing of it comes back, and nothing is told.
    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    const auto gone = [&] { return !self || store.expired(); };
    bool syncWithServer = board.syncWithServer;
    QList<LostChange> lost;
    // A rename made here while an answer is on its way is newer than the
    // name the answer holds.
    const quint64 renamesAtStart = m_boardRenames.value(boardId);
    const auto renamedHere = [&] { return m_boardRenames.value(boardId) != renamesAtStart; };
    // A sync that keeps a change made here over the service's copy uploads it
    // before it ends, so that one sync leaves the service holding it: one
    // more exchange, and no more (someone changing the item again meanwhile
    // is settled by the next sync). The same exchange asks for the whole
    // board when an item this computer moved there, or one sought there, is
    // not in the answer; what that answer makes wait for upload goes up in
    // one exchange more.
    bool wholeBoard = false;
    int rounds = 2;
    QSet<QUuid> leftItems;
    QSet<QUuid> sought = search ? search->sought : QSet<QUuid>();
    // Moves off the board whose outcome this computer never stored go first:
    // the exchange then finds the items where the service has them now.
    const MovesSettled moves = co_await finishPendingMoves(boardId, context);
    if (gone())
        co_return false;
    lost += moves.told;
    // A move whose own request is out is settled once it ends: until then
    // its row stays, and the checkpoint with it, whatever the answers say.
    const QSet<QUuid> movesWaiting = moves.waiting + moves.carried;
    QSet<QUuid> carriedGone;
    // A sync that ends early still tells what it found of the moves it
    // settled, unless the user signed out (the boards left with the account).
    const auto endEarly = [&] {
        if (session == m_signOutCount)
            reportLostChanges(lost, search);
        setRefreshState(std::nullopt, boardId);
        setSyncing(boardId, false);
        return false;
    };
    if (session != m_signOutCount || !this->board(boardId))
        co_return endEarly();
    for (int round = 0; round < rounds; ++round) {
        const quint64 writesBefore = m_itemWrites->serial();
        // What is uploaded, each noted as a change whose answer is yet to
        // come before the request leaves; on the store writer, so that the
        // window turns while thousands are noted.
        SyncUpload upload;
        std::exception_ptr failure;
        try {
            upload = co_await prepareUpload(boardId, context);
        } catch (...) {
            failure = std::current_exception(); // the store writer could not open the store
        }
        if (gone())
            co_return false;
        if (failure) {
            reportLostChanges(lost, search);
            co_return co_await failSync(failure, boardId, context, showToast, syncWithServer);
        }
        if (session != m_signOutCount)
            co_return endEarly();
        const QList<LocalItem>& sent = upload.sent;
        const qint64 checkpoint
            = wholeBoard ? 0 : m_revisionHighlightController->checkpoint(boardId).value_or(0);

        SyncResponse response;
        try {
            response = co_await m_boardRepo.syncBoard(boardId, upload.outgoing, checkpoint);
        } catch (...) {
            failure = std::current_exception();
        }
        if (gone())
            co_return false; // its notes stay: the next start settles it as an upload never answered
        if (failure && session == m_signOutCount) {
            if (outcomeUnknown(failure)) {
                // The upload may have been applied: its items stay noted as
                // this computer's own writes, and the revisions they took
                // are this computer's too.
                for (qsizetype index = 0; index < sent.size(); ++index)
                    m_revisionHighlightController->noteOwnUnnumberedRevision(boardId);
            } else {
                // Refused, or never sent: nothing of it was applied, and the
                // items go up again as plain changes made here.
                try {
                    co_await forgetUploadNotes(upload, context);
                } catch (const std::exception&) {
                }
                if (gone())
                    co_return false;
            }
        }
        if (failure) {
            reportLostChanges(lost, search);
            co_return co_await failSync(failure, boardId, context, showToast, syncWithServer);
        }

        // The board may have been revoked, deleted or signed out while the
        // answer was on its way; then nothing of it comes back.
        std::optional<Board> current = this->board(boardId);
        if (!current || session != m_signOutCount)
            co_return endEarly();

        if (renamedHere())
            response.boardName = current->name;
        std::optional<SyncApplied> applied;
        try {
            applied = co_await storeSyncAnswer(boardId, response, checkpoint == 0, sent, writesBefore, sought,
                                               movesWaiting, context);
        } catch (...) {
            failure = std::current_exception();
        }
        if (gone())
            co_return false;
        if (failure) {
            reportLostChanges(lost, search);
            co_return co_await failSync(failure, boardId, context, showToast, current->syncWithServer);
        }
        // Stored while this thread went on: the board may have gone meanwhile
        // (its removal waited for the store), and then nothing of it comes back.
        current = this->board(boardId);
        if (!current || session != m_signOutCount)
            applied.reset();
        if (!applied)
            co_return endEarly();
        for (const QUuid& itemId : std::as_const(moves.carried)) {
            if (response.deletedItems.contains(itemId))
                carriedGone.insert(itemId);
        }
        syncWithServer = current->syncWithServer;
        m_mergedAway.unite(applied->mergedAway);
        if (renamedHere() && response.boardName != current->name) {
            // Renamed while the answer was being stored: the store keeps the new name.
            response.boardName = current->name;
            try {
                LocalDataService::renameLocalBoard(boardId, response.boardName, context);
            } catch (...) {
                // The rename stored it once already; the next sync brings it from the service.
            }
        }
        rebaseChangesAwaitingTurn(boardId, *applied, sent, context);
        // Only now that the items are committed: a failure before this point
        // leaves the old checkpoint, so the next sync fetches the same changes.
        // Nor does it pass a copy the answer held that was not stored.
        qint64 reached = response.latestCheckpoint;
        if (applied->checkpointLimit)
            reached = std::max(checkpoint, std::min(reached, *applied->checkpointLimit));
        // A deletion is not numbered in the answer: one left undone keeps
        // the checkpoint where it was, so the next answer lists it again.
        if (applied->removalsHeld)
            reached = checkpoint;
        m_revisionHighlightController->storeCheckpoint(boardId, reached);
        lost += applied->lost;
        leftItems.unite(applied->leftItems);
        if (search) {
            search->found.unite(applied->found);
            search->departed.unite(applied->departed);
        }
        // Once found, or once the whole board was asked, it is sought no more.
        if (wholeBoard)
            sought.clear();
        else
            sought.subtract(applied->found);
        showSyncedItems(*current, response.boardName, *applied, context);
        if (!applied->needsUpload && !applied->needsWholeBoard)
            break;
        wholeBoard = applied->needsWholeBoard;
        if (wholeBoard && rounds == 2)
            rounds = round + 3;
        // A merge found made in the last exchange sends its deletion in one
        // more: a sync ends with the merge whole on the service (a sign-out
        // that uploads first relies on it).
        if (applied->mergesReleased && round + 1 == rounds && rounds < 5)
            ++rounds;
    }

    if (!moves.carried.isEmpty()) {
        lost += co_await settleMovesCarriedThrough(boardId, moves.carried, carriedGone, context);
        if (session != m_signOutCount || !this->board(boardId))
            co_return endEarly();
    }

    // A search for another board's items leaves its own to its own syncs.
    if (!search)
        forgetSearchesSettled(boardId, leftItems);
    if (!search && !leftItems.isEmpty()) {
        lost += co_await findItemsThatLeft(boardId, leftItems, context);
        if (gone())
            co_return false;
        if (session != m_signOutCount)
            co_return endEarly();
        // What the search removed may settle a merge or a move waiting on the board.
        SyncApplied settled;
        try {
            settleTwoStepChanges(boardId, [this](const QUuid& itemId) { return m_itemWrites->isUnderway(itemId); },
                                 settled, context);
        } catch (...) {
            // Settled by the next sync.
        }
        lost += settled.lost;
        m_mergedAway.unite(settled.mergedAway);
        if (!settled.touched.isEmpty()) {
            if (const std::optional<Board> current = this->board(boardId))
                showSyncedItems(*current, current->name, settled, context);
        }
    }

    clearHighlight(boardId);
    if (showToast)
        showSuccessToast(QStringLiteral("Board refreshed"), 2.5);
    reportLostChanges(lost, search);
    setRefreshState(BoardRefreshState::success, boardId, 3.0);
    track(AnalyticsEvent::boardRefreshCompleted, {{QStringLiteral("storage"), storageName(syncWithServer)},
                                                  {QStringLiteral("result"), QStringLiteral("success")}});
    setSyncing(boardId, false);
    co_return true;
}

void BoardViewModel::showSyncedItems(Board board, const QString& name, const SyncApplied& applied,
                                     ModelContext& context)
{
    const QUuid boardId = board.id;
    for (const QUuid& itemId : std::as_const(applied.touched))
        m_settledDeletions.remove(itemId);
    board.name = name;
    loadItemsInto(board, context);
    // Another board held here may still list an item this sync moved onto
    // this board or removed: it reads its items again, so no stale copy is
    // left for an operation to write back.
    QList<QUuid> staleBoards;
    const auto listsTouched = [&](const Board& held) {
        return held.id != boardId && std::any_of(held.items.cbegin(), held.items.cend(), [&](const Item& item) {
                   return applied.touched.contains(item.id);
               });
    };
    for (const Board& held : std::as_const(m_boards)) {
        if (listsTouched(held) || applied.otherBoards.contains(held.id))
            staleBoards.append(held.id);
    }
    if (listsTouched(m_selectedBoard) && !staleBoards.contains(m_selectedBoard.id))
        staleBoards.append(m_selectedBoard.id);
    for (const QUuid& staleId : std::as_const(staleBoards))
        loadItems(staleId, context);
}

BackgroundStore* BoardViewModel::storeWriter(ModelContext& context)
{
    // A store held only in memory has no second connection, nor one that
    // can only be read: its one connection is the only view of it, and
    // every change is refused there anyway.
    const QString& path = context.storeFile();
    if (path.isEmpty() || path == QLatin1String(":memory:") || !context.refusedWrites().isEmpty())
        return nullptr;
    if (!m_backgroundStore || m_backgroundStore->path() != path)
        m_backgroundStore = std::make_unique<BackgroundStore>(path);
    return m_backgroundStore.get();
}

QCoro::Task<SyncUpload> BoardViewModel::prepareUpload(QUuid boardId, ModelContext& context)
{
    // An item whose own request is out goes with it, not with the sync too.
    const auto carried = [this](const QUuid& itemId) { return m_itemWrites->isUnderway(itemId); };
    BackgroundStore* writer = storeWriter(context);
    if (!writer)
        co_return SyncUpload::prepare(boardId, context, carried);
    co_return co_await writer->perform<SyncUpload>(
        [boardId, carried](ModelContext& store) { return SyncUpload::prepare(boardId, store, carried); });
}

QCoro::Task<> BoardViewModel::forgetUploadNotes(const SyncUpload& upload, ModelContext& context)
{
    BackgroundStore* writer = storeWriter(context);
    if (!writer) {
        upload.forgetNotes(context);
        co_return;
    }
    co_await writer->perform<bool>([&upload](ModelContext& store) {
        upload.forgetNotes(store);
        return true;
    });
}

QCoro::Task<std::optional<BoardViewModel::SyncApplied>> BoardViewModel::storeSyncAnswer(
    const QUuid& boardId, const SyncResponse& response, bool wholeBoard, const QList<LocalItem>& sent,
    quint64 writesBefore, const QSet<QUuid>& sought, const QSet<QUuid>& movesWaiting, ModelContext& context)
{
    const QHash<QUuid, QString> settledDeletions = m_settledDeletions;
    const QSet<QUuid> mergedAway = m_mergedAway;
    BackgroundStore* writer = storeWriter(context);
    if (!writer)
        co_return applySyncResponse(boardId, response, wholeBoard, sent, writesBefore, settledDeletions, mergedAway,
                                    sought, movesWaiting, context);
    co_return co_await writer->perform<std::optional<SyncApplied>>(
        context, [&, this](ModelContext& store) {
            return applySyncResponse(boardId, response, wholeBoard, sent, writesBefore, settledDeletions, mergedAway,
                                     sought, movesWaiting, store);
        });
}

std::optional<BoardViewModel::SyncApplied> BoardViewModel::applySyncResponse(const QUuid& boardId,
                                                                            const SyncResponse& response,
                                                                            bool wholeBoard,
                                                                            const QList<LocalItem>& sent,
                                                                            quint64 writesBefore,
                                                                            const QHash<QUuid, QString>& settledDeletions,
                                                                            const QSet<QUuid>& mergedAway,
                                                                            const QSet<QUuid>& sought,
                                                                            const QSet<QUuid>& movesWaiting,
                                                                            ModelContext& context) const
{
    // What to write is decided on one view of the store, without keeping
    // anybody from writing; then it is written in short parts, leaving alone
    // the rows an operation wrote since.
    SyncAnswerWriter writer;
    writer.boardId = boardId;
    // The name is all the sync learns of the board: its other fields stay
    // as this computer's own operations left them meanwhile.
    writer.boardName = response.boardName;
    // A row an operation wrote since, or whose request is out now (the
    // operation writes its outcome over the row as it left it), is left as
    // it is; what the answer had for it comes again with the next sync.
    const auto writtenMeanwhile = [&](const QUuid& itemId) {
        return m_itemWrites->writtenSince(itemId, writesBefore) || m_itemWrites->isUnderway(itemId);
    };
    // Copies that were not taken because an operation wrote their row
    // meanwhile, with their revisions.
    QHash<QUuid, qint64> leftAside;
    // What merging the answer with the changes made here lost, per item:
    // told with the answer, unless the row was written meanwhile.
    QList<std::pair<QUuid, LostChange>> settledLost;
    std::optional<SyncApplied> decided = context.readTransaction([&]() -> std::optional<SyncApplied> {
        if (!LocalDataService::localBoardExists(boardId, context))
            return std::nullopt; // removed from the store meanwhile (revoked, signed out)

        QHash<QUuid, LocalItem> sentById;
        for (const LocalItem& item : sent)
            sentById.insert(item.id, item);
        // Items changed on this computer while the request was out were not
        // sent in this form: they are never marked synced, and a deletion
        // in the answer leaves them for the next sync to settle.
        const QHash<QUuid, LocalDataService::PendingChange> pending
            = LocalDataService::fetchPendingChanges(boardId, context);
        QSet<QUuid> changedMeanwhile;
        for (const LocalDataService::PendingChange& change : pending) {
            const auto original = sentById.constFind(change.row.id);
            if (original == sentById.constEnd() || !(*original == change.row))
                changedMeanwhile.insert(change.row.id);
        }
        const QSet<QUuid> conflicted(response.conflictedItems.cbegin(), response.conflictedItems.cend());

        QList<RemoteItem> received = response.newItems;
        received.append(response.modifiedItems);
        QList<QUuid> ids;
        ids.reserve(received.size() + response.deletedItems.size());
        for (const RemoteItem& item : std::as_const(received))
            ids.append(item.id);
        ids.append(response.deletedItems);
        const QHash<QUuid, LocalDataService::StoredItemState> states = LocalDataService::fetchItemStates(ids, context);
        // The stored board this computer last sent the item to, in a move
        // whose answer never came.
        const auto unansweredMoveTarget = [&](const LocalDataService::PendingChange& change) -> std::optional<QUuid> {
            for (auto write = change.writes.crbegin(); write != change.writes.crend(); ++write) {
                if (write->fields.contains(ItemFields::Field::boardId) && write->sent.boardId != boardId
                    && !write->sent.deletedAt && LocalDataService::localBoardExists(write->sent.boardId, context))
                    return write->sent.boardId;
            }
            return std::nullopt;
        };

        SyncApplied applied;
        QList<RemoteItem>& taken = writer.copies;
        taken.reserve(received.size());
        QList<SyncAnswerWriter::Rebase>& rebased = writer.rebases;
        QHash<QUuid, QUuid>& relocated = writer.relocations; // at the item's own revision
        // Settles a change made here with the service's copy, field by field.
        const auto settle = [&](const LocalDataService::PendingChange& change, const RemoteItem& copy) {
            const auto uploaded = sentById.constFind(copy.id);
            const LocalItem serviceCopy = LocalItem::fromRemote(copy);
            const ItemFieldMerge::Outcome outcome
                = mergeWithAnswer(change, serviceCopy, uploaded != sentById.constEnd() ? &*uploaded : nullptr,
                                  mergedAway.contains(copy.id));
            if (outcome.deletionLost)
                settledLost.append({copy.id, LostChange(LostChange::Kind::cameBack, firstWords(change.row.content))});
            else if (outcome.replacedLocalChange)
                settledLost.append({copy.id, LostChange(LostChange::Kind::replaced, firstWords(change.row.content))});
            if (outcome.keepsLocalChange)
                rebased.append({outcome.merged, serviceCopy});
            else
                taken.append(copy);
        };

        for (const RemoteItem& copy : std::as_const(received)) {
            // Where the item went since is what its move waits to learn:
            // the next answer must tell it again.
            if (movesWaiting.contains(copy.id))
                applied.removalsHeld = true;
            const auto state = states.constFind(copy.id);
            if (state == states.constEnd()) {
                if (const auto settled = settledDeletions.constFind(copy.id); settled != settledDeletions.constEnd())
                    applied.lost.append(LostChange(LostChange::Kind::cameBack, *settled));
                taken.append(copy);
                applied.touched.insert(copy.id);
                continue;
            }
            if (state->boardId != boardId) {
                // Moved onto this board on the service. A row an operation
                // wrote while the answer was on its way is newer than it.
                if (writtenMeanwhile(copy.id)) {
                    leftAside.insert(copy.id, copy.revision);
                    continue;
                }
                applied.touched.insert(copy.id);
                if (!state->didSync) {
                    // The change made here follows the item to this board.
                    if (const auto change = LocalDataService::fetchPendingChange(copy.id, context)) {
                        applied.otherBoards.insert(state->boardId);
                        settle(*change, copy);
                        continue;
                    }
                }
                taken.append(copy);
                continue;
            }
            // Revisions of one board only grow: an older copy is stale, unless
            // the service calls it a conflict, which says the stored revision
            // is not one it gave, or the stored revision is another board's.
            const auto change = pending.constFind(copy.id);
            const bool awaited
                = change != pending.constEnd() && (change->awaitsItsBoard() || change->leftItsBoard());
            if (copy.revision <= state->revision && !conflicted.contains(copy.id) && !awaited)
                continue;
            applied.touched.insert(copy.id);
            if (state->didSync || change == pending.constEnd())
                taken.append(copy);
            else
                settle(*change, copy);
        }

        QList<QUuid>& removed = writer.removals;
        // An item moved here in a change whose answer was lost, that the
        // whole board does not hold, is not here: deleted, or moved on
        // elsewhere before or after the move reached it. An answer of the
        // changes since the checkpoint may leave it out (had it come before,
        // while the row here was being changed): then the whole board is
        // asked for.
        QSet<QUuid> receivedIds;
        for (const RemoteItem& copy : std::as_const(received))
            receivedIds.insert(copy.id);
        // Items another board's sync found gone from it. One that came here
        // since this board's checkpoint is in the answer; one that came
        // before was stored then, or its copy held the checkpoint back.
        if (!sought.isEmpty()) {
            const QSet<QUuid> deletedIds(response.deletedItems.cbegin(), response.deletedItems.cend());
            for (const QUuid& itemId : sought) {
                if (receivedIds.contains(itemId))
                    applied.found.insert(itemId);
                else if (deletedIds.contains(itemId))
                    applied.departed.insert(itemId); // was here, and went on since
            }
        }
        for (const LocalDataService::PendingChange& change : pending) {
            if (!change.awaitsItsBoard() || receivedIds.contains(change.row.id) || writtenMeanwhile(change.row.id))
                continue;
            if (!wholeBoard) {
                applied.needsWholeBoard = true;
                continue;
            }
            // Deleted, or moved on by another member since: the change waits
            // here until the user's other boards are asked where the item is.
            writer.departures.append(change.row.id);
            applied.leftItems.insert(change.row.id);
        }
        for (const QUuid& itemId : response.deletedItems) {
            const auto state = states.constFind(itemId);
            if (state == states.constEnd())
                continue;
            if (movesWaiting.contains(itemId) && state->boardId == boardId) {
                // Its move could not be settled: the card stays where it is
                // until a later sync learns where the item went.
                applied.removalsHeld = true;
                continue;
            }
            if (state->boardId != boardId || writtenMeanwhile(itemId)) {
                // Lives on elsewhere now, or changed again here. A move
                // carrying the row may yet put it back: it learns that the
                // item has left the board. A row left here waits for the
                // next sync to bring the deletion again.
                m_itemWrites->holdsRemoval(itemId);
                if (state->boardId == boardId)
                    applied.removalsHeld = true;
                continue;
            }
            if (changedMeanwhile.contains(itemId))
                continue; // changed again here
            const auto change = pending.constFind(itemId);
            if (change != pending.constEnd() && change->leftItsBoard())
                continue; // already waits to be found elsewhere
            if (change != pending.constEnd() && conflicted.contains(itemId)) {
                // The item left the board before this computer's change
                // reached it (its upload was refused).
                if (const std::optional<QUuid> target = unansweredMoveTarget(*change)) {
                    // This computer moved it away and the answer was lost:
                    // the later change follows the item to the board it
                    // went to, whose sync settles it.
                    relocated.insert(itemId, *target);
                    applied.otherBoards.insert(*target);
                    continue;
                }
                // Deleted, or moved by another member to a board the answer
                // does not name: the change waits here until the user's
                // other boards are asked where the item is.
                writer.departures.append(itemId);
                applied.leftItems.insert(itemId);
                continue;
            }
            removed.append(itemId);
            applied.touched.insert(itemId);
        }

        for (const LocalDataService::PendingChange& change : pending) {
            if (change.leftItsBoard())
                applied.leftItems.insert(change.row.id);
        }

        // A change kept over the service's copy on this board goes up now.
        applied.needsUpload = std::any_of(rebased.cbegin(), rebased.cend(), [&](const SyncAnswerWriter::Rebase& rebase) {
            return rebase.merged.boardId == boardId;
        });

        // What was uploaded and came back neither as a copy nor as a conflict
        // is in step now.
        for (const LocalItem& item : sent) {
            if (!changedMeanwhile.contains(item.id) && !applied.touched.contains(item.id)
                && !conflicted.contains(item.id))
                writer.synced.insert(item.id);
        }
        return applied;
    });
    bool removalHeld = false;
    const auto changing = [&](const QUuid& itemId) {
        const bool held = m_itemWrites->holdsRemoval(itemId);
        removalHeld = removalHeld || held || writtenMeanwhile(itemId);
        return held;
    };
    if (!decided || !writer.write(context, writtenMeanwhile, changing))
        return std::nullopt;
    decided->removalsHeld = decided->removalsHeld || removalHeld;
    settleTwoStepChanges(boardId, writtenMeanwhile, *decided, context);
    for (const RemoteItem& copy : std::as_const(writer.copies)) {
        if (writtenMeanwhile(copy.id)) {
            leftAside.insert(copy.id, copy.revision);
            decided->setAside.insert(copy.id, LocalItem::fromRemote(copy));
        }
    }
    for (const SyncAnswerWriter::Rebase& rebase : std::as_const(writer.rebases)) {
        if (writtenMeanwhile(rebase.merged.id)) {
            leftAside.insert(rebase.merged.id, rebase.serviceCopy.revision);
            decided->setAside.insert(rebase.merged.id, rebase.serviceCopy);
        }
    }
    // A copy set aside is the operation's that wrote its row meanwhile:
    // told by it, by the change it waits to send (see
    // rebaseChangesAwaitingTurn), or by the next sync.
    for (const auto& [itemId, lost] : std::as_const(settledLost)) {
        if (!decided->setAside.contains(itemId))
            decided->lost.append(lost);
    }
    decided->leftAside = leftAside;
    decided->checkpointLimit = checkpointLimit(boardId, leftAside, context);
    return decided;
}

ItemFieldMerge::Outcome BoardViewModel::mergeWithAnswer(const LocalDataService::PendingChange& change,
                                                        const LocalItem& serviceCopy, const LocalItem* uploaded,
                                                        bool mergedAway)
{
    QList<UnansweredWrite> writes = change.writes;
    // This sync's own upload, if the service took it, is this computer's
    // write as much as one whose answer was lost.
    if (uploaded)
        writes.append(UnansweredWrite{ItemFields::all(), *uploaded, *uploaded});
    return ItemFieldMerge::merge(change.base, change.row, serviceCopy, writes, change.changedHere,
                                 change.mergedInto.has_value() || mergedAway);
}

void BoardViewModel::rebaseChangesAwaitingTurn(const QUuid& boardId, SyncApplied& applied,
                                               const QList<LocalItem>& sent, ModelContext& context)
{
    bool rebasedAny = false;
    for (auto copy = applied.setAside.cbegin(); copy != applied.setAside.cend(); ++copy) {
        const auto awaiting = m_changesAwaitingTurn.constFind(copy.key());
        // Another operation carrying the row (its request out) writes its
        // own outcome over it: the row stays as it is.
        if (awaiting == m_changesAwaitingTurn.constEnd()
            || m_itemWrites->operationsUnderway(copy.key()) > awaiting->operations)
            continue;
        const LocalItem& serviceCopy = copy.value();
        const ItemFields waitingFields = awaiting->fields;
        bool rebased = false;
        std::optional<LostChange> lost;
        ItemFields leftToSend;
        try {
            context.transaction([&] {
                const std::optional<LocalDataService::PendingChange> change
                    = LocalDataService::fetchPendingChange(serviceCopy.id, context);
                if (!change || change->row.boardId != boardId || change->row.didSync
                    || change->row.revision >= serviceCopy.revision || change->leftItsBoard())
                    return;
                // The changes that wait meet the answer as the sync meets any
                // change made here: a field someone else changed since the
                // copy both sides agreed on stays theirs, and the user hears
                // of it; this sync's own upload counts as this computer's
                // write. Their requests then carry only what is left.
                const auto uploaded = std::find_if(sent.cbegin(), sent.cend(),
                                                   [&](const LocalItem& item) { return item.id == serviceCopy.id; });
                const ItemFieldMerge::Outcome outcome
                    = mergeWithAnswer(*change, serviceCopy, uploaded != sent.cend() ? &*uploaded : nullptr,
                                      m_mergedAway.contains(serviceCopy.id));
                LocalItem merged = outcome.merged;
                if (outcome.deletionLost && awaiting->movesOffTheCloud > 0) {
                    // The item moves to a local board: the cloud row's
                    // deletion stands, and its copy takes what came.
                    merged = serviceCopy;
                    ItemFields::copy(ItemFields::Field::deletedAt, change->row, merged);
                } else if (outcome.deletionLost) {
                    lost = LostChange(LostChange::Kind::cameBack, firstWords(change->row.content));
                } else if (outcome.replacedLocalChange) {
                    lost = LostChange(LostChange::Kind::replaced, firstWords(change->row.content));
                }
                merged.boardId = serviceCopy.boardId;
                merged.revision = serviceCopy.revision;
                leftToSend = ItemFields::differing(serviceCopy, merged, waitingFields);
                noteItemWritten(serviceCopy.id);
                if (ItemFields::differing(merged, serviceCopy).isEmpty()) {
                    LocalDataService::storeServiceCopies({serviceCopy.toRemoteItem()}, context);
                } else {
                    merged.didSync = false;
                    LocalDataService::rebaseLocalItem(merged, serviceCopy, context);
                }
                rebased = true;
            });
        } catch (...) {
            // Left aside as before: the change's request meets the service's
            // newer revision, and the next sync settles it.
            continue;
        }
        if (!rebased)
            continue;
        rebasedAny = true;
        if (!lost)
            continue;
        // A change that gave way whole sends nothing: its operation tells
        // it in place of its own outcome. Else the sync tells it.
        if (leftToSend.isEmpty())
            m_changesGivenWay.insert(copy.key(), GivenWay{*lost, awaiting->operations});
        else
            applied.lost.append(*lost);
    }
    if (!rebasedAny)
        return;
    try {
        applied.checkpointLimit = checkpointLimit(boardId, applied.leftAside, context);
    } catch (...) {
        // The limit found before stands: the next answer brings the copies again.
    }
}

std::optional<qint64> BoardViewModel::checkpointLimit(const QUuid& boardId, const QHash<QUuid, qint64>& leftAside,
                                                      ModelContext& context)
{
    if (leftAside.isEmpty())
        return std::nullopt;
    // A copy whose row now holds it, or a later revision of it on this
    // board, is in step; any other the next answer must bring again (an item
    // moved here whose row stays on its old board, a row removed meanwhile,
    // one an operation wrote from an older copy).
    const QHash<QUuid, LocalDataService::StoredItemState> states
        = context.readTransaction([&] { return LocalDataService::fetchItemStates(leftAside.keys(), context); });
    std::optional<qint64> limit;
    for (auto copy = leftAside.cbegin(); copy != leftAside.cend(); ++copy) {
        const auto state = states.constFind(copy.key());
        if (state != states.constEnd() && state->boardId == boardId && state->revision >= copy.value())
            continue;
        limit = std::min(limit.value_or(copy.value() - 1), copy.value() - 1);
    }
    return limit;
}

void BoardViewModel::settleTwoStepChanges(const QUuid& boardId, const std::function<bool(const QUuid&)>& leaveAlone,
                                          SyncApplied& applied, ModelContext& context)
{
    // The merges waiting on the board are settled by what is stored now,
    // whatever this answer brought for the items merged into.
    const LocalDataService::SettledMerges merges = LocalDataService::settleMerges(boardId, leaveAlone, context);
    for (const LocalItem& back : merges.broughtBack) {
        applied.lost.append(LostChange(LostChange::Kind::mergeUndone, firstWords(back.content)));
        applied.touched.insert(back.id);
    }
    for (const QUuid& itemId : merges.released)
        applied.mergedAway.insert(itemId);
    if (!merges.released.isEmpty()) {
        applied.needsUpload = true;
        applied.mergesReleased = true;
    }
    // A move off the board onto a local one whose item the board has let go
    // of: the copy takes the item's own id.
    for (const LocalDataService::RenamedCopy& renamed :
         LocalDataService::settleMovesOffTheCloud(boardId, leaveAlone, context)) {
        applied.otherBoards.insert(renamed.boardId);
        applied.touched.insert(renamed.itemId);
    }
}

QCoro::Task<QList<BoardViewModel::LostChange>> BoardViewModel::findItemsThatLeft(QUuid boardId, QSet<QUuid> itemIds,
                                                                                ModelContext& context)
{
    // Moved elsewhere by another member, an item keeps its id: the sync of
    // the board it went to finds it there and merges the change made here
    // with its copy. Every other cloud board stored here is asked, once: an
    // item that came to a board since its checkpoint is in its ordinary
    // answer. A board that answered is not asked again for the item, unless
    // another board's answer says the item left it since (then it may have
    // gone to one that answered before).
    const quint64 session = m_signOutCount;
    const QPointer<BoardViewModel> self(this);
    const std::weak_ptr<const void> store = context.lifetime();
    for (const QUuid& itemId : std::as_const(itemIds)) {
        SearchProgress& progress = m_searchProgress[itemId];
        if (progress.leftBoard != boardId || progress.session != session)
            progress = SearchProgress{boardId, session, {}};
    }

    QList<Board> others;
    bool boardsKnown = true;
    try {
        others = LocalDataService::fetchCloudBoards(context);
    } catch (...) {
        boardsKnown = false;
    }
    others.removeIf([&](const Board& stored) { return stored.id == boardId; });
    QList<LostChange> lost;
    QSet<QUuid> found;
    // A second pass asks at once the boards that answered before another
    // answer said the item moved on; a move after that waits for the next sync.
    bool movedOn = true;
    for (int pass = 0; pass < 2 && movedOn; ++pass) {
        movedOn = false;
        for (const Board& stored : std::as_const(others)) {
            ItemSearch search;
            for (const QUuid& itemId : std::as_const(itemIds)) {
                if (!found.contains(itemId) && !m_searchProgress.value(itemId).answered.contains(stored.id))
                    search.sought.insert(itemId);
            }
            if (search.sought.isEmpty())
                continue;
            const Board other = board(stored.id).value_or(stored);
            const bool answered = co_await syncBoard(other, context, false, &search);
            if (!self || store.expired() || session != m_signOutCount)
                co_return {};
            lost += search.lost;
            if (!answered)
                continue; // asked again by the next search
            found.unite(search.found);
            for (const QUuid& itemId : std::as_const(search.sought)) {
                const auto progress = m_searchProgress.find(itemId);
                if (search.found.contains(itemId) || progress == m_searchProgress.end())
                    continue;
                if (search.departed.contains(itemId)) {
                    progress->answered = {stored.id};
                    movedOn = true;
                } else {
                    progress->answered.insert(stored.id);
                }
            }
        }
    }
    for (const QUuid& itemId : std::as_const(found))
        m_searchProgress.remove(itemId);

    // Found on no board the user has, once every one of them answered
    // since it was last seen leaving one: it was deleted, or moved where this
    // user cannot follow. A board that did not answer may still hold it: the
    // change waits for the next sync.
    QSet<QUuid> unanswered;
    for (const QUuid& itemId : std::as_const(itemIds)) {
        const QSet<QUuid> answered = m_searchProgress.value(itemId).answered;
        const bool everyBoard = std::all_of(others.cbegin(), others.cend(),
                                            [&](const Board& other) { return answered.contains(other.id); });
        if (!boardsKnown || found.contains(itemId) || !everyBoard)
            unanswered.insert(itemId);
    }
    if (unanswered.size() == itemIds.size())
        co_return lost;
    QList<QUuid> gone;
    QHash<QUuid, QString> deletedHere;
    QList<LostChange> deletedThere;
    try {
        context.transaction([&] {
            for (const QUuid& itemId : std::as_const(itemIds)) {
                if (unanswered.contains(itemId))
                    continue; // seen, though not taken yet, or not asked everywhere yet
                if (m_itemWrites->isUnderway(itemId))
                    continue; // an operation carries the row: the next sync settles it
                const std::optional<LocalDataService::PendingChange> change
                    = LocalDataService::fetchPendingChange(itemId, context);
                if (!change || !change->leftItsBoard() || change->row.boardId != boardId)
                    continue;
                const QString words = firstWords(change->row.content);
                if (change->row.deletedAt)
                    deletedHere.insert(itemId, words);
                else
                    deletedThere.append(LostChange(LostChange::Kind::deletedThere, words));
                gone.append(itemId);
            }
            for (const QUuid& itemId : std::as_const(gone))
                noteItemWritten(itemId);
            LocalDataService::deleteLocalItemsOfBoard(boardId, gone, context);
        });
    } catch (...) {
        co_return lost; // kept: the next sync asks again
    }
    lost += deletedThere;
    for (const QUuid& itemId : std::as_const(gone))
        m_searchProgress.remove(itemId);
    // Should such an item turn up after all, the user hears of it.
    m_settledDeletions.insert(deletedHere);
    if (!gone.isEmpty())
        loadItems(boardId, context);
    co_return lost;
}

void BoardViewModel::forgetSearchesSettled(const QUuid& boardId, const QSet<QUuid>& leftItems)
{
    // An item no longer waiting on the board is settled; should it leave
    // again, every board is asked anew.
    m_searchProgress.removeIf([&](const auto& entry) {
        return entry.value().session != m_signOutCount
               || (entry.value().leftBoard == boardId && !leftItems.contains(entry.key()));
    });
}

void BoardViewModel::reportOvertakenChange(const Item& item)
{
    reportLostChanges({LostChange(LostChange::Kind::replaced, firstWords(item.content))});
}

void BoardViewModel::reportLostChanges(QList<LostChange> lost, ItemSearch* search)
{
    if (search) {
        search->lost += lost; // the sync that asked reports them with its own
        return;
    }
    if (lost.isEmpty())
        return;
    // An item back on the board, or a card that moved or stayed, shows most
    // plainly: said first. A few more are named, the rest counted.
    std::stable_partition(lost.begin(), lost.end(), [](const LostChange& change) {
        return change.kind == LostChange::Kind::moveSettled || change.kind == LostChange::Kind::moveMade
               || change.kind == LostChange::Kind::mergeUndone;
    });
    const QString message = lostChangesMessage(lost);
    showInfoToast(message, 4.0);
    m_lostChangesTold.append({++m_lostChangesToldSerial, message});
    constexpr qsizetype kept = 8;
    if (m_lostChangesTold.size() > kept)
        m_lostChangesTold.remove(0, m_lostChangesTold.size() - kept);
    // A move made after all is no change lost.
    lost.removeIf([](const LostChange& change) { return change.kind == LostChange::Kind::moveMade; });
    if (!lost.isEmpty())
        emit changeNotKept(lostChangesMessage(lost));
}

QString BoardViewModel::lostChangesToldSince(quint64 serial) const
{
    QString told;
    for (const auto& [number, message] : m_lostChangesTold) {
        if (number > serial)
            told += u' ' + message;
    }
    return told;
}

QString BoardViewModel::lostChangesMessage(const QList<LostChange>& lost)
{
    constexpr qsizetype namedAfterFirst = 2;
    QString message = lost.first().sentence();
    QStringList named;
    for (qsizetype index = 1; index < lost.size() && index <= namedAfterFirst; ++index)
        named.append(lost.at(index).phrase());
    if (const qsizetype more = lost.size() - 1 - named.size(); more == 1)
        named.append(QStringLiteral("1 more change"));
    else if (more > 1)
        named.append(QStringLiteral("%1 more changes").arg(more));
    if (!named.isEmpty())
        message += QStringLiteral(" Also: ") + named.join(QStringLiteral("; ")) + u'.';
    return message;
}

QString BoardViewModel::LostChange::sentence() const
{
    switch (kind) {
    case Kind::replaced:
        return QStringLiteral("Your change to \u201C%1\u201D was replaced by the version on the server.").arg(words);
    case Kind::deletedThere:
        return QStringLiteral("\u201C%1\u201D was deleted on another computer, so your change to it was not kept.")
            .arg(words);
    case Kind::cameBack:
        return QStringLiteral("\u201C%1\u201D, which you deleted, was changed on another computer and is back.")
            .arg(words);
    case Kind::mergeUndone:
        return QStringLiteral("\u201C%1\u201D is back: the item it was merged into was changed or deleted on another "
                              "computer.")
            .arg(words);
    case Kind::moveSettled:
    case Kind::moveMade:
        return told;
    }
    return {};
}

QString BoardViewModel::LostChange::phrase() const
{
    switch (kind) {
    case Kind::replaced:
        return QStringLiteral("your change to \u201C%1\u201D was replaced").arg(words);
    case Kind::deletedThere:
        return QStringLiteral("\u201C%1\u201D was deleted on another computer").arg(words);
    case Kind::cameBack:
        return QStringLiteral("\u201C%1\u201D, which you deleted, is back").arg(words);
    case Kind::mergeUndone:
        return QStringLiteral("\u201C%1\u201D is back from a merge").arg(words);
    case Kind::moveSettled:
    case Kind::moveMade:
        return brief;
    }
    return {};
}

QCoro::Task<bool> BoardViewModel::failSync(std::exception_ptr error, QUuid boardId, ModelContext& context,
                                           bool showToast, bool syncWithServer)
{
    const QPointer<BoardViewModel> self(this);
    const bool revoked = co_await handleBoardAccessError(error, boardId, context);
    if (!self)
        co_return false;
    if (revoked) {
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
    if (refusedForRoom(error))
        m_syncsRefusedForRoom.insert(boardId, errorDescription(error));
    if (showToast)
        showErrorToast(errorDescription(error), 4.0);
    setRefreshState(BoardRefreshState::failure, boardId);
    track(AnalyticsEvent::boardRefreshCompleted, {{QStringLiteral("storage"), storageName(syncWithServer)},
                                                  {QStringLiteral("result"), QStringLiteral("failure")}});
    setSyncing(boardId, false);
    co_return false;
}

} // namespace pellor

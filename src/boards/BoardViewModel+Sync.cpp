#include "boards/BoardViewModel.h"

#include "boards/ErrorText.h"
#include "persistence/BackgroundStore.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalItem.h"
#include "persistence/ModelContext.h"
#include "persistence/RevisionHighlightController.h"
#include "persistence/StorePredicate.h"

#include <QHash>

#include <algorithm>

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

std::optional<qint64> wholeSeconds(const std::optional<QDateTime>& date)
{
    return date ? std::optional<qint64>(date->toSecsSinceEpoch()) : std::nullopt;
}

// Whether the service's copy says what the stored item says, in every field
// a user changes (dates to the second, as the wire carries them).
bool sameUserFields(const LocalItem& local, const RemoteItem& remote)
{
    const LocalItem received = LocalItem::fromRemote(remote);
    return !local.deletedAt && local.content == received.content && local.status == received.status
           && local.boardId == received.boardId && local.order == received.order
           && local.assignee == received.assignee && wholeSeconds(local.archivedAt) == wholeSeconds(received.archivedAt);
}

// How a toast names an item: its first words.
QString firstWords(const QString& content)
{
    const QStringList words = content.simplified().split(u' ', Qt::SkipEmptyParts);
    QString text = words.mid(0, 5).join(u' ');
    if (text.size() > 40)
        text = text.left(39) + QChar(0x2026);
    else if (words.size() > 5)
        text += QChar(0x2026);
    return text;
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
    const quint64 writesBefore = m_itemWrites.serial();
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
    if (failure) {
        // The upload may have been applied: its items are this computer's own
        // writes if the service shows them later.
        if (outcomeUnknown(failure) && session == m_signOutCount) {
            for (const LocalItem& item : sent)
                noteUnacknowledgedWrite(item, context);
        }
        co_return co_await failSync(failure, boardId, context, showToast, board.syncWithServer);
    }

    // The board may have been revoked, deleted or signed out while the
    // answer was on its way; then nothing of it comes back.
    std::optional<Board> current = this->board(boardId);
    if (!current || session != m_signOutCount) {
        setRefreshState(std::nullopt, boardId);
        setSyncing(boardId, false);
        co_return false;
    }
    current->name = response.boardName;

    std::optional<SyncApplied> applied;
    try {
        applied = co_await storeSyncAnswer(*current, response, sent, writesBefore, context);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return co_await failSync(failure, boardId, context, showToast, current->syncWithServer);
    // Stored while this thread went on: the board may have gone meanwhile
    // (its removal waited for the store), and then nothing of it comes back.
    current = this->board(boardId);
    if (current && session == m_signOutCount)
        current->name = response.boardName;
    else
        applied.reset();
    if (!applied) {
        setRefreshState(std::nullopt, boardId);
        setSyncing(boardId, false);
        co_return false;
    }
    // Only now that the items are committed: a failure before this point
    // leaves the old checkpoint, so the next sync fetches the same changes.
    m_revisionHighlightController->storeCheckpoint(boardId, response.latestCheckpoint);

    for (const QUuid& itemId : std::as_const(applied->touched))
        m_settledDeletions.remove(itemId);
    m_settledDeletions.insert(applied->settledDeletions);
    loadItemsInto(*current, context);
    // Another board held here may still list an item this sync moved onto
    // this board or removed: it reads its items again, so no stale copy is
    // left for an operation to write back.
    QList<QUuid> staleBoards;
    const auto listsTouched = [&](const Board& held) {
        return held.id != boardId && std::any_of(held.items.cbegin(), held.items.cend(), [&](const Item& item) {
                   return applied->touched.contains(item.id);
               });
    };
    for (const Board& held : std::as_const(m_boards)) {
        if (listsTouched(held) || applied->otherBoards.contains(held.id))
            staleBoards.append(held.id);
    }
    if (listsTouched(m_selectedBoard) && !staleBoards.contains(m_selectedBoard.id))
        staleBoards.append(m_selectedBoard.id);
    for (const QUuid& staleId : std::as_const(staleBoards))
        loadItems(staleId, context);

    clearHighlight(boardId);
    if (showToast)
        showSuccessToast(QStringLiteral("Board refreshed"), 2.5);
    reportLostChanges(applied->lost);
    setRefreshState(BoardRefreshState::success, boardId, 3.0);
    track(AnalyticsEvent::boardRefreshCompleted, {{QStringLiteral("storage"), storageName(current->syncWithServer)},
                                                  {QStringLiteral("result"), QStringLiteral("success")}});
    setSyncing(boardId, false);
    co_return true;
}

QCoro::Task<std::optional<BoardViewModel::SyncApplied>> BoardViewModel::storeSyncAnswer(
    const Board& board, const SyncResponse& response, const QList<LocalItem>& sent, quint64 writesBefore,
    ModelContext& context)
{
    const QHash<QUuid, QString> settledDeletions = m_settledDeletions;
    // A store held only in memory has no second connection.
    const QString path = context.database().databaseName();
    if (path.isEmpty() || path == QLatin1String(":memory:"))
        co_return applySyncResponse(board, response, sent, writesBefore, settledDeletions, context);
    if (!m_backgroundStore || m_backgroundStore->path() != path)
        m_backgroundStore = std::make_unique<BackgroundStore>(path);
    co_return co_await m_backgroundStore->perform<std::optional<SyncApplied>>(
        context, [&, this](ModelContext& store) {
            return applySyncResponse(board, response, sent, writesBefore, settledDeletions, store);
        });
}

std::optional<BoardViewModel::SyncApplied> BoardViewModel::applySyncResponse(const Board& board,
                                                                            const SyncResponse& response,
                                                                            const QList<LocalItem>& sent,
                                                                            quint64 writesBefore,
                                                                            const QHash<QUuid, QString>& settledDeletions,
                                                                            ModelContext& context) const
{
    return context.transaction([&]() -> std::optional<SyncApplied> {
        if (!LocalDataService::localBoardExists(board.id, context))
            return std::nullopt; // removed from the store meanwhile (revoked, signed out)

        LocalDataService::updateLocalBoard(board, context);

        // Items changed on this computer while the request was out: they were
        // not sent (or not in this form), so they stay unsynced and the
        // service's copy must not overwrite them; the next sync uploads them.
        QHash<QUuid, LocalItem> sentById;
        for (const LocalItem& item : sent)
            sentById.insert(item.id, item);
        QHash<QUuid, LocalItem> unsyncedById;
        QSet<QUuid> changedMeanwhile;
        for (const LocalItem& item : context.fetchItems(StorePredicate::unsyncedItemsOfBoard(board.id))) {
            unsyncedById.insert(item.id, item);
            const auto original = sentById.constFind(item.id);
            if (original == sentById.constEnd() || !sameStoredItem(*original, item))
                changedMeanwhile.insert(item.id);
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
        const auto writtenMeanwhile = [&](const QUuid& itemId) { return m_itemWrites.writtenSince(itemId, writesBefore); };
        const auto isOwnWrite = [&](const QUuid& itemId, const RemoteItem& copy) {
            const QList<LocalItem> writes = LocalDataService::unansweredWrites(itemId, context);
            return std::any_of(writes.cbegin(), writes.cend(),
                               [&](const LocalItem& sent) { return sameUserFields(sent, copy); });
        };
        // The stored board this computer last sent the item to, in a change
        // whose answer never came.
        const auto unansweredMoveTarget = [&](const QUuid& itemId) -> std::optional<QUuid> {
            const QList<LocalItem> writes = LocalDataService::unansweredWrites(itemId, context);
            for (auto write = writes.crbegin(); write != writes.crend(); ++write) {
                if (write->boardId != board.id && !write->deletedAt
                    && LocalDataService::localBoardExists(write->boardId, context))
                    return write->boardId;
            }
            return std::nullopt;
        };
        const auto lostChange = [](const LocalItem& pending) {
            return LostChange{pending.deletedAt ? LostChange::Kind::cameBack : LostChange::Kind::replaced,
                              firstWords(pending.content)};
        };

        SyncApplied applied;
        QList<RemoteItem> taken;
        taken.reserve(received.size());
        struct Rebase {
            QUuid id;
            qint64 revision;
        };
        QList<Rebase> rebased;
        QHash<QUuid, QUuid> relocated; // item, the board it moves to at its own revision
        for (const RemoteItem& copy : std::as_const(received)) {
            const auto state = states.constFind(copy.id);
            if (state == states.constEnd()) {
                if (const auto settled = settledDeletions.constFind(copy.id); settled != settledDeletions.constEnd())
                    applied.lost.append({LostChange::Kind::cameBack, *settled});
                taken.append(copy);
                applied.touched.insert(copy.id);
                continue;
            }
            if (state->boardId != board.id) {
                // Moved onto this board on the service. A row an operation
                // wrote while the answer was on its way is newer than it.
                if (writtenMeanwhile(copy.id))
                    continue;
                if (!state->didSync) {
                    const std::optional<LocalItem> pending = LocalDataService::fetchLocalItem(copy.id, context);
                    if (pending && !sameUserFields(*pending, copy)) {
                        if (isOwnWrite(copy.id, copy)) {
                            // This computer's own move, whose answer was
                            // lost: the later change follows the item here
                            // and goes up on the service's revision.
                            rebased.append({copy.id, copy.revision});
                            applied.touched.insert(copy.id);
                            applied.otherBoards.insert(state->boardId);
                            continue;
                        }
                        applied.lost.append(lostChange(*pending));
                    }
                }
                taken.append(copy);
                applied.touched.insert(copy.id);
                continue;
            }
            // Revisions of one board only grow: an older copy is stale, unless
            // the service calls it a conflict, which says the stored revision
            // is not one it gave.
            if (copy.revision <= state->revision && !conflicted.contains(copy.id))
                continue;
            applied.touched.insert(copy.id);
            const auto pending = unsyncedById.constFind(copy.id);
            if (state->didSync || pending == unsyncedById.constEnd()) {
                taken.append(copy);
                continue;
            }
            const bool uploadedAsIs = !changedMeanwhile.contains(copy.id);
            const bool echo = uploadedAsIs ? sameUserFields(*pending, copy)
                                           : sentById.contains(copy.id) && sameUserFields(sentById[copy.id], copy);
            if (uploadedAsIs && echo) {
                taken.append(copy);
            } else if (echo || isOwnWrite(copy.id, copy)) {
                // The service holds this computer's own earlier write: the
                // later change stays and goes up on the service's revision.
                rebased.append({copy.id, copy.revision});
            } else if (uploadedAsIs) {
                // The upload lost to someone else's change: the service's copy
                // wins whole, a deletion mark included, and the user hears of it.
                taken.append(copy);
                if (conflicted.contains(copy.id) || pending->deletedAt)
                    applied.lost.append(lostChange(*pending));
            } else {
                // Changed again while the request was out: it goes up with the
                // next sync, where the service settles it.
                applied.touched.remove(copy.id);
            }
        }

        QList<QUuid> removed;
        for (const QUuid& itemId : response.deletedItems) {
            const auto state = states.constFind(itemId);
            if (state == states.constEnd() || state->boardId != board.id || writtenMeanwhile(itemId)
                || changedMeanwhile.contains(itemId))
                continue; // lives on elsewhere now, or changed again here
            const auto pending = unsyncedById.constFind(itemId);
            if (pending != unsyncedById.constEnd() && conflicted.contains(itemId)) {
                // The item left the board before this computer's change
                // reached it (its upload was refused).
                if (const std::optional<QUuid> target = unansweredMoveTarget(itemId)) {
                    // This computer moved it away and the answer was lost:
                    // the later change follows the item to the board it
                    // went to, whose sync settles it.
                    relocated.insert(itemId, *target);
                    applied.otherBoards.insert(*target);
                    continue;
                }
                if (pending->deletedAt)
                    applied.settledDeletions.insert(itemId, firstWords(pending->content));
                else
                    applied.lost.append({LostChange::Kind::deletedThere, firstWords(pending->content)});
            }
            removed.append(itemId);
            applied.touched.insert(itemId);
        }

        LocalDataService::storeServiceCopies(taken, context);
        for (const Rebase& rebase : std::as_const(rebased))
            LocalDataService::rebaseLocalItem(rebase.id, board.id, rebase.revision, context);
        for (auto target = relocated.cbegin(); target != relocated.cend(); ++target)
            LocalDataService::relocateLocalItem(target.key(), board.id, target.value(), context);
        LocalDataService::deleteLocalItemsOfBoard(board.id, removed, context);

        // What was uploaded and came back neither as a copy nor as a conflict
        // is in step now.
        QSet<QUuid> synced;
        for (const LocalItem& item : sent) {
            if (!changedMeanwhile.contains(item.id) && !applied.touched.contains(item.id)
                && !conflicted.contains(item.id))
                synced.insert(item.id);
        }
        LocalDataService::markItemsSynced(board.id, synced, context);
        return applied;
    });
}

void BoardViewModel::reportLostChanges(const QList<LostChange>& lost)
{
    if (lost.isEmpty())
        return;
    const LostChange& first = lost.first();
    QString message;
    switch (first.kind) {
    case LostChange::Kind::replaced:
        message = QStringLiteral("Your change to \u201C%1\u201D was replaced by the version on the server.");
        break;
    case LostChange::Kind::deletedThere:
        message = QStringLiteral("\u201C%1\u201D was deleted on another computer, so your change to it was not kept.");
        break;
    case LostChange::Kind::cameBack:
        message = QStringLiteral("\u201C%1\u201D, which you deleted, was changed on another computer and is back.");
        break;
    }
    message = message.arg(first.words);
    if (const qsizetype more = lost.size() - 1; more == 1)
        message += QStringLiteral(" 1 more change was replaced too.");
    else if (more > 1)
        message += QStringLiteral(" %1 more changes were replaced too.").arg(more);
    showInfoToast(message, 4.0);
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

/*
 * Turns the sync's decisions into an ordered queue of small writes, then runs the queue in timed
 * transactions. The row filters run when a write does, inside its transaction, so they also see
 * changes made between parts.
 */
#include "persistence/SyncAnswerWriter.h"

#include "persistence/LocalDataService.h"

#include <QElapsedTimer>

namespace pellor {

namespace {

// Rows per write: small enough that a part ends close to its time.
constexpr qsizetype slice = 64;

} // namespace

bool SyncAnswerWriter::write(ModelContext& context, const std::function<bool(const QUuid&)>& writtenMeanwhile,
                             const std::function<bool(const QUuid&)>& changing) const
{
    QList<std::function<void()>> writes;
    writes.append([&] { LocalDataService::renameLocalBoard(boardId, boardName, context); });
    for (qsizetype start = 0; start < copies.size(); start += slice) {
        // `start` is captured by value because the write runs after the loop has ended. With 150
        // copies the slices begin at 0, 64 and 128, and mid() cuts the last to 22.
        writes.append([&, start] {
            QList<RemoteItem> kept = copies.mid(start, slice);
            kept.removeIf([&](const RemoteItem& copy) { return writtenMeanwhile(copy.id); });
            LocalDataService::storeServiceCopies(kept, context);
        });
    }
    writes.append([&] {
        for (const Rebase& rebase : rebases) {
            if (!writtenMeanwhile(rebase.merged.id))
                LocalDataService::rebaseLocalItem(rebase.merged, rebase.serviceCopy, context);
        }
        for (auto target = relocations.cbegin(); target != relocations.cend(); ++target) {
            if (!writtenMeanwhile(target.key()))
                LocalDataService::relocateLocalItem(target.key(), boardId, target.value(), context);
        }
        for (const QUuid& itemId : departures) {
            if (!writtenMeanwhile(itemId))
                LocalDataService::markLeftItsBoard(itemId, boardId, context);
        }
    });
    for (qsizetype start = 0; start < removals.size(); start += slice) {
        writes.append([&, start] {
            QList<QUuid> kept = removals.mid(start, slice);
            // `changing` may be empty, and calling an empty std::function throws, so it is tested
            // first.
            kept.removeIf([&](const QUuid& itemId) { return (changing && changing(itemId)) || writtenMeanwhile(itemId); });
            LocalDataService::deleteLocalItemsOfBoard(boardId, kept, context);
        });
    }
    // Queued last: if an earlier part throws, no item has been marked synced here.
    writes.append([&] {
        QSet<QUuid> kept = synced;
        kept.removeIf(writtenMeanwhile);
        LocalDataService::markItemsSynced(boardId, kept, context);
    });

    qsizetype next = 0;
    while (next < writes.size()) {
        const bool stored = context.transaction([&] {
            // Checked again in each part, since another connection may have removed the board
            // between two of them.
            if (!LocalDataService::localBoardExists(boardId, context))
                return false; // removed meanwhile (revoked, signed out)
            QElapsedTimer part;
            part.start();
            // At least one write runs per part, so the queue advances even when a single write
            // outlasts the time limit.
            do {
                writes.at(next++)();
            } while (next < writes.size() && part.elapsed() < partMilliseconds);
            return true;
        });
        if (!stored)
            return false;
        // Waits only after the transaction has ended, and not after the last part, when nothing is
        // left to write.
        if (next < writes.size())
            context.letWaitingWritersIn();
    }
    return true;
}

} // namespace pellor

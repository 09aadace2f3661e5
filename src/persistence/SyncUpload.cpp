#include "persistence/SyncUpload.h"

#include "persistence/ItemFields.h"
#include "persistence/LocalDataService.h"
#include "persistence/UnansweredWrite.h"

#include <QElapsedTimer>

#include <algorithm>
#include <exception>
#include <functional>

namespace pellor {

namespace {

// Items per call: small enough that a part ends close to its time.
constexpr qsizetype slice = 16;

// Calls `write` with consecutive slices of `writes`, in transactions of
// about a part's time each; `stored` gathers the items it named in the parts
// that were committed. Between two parts, a connection waiting for the store
// writes. Throws what the store threw.
void writeInParts(ModelContext& context, const QList<UnansweredWrite>& writes,
                  const std::function<QSet<QUuid>(const QList<UnansweredWrite>&)>& write, QSet<QUuid>& stored)
{
    qsizetype next = 0;
    while (next < writes.size()) {
        stored.unite(context.transaction([&] {
            QSet<QUuid> named;
            QElapsedTimer clock;
            clock.start();
            do {
                const qsizetype count = std::min(slice, writes.size() - next);
                named.unite(write(writes.mid(next, count)));
                next += count;
            } while (next < writes.size() && clock.elapsed() < SyncUpload::partMilliseconds);
            return named;
        }));
        if (next < writes.size())
            context.letWaitingWritersIn();
    }
}

QList<UnansweredWrite> notesOf(const QList<LocalItem>& items)
{
    QList<UnansweredWrite> writes;
    writes.reserve(items.size());
    for (const LocalItem& item : items)
        writes.append(UnansweredWrite{ItemFields::all(), item, item});
    return writes;
}

} // namespace

SyncUpload SyncUpload::prepare(const QUuid& boardId, ModelContext& context,
                               const std::function<bool(const QUuid&)>& carried)
{
    SyncUpload upload;
    upload.sent = LocalDataService::fetchItemsToUpload(boardId, context);
    if (carried)
        upload.sent.removeIf([&](const LocalItem& item) { return carried(item.id); });
    upload.outgoing.reserve(upload.sent.size());
    for (const LocalItem& item : std::as_const(upload.sent))
        upload.outgoing.append(item.toRemoteItem());
    try {
        writeInParts(
            context, notesOf(upload.sent),
            [&](const QList<UnansweredWrite>& part) { return LocalDataService::noteUnansweredWrites(part, context); },
            upload.noted);
    } catch (const std::exception&) {
        // Only costs a later change its protection; the upload goes on.
    }
    return upload;
}

void SyncUpload::forgetNotes(ModelContext& context) const
{
    QList<LocalItem> items = sent;
    items.removeIf([&](const LocalItem& item) { return !noted.contains(item.id); });
    QSet<QUuid> forgotten;
    writeInParts(
        context, notesOf(items),
        [&](const QList<UnansweredWrite>& part) {
            LocalDataService::forgetUnansweredWrites(part, context);
            return QSet<QUuid>();
        },
        forgotten);
}

} // namespace pellor

#pragma once

#include "persistence/LocalItem.h"
#include "persistence/ModelContext.h"

#include "model/RemoteItem.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <functional>

namespace pellor {

// What one exchange of a board's sync uploads. Each upload is noted as a
// change whose answer is yet to come before the request leaves
// (LocalDataService::noteUnansweredWrites): should the answer never be
// stored (the app ends while the request is out, storing fails, the row
// changes meanwhile), the service's copy of the item is still known as this
// computer's own.
//
// A long offline spell leaves thousands of uploads, each read, decoded and
// written back with its note: the sync does this on the store writer's
// connection, in parts of a few milliseconds that each commit whole, and
// lets any connection that waits for the store write in between.
class SyncUpload {
public:
    // The items as they were when collected: only these may be marked
    // synced afterwards, and only if nobody changed them meanwhile.
    QList<LocalItem> sent;
    // The same, as the request carries them.
    QList<RemoteItem> outgoing;
    // Those that took a note here (an item holding the same note already
    // keeps it, and keeps it also should this upload be taken back).
    QSet<QUuid> noted;

    // The longest a part holds the store (the commit comes on top).
    static constexpr int partMilliseconds = 8;

    // Collects the board's items to upload (none when the store cannot be
    // read), but those `carried` says a request of their own carries now,
    // and notes each. Returns once every note is committed. A note that
    // could not be stored only costs a later change its protection: the
    // upload goes on with the notes made before.
    static SyncUpload prepare(const QUuid& boardId, ModelContext& context,
                              const std::function<bool(const QUuid& itemId)>& carried = {});

    // Takes back the notes made here: the request surely never reached the
    // service, and the items go up again as plain changes made here.
    // Throws what the store threw; the notes of the parts before stay.
    void forgetNotes(ModelContext& context) const;
};

} // namespace pellor

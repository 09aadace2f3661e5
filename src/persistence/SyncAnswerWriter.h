#pragma once

#include "persistence/LocalItem.h"
#include "persistence/ModelContext.h"

#include "model/RemoteItem.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>

namespace pellor {

// Stores what a sync decided to take from the service's answer, in parts of a
// few milliseconds each, and lets any connection that waits for the store in
// between: a sync that brings thousands of items never keeps a user's change
// waiting for long. Each part commits whole. A sync stores its checkpoint only
// once every part has, and every write here can be made twice, so when a part
// fails the next sync fetches the same changes and writes them again. Rows an
// operation wrote after the sync decided are left as they are, and nothing is
// written once the board is no longer stored.
class SyncAnswerWriter {
public:
    struct Rebase {
        LocalItem merged;
        LocalItem serviceCopy;
    };

    QUuid boardId;
    QString boardName;
    QList<RemoteItem> copies;
    QList<Rebase> rebases;
    QHash<QUuid, QUuid> relocations; // item, the board it moves to
    QList<QUuid> departures;         // changes of items gone from the board, kept to be found elsewhere
    QList<QUuid> removals;
    QSet<QUuid> synced; // uploaded items the answer settled

    // The longest a part holds the store (the commit comes on top).
    static constexpr int partMilliseconds = 8;

    // False when the board was gone; throws what the store threw. A row an
    // operation is still changing (`changing`) is not removed: the
    // operation's outcome goes onto it.
    bool write(ModelContext& context, const std::function<bool(const QUuid& itemId)>& writtenMeanwhile,
               const std::function<bool(const QUuid& itemId)>& changing = {}) const;
};

} // namespace pellor

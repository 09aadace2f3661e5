#pragma once

#include <QString>
#include <QUuid>
#include <QVariantList>

namespace pellor {

// A condition on one table of the store. The condition text is always one of
// ours; values from outside travel only as bound parameters.
struct StorePredicate {
    QString condition; // empty: every record
    QVariantList values;

    static StorePredicate all();
    static StorePredicate boardById(const QUuid& id);
    static StorePredicate cloudBoards();
    // Boards without a deletion mark.
    static StorePredicate boardsNotDeleted();
    static StorePredicate itemsOfBoard(const QUuid& boardId);
    static StorePredicate itemsOfBoardFromRevision(const QUuid& boardId, qint64 minimumRevision);
    static StorePredicate unsyncedItemsOfBoard(const QUuid& boardId);
    // The deletions made here on the board that wait for upload.
    static StorePredicate unsyncedDeletionsOfBoard(const QUuid& boardId);
    static StorePredicate itemById(const QUuid& id);

    // Both conditions.
    StorePredicate operator&&(const StorePredicate& other) const;
};

} // namespace pellor

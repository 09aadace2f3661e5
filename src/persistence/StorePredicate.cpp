/*
 * Builds SQL conditions as fixed text with one ? per bound value, kept in the same order. Ids pass
 * through uuidText, so they compare as stored text. The results can be joined with &&.
 */
#include "persistence/StorePredicate.h"

#include "model/UuidText.h"

namespace pellor {

StorePredicate StorePredicate::all()
{
    return {};
}

StorePredicate StorePredicate::boardById(const QUuid& id)
{
    return {QStringLiteral("id = ?"), {uuidText(id)}};
}

StorePredicate StorePredicate::cloudBoards()
{
    return {QStringLiteral("syncWithServer = 1"), {}};
}

StorePredicate StorePredicate::boardsNotDeleted()
{
    return {QStringLiteral("deletedAt IS NULL"), {}};
}

StorePredicate StorePredicate::itemsOfBoard(const QUuid& boardId)
{
    return {QStringLiteral("boardId = ?"), {uuidText(boardId)}};
}

StorePredicate StorePredicate::itemsOfBoardFromRevision(const QUuid& boardId, qint64 minimumRevision)
{
    // The bound is inclusive: with a minimum of 7, a row at revision 7 matches.
    return {QStringLiteral("boardId = ? AND revision >= ?"), {uuidText(boardId), minimumRevision}};
}

StorePredicate StorePredicate::unsyncedItemsOfBoard(const QUuid& boardId)
{
    return {QStringLiteral("boardId = ? AND didSync = 0"), {uuidText(boardId)}};
}

StorePredicate StorePredicate::unsyncedDeletionsOfBoard(const QUuid& boardId)
{
    return {QStringLiteral("boardId = ? AND didSync = 0 AND deletedAt IS NOT NULL"), {uuidText(boardId)}};
}

StorePredicate StorePredicate::itemById(const QUuid& id)
{
    return {QStringLiteral("id = ?"), {uuidText(id)}};
}

StorePredicate StorePredicate::operator&&(const StorePredicate& other) const
{
    // An empty side matches every record; wrapping it would give "() AND (...)", which is not
    // valid SQL.
    if (condition.isEmpty())
        return other;
    if (other.condition.isEmpty())
        return *this;
    // Values join in placeholder order: itemsOfBoard(b) && itemById(i) gives "(boardId = ?) AND
    // (id = ?)" with b, then i.
    return {QStringLiteral("(%1) AND (%2)").arg(condition, other.condition), values + other.values};
}

} // namespace pellor

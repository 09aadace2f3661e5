/*
 * Builds item values, either from scratch or by copying one item and giving it another's identity.
 */
#include "model/Item.h"

#include "model/User.h"

namespace pellor {

Item Item::makeNew(const QString& content, ItemStatus status, qint64 order, const QUuid& boardId,
                   const std::optional<QUuid>& assignee, const User* signedInUser)
{
    // Read once, so that createdAt and updatedAt are exactly equal in a new item.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Item item;
    item.id = QUuid::createUuid();
    item.content = content;
    item.status = status;
    item.order = order;
    item.boardId = boardId;
    item.createdBy = signedInUser ? signedInUser->id : QUuid::createUuid();
    item.assignee = assignee;
    if (signedInUser)
        item.author = signedInUser->email;
    item.createdAt = now;
    item.updatedAt = now;
    return item;
}

Item Item::withIdentityOf(const Item& earlier) const
{
    // Everything not overwritten below, including updatedAt, revision and didSync, keeps this
    // item's value.
    Item same = *this;
    same.id = earlier.id;
    same.createdAt = earlier.createdAt;
    same.order = earlier.order;
    return same;
}

} // namespace pellor

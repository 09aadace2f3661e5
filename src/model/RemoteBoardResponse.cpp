/*
 * Reads and writes a board's details by handing each nested object to its own type: RemoteBoard,
 * BoardUser or EntitlementsStatus. The two directions spell their keys separately, so a renamed
 * key has to change in both.
 */
#include "model/RemoteBoardResponse.h"

#include "model/JsonReader.h"

namespace pellor {

RemoteBoardResponse RemoteBoardResponse::fromJson(const JsonObjectView& object)
{
    const JsonReader reader(object);
    RemoteBoardResponse response;
    response.board = reader.record<RemoteBoard>("board");
    response.boardOwner = reader.record<BoardUser>("boardOwner");
    response.users = reader.list<BoardUser>("users");
    // Both quotas have the same type, so only the key tells them apart; exchanged keys would still
    // compile.
    response.usersEntitlementsStatus = reader.record<EntitlementsStatus>("usersEntitlementsStatus");
    response.itemsEntitlementsStatus = reader.record<EntitlementsStatus>("itemsEntitlementsStatus");
    return response;
}

QJsonObject RemoteBoardResponse::toJson() const
{
    // With no users this stays an empty array, and the "users" key is still written.
    QJsonArray members;
    for (const BoardUser& user : users)
        members.append(user.toJson());
    return QJsonObject{
        {QStringLiteral("board"), board.toJson()},
        {QStringLiteral("boardOwner"), boardOwner.toJson()},
        {QStringLiteral("users"), members},
        {QStringLiteral("usersEntitlementsStatus"), usersEntitlementsStatus.toJson()},
        {QStringLiteral("itemsEntitlementsStatus"), itemsEntitlementsStatus.toJson()},
    };
}

} // namespace pellor

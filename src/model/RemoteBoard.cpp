/*
 * Moves a board from the service's JSON to the app's own Board, and back to JSON for round trips.
 * fromJson() keeps both dates as the text received, so toJson() writes them unaltered; only
 * toBoard() parses them.
 */
#include "model/RemoteBoard.h"

#include "model/JsonReader.h"
#include "model/UuidText.h"
#include "model/WireDate.h"

namespace pellor {

RemoteBoard RemoteBoard::fromJson(const JsonObjectView& object)
{
    const JsonReader reader(object);
    RemoteBoard board;
    board.id = reader.uuid("id");
    board.name = reader.string("name");
    board.createdAt = reader.string("createdAt");
    board.updatedAt = reader.string("updatedAt");
    board.createdBy = reader.string("createdBy");
    board.revision = reader.int64("revision");
    board.info = reader.optionalString("info");
    board.active = reader.optionalBoolean("active");
    return board;
}

QJsonObject RemoteBoard::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("createdAt"), createdAt},
        {QStringLiteral("updatedAt"), updatedAt},
        {QStringLiteral("createdBy"), createdBy},
        {QStringLiteral("revision"), revision},
    };
    if (info)
        object.insert(QStringLiteral("info"), *info);
    // Asks whether a value is held, not whether it is true: an `active` of false is still written.
    if (active)
        object.insert(QStringLiteral("active"), *active);
    return object;
}

Board RemoteBoard::toBoard() const
{
    Board board;
    board.id = id;
    board.name = name;
    // value_or() evaluates its argument even when the text parses, so the clock is read either
    // way. If neither date parses, the two come from separate readings and may differ slightly.
    board.createdAt = WireDate::parse(createdAt).value_or(QDateTime::currentDateTimeUtc());
    board.updatedAt = WireDate::parse(updatedAt).value_or(QDateTime::currentDateTimeUtc());
    // Set here because the record has no such field: a board converted from the service's form
    // counts as a synced one.
    board.syncWithServer = true;
    board.createdBy = createdBy;
    board.info = info;
    board.isActive = active.value_or(true);
    board.revision = revision;
    return board;
}

} // namespace pellor

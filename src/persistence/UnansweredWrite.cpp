#include "persistence/UnansweredWrite.h"

#include "model/RemoteItem.h"

#include <exception>

namespace pellor {

namespace {

// The item in the value at `index` of the object's text; none when there is
// no value there or it is not an item.
std::optional<LocalItem> itemAt(const JsonObjectView& object, quint32 index)
{
    if (index == 0 || object.tape().token(index).type != JsonTape::Type::object)
        return std::nullopt;
    try {
        return LocalItem::fromRemote(RemoteItem::fromJson(JsonObjectView(object.sharedTape(), index)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

QJsonObject UnansweredWrite::toJson() const
{
    QJsonObject object{{QStringLiteral("fields"), fields.toJson()},
                       {QStringLiteral("sent"), sent.toRemoteItem().toJson()}};
    if (held)
        object.insert(QStringLiteral("held"), held->toRemoteItem().toJson());
    return object;
}

std::optional<UnansweredWrite> UnansweredWrite::fromJson(const JsonObjectView& object)
{
    const quint32 fieldsAt = object.member(QLatin1String("fields"));
    if (fieldsAt == 0) {
        // Whole items, as schema 1.1 noted every change. What the request
        // really carried is lost, and so is what the row held after it: the
        // row as it stands now may hold a later change, made on top of it.
        const std::optional<LocalItem> sent = itemAt(object, object.index());
        if (!sent)
            return std::nullopt;
        return UnansweredWrite{ItemFields::all(), *sent, std::nullopt};
    }
    const std::optional<LocalItem> sent = itemAt(object, object.member(QLatin1String("sent")));
    if (!sent)
        return std::nullopt;
    const std::optional<ItemFields> fields = ItemFields::fromJson(object.tape().toJsonValue(fieldsAt));
    if (!fields) {
        // Which fields it carried is not known: read as schema 1.1's notes.
        return UnansweredWrite{ItemFields::all(), *sent, std::nullopt};
    }
    std::optional<LocalItem> held;
    if (const quint32 heldAt = object.member(QLatin1String("held")); heldAt != 0) {
        held = itemAt(object, heldAt);
        if (!held)
            return std::nullopt;
    }
    return UnansweredWrite{*fields, *sent, held};
}

} // namespace pellor

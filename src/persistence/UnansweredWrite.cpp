#include "persistence/UnansweredWrite.h"

#include "model/RemoteItem.h"

#include <exception>

namespace pellor {

namespace {

std::optional<LocalItem> itemFrom(const JsonObjectView& object)
{
    try {
        return LocalItem::fromRemote(RemoteItem::fromJson(object));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The item in the object's member so named; none when there is no such
// member or it holds no item.
std::optional<LocalItem> itemIn(const JsonObjectView& object, QLatin1String name)
{
    const quint32 value = object.member(name);
    if (value == 0 || object.tape().token(value).type != JsonTape::Type::object)
        return std::nullopt;
    return itemFrom(JsonObjectView(object.sharedTape(), value));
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
        const std::optional<LocalItem> sent = itemFrom(object);
        if (!sent)
            return std::nullopt;
        return UnansweredWrite{ItemFields::all(), *sent, std::nullopt};
    }
    const std::optional<LocalItem> sent = itemIn(object, QLatin1String("sent"));
    if (!sent)
        return std::nullopt;
    const std::optional<ItemFields> fields = ItemFields::fromJson(object.tape().toJsonValue(fieldsAt));
    if (!fields) {
        // Which fields it carried is not known: read as schema 1.1's notes.
        return UnansweredWrite{ItemFields::all(), *sent, std::nullopt};
    }
    std::optional<LocalItem> held;
    if (object.member(QLatin1String("held")) != 0) {
        held = itemIn(object, QLatin1String("held"));
        if (!held)
            return std::nullopt;
    }
    return UnansweredWrite{*fields, *sent, held};
}

} // namespace pellor

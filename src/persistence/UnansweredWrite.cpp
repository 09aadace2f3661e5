#include "persistence/UnansweredWrite.h"

#include "model/RemoteItem.h"

#include <exception>

namespace pellor {

namespace {

std::optional<LocalItem> itemFrom(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    try {
        return LocalItem::fromRemote(RemoteItem::fromJson(value.toObject()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

QJsonObject UnansweredWrite::toJson() const
{
    return {{QStringLiteral("fields"), fields.toJson()},
            {QStringLiteral("sent"), sent.toRemoteItem().toJson()},
            {QStringLiteral("held"), held.toRemoteItem().toJson()}};
}

std::optional<UnansweredWrite> UnansweredWrite::fromJson(const QJsonObject& object, const LocalItem& row)
{
    if (!object.contains(QStringLiteral("fields"))) {
        // Whole items, as schema 1.1 noted every change. What the request
        // really carried is lost; the row held the other values already.
        const std::optional<LocalItem> sent = itemFrom(object);
        if (!sent)
            return std::nullopt;
        return UnansweredWrite{ItemFields::all(), *sent, row};
    }
    const std::optional<LocalItem> sent = itemFrom(object.value(QStringLiteral("sent")));
    const std::optional<LocalItem> held = itemFrom(object.value(QStringLiteral("held")));
    if (!sent || !held)
        return std::nullopt;
    return UnansweredWrite{ItemFields::fromJson(object.value(QStringLiteral("fields")).toArray()), *sent, *held};
}

} // namespace pellor

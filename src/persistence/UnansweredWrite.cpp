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
    QJsonObject object{{QStringLiteral("fields"), fields.toJson()},
                       {QStringLiteral("sent"), sent.toRemoteItem().toJson()}};
    if (held)
        object.insert(QStringLiteral("held"), held->toRemoteItem().toJson());
    return object;
}

std::optional<UnansweredWrite> UnansweredWrite::fromJson(const QJsonObject& object)
{
    if (!object.contains(QStringLiteral("fields"))) {
        // Whole items, as schema 1.1 noted every change. What the request
        // really carried is lost, and so is what the row held after it: the
        // row as it stands now may hold a later change, made on top of it.
        const std::optional<LocalItem> sent = itemFrom(object);
        if (!sent)
            return std::nullopt;
        return UnansweredWrite{ItemFields::all(), *sent, std::nullopt};
    }
    const std::optional<LocalItem> sent = itemFrom(object.value(QStringLiteral("sent")));
    if (!sent)
        return std::nullopt;
    std::optional<LocalItem> held;
    if (object.contains(QStringLiteral("held"))) {
        held = itemFrom(object.value(QStringLiteral("held")));
        if (!held)
            return std::nullopt;
    }
    return UnansweredWrite{ItemFields::fromJson(object.value(QStringLiteral("fields")).toArray()), *sent, held};
}

} // namespace pellor

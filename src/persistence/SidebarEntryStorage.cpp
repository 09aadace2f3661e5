/*
 * Holds one sidebar entry as either a board identifier or a divider, and converts it to and from
 * tagged JSON. The variant alone decides the kind, so no separate tag can disagree with the
 * payload. Writing picks the "type" text from it, and reading uses that text to choose how "value"
 * is parsed.
 */
#include "persistence/SidebarEntryStorage.h"

#include "model/UuidText.h"

namespace pellor {

SidebarEntryStorage::SidebarEntryStorage(std::variant<QUuid, SidebarDivider> payload)
    : m_payload(std::move(payload))
{
}

SidebarEntryStorage SidebarEntryStorage::board(const QUuid& boardId)
{
    return SidebarEntryStorage(boardId);
}

SidebarEntryStorage SidebarEntryStorage::divider(const SidebarDivider& divider)
{
    return SidebarEntryStorage(divider);
}

SidebarEntryStorage::EntryType SidebarEntryStorage::type() const
{
    return std::holds_alternative<QUuid>(m_payload) ? EntryType::board : EntryType::divider;
}

QUuid SidebarEntryStorage::boardId() const
{
    if (const auto* id = std::get_if<QUuid>(&m_payload))
        return *id;
    // A divider entry gives the null UUID here, so check `type()` first.
    return {};
}

SidebarDivider SidebarEntryStorage::dividerValue() const
{
    if (const auto* divider = std::get_if<SidebarDivider>(&m_payload))
        return *divider;
    // A board entry gives a default divider: null id, subtleGray.
    return {};
}

QJsonObject SidebarEntryStorage::toJson() const
{
    if (type() == EntryType::board)
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("board")}, {QStringLiteral("value"), uuidText(boardId())}};
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("divider")}, {QStringLiteral("value"), dividerValue().toJson()}};
}

std::optional<SidebarEntryStorage> SidebarEntryStorage::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue type = object.value(QStringLiteral("type"));
    const QJsonValue value = object.value(QStringLiteral("value"));
    // A missing "type" is undefined and equals neither text, so it falls through to the final
    // return.
    if (type == QJsonValue(QStringLiteral("divider"))) {
        if (!value.isObject())
            return std::nullopt;
        if (const auto divider = SidebarDivider::fromJson(value.toObject()))
            return SidebarEntryStorage::divider(*divider);
        return std::nullopt;
    }
    if (type == QJsonValue(QStringLiteral("board"))) {
        // "value" must fit its type: a board whose value is an object gives nothing, even if that
        // object is a valid divider.
        if (!value.isString())
            return std::nullopt;
        if (const auto id = parseUuid(value.toString()))
            return SidebarEntryStorage::board(*id);
    }
    return std::nullopt;
}

} // namespace pellor

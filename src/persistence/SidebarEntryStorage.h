#pragma once

#include "persistence/SidebarDivider.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QUuid>

#include <optional>
#include <variant>

namespace pellor {

// The saved form of one sidebar entry: a board by its identifier, or a
// divider. In JSON an object with "type" ("board" or "divider") and "value"
// (the board identifier as text, or the divider object).
class SidebarEntryStorage {
public:
    enum class EntryType {
        board,
        divider,
    };

    static SidebarEntryStorage board(const QUuid& boardId);
    static SidebarEntryStorage divider(const SidebarDivider& divider);

    EntryType type() const;
    // Only meaningful for the case the entry has.
    QUuid boardId() const;
    SidebarDivider dividerValue() const;

    QJsonObject toJson() const;
    // Strict: an unknown type, a missing member, a colour outside the nine or
    // identifier text that does not parse gives nothing. Extra members are
    // ignored.
    static std::optional<SidebarEntryStorage> fromJson(const QJsonValue& value);

    friend bool operator==(const SidebarEntryStorage&, const SidebarEntryStorage&) = default;

private:
    explicit SidebarEntryStorage(std::variant<QUuid, SidebarDivider> payload);

    std::variant<QUuid, SidebarDivider> m_payload;
};

} // namespace pellor

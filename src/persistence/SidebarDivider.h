#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

namespace pellor {

// The nine colours a sidebar divider can have; the case name is the text
// written in a saved layout.
enum class SidebarDividerColor {
    subtleGray,
    accent,
    blue,
    green,
    orange,
    pink,
    purple,
    teal,
    yellow,
};

QString sidebarDividerColorText(SidebarDividerColor color);
// Exactly one of the nine names, case-sensitively.
std::optional<SidebarDividerColor> sidebarDividerColorFromText(QStringView text);
QList<SidebarDividerColor> allSidebarDividerColors();

// A coloured divider of the sidebar. Equal when both id and colour are equal,
// so a change of colour counts as a change of the entry.
struct SidebarDivider {
    QUuid id;
    SidebarDividerColor color = SidebarDividerColor::subtleGray;

    // {"id": "<UUID>", "color": "teal"}
    QJsonObject toJson() const;
    static std::optional<SidebarDivider> fromJson(const QJsonObject& object);

    friend bool operator==(const SidebarDivider&, const SidebarDivider&) = default;
};

} // namespace pellor

/*
 * Converts sidebar dividers and their colours to and from the form kept in a saved layout. One
 * switch supplies the text of each colour, and reading searches the colour list through that same
 * switch, so both directions share one spelling. The JSON functions build on this and reject an
 * object unless both of its members can be read.
 */
#include "persistence/SidebarDivider.h"

#include "model/UuidText.h"

namespace pellor {

QString sidebarDividerColorText(SidebarDividerColor color)
{
    switch (color) {
    case SidebarDividerColor::subtleGray:
        return QStringLiteral("subtleGray");
    case SidebarDividerColor::accent:
        return QStringLiteral("accent");
    case SidebarDividerColor::blue:
        return QStringLiteral("blue");
    case SidebarDividerColor::green:
        return QStringLiteral("green");
    case SidebarDividerColor::orange:
        return QStringLiteral("orange");
    case SidebarDividerColor::pink:
        return QStringLiteral("pink");
    case SidebarDividerColor::purple:
        return QStringLiteral("purple");
    case SidebarDividerColor::teal:
        return QStringLiteral("teal");
    case SidebarDividerColor::yellow:
        return QStringLiteral("yellow");
    }
    // Reached only by a value outside the enumerators, which gives a null string.
    return {};
}

std::optional<SidebarDividerColor> sidebarDividerColorFromText(QStringView text)
{
    // "teal" matches the eighth entry, while "Teal" matches none. A colour missing from the list
    // could be written but not read back.
    for (const SidebarDividerColor color : allSidebarDividerColors()) {
        if (text == sidebarDividerColorText(color))
            return color;
    }
    return std::nullopt;
}

QList<SidebarDividerColor> allSidebarDividerColors()
{
    return {
        SidebarDividerColor::subtleGray, SidebarDividerColor::accent, SidebarDividerColor::blue,
        SidebarDividerColor::green,      SidebarDividerColor::orange, SidebarDividerColor::pink,
        SidebarDividerColor::purple,     SidebarDividerColor::teal,   SidebarDividerColor::yellow,
    };
}

QJsonObject SidebarDivider::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("color"), sidebarDividerColorText(color)},
    };
}

std::optional<SidebarDivider> SidebarDivider::fromJson(const QJsonObject& object)
{
    const QJsonValue idValue = object.value(QStringLiteral("id"));
    const QJsonValue colorValue = object.value(QStringLiteral("color"));
    // A missing member reads as undefined, which is not a string, so this covers absent members
    // too.
    if (!idValue.isString() || !colorValue.isString())
        return std::nullopt;
    const auto id = parseUuid(idValue.toString());
    const auto color = sidebarDividerColorFromText(colorValue.toString());
    // An unknown colour rejects the whole divider; it does not fall back to the default colour.
    if (!id || !color)
        return std::nullopt;
    return SidebarDivider{*id, *color};
}

} // namespace pellor

#pragma once

#include <QString>
#include <QLatin1StringView>
#include <QStringView>
#include <QUuid>

#include <optional>

namespace pellor {

// Identifier text as this app writes it everywhere: 36 characters, hyphenated,
// upper-case hex, no braces.
QString uuidText(const QUuid& id);

// Reads exactly the 36-character hyphenated form, hex digits in either case.
// Braces, white space, quotes or missing hyphens are refused.
std::optional<QUuid> parseUuid(QStringView text);
std::optional<QUuid> parseUuid(QLatin1StringView text);

} // namespace pellor

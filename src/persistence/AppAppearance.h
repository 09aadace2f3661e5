#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace pellor {

// The appearance choice kept in the settings; its text is also its JSON form.
enum class AppAppearance {
    dark,
    light,
};

QString appAppearanceText(AppAppearance appearance);

// "dark" or "light" exactly; any other text gives nothing.
std::optional<AppAppearance> appAppearanceFromText(QStringView text);

QList<AppAppearance> allAppAppearances();

} // namespace pellor

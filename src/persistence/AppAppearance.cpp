/*
 * Converts an appearance to text and back; reading compares against the text of each listed value,
 * so a new appearance needs both a case and a list entry to be read back.
 */
#include "persistence/AppAppearance.h"

namespace pellor {

QString appAppearanceText(AppAppearance appearance)
{
    switch (appearance) {
    case AppAppearance::dark:
        return QStringLiteral("dark");
    case AppAppearance::light:
        return QStringLiteral("light");
    }
    return {};
}

std::optional<AppAppearance> appAppearanceFromText(QStringView text)
{
    for (const AppAppearance appearance : allAppAppearances()) {
        if (text == appAppearanceText(appearance))
            return appearance;
    }
    return std::nullopt;
}

QList<AppAppearance> allAppAppearances()
{
    return {AppAppearance::dark, AppAppearance::light};
}

} // namespace pellor

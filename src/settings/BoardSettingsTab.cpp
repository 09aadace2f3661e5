/*
 * Maps the board settings tabs to and from outside values and gives each one its title, icon name
 * and colour. The functions are static and keep no state beyond the constant tab list. An incoming
 * scene string falls back to General, while an unknown raw number gives no tab, so that caller
 * must handle the empty result.
 */
#include "settings/BoardSettingsTab.h"

#include "ui/Palette.h"
#include "ui/StatusColors.h"

namespace pellor {

const QList<BoardSettingsTab>& BoardSettingsTabs::all()
{
    static const QList<BoardSettingsTab> tabs{BoardSettingsTab::general, BoardSettingsTab::users,
                                              BoardSettingsTab::advanced};
    return tabs;
}

BoardSettingsTab BoardSettingsTabs::fromSceneValue(const std::optional<QString>& value)
{
    return value && *value == u"users" ? BoardSettingsTab::users : BoardSettingsTab::general;
}

std::optional<BoardSettingsTab> BoardSettingsTabs::fromRawValue(int raw)
{
    // The bounds mirror the enum's values 0 to 2: raw 2 gives advanced, 3 gives nothing. A new tab
    // needs this limit, the list in all() and the three switches extended together.
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return static_cast<BoardSettingsTab>(raw);
}

QString BoardSettingsTabs::title(BoardSettingsTab tab)
{
    switch (tab) {
    case BoardSettingsTab::general:
        return QStringLiteral("General");
    case BoardSettingsTab::users:
        return QStringLiteral("Users");
    case BoardSettingsTab::advanced:
        return QStringLiteral("Advanced");
    }
    return {};
}

QString BoardSettingsTabs::iconName(BoardSettingsTab tab)
{
    switch (tab) {
    case BoardSettingsTab::general:
        return QStringLiteral("textformat");
    case BoardSettingsTab::users:
        return QStringLiteral("person");
    case BoardSettingsTab::advanced:
        return QStringLiteral("gear");
    }
    return {};
}

QColor BoardSettingsTabs::tint(BoardSettingsTab tab)
{
    switch (tab) {
    case BoardSettingsTab::general:
        return Palette::accentColor();
    case BoardSettingsTab::users:
        return StatusColors::inProgress();
    case BoardSettingsTab::advanced:
        return StatusColors::done();
    }
    return {};
}

} // namespace pellor

#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace pellor {

// The tabs of the board settings window, in the order of its tab bar.
enum class BoardSettingsTab { general = 0, users = 1, advanced = 2 };

class BoardSettingsTabs {
public:
    static const QList<BoardSettingsTab>& all();
    // "users" (exactly) opens the Users tab; any other value, or none, General.
    static BoardSettingsTab fromSceneValue(const std::optional<QString>& value);
    // The tab with that raw value; none from 3 on (or below 0).
    static std::optional<BoardSettingsTab> fromRawValue(int raw);
    static QString title(BoardSettingsTab tab);
    static QString iconName(BoardSettingsTab tab);
    static QColor tint(BoardSettingsTab tab);
};

} // namespace pellor

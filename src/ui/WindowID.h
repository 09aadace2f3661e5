#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringView>

#include <optional>

namespace pellor {

// The auxiliary windows, opened by identifier; at most one of them is open
// after any control that opens one has been used.
enum class WindowID {
    BoardSettings,
    BoardDashboard,
    AccountDetails,
};

// "board-settings", "board-dashboard", "account-details".
QString windowIdText(WindowID id);
std::optional<WindowID> windowIdFromText(QStringView text);
QList<WindowID> allWindowIds();

// Title and default size of each window.
QString windowTitle(WindowID id);
QSize windowDefaultSize(WindowID id);

} // namespace pellor

/*
 * Maps each auxiliary window identifier to its text, title and default size, and text back to the
 * identifier. The switches have no default branch; a value outside the enum falls through to an
 * empty result.
 */
#include "ui/WindowID.h"

#include <QCoreApplication>

namespace pellor {

QString windowIdText(WindowID id)
{
    switch (id) {
    case WindowID::BoardSettings:
        return QStringLiteral("board-settings");
    case WindowID::BoardDashboard:
        return QStringLiteral("board-dashboard");
    case WindowID::AccountDetails:
        return QStringLiteral("account-details");
    }
    return {};
}

// Compares against the text of each listed identifier, so the two directions cannot disagree; the
// match is exact, case included.
std::optional<WindowID> windowIdFromText(QStringView text)
{
    for (const WindowID id : allWindowIds()) {
        if (text == windowIdText(id))
            return id;
    }
    return std::nullopt;
}

// A new identifier must be added here too: windowIdFromText() finds only what this list holds.
QList<WindowID> allWindowIds()
{
    return {WindowID::BoardSettings, WindowID::BoardDashboard, WindowID::AccountDetails};
}

QString windowTitle(WindowID id)
{
    switch (id) {
    case WindowID::BoardSettings:
        return QCoreApplication::translate("WindowID", "Board Settings");
    case WindowID::BoardDashboard:
        return QCoreApplication::translate("WindowID", "Board Dashboard");
    case WindowID::AccountDetails:
        return QCoreApplication::translate("WindowID", "Account");
    }
    return {};
}

QSize windowDefaultSize(WindowID id)
{
    switch (id) {
    case WindowID::BoardSettings:
        return {560, 520};
    case WindowID::BoardDashboard:
        return {1100, 700};
    case WindowID::AccountDetails:
        return {520, 520};
    }
    return {};
}

} // namespace pellor

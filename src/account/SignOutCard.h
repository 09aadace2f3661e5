#pragma once

#include "ui/ActionButton.h"
#include "ui/Popover.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace pellor {


// The last card of the account window: the red "Log Out" button and a help
// button whose popover says what signing out does to the boards on this
// computer. It never disables itself: each press starts its own sign-out.
class SignOutCard : public QWidget {
    Q_OBJECT

public:
    explicit SignOutCard(std::function<void()> onLogOut, QWidget* parent = nullptr);

    ActionButton* logOutButton() const { return m_logOut; }
    QAbstractButton* helpButton() const { return m_help; }
    bool isLogoutInfoPresented() const { return m_info && m_info->isVisible(); }

    static const QString& logoutInfoText();

private:
    void toggleLogoutInfo();

    ActionButton* m_logOut;
    QAbstractButton* m_help;
    QPointer<Popover> m_info;
};

} // namespace pellor

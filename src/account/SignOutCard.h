#pragma once

#include "ui/ActionButton.h"
#include "ui/Popover.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace pellor {


class AccountLabel;
class Spinner;

// The last card of the account window: the red "Log Out" button and a help
// button whose popover says what signing out does to the boards on this
// computer. While a sign-out runs, the button rests and a line beside it
// says what the sign-out waits for.
class SignOutCard : public QWidget {
    Q_OBJECT

public:
    explicit SignOutCard(std::function<void()> onLogOut, QWidget* parent = nullptr);

    ActionButton* logOutButton() const { return m_logOut; }
    QAbstractButton* helpButton() const { return m_help; }
    bool isLogoutInfoPresented() const { return m_info && m_info->isVisible(); }

    // A running sign-out disables the button; a status, when there is one,
    // shows beside it with a spinner.
    void showSignOutProgress(bool signingOut, const QString& status);
    // The status line as shown: empty while it is hidden.
    QString shownStatus() const;

    static const QString& logoutInfoText();

private:
    void toggleLogoutInfo();

    ActionButton* m_logOut;
    Spinner* m_spinner;
    AccountLabel* m_status;
    QAbstractButton* m_help;
    QPointer<Popover> m_info;
};

} // namespace pellor

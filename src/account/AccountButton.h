#pragma once

#include "ui/ActionButton.h"
#include "ui/Popover.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace pellor {

class AuthState;
class AccountAvatar;
class Spinner;
class UserViewModel;

// The account control of the rail: the user's avatar (a click opens the
// account window), a spinner while the profile loads, or, after a failed
// load, the offline mark whose popover offers "Retry" — or "Sign In" when
// the service has ended the session, since retrying cannot help then.
//
// It keeps the profile loaded: when it is shown and whenever the signed-in
// state changes it loads (signed in) or empties (signed out) the profile, and
// a new sign-in over an existing one loads the new account's profile.
class AccountButton : public QWidget {
    Q_OBJECT

public:
    enum class Content {
        Avatar,
        Loading,
        Offline,
    };

    AccountButton(UserViewModel& userVM, AuthState& auth, std::function<void()> onTap, QWidget* parent = nullptr);

    Content content() const;
    // The avatar button's tooltip: the e-mail, else the signed-in user's
    // identifier, else "Account".
    QString avatarToolTip() const;

    QAbstractButton* avatarButton() const { return m_avatarButton; }
    QAbstractButton* offlineButton() const { return m_offlineButton; }
    AccountAvatar* avatar() const { return m_avatar; }

    bool isShowingOfflineInfo() const { return m_popover && m_popover->isVisible(); }
    // The popover's action button ("Retry" or "Sign In") while it is open.
    ActionButton* offlineAction() const { return m_offlineAction; }
    QLabel* offlineMessage() const { return m_offlineMessage; }

    static constexpr int side = 48;
    static constexpr int avatarDiameter = 32;

signals:
    void tapped();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showState();
    void runProfileTask();
    void toggleOfflineInfo();
    void fillOfflineInfo();

    UserViewModel& m_userVM;
    AuthState& m_auth;
    std::function<void()> m_onTap;
    QStackedLayout* m_stack;
    QAbstractButton* m_avatarButton;
    AccountAvatar* m_avatar;
    Spinner* m_spinner;
    QAbstractButton* m_offlineButton;
    QPointer<Popover> m_popover;
    QPointer<ActionButton> m_offlineAction;
    QPointer<QLabel> m_offlineMessage;
};

} // namespace pellor

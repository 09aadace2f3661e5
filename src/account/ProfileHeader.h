#pragma once

#include "model/User.h"

#include <QWidget>

#include <optional>

namespace pellor {

class AccountLabel;
class AccountAvatar;

// The top of the account window: the avatar, the name and the e-mail. With
// no user it shows an em dash and the generic avatar.
class ProfileHeader : public QWidget {
    Q_OBJECT

public:
    explicit ProfileHeader(QWidget* parent = nullptr);

    void setUser(const std::optional<User>& user);

    QString nameText() const;
    QString emailText() const;
    bool showsEmail() const;
    AccountAvatar* avatar() const { return m_avatar; }

    static constexpr int avatarDiameter = 48;

private:
    AccountAvatar* m_avatar;
    AccountLabel* m_name;
    AccountLabel* m_email;
};

} // namespace pellor

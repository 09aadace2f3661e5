/*
 * Lays out a picture beside a name and an e-mail address and fills all three from an optional
 * user. `setUser` is the single place that changes them, and the constructor calls it with no user
 * so that the header starts in its empty state.
 */
#include "account/ProfileHeader.h"

#include "account/AccountFonts.h"
#include "account/AccountLabel.h"
#include "account/AvatarLoader.h"
#include "account/AccountAvatar.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pellor {

ProfileHeader::ProfileHeader(QWidget* parent)
    : QWidget(parent)
    , m_avatar(new AccountAvatar(avatarDiameter, this))
    , m_name(new AccountLabel(QString(), AccountFonts::headline(), Palette::primaryText(), this))
    , m_email(new AccountLabel(QString(), AccountFonts::callout(), Palette::secondaryLabel(), this))
{
    // Lets the user select the address with the mouse to copy it.
    m_email->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_name);
    texts->addWidget(m_email);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_avatar, 0, Qt::AlignVCenter);
    layout->addLayout(texts);
    layout->addStretch(1);
    setUser(std::nullopt);
}

void ProfileHeader::setUser(const std::optional<User>& user)
{
    // An empty display name stays empty; only a missing one becomes the dash.
    m_name->setText(user && user->displayName ? *user->displayName : QStringLiteral("\u2014"));
    m_email->setText(user ? user->email : QString());
    // Hidden as well as emptied, so the layout gives it no room and the name stands alone.
    m_email->setVisible(user.has_value());

    // Both branches set the picture and the fallback, so nothing of the previous user's avatar
    // stays behind.
    if (user && AvatarLoader::isUsableAddress(user->avatarUrl)) {
        m_avatar->setPicture(QUrl(*user->avatarUrl));
        m_avatar->setFallback({QStringLiteral("person-circle-fill"), 0.25, false});
    } else {
        m_avatar->setPicture(std::nullopt);
        m_avatar->setFallback({QStringLiteral("person-fill"), 1.0, true});
    }
}

QString ProfileHeader::nameText() const
{
    return m_name->text();
}

QString ProfileHeader::emailText() const
{
    return m_email->text();
}

bool ProfileHeader::showsEmail() const
{
    // Asks whether the label was hidden explicitly; `isVisible` would also be false while the
    // window is not yet shown.
    return !m_email->isHidden();
}

} // namespace pellor

#include "account/SignInFooter.h"

#include "account/AuthState.h"
#include "account/GoogleLoginButton.h"
#include "ui/PaddedDivider.h"
#include "ui/Palette.h"

#include <QVBoxLayout>

namespace pellor {

SignInFooter::SignInFooter(AuthState& auth, QWidget* parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_button(new GoogleLoginButton([&auth] { auth.startGoogleSignIn(); }, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new PaddedDivider(Palette::hairline(), 0, this));
    auto* padded = new QVBoxLayout;
    padded->setContentsMargins(12, 0, 12, 12);
    padded->addWidget(m_button);
    layout->addLayout(padded);
    connect(&m_auth, &AuthState::isLoggedInChanged, this, &SignInFooter::showSignedInState);
    showSignedInState();
}

void SignInFooter::showSignedInState()
{
    // Shown only inside its column: made without a parent it must not pop up
    // as a window of its own.
    if (m_auth.isLoggedIn())
        hide();
    else if (parentWidget())
        show();
}

} // namespace pellor

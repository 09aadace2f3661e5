#pragma once

#include <QWidget>

namespace pellor {

class AuthState;
class GoogleLoginButton;

// The foot of the sidebar while nobody is signed in: a rule, then the
// "Sign In" button that starts the browser sign-in. It hides itself while
// somebody is signed in.
class SignInFooter : public QWidget {
    Q_OBJECT

public:
    explicit SignInFooter(AuthState& auth, QWidget* parent = nullptr);

    GoogleLoginButton* button() const { return m_button; }

private:
    void showSignedInState();

    AuthState& m_auth;
    GoogleLoginButton* m_button;
};

} // namespace pellor

#pragma once

#include <QAbstractButton>

#include <functional>

namespace pellor {

// The "Sign In" button at the foot of the sidebar: the full width of its
// column, on a soft accent fill, with the shared hover highlight. Its action
// comes from whoever places it (the sidebar starts the browser sign-in).
class GoogleLoginButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit GoogleLoginButton(std::function<void()> action, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int verticalPadding = 8;
    static constexpr int horizontalPadding = 14;
    static constexpr qreal cornerRadius = 8;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    std::function<void()> m_action;
};

} // namespace pellor

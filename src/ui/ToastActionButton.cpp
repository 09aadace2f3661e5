#include "ui/ToastActionButton.h"

#include "ui/Palette.h"

namespace pellor {

ToastActionButton::ToastActionButton(QWidget* parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    // In the message's colour and underlined: the link blue is hard to
    // read on the error toast's red.
    QFont footnote = font();
    footnote.setPointSizeF(10);
    footnote.setUnderline(true);
    setFont(footnote);
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_onAction)
            m_onAction();
    });
}

void ToastActionButton::setToast(const Toast& toast)
{
    m_onAction = toast.hasAction() ? toast.onAction : std::function<void()>();
    setText(hasAction() ? *toast.actionTitle : QString());
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Palette::primaryText());
    palette.setColor(QPalette::ButtonText, Palette::primaryText());
    setPalette(palette);
}

} // namespace pellor

#include "ui/ToastActionButton.h"

#include "ui/Palette.h"

#include <QPainter>

namespace pellor {

ToastActionButton::ToastActionButton(QWidget* parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    QFont footnote = font();
    footnote.setPointSizeF(10);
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
}

void ToastActionButton::paintEvent(QPaintEvent*)
{
    // The title alone: the style's tool button would raise a panel under
    // the pointer and sink it under a press.
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(Palette::linkColor());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextHideMnemonic, text());
}

} // namespace pellor

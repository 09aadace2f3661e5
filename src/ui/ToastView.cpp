#include "ui/ToastView.h"

#include "ui/Palette.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellor {

namespace {

constexpr int stackSpacing = 6;

QColor rgb(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

} // namespace

ToastView::ToastView(QWidget* parent)
    : QWidget(parent)
    , m_message(new QLabel(this))
    , m_action(new QToolButton(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // Server messages and board names end up here: never read them as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setMaximumWidth(maximumContentWidth);
    // The UI font: the title style of the original platform is half as
    // large again as the text around it here, and wraps short messages.
    m_message->setFont(QApplication::font());

    m_action->setAutoRaise(true);
    m_action->setCursor(Qt::PointingHandCursor);
    // In the message's colour and underlined: the link blue is hard to
    // read on the error toast's red.
    QFont footnote = m_action->font();
    footnote.setPointSizeF(10);
    footnote.setUnderline(true);
    m_action->setFont(footnote);
    m_action->hide();
    connect(m_action, &QToolButton::clicked, this, [this] {
        if (m_onAction)
            m_onAction();
    });

    auto* layout = new QVBoxLayout(this);
    const QMargins shadow = shadowMargins;
    layout->setContentsMargins(shadow.left() + horizontalMargin, shadow.top() + verticalMargin,
                               shadow.right() + horizontalMargin, shadow.bottom() + verticalMargin);
    layout->setSpacing(stackSpacing);
    layout->addWidget(m_message);
    layout->addWidget(m_action, 0, Qt::AlignHCenter);

    setToast(Toast{});
}

void ToastView::setToast(const Toast& toast)
{
    m_type = toast.type;
    m_message->setText(toast.message);
    m_onAction = toast.hasAction() ? toast.onAction : std::function<void()>();
    m_action->setText(toast.actionTitle.value_or(QString()));
    m_action->setVisible(toast.hasAction());
    // Only the action button takes clicks; without it the bubble lets them through.
    setAttribute(Qt::WA_TransparentForMouseEvents, !toast.hasAction());

    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Palette::primaryText());
    palette.setColor(QPalette::ButtonText, Palette::primaryText());
    setPalette(palette);
    updateGeometry();
    update();
}

QString ToastView::message() const
{
    return m_message->text();
}

bool ToastView::showsAction() const
{
    return !m_action->isHidden();
}

QRect ToastView::bubbleRect() const
{
    return rect().marginsRemoved(shadowMargins);
}

int ToastView::heightForWidth(int width) const
{
    const QMargins shadow = shadowMargins;
    const int contentWidth = std::max(1, std::min(maximumContentWidth,
                                                  width - shadow.left() - shadow.right() - 2 * horizontalMargin));
    int height = m_message->heightForWidth(contentWidth);
    if (height < 0)
        height = m_message->sizeHint().height();
    if (showsAction())
        height += stackSpacing + m_action->sizeHint().height();
    return height + 2 * verticalMargin + shadow.top() + shadow.bottom();
}

QSize ToastView::sizeHint() const
{
    const QMargins shadow = shadowMargins;
    const int width = maximumBubbleWidth + shadow.left() + shadow.right();
    return {width, heightForWidth(width)};
}

QColor ToastView::fillColor(ToastType type)
{
    switch (type) {
    case ToastType::Success:
        return rgb(0.14, 0.41, 0.24);
    case ToastType::Error:
        return rgb(0.48, 0.14, 0.16);
    case ToastType::Info:
        break;
    }
    return rgb(0.10, 0.28, 0.52);
}

QColor ToastView::borderColor(ToastType type)
{
    switch (type) {
    case ToastType::Success:
        return rgb(0.23, 0.56, 0.34);
    case ToastType::Error:
        return rgb(0.62, 0.22, 0.24);
    case ToastType::Info:
        break;
    }
    return rgb(0.20, 0.41, 0.63);
}

void ToastView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bubble = bubbleRect();

    // A soft drop shadow: black at 10 % in total, spread over the blur radius.
    painter.setPen(Qt::NoPen);
    for (int step = shadowBlur; step >= 1; --step) {
        const qreal spread = step;
        QColor shade(0, 0, 0);
        shade.setAlphaF(0.10f / shadowBlur);
        painter.setBrush(shade);
        painter.drawRoundedRect(bubble.translated(0, shadowOffsetY).adjusted(-spread, -spread, spread, spread),
                                cornerRadius + spread, cornerRadius + spread);
    }

    QPainterPath shape;
    shape.addRoundedRect(bubble.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, fillColor(m_type));
    painter.setPen(QPen(borderColor(m_type), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

} // namespace pellor

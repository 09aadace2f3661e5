/*
 * Draws a toast's bubble and works out how large it must be. setToast stores the type and the
 * action's size and turns them into layout margins, so the label is laid out above the button's
 * room. heightForWidth adds up the same margins by hand, and actionRect finds the button's place
 * from them, so a change to the spacing has to be made in all three. paintEvent draws the shadow,
 * fill and border, and the label paints its text on top.
 */
#include "ui/ToastView.h"

#include "ui/Palette.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pellor {

namespace {

// The gap between the message and the action button.
constexpr int stackSpacing = 6;

QColor rgb(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

} // namespace

ToastView::ToastView(QWidget* parent)
    : QWidget(parent)
    , m_message(new QLabel(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // Server messages and board names end up here: never read them as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setMaximumWidth(maximumContentWidth);
    // The UI font: the title style of the original platform is half as
    // large again as the text around it here, and wraps short messages.
    m_message->setFont(QApplication::font());

    // The message fills the content; the room for the action button is kept
    // in the bottom margin (see setToast).
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_message);

    // An empty toast sets up the margins and text colour before a real one arrives.
    setToast(Toast{});
}

void ToastView::setToast(const Toast& toast, const QSize& actionSize)
{
    m_type = toast.type;
    m_message->setText(toast.message);
    m_showsAction = toast.hasAction();
    m_actionSize = m_showsAction ? actionSize : QSize();
    // For a button 20 px high this is 6 + 20 = 26, which makes the bottom margin 10 + 8 + 26 = 44.
    const int actionRoom = m_showsAction ? stackSpacing + m_actionSize.height() : 0;
    const QMargins shadow = shadowMargins;
    layout()->setContentsMargins(shadow.left() + horizontalMargin, shadow.top() + verticalMargin,
                                 shadow.right() + horizontalMargin, shadow.bottom() + verticalMargin + actionRoom);

    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Palette::primaryText());
    setPalette(palette);
    updateGeometry();
    update();
}

QString ToastView::message() const
{
    return m_message->text();
}

QRect ToastView::bubbleRect() const
{
    return rect().marginsRemoved(shadowMargins);
}

QRect ToastView::actionRect() const
{
    if (!m_showsAction)
        return {};
    const QRect content = bubbleRect().marginsRemoved({horizontalMargin, verticalMargin, horizontalMargin, verticalMargin});
    const int left = content.left() + (content.width() - m_actionSize.width()) / 2;
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. With content ending at
    // row 55 and a button 20 high, top is 36 and the button ends at row 55 too.
    const int top = content.bottom() + 1 - m_actionSize.height();
    return {QPoint(left, top), m_actionSize};
}

int ToastView::heightForWidth(int width) const
{
    const QMargins shadow = shadowMargins;
    // A widget 390 wide leaves 390 - 12 - 28 = 350 for the text. The lower bound of 1 keeps a very
    // narrow host from asking for a zero or negative width.
    const int contentWidth = std::max(1, std::min(maximumContentWidth,
                                                  width - shadow.left() - shadow.right() - 2 * horizontalMargin));
    int height = m_message->heightForWidth(contentWidth);
    if (height < 0)
        height = m_message->sizeHint().height();
    if (m_showsAction)
        height += stackSpacing + m_actionSize.height();
    // A message 16 high gives 16 + 16 + 2 + 10 = 44, or 70 with a button 20 high.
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
    // Info leaves the switch for the colour below it, as would a value outside the enum.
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
    // Six translucent shapes are stacked, from 6 px larger than the bubble down to 1 px. They all
    // overlap near the bubble and just one reaches the outer edge, which makes the fade. Moved
    // down by 4, the largest reaches 2 px above and 10 px below the bubble, exactly what
    // shadowMargins allows.
    for (int step = shadowBlur; step >= 1; --step) {
        const qreal spread = step;
        QColor shade(0, 0, 0);
        shade.setAlphaF(0.10f / shadowBlur);
        painter.setBrush(shade);
        painter.drawRoundedRect(bubble.translated(0, shadowOffsetY).adjusted(-spread, -spread, spread, spread),
                                cornerRadius + spread, cornerRadius + spread);
    }

    QPainterPath shape;
    // The half-pixel inset centres the 1 px border on a row of pixels, so it stays sharp and
    // inside the bubble.
    shape.addRoundedRect(bubble.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, fillColor(m_type));
    painter.setPen(QPen(borderColor(m_type), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

} // namespace pellor

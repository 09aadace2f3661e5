/*
 * Draws a square button whose icon gives way to a spinner while loading. setLoading() is the one
 * switch: it sets the flag that paintEvent() reads, the busy state and the spinner together.
 */
#include "settings/RefreshMembersButton.h"

#include "ui/BusyButton.h"
#include "ui/HoverHighlightModifier.h"
#include "ui/Icons.h"
#include "ui/Palette.h"
#include "ui/Spinner.h"

#include <QPainter>
#include <QPainterPath>

namespace pellor {

RefreshMembersButton::RefreshMembersButton(QWidget* parent)
    : QToolButton(parent)
    , m_spinner(new Spinner(this, 14))
{
    // The size must be fixed before the spinner is placed below, because that sum reads width()
    // and height(). With a size hint of 14 the offset is (34 - 14) / 2 = 10.
    setFixedSize(34, 34);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Refresh members"));
    setAccessibleName(QStringLiteral("Refresh members"));
    HoverHighlightModifier::install(this, HoverHighlightStyle::background(Palette::withAlpha(Palette::systemGray(), 0.3), 8));
    m_spinner->move((width() - m_spinner->sizeHint().width()) / 2, (height() - m_spinner->sizeHint().height()) / 2);
    m_spinner->resize(m_spinner->sizeHint());
    // Hides the spinner explicitly; otherwise it would appear along with the button as its child.
    setLoading(false);
}

void RefreshMembersButton::setLoading(bool loading)
{
    m_loading = loading;
    // Busy rather than disabled: a refresh started by keys keeps the focus here.
    BusyButton::setBusy(this, loading);
    m_spinner->setVisible(loading);
    loading ? m_spinner->start() : m_spinner->stop();
    update();
}

void RefreshMembersButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset puts the 1-pixel outline wholly inside the widget, where it covers
    // whole pixels.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, Palette::subtleFill());
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.drawPath(shape);
    // The background and outline are already drawn, so only the icon is left out under the
    // spinner.
    if (m_loading)
        return;
    const QRect icon((width() - 16) / 2, (height() - 16) / 2, 16, 16);
    painter.drawPixmap(icon, Icons::pixmap(QStringLiteral("refresh"), icon.size(), Palette::primaryText(),
                                           devicePixelRatioF()));
}

} // namespace pellor

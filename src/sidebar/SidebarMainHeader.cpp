/*
 * Paints the sidebar's title and, in active mode, makes it a button that opens a popover menu. A
 * mouse press or an unmodified key goes through toggleMenu(), which closes the open popover or has
 * openMenu() build a fresh one from the menu provider. Painting, hit testing, hover and the
 * popover's anchor share titleButtonRect(), so they agree on where the button is. In archived mode
 * the title is a plain label and the same handlers ignore it.
 */
#include "sidebar/SidebarMainHeader.h"

#include "sidebar/SidebarMenuRow.h"
#include "ui/Animations.h"
#include "ui/AppStyle.h"
#include "ui/Icons.h"
#include "ui/KeyboardFocusRing.h"
#include "ui/PaddedDivider.h"
#include "ui/Palette.h"
#include "ui/Popover.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pellor {

SidebarMainHeader::SidebarMainHeader(MenuProvider menu, int contentLeadingInset, QWidget* parent)
    : QWidget(parent)
    , m_menuProvider(std::move(menu))
    , m_leadingInset(contentLeadingInset)
{
    // Hover needs move events while no button is held, and Qt sends those only with tracking on.
    setMouseTracking(true);
    // The title opens its menu from the keyboard too (Return or Space); the ring goes round the title.
    setFocusPolicy(Qt::TabFocus);
    setProperty(KeyboardFocusRing::ownRingProperty, true);
}

QSize SidebarMainHeader::sizeHint() const
{
    return {200, 47};
}

// Used both to measure and to paint the title; if the two differed, the button would no longer fit
// its text.
QFont SidebarMainHeader::titleFont() const
{
    QFont font = this->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    return font;
}

void SidebarMainHeader::setTitle(const QString& title)
{
    m_title = title;
    update();
}

void SidebarMainHeader::setSidebarMode(SidebarMode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    // The popover would otherwise stay open over a title that no longer offers a menu.
    if (mode == SidebarMode::archived && m_menu)
        m_menu->close();
    // Archived boards' title is a plain label: no Tab stop.
    setFocusPolicy(mode == SidebarMode::active ? Qt::TabFocus : Qt::NoFocus);
    setCursor(mode == SidebarMode::active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QRect SidebarMainHeader::titleButtonRect() const
{
    const int textWidth = QFontMetrics(titleFont()).horizontalAdvance(m_title);
    // Padding, text, gap, 12-pixel chevron, padding: a title 100 pixels wide gives a 134-pixel
    // button. paintEvent() subtracts the same numbers, so change both together.
    const int width = 8 + textWidth + 6 + 12 + 8;
    const int height = 20 + 8;
    // The cap keeps the button 2 pixels short of the right edge. With an inset of 10 in a
    // 200-pixel header it is at most 188 wide, and longer titles are elided.
    return QRect(m_leadingInset, (this->height() - height) / 2, std::min(width, this->width() - m_leadingInset - 2),
                 height);
}

void SidebarMainHeader::setChevronTurn(qreal turn)
{
    m_chevronTurn = turn;
    update();
}

void SidebarMainHeader::turnChevron(bool open)
{
    // Runs towards 1 for open and 0 for closed; paintEvent() multiplies the value by 180 degrees,
    // so halfway the chevron stands at 90.
    Animations::animate(this, "chevronTurn", open ? 1.0 : 0.0, 160, QEasingCurve::InOutQuad);
}

void SidebarMainHeader::toggleMenu()
{
    if (m_mode != SidebarMode::active)
        return;
    if (isMenuPresented()) {
        m_menu->close();
        return;
    }
    openMenu();
}

void SidebarMainHeader::openMenu()
{
    auto* popover = new Popover(this);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    auto* content = new QWidget;
    content->setFixedWidth(200);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    // The provider is asked at each opening, so the rows reflect its answer at that moment.
    // Without a provider the popover opens with no rows.
    const QList<MenuSection> sections = m_menuProvider ? m_menuProvider() : QList<MenuSection>();
    for (int s = 0; s < sections.size(); ++s) {
        // Dividers go only between sections: three sections get two.
        if (s > 0)
            layout->addWidget(new PaddedDivider(Palette::hairline(), 0, content));
        for (const MenuItem& item : sections.at(s).items) {
            auto* row = new SidebarMenuRow(item.title, item.iconName, item.showsChevron, content);
            // The action is copied into the lambda because the sections list is gone once this
            // method returns, long before a click.
            connect(row, &QAbstractButton::clicked, this, [popover, action = item.action] {
                // The menu closes before the command runs (a dialog may open).
                popover->close();
                if (action)
                    action();
            });
            layout->addWidget(row);
        }
    }
    popover->setContentWidget(content);
    m_menu = popover;
    // Tied to the popover's own signal rather than to toggleMenu(), so the chevron also turns back
    // when a row closes the menu.
    connect(popover, &Popover::closed, this, [this] { turnChevron(false); });
    turnChevron(true);
    // Anchored to the title button, opening below it.
    auto* anchor = new QWidget(this);
    anchor->setGeometry(titleButtonRect());
    // The anchor is a helper for this one popover. Without this, each opening would leave another
    // child widget in the header.
    connect(popover, &QObject::destroyed, anchor, &QObject::deleteLater);
    popover->showAnchored(anchor, Popover::Edge::Below);
}

void SidebarMainHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect button = titleButtonRect();
    painter.setFont(titleFont());
    painter.setPen(Palette::primaryText());
    if (m_mode == SidebarMode::archived) {
        // Starts at the same x as the active title, inset plus 8, so the text doesn't shift
        // sideways when the mode changes.
        painter.drawText(QRect(m_leadingInset + 8, 0, width() - m_leadingInset - 10, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_title);
        return;
    }
    if (m_hovered) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(button), 8, 8);
        painter.fillPath(shape, Palette::withAlpha(Palette::systemGray(), 0.3));
    }
    if (KeyboardFocusRing::showsFocusOf(this))
        AppStyle::paintFocusRing(&painter, QRectF(button).adjusted(2, 2, -2, -2), 6);
    // The button width less its 34 pixels of padding, gap and chevron. This equals the full text
    // width unless titleButtonRect() capped it, and only then does the title need eliding.
    const QRect text(button.left() + 8, button.top(), button.width() - 8 - 6 - 12 - 8, button.height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(titleFont()).elidedText(m_title, Qt::ElideRight, text.width()));
    const QSize chevron(12, 12);
    const QPointF centre(text.right() + 6 + chevron.width() / 2.0, button.center().y() + 0.5);
    // With the origin at the chevron's centre, the rotation spins it in place. Later drawing would
    // be moved and turned too, so the chevron comes last.
    painter.translate(centre);
    painter.rotate(180 * m_chevronTurn);
    painter.drawPixmap(QRectF(QPointF(-chevron.width() / 2.0, -chevron.height() / 2.0), chevron).toRect(),
                       Icons::pixmap(QStringLiteral("chevron-down"), chevron, Palette::secondaryLabel(), devicePixelRatioF()));
}

void SidebarMainHeader::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_mode == SidebarMode::active
        && titleButtonRect().contains(event->position().toPoint())) {
        toggleMenu();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SidebarMainHeader::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (event->modifiers() == Qt::NoModifier && m_mode == SidebarMode::active
        && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        toggleMenu();
        // Opened from the keyboard, the menu takes the keys: Tab moves through its rows, Space picks one.
        if (isMenuPresented()) {
            // toggleMenu() may just have closed the menu, hence the check above; a menu without
            // rows leaves the focus where it is.
            if (auto* first = m_menu->findChild<SidebarMenuRow*>())
                first->setFocus(Qt::TabFocusReason);
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void SidebarMainHeader::mouseMoveEvent(QMouseEvent* event)
{
    const bool hovered = m_mode == SidebarMode::active && titleButtonRect().contains(event->position().toPoint());
    // Repaints only when the pointer crosses the button's edge, not on each move.
    if (hovered != m_hovered) {
        m_hovered = hovered;
        setCursor(hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void SidebarMainHeader::leaveEvent(QEvent* event)
{
    // No more moves arrive once the pointer is outside, so the highlight has to be cleared here.
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace pellor

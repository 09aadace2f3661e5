/*
 * Paints one member as a row of fixed height and offers a context menu for it. The mouse and the
 * keyboard both lead to openMenu(), whose actions emit a signal carrying the member and change
 * nothing in the row. Painting works inwards from both edges: the avatar has a fixed place at the
 * left, the badges are laid out from the right, and the texts get the width left between them.
 * Entering and leaving drive m_hover, whose level sets the strength of the hover fill.
 */
#include "settings/MemberRow.h"

#include "account/AccountFonts.h"
#include "settings/MemberDisplay.h"
#include "ui/AppStyle.h"
#include "ui/Icons.h"
#include "ui/KeyboardFocusRing.h"
#include "ui/Palette.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace pellor {

namespace {
constexpr int rowHeight = 60;
constexpr int avatarSize = 36;
constexpr int avatarLeft = 6;
// 6 + 36 + 14 = 56, the left edge of both text lines and of a menu opened by key.
constexpr int textLeft = avatarLeft + avatarSize + 14;
} // namespace

MemberRow::MemberRow(BoardUser user, Options options, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_options(std::move(options))
{
    setAttribute(Qt::WA_Hover);
    // With the Fixed policy the height stays at the hint's 60, while the width follows the card.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setProperty(KeyboardFocusRing::ownRingProperty, true);
    setAccessibleName(m_user.email);
}

QSize MemberRow::sizeHint() const
{
    return {360, rowHeight};
}

QSize MemberRow::minimumSizeHint() const
{
    return {220, rowHeight};
}

// openMenu() builds its entries separately, so a change to the titles or their order has to be
// made in both places. The address is given here without the doubled "&".
QStringList MemberRow::menuEntries() const
{
    QStringList entries{m_user.email};
    if (offersActions())
        entries << QStringLiteral("Remove User") << QStringLiteral("Transfer Ownership");
    return entries;
}

void MemberRow::contextMenuEvent(QContextMenuEvent* event)
{
    // Only a request from the mouse opens at its own position; one from the keyboard opens below
    // the row's text.
    openMenu(event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : keyboardMenuPosition());
}

void MemberRow::keyPressEvent(QKeyEvent* event)
{
    // The menu key, where the platform hands it on as a key rather than as a
    // request for the context menu.
    if (event->key() == Qt::Key_Menu && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Holding the key down opens one menu, not one for each repeat. The repeats are still
        // accepted below, so they do not travel on to the parent widget.
        if (!event->isAutoRepeat())
            openMenu(keyboardMenuPosition());
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QPoint MemberRow::keyboardMenuPosition() const
{
    return mapToGlobal(QPoint(textLeft, height() + 2));
}

void MemberRow::openMenu(const QPoint& globalPos)
{
    // No parent: the members card may be rebuilt while the menu is open, and
    // the row's answers go with the row.
    auto* menu = new QMenu;
    // With no parent to delete it, the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The address is shown as it is: "&" in it must not become a mnemonic.
    QAction* address = menu->addAction(QString(m_user.email).replace(u'&', QStringLiteral("&&")));
    // The address serves as a heading and cannot be chosen.
    address->setEnabled(false);
    menu->addSeparator();
    if (offersActions()) {
        // Each asks for its confirmation in the Users tab; nothing is done here.
        const BoardUser user = m_user;
        QAction* remove = menu->addAction(Icons::icon(QStringLiteral("close")), tr("Remove User"));
        connect(remove, &QAction::triggered, this, [this, user] { emit removeRequested(user); });
        QAction* transfer = menu->addAction(Icons::icon(QStringLiteral("arrow-right")), tr("Transfer Ownership"));
        connect(transfer, &QAction::triggered, this, [this, user] { emit transferRequested(user); });
    }
    // popup() returns at once, so the menu outlives this call; it must not be a local object.
    menu->popup(globalPos);
}

void MemberRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hover->setOn(true);
}

void MemberRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hover->setOn(false);
}

// Painted from back to front: hover fill, avatar, badges, texts, divider, focus ring. The badges
// have to be measured before the texts, because they decide how much width is left.
void MemberRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds = rect();
    if (m_hover->level() > 0) {
        QPainterPath hover;
        hover.addRoundedRect(bounds, 8, 8);
        // At level 1 the fill's opacity is 0.3 × 0.5 = 0.15, and at level 0.5 it is 0.075.
        painter.fillPath(hover, Palette::withAlpha(Palette::systemGray(), 0.3 * 0.5 * m_hover->level()));
    }

    // Avatar: the role's colour fading to 60 % across the circle.
    const QColor role = MemberDisplay::roleColor(m_user.role);
    // In a row 60 high the circle starts at (60 - 36) / 2 = 12 from the top.
    const QRectF avatar(avatarLeft, (height() - avatarSize) / 2.0, avatarSize, avatarSize);
    QLinearGradient gradient(avatar.topLeft(), avatar.bottomRight());
    gradient.setColorAt(0, role);
    gradient.setColorAt(1, Palette::withAlpha(role, 0.6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(avatar);
    painter.setPen(Qt::white);
    painter.setFont(AccountFonts::sized(12.5, QFont::DemiBold));
    painter.drawText(avatar, Qt::AlignCenter, MemberDisplay::initialFor(m_user.email));

    // Badges from the trailing edge: the role, and "You" before it.
    qreal right = bounds.right() - 4;
    const QFont roleFont = AccountFonts::sized(8.5, QFont::DemiBold);
    const QString roleText = MemberDisplay::roleBadgeText(m_user.role);
    // The 20 leaves 10 on either side of the centred text.
    const qreal roleWidth = QFontMetricsF(roleFont).horizontalAdvance(roleText) + 20;
    const QRectF roleRect(right - roleWidth, 0, roleWidth, height());
    painter.setFont(roleFont);
    painter.setPen(role);
    painter.drawText(roleRect, Qt::AlignCenter, roleText);
    right = roleRect.left();
    // The pill sits 8 to the left of the role's area, and a radius of half its height makes its
    // ends round. For other members the edge stays where it is and the address gets the room.
    if (m_options.isCurrentUser) {
        const QFont youFont = AccountFonts::sized(8, QFont::DemiBold);
        const QString you = QStringLiteral("You");
        const qreal youWidth = QFontMetricsF(youFont).horizontalAdvance(you) + 12;
        const qreal youHeight = QFontMetricsF(youFont).height() + 4;
        const QRectF youRect(right - 8 - youWidth, (height() - youHeight) / 2, youWidth, youHeight);
        painter.setPen(QPen(Palette::withAlpha(Palette::systemGray(), 0.5), 0.8));
        painter.setBrush(Palette::withAlpha(Palette::systemGray(), 0.15));
        painter.drawRoundedRect(youRect, youHeight / 2, youHeight / 2);
        painter.setFont(youFont);
        painter.setPen(Palette::primaryText());
        painter.drawText(youRect, Qt::AlignCenter, you);
        right = youRect.left();
    }

    // The address, and the metadata line under it.
    const qreal textWidth = std::max<qreal>(0, right - 12 - textLeft);
    const QFont emailFont = AccountFonts::sized(11, QFont::DemiBold);
    const QFont metaFont = AccountFonts::sized(7.5);
    const QFontMetricsF emailMetrics(emailFont);
    const QFontMetricsF metaMetrics(metaFont);
    // Both lines are centred as one block: heights of 16 and 10 make 16 + 4 + 10 = 30, so the
    // block starts at 15. Without metadata the address alone is centred.
    const qreal total = emailMetrics.height() + (m_options.metadata ? 4 + metaMetrics.height() : 0);
    qreal top = (height() - total) / 2;
    painter.setFont(emailFont);
    painter.setPen(Palette::primaryText());
    painter.drawText(QRectF(textLeft, top, textWidth, emailMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     emailMetrics.elidedText(m_user.email, Qt::ElideRight, textWidth));
    if (m_options.metadata) {
        top += emailMetrics.height() + 4;
        painter.setFont(metaFont);
        painter.setPen(Palette::secondaryLabel());
        painter.drawText(QRectF(textLeft, top, textWidth, metaMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         metaMetrics.elidedText(*m_options.metadata, Qt::ElideRight, textWidth));
    }

    // The line starts at 50, to the right of the avatar, which ends at 42, and fills the lowest
    // pixel of the row.
    if (m_options.showDivider)
        painter.fillRect(QRectF(50, bounds.bottom() - 1, bounds.width() - 50, 1),
                         Palette::hairline());
    // Last, over the divider; inside the row, as the card leaves no room round it.
    if (KeyboardFocusRing::showsFocusOf(this))
        AppStyle::paintFocusRing(&painter, bounds.adjusted(3, 3, -3, -3), 6);
}

} // namespace pellor

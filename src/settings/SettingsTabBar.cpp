/*
 * Draws and runs a tab bar that reports presses but does not change the selection itself. A click
 * or an arrow key emits tabPressed, and the owner answers with setSelected(), which moves the
 * underline. tabRect() is the shared geometry for drawing, hovering and clicking, so these agree
 * on where a tab is. A tab's integer value serves as its position and as its index into the hover
 * levels.
 */
#include "settings/SettingsTabBar.h"

#include "account/AccountFonts.h"
#include "ui/AnimatedLevel.h"
#include "ui/Animations.h"
#include "ui/AppStyle.h"
#include "ui/Icons.h"
#include "ui/KeyboardFocusRing.h"
#include "ui/Palette.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace pellor {

SettingsTabBar::SettingsTabBar(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, move events come only while a button is held, and hovering would not show.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The Tab key gives the bar focus; a click does not.
    setFocusPolicy(Qt::TabFocus);
    // Marks that the bar draws its own focus ring, which paintEvent() puts around the selected tab
    // rather than the whole widget.
    setProperty(KeyboardFocusRing::ownRingProperty, true);
    for (BoardSettingsTab tab : BoardSettingsTabs::all())
        m_hoverLevels[int(tab)] = AnimatedLevel::repainting(this, Motion::hoverHighlight());
}

void SettingsTabBar::setHovered(std::optional<BoardSettingsTab> hovered)
{
    m_hovered = hovered;
    // An empty `hovered` equals no tab, so every level is then turned off.
    for (BoardSettingsTab tab : BoardSettingsTabs::all())
        m_hoverLevels[int(tab)]->setOn(tab == hovered);
}

void SettingsTabBar::setSelected(BoardSettingsTab tab)
{
    // Returning here also keeps a repeated call from restarting a slide under way.
    if (tab == m_selected)
        return;
    m_selected = tab;
    const qreal target = static_cast<int>(tab);
    // The slide is driven through the property named here, which must match the Q_PROPERTY. A
    // hidden bar jumps straight to the new place.
    if (isVisible())
        Animations::animate(this, "underlinePosition", target, Motion::spring(0.5, 0.85));
    else
        setUnderlinePosition(target);
    update();
}

void SettingsTabBar::setUnderlinePosition(qreal position)
{
    m_underline = position;
    update();
}

void SettingsTabBar::setLocked(BoardSettingsTab tab, bool locked)
{
    // Only the advanced tab can be locked; the call has no effect on the others' look.
    if (tab == BoardSettingsTab::advanced)
        m_advancedLocked = locked;
    update();
}

QRect SettingsTabBar::tabRect(BoardSettingsTab tab) const
{
    const QRect inner = rect().adjusted(4, 4, -4, -4);
    const int count = int(BoardSettingsTabs::all().size());
    const int index = static_cast<int>(tab);
    // Multiplying before dividing makes each tab end where the next begins, with no gap from
    // rounding. At a width of 460 the inner width is 452, and the tabs start at 4, 154 and 305
    // with widths of 150, 151 and 151.
    const int left = inner.left() + inner.width() * index / count;
    const int right = inner.left() + inner.width() * (index + 1) / count;
    return QRect(left, inner.top(), right - left, inner.height());
}

std::optional<BoardSettingsTab> SettingsTabBar::tabAt(const QPoint& point) const
{
    for (BoardSettingsTab tab : BoardSettingsTabs::all())
        if (tabRect(tab).contains(point))
            return tab;
    // Reached for points in the 4-pixel margin or outside the bar.
    return std::nullopt;
}

void SettingsTabBar::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(tabAt(event->position().toPoint()));
}

void SettingsTabBar::leaveEvent(QEvent*)
{
    setHovered(std::nullopt);
}

void SettingsTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The tab under the release point counts, so letting go outside the tabs reports nothing.
    // Locked tabs are reported too.
    if (const auto tab = tabAt(event->position().toPoint()))
        emit tabPressed(*tab);
}

void SettingsTabBar::keyPressEvent(QKeyEvent* event)
{
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    // The keypad modifier is let through because macOS sets it for ordinary arrow keys.
    if (step == 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The focus stays on the bar: the ring says the keys act here, also after a click.
    KeyboardFocusRing::keysActed();
    const QList<BoardSettingsTab>& tabs = BoardSettingsTabs::all();
    const qsizetype next = tabs.indexOf(m_selected) + step;
    // There is no wrapping: Left on the first tab gives -1 and emits nothing, yet the key is still
    // accepted below.
    if (next >= 0 && next < tabs.size())
        emit tabPressed(tabs.at(next));
    event->accept();
}

void SettingsTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath back;
    back.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(back, Palette::hoverFill());
    QColor border = Palette::hairline();
    border.setAlphaF(border.alphaF() * 0.6f);
    painter.setPen(QPen(border, 1));
    painter.drawPath(back);

    const QFont font = AccountFonts::sized(10.5, QFont::DemiBold);
    const QFontMetrics metrics(font);
    for (BoardSettingsTab tab : BoardSettingsTabs::all()) {
        const QRect area = tabRect(tab);
        const bool selected = tab == m_selected;
        const bool locked = tab == BoardSettingsTab::advanced && m_advancedLocked;
        const QColor tint = BoardSettingsTabs::tint(tab);
        // The selected tab has the primary text colour, an unlocked one moves towards its tint as
        // its hover level rises, and a locked one does not react to hovering.
        QColor text = Palette::withAlpha(Palette::secondaryLabel(), locked ? 0.6 : 0.9);
        if (selected)
            text = Palette::primaryText();
        else if (!locked)
            text = Palette::blended(text, m_hoverLevels[int(tab)]->level(), tint);
        painter.setOpacity(locked && !selected ? 0.7 : 1.0);

        const QString title = BoardSettingsTabs::title(tab);
        const int iconSize = 15;
        // Icon, gap and title are centred as one block: a title 60 wide gives 15 + 6 + 60 = 81, so
        // the block starts 40 left of the centre.
        const int width = iconSize + 6 + metrics.horizontalAdvance(title);
        const int left = area.center().x() - width / 2;
        const QColor iconColor = selected ? tint : Palette::withAlpha(Palette::secondaryLabel(), 0.75);
        painter.save();
        // Multiplies with the opacity set above, so a locked, unselected icon is drawn at 0.7 *
        // 0.7 = 0.49. The save and restore keep this from reaching the title.
        painter.setOpacity(painter.opacity() * (selected ? 1.0 : 0.7));
        painter.drawPixmap(QRect(left, area.center().y() - iconSize / 2, iconSize, iconSize),
                           Icons::pixmap(BoardSettingsTabs::iconName(tab), QSize(iconSize, iconSize), iconColor,
                                         devicePixelRatioF()));
        painter.restore();
        painter.setFont(font);
        painter.setPen(text);
        painter.drawText(QRect(left + iconSize + 6, area.top(), width, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         title);
        painter.setOpacity(1.0);
    }

    if (KeyboardFocusRing::showsFocusOf(this))
        AppStyle::paintFocusRing(&painter, QRectF(tabRect(m_selected)).adjusted(3, 3, -3, -3), 8);

    // One underline, in the selected tab's tint, sliding from tab to tab.
    const QRect first = tabRect(BoardSettingsTab::general);
    // The position is counted in tab widths and is fractional during a slide. With a first tab at
    // 4 and 150 wide, position 0.5 gives 79, and the line starts 14 further in, at 93. Its colour
    // changes at once with the selection.
    const qreal left = first.left() + m_underline * first.width();
    const QRectF underline(left + 14, first.bottom() - 2, first.width() - 28, 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(BoardSettingsTabs::tint(m_selected));
    painter.drawRoundedRect(underline, 1, 1);
}

} // namespace pellor

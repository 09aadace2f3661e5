/*
 * Draws a row of three status tabs and turns clicks, arrow keys and drops into requests to its
 * host. A click or key only emits tabClicked; the selection moves when setSelected is called.
 * Hover, drop hover and selection each have one fade level per tab, and a change in any level
 * repaints the widget. tabRect is the common source of geometry: painting, hit tests and the
 * underline all start from it. A drop goes to the host's handler, whose answer decides whether it
 * is accepted.
 */
#include "workspace/StatusTabsView.h"

#include "ui/AnimatedLevel.h"
#include "ui/Animations.h"
#include "ui/AppStyle.h"
#include "ui/KeyboardFocusRing.h"
#include "ui/Palette.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace pellor {

StatusTabsView::StatusTabsView(QWidget* parent)
    : QWidget(parent)
    , m_underlineAnimation(new QVariantAnimation(this))
{
    // Without tracking, moves would arrive only while a button is held and hover would not show.
    setMouseTracking(true);
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    // One Tab stop for the three tabs; Left and Right choose among them.
    setFocusPolicy(Qt::TabFocus);
    setProperty(KeyboardFocusRing::ownRingProperty, true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A spring of mass 0.8, stiffness 240 and damping 28: just past critical, no overshoot.
    const Motion spring = Motion::interpolatingSpring(0.8, 240, 28);
    m_underlineAnimation->setDuration(spring.durationMs);
    m_underlineAnimation->setEasingCurve(spring.curve);
    for (ViewMode mode : allViewModes()) {
        // The mode's number is the array index, so the modes must stay numbered 0 to 2 to match
        // the arrays of three.
        const int at = int(mode);
        m_hoverLevels[at] = new AnimatedLevel(Motion::easeInOut(0.15), this);
        m_dropLevels[at] = new AnimatedLevel(Motion::easeInOut(0.15), this);
        m_selectedLevels[at] = new AnimatedLevel(Motion::spring(0.5, 0.8), this);
        m_selectedLevels[at]->jumpTo(mode == m_selected);
        for (AnimatedLevel* level : {m_hoverLevels[at], m_dropLevels[at], m_selectedLevels[at]})
            connect(level, &AnimatedLevel::changed, this, qOverload<>(&QWidget::update));
    }
    connect(m_underlineAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_underline = value.toRectF();
        update();
    });
}

QSize StatusTabsView::sizeHint() const
{
    return {480, rowHeight + 2 * padding};
}

QSize StatusTabsView::minimumSizeHint() const
{
    return {120, rowHeight + 2 * padding};
}

void StatusTabsView::setSelected(ViewMode mode)
{
    if (m_selected == mode)
        return;
    m_selected = mode;
    // Every tab is told its state, so the old one fades out while the new one fades in.
    for (ViewMode each : allViewModes())
        m_selectedLevels[int(each)]->setOn(each == mode);
    moveUnderline(true);
    update();
}

void StatusTabsView::setCounts(const StatusCounts& counts)
{
    if (m_counts == counts)
        return;
    m_counts = counts;
    update();
}

QRect StatusTabsView::tabRect(ViewMode mode) const
{
    const int index = int(mode);
    const int inner = std::max(width() - 2 * padding, 0);
    // Multiplying before dividing lets the rounding spread, so the tabs meet without gaps and fill
    // the row: a width of 108 leaves 100 inside, with edges at 4, 37, 70 and 104 and tabs 33, 33
    // and 34 wide.
    const int left = padding + inner * index / 3;
    const int right = padding + inner * (index + 1) / 3;
    return QRect(left, padding, right - left, rowHeight);
}

QFont StatusTabsView::titleFont() const
{
    // Measuring in tabContent and drawing in paintEvent both use this font; if they differed, the
    // text would not fit its measured box.
    QFont titleFont = font();
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::DemiBold);
    titleFont.setStyleStrategy(QFont::PreferAntialias);
    return titleFont;
}

StatusTabsView::TabContent StatusTabsView::tabContent(ViewMode mode) const
{
    constexpr qreal iconSize = 15;
    constexpr qreal spacing = 6;
    constexpr qreal inset = 6; // keeps neighbouring tabs' texts apart
    const QRectF tab = tabRect(mode);
    const qreal room = std::max<qreal>(tab.width() - 2 * inset, 0);
    const QFontMetricsF metrics(titleFont());
    const QString title = m_counts.tabTitle(mode);
    const qreal titleWidth = metrics.horizontalAdvance(title);

    TabContent content;
    // A tab 160 wide has room for 148. Icon and gap take 21, so a title up to 127 wide keeps its
    // icon; one between 127 and 148 loses the icon but is still whole.
    if (iconSize + spacing + titleWidth <= room) {
        const qreal left = tab.center().x() - (iconSize + spacing + titleWidth) / 2;
        content.icon = QRectF(left, tab.center().y() - iconSize / 2, iconSize, iconSize);
        content.text = QRectF(left + iconSize + spacing, tab.top(), titleWidth, tab.height());
        content.title = title;
        return content;
    }
    // Narrow: the title alone, its count kept by cutting in the middle.
    content.title = metrics.elidedText(title, Qt::ElideMiddle, room);
    // The shortened text can measure slightly wider than the room, so the box is capped to stay
    // inside the tab.
    const qreal width = std::min(metrics.horizontalAdvance(content.title), room);
    content.text = QRectF(tab.center().x() - width / 2, tab.top(), width, tab.height());
    return content;
}

QRectF StatusTabsView::underlineRect(const QRectF& tab)
{
    // A tab 160 wide gets a line of 128; one of 32 or less gets a width of zero.
    const qreal width = std::max(tab.width() - 32, 0.0);
    return QRectF(tab.left() + 16, tab.bottom() - 2, width, 2);
}

std::optional<ViewMode> StatusTabsView::tabAt(const QPoint& point) const
{
    // A point on the padding around the row lies in no tab, so the answer can be empty even inside
    // the widget.
    for (ViewMode mode : allViewModes()) {
        if (tabRect(mode).contains(point))
            return mode;
    }
    return std::nullopt;
}

void StatusTabsView::moveUnderline(bool animated)
{
    const QRectF target = underlineRect(tabRect(m_selected));
    // A null rectangle means the underline has not been placed yet, so there is nowhere to glide
    // from and it goes straight to its target.
    if (!animated || !Animations::enabled() || m_underline.isNull()) {
        m_underlineAnimation->stop();
        m_underline = target;
        update();
        return;
    }
    m_underlineAnimation->stop();
    // Starts from where the underline stands now, so a new choice made in mid-glide turns it
    // without a jump.
    m_underlineAnimation->setStartValue(m_underline);
    m_underlineAnimation->setEndValue(target);
    m_underlineAnimation->start();
}

void StatusTabsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The tabs themselves have moved, so the underline goes with them at once; a glide still
    // aiming at the old place is stopped.
    moveUnderline(false);
}

void StatusTabsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont titleFont = this->titleFont();

    for (ViewMode mode : allViewModes()) {
        const QRectF tab = tabRect(mode);
        // This level follows a spring, so it is held to 0 to 1 before it serves as a share for
        // blending colours.
        const qreal selected = std::clamp(m_selectedLevels[int(mode)]->level(), 0.0, 1.0);
        const qreal hovered = m_hoverLevels[int(mode)]->level();
        const qreal dropHover = m_dropLevels[int(mode)]->level();

        if (dropHover > 0) {
            QPen dashed(Palette::withAlpha(QColor(0xBF, 0x5A, 0xF2), 0.8 * dropHover), 2);
            // Dashes are measured in pen widths: with a pen 2 wide, 1.0 and 1.5 stand for 2 on and
            // 3 off, before the pen's square caps lengthen each dash.
            dashed.setDashPattern({1.0, 1.5});
            painter.setPen(dashed);
            painter.setBrush(Qt::NoBrush);
            // The pen is centred on the outline, so moving in by 1, half its width, keeps the
            // whole stroke inside the tab.
            painter.drawRoundedRect(tab.adjusted(1, 1, -1, -1), 6, 6);
        }

        // Selected tabs read in the primary text colour; others light up in
        // their status colour under the pointer.
        const QColor tint = viewModeTintColor(mode);
        const QColor idleText = Palette::blended(Palette::withAlpha(Palette::secondaryLabel(), 0.9), hovered, tint);
        // Selection is blended over hover, so the pointer's effect on the text fades as the tab
        // becomes selected.
        const QColor textColor = Palette::blended(idleText, selected, Palette::primaryText());
        QColor idleIcon = Palette::withAlpha(Palette::secondaryLabel(), 0.75 * 0.75);
        idleIcon = Palette::blended(idleIcon, hovered, tint);
        const QColor iconColor = Palette::blended(idleIcon, selected, tint);

        const TabContent content = tabContent(mode);
        if (content.icon)
            paintIcon(painter, mode, *content.icon, iconColor);
        painter.setFont(titleFont);
        painter.setPen(textColor);
        painter.drawText(content.text, Qt::AlignLeft | Qt::AlignVCenter, content.title);
    }

    // The widget is a single Tab stop, so the ring goes round the selected tab, the one the arrow
    // keys start from.
    if (KeyboardFocusRing::showsFocusOf(this))
        AppStyle::paintFocusRing(&painter, QRectF(tabRect(m_selected)).adjusted(4, 4, -4, -4), 6);

    // Drawn after the tabs so it lies on top. It takes the new tab's colour at once, even while
    // still gliding there.
    if (!m_underline.isNull()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(viewModeTintColor(m_selected));
        painter.drawRoundedRect(m_underline, 1, 1);
    }
}

void StatusTabsView::keyPressEvent(QKeyEvent* event)
{
    const QList<ViewMode>& modes = allViewModes();
    const int at = int(modes.indexOf(m_selected));
    int next = at;
    if (event->key() == Qt::Key_Left)
        next = at - 1;
    else if (event->key() == Qt::Key_Right)
        next = at + 1;
    else {
        QWidget::keyPressEvent(event);
        return;
    }
    // The ends do not wrap: Left on the first tab gives -1 and emits nothing. The key is still
    // accepted, so it does not pass on to the parent.
    if (next >= 0 && next < modes.size())
        emit tabClicked(modes.at(next));
    event->accept();
}

void StatusTabsView::paintIcon(QPainter& painter, ViewMode mode, const QRectF& box, const QColor& color) const
{
    // The icon changes pen and brush, so the painter's state is restored at the end for the
    // caller.
    painter.save();
    QPen pen(color, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Half the pen's width off each side keeps the ring's stroke inside the box: 15 becomes a
    // circle 13.5 across.
    const QRectF circle = box.adjusted(0.75, 0.75, -0.75, -0.75);
    painter.drawEllipse(circle);
    const QPointF c = circle.center();
    const qreal r = circle.width() / 2;
    switch (mode) {
    case ViewMode::todo: // a paused circle
        painter.drawLine(QPointF(c.x() - r * 0.3, c.y() - r * 0.4), QPointF(c.x() - r * 0.3, c.y() + r * 0.4));
        painter.drawLine(QPointF(c.x() + r * 0.3, c.y() - r * 0.4), QPointF(c.x() + r * 0.3, c.y() + r * 0.4));
        break;
    case ViewMode::inProgress: // a scope: ring with cross hairs
        painter.drawEllipse(c, r * 0.38, r * 0.38);
        painter.drawLine(QPointF(c.x(), circle.top() - 1), QPointF(c.x(), circle.top() + r * 0.45));
        painter.drawLine(QPointF(c.x(), circle.bottom() + 1), QPointF(c.x(), circle.bottom() - r * 0.45));
        painter.drawLine(QPointF(circle.left() - 1, c.y()), QPointF(circle.left() + r * 0.45, c.y()));
        painter.drawLine(QPointF(circle.right() + 1, c.y()), QPointF(circle.right() - r * 0.45, c.y()));
        break;
    case ViewMode::done: { // a check mark
        QPainterPath check;
        check.moveTo(c.x() - r * 0.45, c.y() + r * 0.02);
        check.lineTo(c.x() - r * 0.1, c.y() + r * 0.38);
        check.lineTo(c.x() + r * 0.48, c.y() - r * 0.35);
        painter.drawPath(check);
        break;
    }
    }
    painter.restore();
}

void StatusTabsView::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(tabAt(event->position().toPoint()));
}

void StatusTabsView::leaveEvent(QEvent*)
{
    setHovered(std::nullopt);
}

void StatusTabsView::setHovered(std::optional<ViewMode> mode)
{
    m_hovered = mode;
    // An empty mode equals none of the tabs, so leaving the widget turns every hover level off.
    for (ViewMode each : allViewModes())
        m_hoverLevels[int(each)]->setOn(each == mode);
}

void StatusTabsView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<ViewMode> mode = tabAt(event->position().toPoint());
    // Clicking the selected tab changes nothing.
    if (mode && *mode != m_selected)
        emit tabClicked(*mode);
}

void StatusTabsView::setDropHover(std::optional<ViewMode> mode)
{
    // Move events come in a stream during a drag; only a change of tab needs to touch the levels.
    if (m_dropHover == mode)
        return;
    m_dropHover = mode;
    for (ViewMode each : allViewModes())
        m_dropLevels[int(each)]->setOn(each == mode);
}

void StatusTabsView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasFormat(ItemTransfer::mimeType())) {
        event->ignore();
        return;
    }
    // Accepted even over the padding, because a widget that refuses the enter event gets no move
    // events. dragMoveEvent then decides by position.
    event->acceptProposedAction();
    setDropHover(tabAt(event->position().toPoint()));
}

void StatusTabsView::dragMoveEvent(QDragMoveEvent* event)
{
    const std::optional<ViewMode> mode = tabAt(event->position().toPoint());
    setDropHover(mode);
    if (mode)
        event->acceptProposedAction();
    else
        event->ignore();
}

void StatusTabsView::dragLeaveEvent(QDragLeaveEvent*)
{
    setDropHover(std::nullopt);
}

void StatusTabsView::dropEvent(QDropEvent* event)
{
    const std::optional<ViewMode> mode = tabAt(event->position().toPoint());
    // Cleared here because a drop is not followed by a leave event, and before the handler runs,
    // whatever it answers.
    setDropHover(std::nullopt);
    // The handler runs only for a drop on a tab and only if one is set; otherwise the drop is
    // refused. It receives the transfer as an optional and must cope with an empty one.
    const bool accepted = mode && m_dropHandler && m_dropHandler(ItemTransfer::readFrom(*event->mimeData()), *mode);
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace pellor

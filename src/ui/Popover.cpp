/*
 * Positions and paints a frameless popup panel beside an anchor rectangle and keeps it there while
 * it is open. showAnchored stores the anchor, then placeBesideAnchor converts it to global
 * coordinates and hands it with the size hint to placeInWindow, which tries the anchor's window
 * through place and falls back to the screen. The edge that was chosen stays in m_edge, so a later
 * layout request places the open panel again starting from the side it is already on. Showing and
 * resizing renew the window's rounded shape, and hiding emits closed.
 */
#include "ui/Popover.h"

#include "ui/Palette.h"
#include "ui/RoundedWindowShape.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace pellor {

namespace {

constexpr int contentMargin = 8;

Popover::Edge opposite(Popover::Edge edge)
{
    switch (edge) {
    case Popover::Edge::Below:
        return Popover::Edge::Above;
    case Popover::Edge::Above:
        return Popover::Edge::Below;
    case Popover::Edge::Right:
        return Popover::Edge::Left;
    case Popover::Edge::Left:
        break;
    }
    return Popover::Edge::Right;
}

bool isVertical(Popover::Edge edge)
{
    return edge == Popover::Edge::Below || edge == Popover::Edge::Above;
}

// The popup's rectangle on `edge`, centred on the anchor across that edge.
QRect rectOn(Popover::Edge edge, const QRect& anchor, const QSize& size, int gap)
{
    // QRect::bottom() and right() name the last pixel inside, hence the + 1 on those two sides.
    // With an anchor at top 100, height 20 and a gap of 6, Below starts at 119 + 1 + 6 = 126,
    // leaving rows 120 to 125 free. Above with a height of 50 starts at 100 - 6 - 50 = 44 and ends
    // at 93, leaving 94 to 99 free.
    const QPoint centre(anchor.left() + anchor.width() / 2, anchor.top() + anchor.height() / 2);
    switch (edge) {
    case Popover::Edge::Below:
        return {centre.x() - size.width() / 2, anchor.bottom() + 1 + gap, size.width(), size.height()};
    case Popover::Edge::Above:
        return {centre.x() - size.width() / 2, anchor.top() - gap - size.height(), size.width(), size.height()};
    case Popover::Edge::Right:
        return {anchor.right() + 1 + gap, centre.y() - size.height() / 2, size.width(), size.height()};
    case Popover::Edge::Left:
        break;
    }
    return {anchor.left() - gap - size.width(), centre.y() - size.height() / 2, size.width(), size.height()};
}

// Room on one side of the anchor along the popup's axis.
int roomOn(Popover::Edge edge, const QRect& anchor, const QRect& screen, int gap)
{
    // Counts the pixels left for the popup once the gap is taken off, so it compares directly with
    // the popup's height or width. With a screen bottom of 1079 and an anchor bottom of 119, a gap
    // of 6 leaves 954. The result is negative when the anchor is nearer to the screen's edge than
    // the gap.
    switch (edge) {
    case Popover::Edge::Below:
        return screen.bottom() - anchor.bottom() - gap;
    case Popover::Edge::Above:
        return anchor.top() - screen.top() - gap;
    case Popover::Edge::Right:
        return screen.right() - anchor.right() - gap;
    case Popover::Edge::Left:
        break;
    }
    return anchor.left() - screen.left() - gap;
}

// Both bounds are inclusive pixels: a length of 200 starting at 1900 with high 1919 moves back to
// 1720. The low bound is applied last, so it wins when both cannot be met.
int clampInto(int start, int length, int low, int high)
{
    // A popup larger than the screen keeps its start on screen.
    if (start + length - 1 > high)
        start = high - length + 1;
    if (start < low)
        start = low;
    return start;
}

} // namespace

Popover::Popover(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    // The corners outside the rounded path are not painted, so the window needs an alpha channel
    // to show what is behind them.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(contentMargin, contentMargin, contentMargin, contentMargin);
}

void Popover::setContentWidget(QWidget* content)
{
    // Setting the same widget again must stop here, or the code below would schedule the current
    // content for deletion and then add it back.
    if (m_content == content)
        return;
    // Deferred deletion lets old content finish if the replacement was set off by one of its own
    // signals.
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

// Picks the side by the room along the popup's axis, then clamps the result on both axes. If 300
// pixels are needed and Below has 200 but Above 250, neither fits and Above wins for having more;
// equal room keeps the preferred side. The clamp may then push the popup over its anchor, which
// placeInWindow checks for.
Popover::Placement Popover::place(const QRect& anchor, const QSize& size, const QRect& screen, Edge preferred, int gap)
{
    const int needed = isVertical(preferred) ? size.height() : size.width();
    Edge edge = preferred;
    if (roomOn(preferred, anchor, screen, gap) < needed) {
        const Edge other = opposite(preferred);
        // Flip when the other side fits, or at least has more room.
        const int otherRoom = roomOn(other, anchor, screen, gap);
        if (otherRoom >= needed || otherRoom > roomOn(preferred, anchor, screen, gap))
            edge = other;
    }
    QRect geometry = rectOn(edge, anchor, size, gap);
    geometry.moveLeft(clampInto(geometry.left(), size.width(), screen.left(), screen.right()));
    geometry.moveTop(clampInto(geometry.top(), size.height(), screen.top(), screen.bottom()));
    return {geometry, edge};
}

Popover::Placement Popover::placeInWindow(const QRect& anchor, const QSize& size, const QRect& window,
                                          const QRect& screen, Edge preferred, int gap)
{
    QRect inside = window.intersected(screen);
    // Clear of the window's edges by up to the gap, as far as the popup leaves room.
    const int marginX = std::clamp((inside.width() - size.width()) / 2, 0, gap);
    // For a popup 300 high, an area of 400 gives 50, capped to a gap of 6; an area of 310 gives a
    // margin of 5, and a smaller area than the popup gives 0. The gap must not be negative,
    // because std::clamp needs its low bound to be no higher than its high one.
    const int marginY = std::clamp((inside.height() - size.height()) / 2, 0, gap);
    inside.adjust(marginX, marginY, -marginX, -marginY);
    // The area is empty when the window lies wholly outside the usable screen.
    if (!inside.isEmpty()) {
        const Placement placement = place(anchor, size, inside, preferred, gap);
        // A popup too large for the window fails the first test, and one clamped back over the
        // anchor fails the second. Either way the search starts afresh on the whole screen with
        // the preferred edge.
        if (inside.contains(placement.geometry) && !placement.geometry.intersects(anchor))
            return placement;
    }
    return place(anchor, size, screen, preferred, gap);
}

void Popover::showAnchored(QWidget* anchor, Edge preferred)
{
    showAnchored(anchor, QRect(), preferred);
}

void Popover::showAnchored(QWidget* anchor, const QRect& area, Edge preferred)
{
    if (!anchor)
        return;
    m_anchor = anchor;
    m_anchorArea = area;
    // Size and position are settled before show, so the popover first appears where it belongs.
    adjustSize();
    placeBesideAnchor(preferred);
    show();
    raise();
    activateWindow();
}

// Climbs through nested popups to the first window that is not one. A popup without a parent ends
// the climb, and its own geometry is then used.
QRect Popover::windowAreaOf(const QWidget* anchor)
{
    const QWidget* window = anchor->window();
    // A popup is no window to keep inside: it is as small as its content.
    while (window->windowType() == Qt::Popup && window->parentWidget())
        window = window->parentWidget()->window();
    return window->geometry();
}

void Popover::placeBesideAnchor(Edge preferred)
{
    // The anchor must still exist here: showAnchored has just set it, and event checks the pointer
    // first.
    QWidget* anchor = m_anchor;
    const QRect local = m_anchorArea.isNull() ? anchor->rect() : m_anchorArea;
    // A caret is one pixel wide or less: the anchor is never empty.
    const QRect anchorRect(anchor->mapToGlobal(local.topLeft()), local.size().expandedTo(QSize(1, 1)));
    QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    // With no screen to ask, an area of 4000 by 4000 around the anchor's corner stands in, so the
    // placement still has bounds to work with.
    const QRect area = screen ? screen->availableGeometry() : QRect(anchorRect.topLeft() - QPoint(2000, 2000), QSize(4000, 4000));
    const Placement placement = placeInWindow(anchorRect, sizeHint(), windowAreaOf(anchor), area, preferred);
    // After a flip this holds the side actually used. Content that grows later therefore keeps the
    // popover on that side while there is room, rather than returning to the edge first asked for.
    m_edge = placement.edge;
    setGeometry(placement.geometry);
}

bool Popover::event(QEvent* event)
{
    const bool handled = QFrame::event(event);
    // The layout has taken the content's new size by now. A window keeps its
    // own size unless told, and one the layout grew has grown down from its
    // top: an open popover is sized and placed beside its anchor anew.
    if (event->type() == QEvent::LayoutRequest && isVisible()) {
        // If the anchor has been destroyed meanwhile, the popover only takes its new size and
        // stays where it is.
        if (m_anchor)
            placeBesideAnchor(m_edge);
        else if (size() != sizeHint())
            resize(sizeHint());
    }
    return handled;
}

void Popover::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    RoundedWindowShape::apply(this, cornerRadius);
}

void Popover::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // A resize while hidden is left to showEvent, which applies the shape for the size the window
    // has then.
    if (isVisible())
        RoundedWindowShape::apply(this, cornerRadius);
}

void Popover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half pixel inset centres the one pixel border on the outermost pixels: in a widget 100
    // wide the path runs from 0.5 to 99.5 and the stroke covers 0 to 100, so none of it is cut
    // off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, Palette::itemCardBackground());
    painter.setPen(QPen(Palette::strongHairline(), 1));
    painter.drawPath(shape);
}

void Popover::mousePressEvent(QMouseEvent* event)
{
    // An open popup receives presses made elsewhere too, with positions outside its own rectangle.
    // The signal goes out before the base handler closes the popup, so listeners hear
    // pressedOutside ahead of closed.
    if (!rect().contains(event->position().toPoint()))
        emit pressedOutside(event->globalPosition().toPoint());
    QFrame::mousePressEvent(event);
}

void Popover::hideEvent(QHideEvent* event)
{
    // Tied to hiding rather than to a close event, so the signal follows whether the popover was
    // closed or just hidden.
    QFrame::hideEvent(event);
    emit closed();
}

} // namespace pellor

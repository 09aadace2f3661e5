/*
 * Draws each kind of sidebar row and works out the rectangles for it and for the divider controls.
 * sizeHint and paint both fetch the whole SidebarRow through RowRole, then ask for state that
 * changes on its own, such as selection or sync. Where a SidebarRowLooks is set, hover, drop hover
 * and the gap follow its levels; otherwise the model's flags and the option's state count as 0 or
 * 1. Row height and painted gap come from the same openness, so the layout has to keep up with it.
 */
#include "sidebar/SidebarRowDelegate.h"

#include "boards/BoardViewModel.h"
#include "sidebar/SidebarDividerColors.h"
#include "sidebar/SidebarModel.h"
#include "sidebar/SidebarRowLooks.h"
#include "ui/AppStyle.h"
#include "ui/KeyboardFocusRing.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QTime>

namespace pellor {

QFont SidebarRowDelegate::nameFont(bool selected)
{
    QFont font;
    font.setPixelSize(13);
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    return font;
}

QColor SidebarRowDelegate::selectionFill()
{
    return Palette::withAlpha(Palette::controlAccent(), 0.42);
}

QColor SidebarRowDelegate::dropBorderColor()
{
    return QColor::fromRgbF(0.75f, 0.35f, 0.95f, 0.8f);
}

QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto row = index.data(SidebarModel::RowRole).value<SidebarRow>();
    const int width = option.rect.width();
    switch (row.kind) {
    case SidebarRow::Kind::divider:
        return {width, dividerRowHeight + rowSpacing};
    case SidebarRow::Kind::groupSeparator:
        return {width, separatorHeight};
    case SidebarRow::Kind::board:
        break;
    }
    if (row.isArchived)
        return {width, boardHeight + archivedRowSpacing};
    // A thin gap gives 4 + 30 + 2 = 36 px and an open one 30 + 30 + 2 = 62. While the level is on
    // its way the height changes with it, so the view has to lay out again as it moves.
    return {width, gapHeightAt(gapOpenness(index, row)) + boardHeight + rowSpacing};
}

// Levels below 0 are raised to 0, which keeps the gap at 4 px or more; levels above 1 pass
// through, so callers cap what must not exceed 1, such as an alpha.
qreal SidebarRowDelegate::gapOpenness(const QModelIndex& index, const SidebarRow& row) const
{
    if (m_looks)
        return std::max(m_looks->gap().level(row.board.id), 0.0);
    return index.data(SidebarModel::GapExpandedRole).toBool() ? 1.0 : 0.0;
}

QRect SidebarRowDelegate::gapRect(const QRect& rowRect, bool gapExpanded)
{
    return QRect(rowRect.left() + groupLeadingInset, rowRect.top(), rowRect.width() - groupLeadingInset,
                 gapHeight(gapExpanded));
}

QRect SidebarRowDelegate::boardRect(const QRect& rowRect, const SidebarRow& row, bool gapExpanded)
{
    return boardRectBelowGap(rowRect, row, gapHeight(gapExpanded));
}

QRect SidebarRowDelegate::boardRectBelowGap(const QRect& rowRect, const SidebarRow& row, int gapHeight)
{
    // Archived rows have no gap, so the height passed in is ignored for them.
    const int top = row.isArchived ? rowRect.top() : rowRect.top() + gapHeight;
    return QRect(rowRect.left() + groupLeadingInset, top, rowRect.width() - groupLeadingInset, boardHeight);
}

QRect SidebarRowDelegate::badgeRect(const QRect& boardRect)
{
    // QRect::right() is the last pixel inside, hence the + 1: with a right of 199 the badge covers
    // 178 to 191 and leaves 8 px free after it.
    return QRect(boardRect.right() - 6 - 2 - 14 + 1, boardRect.center().y() - 7, 14, 14);
}

QRect SidebarRowDelegate::dividerLineRect(const QRect& rowRect, bool active)
{
    return dividerLineRectAt(rowRect, active ? 1.0 : 0.0);
}

QRect SidebarRowDelegate::dividerLineRectAt(const QRect& rowRect, qreal activeness)
{
    const int left = rowRect.left() + groupLeadingInset + 6;
    int right = rowRect.right() - 6;
    // The room for the controls is 2 * 22 + 6 + 4 + 24 = 78 px, so at an activeness of 0.5 the
    // line ends 39 px earlier.
    right -= qRound((2 * controlSize + 6 + 4 + 24) * activeness);
    const int middle = rowRect.top() + dividerRowHeight / 2;
    return QRect(QPoint(left, middle - 1), QPoint(std::max(left, right), middle));
}

QRect SidebarRowDelegate::dividerDeleteButtonRect(const QRect& rowRect)
{
    const int middle = rowRect.top() + dividerRowHeight / 2;
    // The button is taller than its row: it starts 6 px above the row's top and ends 4 px below
    // its 12 px height, so it reaches over the neighbouring rows.
    return QRect(rowRect.right() - 6 - controlSize + 1, middle - controlSize / 2, controlSize, controlSize);
}

QRect SidebarRowDelegate::dividerColorButtonRect(const QRect& rowRect)
{
    return dividerDeleteButtonRect(rowRect).translated(-(controlSize + 6), 0);
}

void SidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto row = index.data(SidebarModel::RowRole).value<SidebarRow>();
    // Undone by the restore at the end, so the slide's translation, the pens and the hints don't
    // leak into the next row. The slide shifts only the drawing; option.rect stays at the row's
    // real place.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A row that just moved is drawn on its way from where it was.
    if (m_looks)
        painter->translate(0, m_looks->slideOffset(row.key()));
    switch (row.kind) {
    case SidebarRow::Kind::board:
        paintBoard(painter, option, index, row);
        break;
    case SidebarRow::Kind::divider: {
        const bool active = option.state.testFlag(QStyle::State_On);
        const QRect line = dividerLineRect(option.rect, active);
        QPainterPath path;
        path.addRoundedRect(QRectF(line), 1, 1);
        painter->fillPath(path, SidebarDividerColors::displayColor(row.divider.color));
        break;
    }
    case SidebarRow::Kind::groupSeparator: {
        QPen pen(Palette::withAlpha(Palette::secondaryLabel(), 0.45), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setDashPattern({2, 2});
        // With a 1 px pen the pattern means 2 px on and 2 px off; antialiasing would blur dashes
        // this small.
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(pen);
        const int y = option.rect.top() + separatorHeight / 2;
        painter->drawLine(option.rect.left() + separatorLeadingInset, y, option.rect.right() - 6, y);
        break;
    }
    }
    painter->restore();
}

void SidebarRowDelegate::paintBoard(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                    const SidebarRow& row) const
{
    const bool selected = index.data(SidebarModel::SelectedRole).toBool();
    // Without looks to follow (a bare delegate), each look shows at once.
    const qreal gap = gapOpenness(index, row);
    const qreal dropHover = m_looks ? m_looks->dropHover().level(row.board.id)
                                    : (index.data(SidebarModel::ShowDropHoverRole).toBool() ? 1.0 : 0.0);
    const qreal hovered = m_looks ? m_looks->hover().level(row.board.id)
                                  : (option.state.testFlag(QStyle::State_MouseOver) ? 1.0 : 0.0);
    const int gapHeight = gapHeightAt(gap);

    if (!row.isArchived && gap > 0) {
        // The capsule opens with the gap and fades in with it.
        const QRectF rect = QRectF(option.rect.left() + groupLeadingInset, option.rect.top(),
                                   option.rect.width() - groupLeadingInset, gapHeight)
                                .adjusted(8, 2, -8, -2);
        // The inset takes 2 px off top and bottom, so the capsule is 26 px high with the gap open,
        // 13 px at half way and has no height at 4 px.
        QPainterPath capsule;
        capsule.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
        painter->fillPath(capsule, Palette::withAlpha(Palette::accentColor(), 0.25 * std::min(gap, 1.0)));
        painter->setPen(QPen(Palette::withAlpha(Palette::accentColor(), std::min(gap, 1.0)), 1.2));
        painter->drawPath(capsule);
    }

    const QRect body = boardRectBelowGap(option.rect, row, gapHeight);
    // Selection wins: a selected board shows no dashed drop border. The hover fill further down is
    // laid over either.
    if (selected) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(body), 6, 6);
        painter->fillPath(shape, selectionFill());
    } else if (dropHover > 0) {
        QPen pen(Palette::withAlpha(dropBorderColor(), 0.8 * std::min(dropHover, 1.0)), 2, Qt::CustomDashLine,
                 Qt::FlatCap, Qt::MiterJoin);
        pen.setDashPattern({1, 1.5}); // 2 drawn, 3 left out at a line width of 2
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // Half of the 2 px pen falls outside the path, so the inset by 1 keeps the border inside
        // the body.
        painter->drawRoundedRect(QRectF(body).adjusted(1, 1, -1, -1), 6, 6);
    }
    if (hovered > 0) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(body), 8, 8);
        painter->fillPath(shape, Palette::withAlpha(Palette::systemGray(), 0.3 * hovered));
    }
    // The row keyboard focus is on, while the keyboard moves it.
    if (option.state.testFlag(QStyle::State_HasFocus) && KeyboardFocusRing::isKeyboardDriven())
        AppStyle::paintFocusRing(painter, QRectF(body).adjusted(2, 1, -2, -1), 5);

    // Trailing signals first, so the name takes whatever width is left.
    int trailing = body.right() - 6;
    const int refreshState = index.data(SidebarModel::RefreshStateRole).toInt();
    if (refreshState >= 0) {
        const QRect badge = badgeRect(body);
        paintBadge(painter, badge, refreshState);
        trailing = badge.left() - 8;
    }
    if (index.data(SidebarModel::HighlightedRole).toBool()) {
        // Here trailing is the last free pixel. With no badge and a body ending at 199 it is 193,
        // so the dot starts at 186 and trailing drops to 178.
        const QRectF dot(trailing - 2 - 6 + 1, body.center().y() - 2.5, 6, 6);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Palette::accentColor());
        painter->drawEllipse(dot);
        trailing = int(dot.left()) - 8;
    }

    QColor title = selected ? Palette::primaryText() : Palette::secondaryLabel();
    if (row.isArchived)
        title = Palette::withAlpha(title, selected ? 0.85 : 0.55);
    const QFont font = nameFont(selected);
    painter->setFont(font);
    painter->setPen(title);
    // With a body starting at 4 and trailing at 193 the name gets 184 px; the max keeps a very
    // narrow row from asking for a negative width.
    const QRect nameRect(body.left() + 6, body.top(), std::max(0, trailing - body.left() - 6 + 1), body.height());
    // Drawn as plain text: a board name is never markup.
    const QString name = QFontMetrics(font).elidedText(index.data(SidebarModel::NameRole).toString(), Qt::ElideRight,
                                                       nameRect.width());
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
}

// The state must be the int of a BoardRefreshState, so callers sort out -1 first; a value that
// fits no case draws nothing.
void SidebarRowDelegate::paintBadge(QPainter* painter, const QRect& rect, int state) const
{
    const QRectF circle = QRectF(rect).adjusted(1, 1, -1, -1);
    switch (BoardViewModel::BoardRefreshState(state)) {
    case BoardViewModel::BoardRefreshState::refreshing: {
        // A turning arc; the view repaints while any board is syncing.
        const int angle = (QTime::currentTime().msecsSinceStartOfDay() / 3) % 360;
        painter->setPen(QPen(Palette::withAlpha(Palette::secondaryLabel(), 0.3), 1.6));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(circle.adjusted(1, 1, -1, -1));
        painter->setPen(QPen(Palette::secondaryLabel(), 1.6, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree and grow counter-clockwise, so the minus sign turns
        // the 100 degree arc clockwise. The angle comes from the clock at 3 ms a degree, one turn
        // in 1.08 s, so nothing has to be stored per row.
        painter->drawArc(circle.adjusted(1, 1, -1, -1), -angle * 16, 100 * 16);
        break;
    }
    case BoardViewModel::BoardRefreshState::success: {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgbF(0.2f, 0.78f, 0.35f, 0.8f));
        painter->drawEllipse(circle);
        QPainterPath tick;
        tick.moveTo(circle.left() + circle.width() * 0.28, circle.center().y());
        tick.lineTo(circle.left() + circle.width() * 0.45, circle.top() + circle.height() * 0.67);
        tick.lineTo(circle.left() + circle.width() * 0.73, circle.top() + circle.height() * 0.33);
        painter->setPen(QPen(Palette::windowBackground(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(tick);
        break;
    }
    case BoardViewModel::BoardRefreshState::failure: {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Palette::withAlpha(Palette::systemRed(), 0.6));
        painter->drawEllipse(circle);
        painter->setPen(QPen(Palette::windowBackground(), 1.6, Qt::SolidLine, Qt::RoundCap));
        const qreal x = circle.center().x();
        painter->drawLine(QPointF(x, circle.top() + circle.height() * 0.25), QPointF(x, circle.center().y() + 1));
        // The round cap turns this point into a dot as wide as the pen, 1.6 px.
        painter->drawPoint(QPointF(x, circle.top() + circle.height() * 0.75));
        break;
    }
    }
}

} // namespace pellor

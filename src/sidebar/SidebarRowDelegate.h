#pragma once

#include "sidebar/SidebarRow.h"

#include <QStyledItemDelegate>

namespace pellor {

class SidebarRowLooks;

// Paints the sidebar's rows: a board (name, highlight dot, sync badge,
// selection, hover and the dashed border of an item drop, with the
// insertion gap above it in active mode), a divider line, and the dotted
// line between the groups. The geometry helpers are shared with the view,
// which hit-tests and paints the divider controls over the rows.
class SidebarRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the rows' looks stand on their way; without them rows show their state at once.
    void setLooks(const SidebarRowLooks* looks) { m_looks = looks; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The gap above an active board row: thin, or open while a dragged board hovers it.
    static int gapHeight(bool expanded) { return expanded ? 30 : 4; }
    // The same on its way: `openness` runs from 0 (thin) to 1 (open).
    static int gapHeightAt(qreal openness) { return qRound(4 + 26 * openness); }
    // The board's own rectangle within its row (below the gap).
    static QRect boardRect(const QRect& rowRect, const SidebarRow& row, bool gapExpanded);
    static QRect boardRectBelowGap(const QRect& rowRect, const SidebarRow& row, int gapHeight);
    static QRect gapRect(const QRect& rowRect, bool gapExpanded);
    // The sync badge's place at the row's trailing end.
    static QRect badgeRect(const QRect& boardRect);
    // The divider's line; shorter while its controls show. `activeness`
    // runs from 0 (full length) to 1 (room for the controls).
    static QRect dividerLineRect(const QRect& rowRect, bool active);
    static QRect dividerLineRectAt(const QRect& rowRect, qreal activeness);
    // The two controls of a hovered divider, centred on its line.
    static QRect dividerColorButtonRect(const QRect& rowRect);
    static QRect dividerDeleteButtonRect(const QRect& rowRect);

    static QFont nameFont(bool selected);
    static QColor selectionFill();
    static QColor dropBorderColor();

    static constexpr int boardHeight = 30;
    static constexpr int groupLeadingInset = 4;
    static constexpr int rowSpacing = 2;
    static constexpr int archivedRowSpacing = 4;
    static constexpr int dividerRowHeight = 10;
    static constexpr int separatorHeight = 13;
    static constexpr int separatorLeadingInset = 10;
    static constexpr int controlSize = 22;

private:
    // The gap's openness of the row's board: its level on the way, else its state.
    qreal gapOpenness(const QModelIndex& index, const SidebarRow& row) const;
    void paintBoard(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const SidebarRow& row) const;
    void paintBadge(QPainter* painter, const QRect& rect, int state) const;

    const SidebarRowLooks* m_looks = nullptr;
};

} // namespace pellor

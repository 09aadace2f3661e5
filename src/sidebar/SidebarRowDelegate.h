#pragma once

#include "sidebar/SidebarRow.h"

#include <QStyledItemDelegate>

namespace pellor {

// Paints the sidebar's rows: a board (name, highlight dot, sync badge,
// selection, hover and the dashed border of an item drop, with the
// insertion gap above it in active mode), a divider line, and the dotted
// line between the groups. The geometry helpers are shared with the view,
// which hit-tests and paints the divider controls over the rows.
class SidebarRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The gap above an active board row: thin, or open while a dragged board hovers it.
    static int gapHeight(bool expanded) { return expanded ? 30 : 4; }
    // The board's own rectangle within its row (below the gap).
    static QRect boardRect(const QRect& rowRect, const SidebarRow& row, bool gapExpanded);
    static QRect gapRect(const QRect& rowRect, bool gapExpanded);
    // The sync badge's place at the row's trailing end.
    static QRect badgeRect(const QRect& boardRect);
    // The divider's line; shorter while its controls show.
    static QRect dividerLineRect(const QRect& rowRect, bool active);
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
    void paintBoard(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const SidebarRow& row) const;
    void paintBadge(QPainter* painter, const QRect& rect, int state) const;
};

} // namespace pellor

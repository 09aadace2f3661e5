#pragma once

#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

class QListView;

namespace pellor {

// Keeps the row heights of a list view true without measuring every row in
// one turn. The view's delegate answers every row's height at once, from
// what it measured before or a likely value; a row whose height is only
// likely (its text changed, or it was never laid out at this width) is
// measured at once when it is in sight, and otherwise a few at a time
// between turns. The list is laid out again after each step with the first
// row in sight held where it is, so nothing in sight moves while rows
// above it settle.
class RowMeasurer : public QObject {
    Q_OBJECT

public:
    struct Rows {
        std::function<bool(const QModelIndex&)> isMeasured;
        // Measures the row; true when its height is not the one it had.
        std::function<bool(const QModelIndex&)> measure;
    };

    RowMeasurer(QListView& view, Rows rows, QObject* parent = nullptr);

    // Rows came, went, changed or moved, or every height may have changed
    // (another width, other members): measures the rows in sight, lays the
    // list out and measures the others over the following turns.
    void rowsChanged();
    // Measures the rows in sight that are not measured yet, laying the list
    // out again until every row in sight is.
    void measureRowsInSight();
    // Lays the list out again, holding the first row in sight in its place:
    // for any change of row heights, a step of an animation included. Rows
    // that step in the same turn (a section of rows coming in) are laid out
    // once, after the last of them, and always before the list paints.
    void relayout();
    // Lays out now what `relayout` asked for, if anything waits.
    void layOutPending();
    // No row waits to be measured.
    bool isSettled() const { return !m_steps.isActive(); }

    // How long one step between turns measures rows, at most.
    static constexpr int stepBudgetMs = 4;

signals:
    // The list was laid out again with rows of new heights: rows may stand
    // elsewhere now, so a scroll under way towards a row aims again.
    void laidOut();
    // The last row that waited has been measured.
    void settled();

private:
    // The first and last rows in sight; {-1, -1} when none is.
    std::pair<int, int> rowsInSight() const;
    QModelIndex firstRowInSight() const;
    // Lays the list out, then scrolls so that `anchor` is at `top` again.
    void layOutHolding(const QPersistentModelIndex& anchor, int top);
    void step();

    QListView& m_view;
    Rows m_rows;
    QTimer m_steps;
    // A layout asked for in this turn, the row it holds where it stood when
    // asked, and where the list was scrolled to then.
    bool m_layoutPending = false;
    QPersistentModelIndex m_pendingAnchor;
    int m_pendingAnchorTop = 0;
    int m_pendingScroll = 0;
    // Where the next step starts looking: just below what is in sight.
    int m_nextRow = 0;
};

} // namespace pellor

#include "ui/RowMeasurer.h"

#include <QElapsedTimer>
#include <QListView>
#include <QPersistentModelIndex>
#include <QScrollBar>

namespace pellor {

namespace {

// Enough for rows in sight that grow or shrink as they are measured.
constexpr int maximumPasses = 4;

} // namespace

RowMeasurer::RowMeasurer(QListView& view, Rows rows, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_rows(std::move(rows))
{
    // Between turns: input and painting come first.
    m_steps.setInterval(0);
    connect(&m_steps, &QTimer::timeout, this, &RowMeasurer::step);
}

QModelIndex RowMeasurer::firstRowInSight() const
{
    // Asking where a row is lays out what is waiting first.
    return m_view.indexAt(QPoint(m_view.viewport()->width() / 2, 0));
}

std::pair<int, int> RowMeasurer::rowsInSight() const
{
    const QModelIndex first = firstRowInSight();
    if (!first.isValid())
        return {-1, -1};
    const int height = m_view.viewport()->height();
    const int count = m_view.model()->rowCount(m_view.rootIndex());
    int last = first.row();
    while (last + 1 < count && m_view.visualRect(m_view.model()->index(last + 1, 0, m_view.rootIndex())).top() < height)
        ++last;
    return {first.row(), last};
}

void RowMeasurer::rowsChanged()
{
    measureRowsInSight();
    const auto [first, last] = rowsInSight();
    m_nextRow = last + 1;
    if (!m_steps.isActive())
        m_steps.start();
}

void RowMeasurer::measureRowsInSight()
{
    QAbstractItemModel* model = m_view.model();
    for (int pass = 0; pass < maximumPasses; ++pass) {
        const auto [first, last] = rowsInSight();
        bool changed = false;
        for (int row = first; row >= 0 && row <= last; ++row) {
            const QModelIndex index = model->index(row, 0, m_view.rootIndex());
            if (!m_rows.isMeasured(index))
                changed = m_rows.measure(index) || changed;
        }
        if (!changed)
            return;
        // Rows above the first in sight kept their heights, so it stays put.
        m_view.doItemsLayout();
        emit laidOut();
    }
}

void RowMeasurer::relayout()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    m_pendingAnchor = QPersistentModelIndex(firstRowInSight());
    m_pendingAnchorTop = m_pendingAnchor.isValid() ? m_view.visualRect(m_pendingAnchor).top() : 0;
    m_pendingScroll = m_view.verticalScrollBar()->value();
    // Ahead of the paint, which the window asks for at a lower priority.
    QMetaObject::invokeMethod(this, &RowMeasurer::layOutPending, Qt::QueuedConnection);
}

void RowMeasurer::layOutPending()
{
    if (!m_layoutPending)
        return;
    m_layoutPending = false;
    // A scroll since the layout was asked for (a spring's step, the wheel,
    // the thumb) moved the rows on purpose: the anchor is held where that
    // scroll took it, not where it stood before.
    const int scrolled = m_view.verticalScrollBar()->value() - m_pendingScroll;
    layOutHolding(m_pendingAnchor, m_pendingAnchorTop - scrolled);
}

void RowMeasurer::layOutHolding(const QPersistentModelIndex& anchor, int top)
{
    m_layoutPending = false;
    m_view.doItemsLayout();
    if (anchor.isValid()) {
        const int moved = m_view.visualRect(anchor).top() - top;
        if (moved != 0)
            m_view.verticalScrollBar()->setValue(m_view.verticalScrollBar()->value() + moved);
    }
    emit laidOut();
}

void RowMeasurer::step()
{
    QAbstractItemModel* model = m_view.model();
    const int count = model ? model->rowCount(m_view.rootIndex()) : 0;
    // Where the rows stand before any is measured, so that the layout after
    // the step holds the first row in sight in its place.
    const QPersistentModelIndex anchor(firstRowInSight());
    const int top = anchor.isValid() ? m_view.visualRect(anchor).top() : 0;

    QElapsedTimer clock;
    clock.start();
    bool changed = false;
    bool waiting = false;
    for (int looked = 0; looked < count; ++looked) {
        const int row = (m_nextRow + looked) % count;
        const QModelIndex index = model->index(row, 0, m_view.rootIndex());
        if (m_rows.isMeasured(index))
            continue;
        if (clock.elapsed() >= stepBudgetMs) {
            m_nextRow = row;
            waiting = true;
            break;
        }
        changed = m_rows.measure(index) || changed;
    }
    if (changed)
        layOutHolding(anchor, top);
    if (!waiting) {
        m_steps.stop();
        emit settled();
    }
}

} // namespace pellor

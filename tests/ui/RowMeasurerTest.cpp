#include "ui/RowMeasurer.h"

#include <QListView>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>

using pellor::RowMeasurer;

namespace {

// Rows whose true height is known only once measured; until then each
// answers a likely height, as cards do before their text is laid out.
class LikelyHeights : public QStyledItemDelegate {
public:
    static constexpr int likely = 30;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return {100, measured.contains(index.row()) ? heights.value(index.row()) : likely};
    }

    bool measure(const QModelIndex& index)
    {
        measured.insert(index.row());
        return heights.value(index.row()) != likely;
    }
    // The row's content changed: its height is a guess again.
    void change(int row, int height)
    {
        heights[row] = height;
        measured.remove(row);
    }

    QHash<int, int> heights;
    QSet<int> measured;
};

// A list of 300 rows, 40 to 140 points each, shown 400 points high.
struct ListShown {
    QStandardItemModel model{300, 1};
    LikelyHeights delegate;
    QListView view;
    RowMeasurer measurer{view, RowMeasurer::Rows{[this](const QModelIndex& index) { return delegate.measured.contains(index.row()); },
                                                 [this](const QModelIndex& index) { return delegate.measure(index); }}};

    ListShown()
    {
        for (int row = 0; row < model.rowCount(); ++row)
            delegate.heights[row] = 40 + (row * 37) % 101;
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setUniformItemSizes(false);
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.resize(200, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    QList<int> rowsInSight() const
    {
        QList<int> rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            if (view.visualRect(model.index(row, 0)).intersects(view.viewport()->rect()))
                rows.append(row);
        }
        return rows;
    }
    int topOf(int row) const { return view.visualRect(model.index(row, 0)).top(); }
};

} // namespace

class RowMeasurerTest : public QObject {
    Q_OBJECT
private slots:
    // Rows in sight show at their true heights at once; the others are
    // measured between turns until every row is.
    void measuresRowsInSightAtOnceAndTheRestLater()
    {
        ListShown list;
        list.measurer.rowsChanged();
        for (const int row : list.rowsInSight()) {
            QVERIFY2(list.delegate.measured.contains(row), qPrintable(QString::number(row)));
            QCOMPARE(list.view.visualRect(list.model.index(row, 0)).height(), list.delegate.heights[row]);
        }
        QVERIFY(list.delegate.measured.size() < list.model.rowCount());
        QVERIFY(!list.measurer.isSettled());

        QTRY_VERIFY(list.measurer.isSettled());
        QCOMPARE(list.delegate.measured.size(), list.model.rowCount());
        int top = list.topOf(0);
        for (int row = 0; row < list.model.rowCount(); ++row) {
            QCOMPARE(list.topOf(row), top);
            top += list.delegate.heights[row];
        }
    }

    // Rows above the first row in sight change and are measured later: what
    // is in sight does not move meanwhile, nor when they settle.
    void holdsWhatIsInSightWhileRowsAboveSettle()
    {
        ListShown list;
        list.measurer.rowsChanged();
        QTRY_VERIFY(list.measurer.isSettled());
        list.view.verticalScrollBar()->setValue(list.view.verticalScrollBar()->maximum() / 2);
        const int first = list.rowsInSight().first();
        const int top = list.topOf(first);
        for (int row = 0; row < first; row += 3)
            list.delegate.change(row, 150);

        list.measurer.rowsChanged();
        QCOMPARE(list.topOf(first), top);
        QSignalSpy settled(&list.measurer, &RowMeasurer::settled);
        QTRY_VERIFY(list.measurer.isSettled());
        QCOMPARE(settled.count(), 1);
        QCOMPARE(list.topOf(first), top);
        QCOMPARE(list.rowsInSight().first(), first);
    }

    // Rows that grow by other means (a card opening, steps of animations)
    // are laid out once their turn ends, all in one layout, and what is in
    // sight stays put.
    void relayoutHoldsTheFirstRowInSight()
    {
        ListShown list;
        list.measurer.rowsChanged();
        QTRY_VERIFY(list.measurer.isSettled());
        list.view.verticalScrollBar()->setValue(2000);
        const int first = list.rowsInSight().first();
        const int top = list.topOf(first);
        const int below = first + 1;
        const int belowTop = list.topOf(below);

        QSignalSpy laidOut(&list.measurer, &RowMeasurer::laidOut);
        list.delegate.heights[first - 2] += 55;
        list.measurer.relayout();
        list.delegate.heights[first] += 20;
        list.measurer.relayout();
        QCoreApplication::processEvents();
        QCOMPARE(laidOut.count(), 1);
        QCOMPARE(list.topOf(first), top);
        QCOMPARE(list.topOf(below), belowTop + 20);
    }

    // A scroll made while a layout waits for the turn's end (a spring's
    // step, wheel steps that came together) is kept: the layout holds the
    // rows where the scroll took them, not where they stood before it.
    void relayoutKeepsAScrollMadeMeanwhile()
    {
        ListShown list;
        list.measurer.rowsChanged();
        QTRY_VERIFY(list.measurer.isSettled());
        QScrollBar* bar = list.view.verticalScrollBar();
        bar->setValue(2000);
        const int first = list.rowsInSight().first();

        list.delegate.heights[first - 2] += 55;
        list.measurer.relayout();
        bar->setValue(2300);
        const int shown = list.rowsInSight().first();
        const int shownTop = list.topOf(shown);
        QVERIFY(shown > first);
        QCoreApplication::processEvents();
        QCOMPARE(list.rowsInSight().first(), shown);
        QCOMPARE(list.topOf(shown), shownTop);
    }
};

QTEST_MAIN(RowMeasurerTest)
#include "RowMeasurerTest.moc"

#pragma once

#include "model/OverallBoardProgress.h"

#include <QWidget>

class QBoxLayout;
class QLabel;

namespace pellor {

// The overview's totals in one row: boards shown, items, and the items in
// each status. Where the row is too narrow for each figure's number beside
// its label (the window at its least size, large numbers), each label goes
// under its number, so every figure is read whole.
class BoardsOverviewSummary : public QWidget {
    Q_OBJECT

public:
    explicit BoardsOverviewSummary(QWidget* parent = nullptr);

    void setSummary(qsizetype boardCount, const OverallBoardProgress& totals);
    // The figure under a label ("Boards", "Items", "Done", "In Progress", "Todo").
    QString figure(const QString& label) const;
    // True while the labels stand under their numbers.
    bool stacksFigures() const { return m_stacked; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The width the row needs with every label beside its number.
    int sideBySideWidth() const;
    void fitFigures();

    QLabel* m_numbers[5];
    QLabel* m_labels[5];
    QBoxLayout* m_figures[5];
    bool m_stacked = false;
};

} // namespace pellor

#pragma once

#include "model/OverallBoardProgress.h"

#include <QWidget>

class QLabel;

namespace pellor {

// The overview's totals in one row: boards shown, items, and the items in
// each status.
class BoardsOverviewSummary : public QWidget {
    Q_OBJECT

public:
    explicit BoardsOverviewSummary(QWidget* parent = nullptr);

    void setSummary(qsizetype boardCount, const OverallBoardProgress& totals);
    // The figure under a label ("Boards", "Items", "Done", "In Progress", "Todo").
    QString figure(const QString& label) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_numbers[5];
};

} // namespace pellor

#pragma once

#include "model/OverallBoardProgress.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

namespace pellor {

// A board's three counts in a row, each after a dot of its status colour:
// Done, In Progress, Todo, zeros included.
class BoardOverviewLegend : public QWidget {
    Q_OBJECT

public:
    struct LegendRow {
        QString label;
        qint64 count = 0;
        QColor color;
    };

    explicit BoardOverviewLegend(const OverallBoardProgress& summary, QWidget* parent = nullptr);

    void setSummary(const OverallBoardProgress& summary);
    static QList<LegendRow> rows(const OverallBoardProgress& summary);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OverallBoardProgress m_summary;
};

} // namespace pellor

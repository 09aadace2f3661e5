#pragma once

#include "model/OverallBoardProgress.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

namespace pellor {

// A board's items as one bar split by status (Done, In Progress, Todo), or
// a dashed "No items" capsule for a board without items.
class BoardOverviewStatusBar : public QWidget {
    Q_OBJECT

public:
    struct SegmentDescriptor {
        QString label;
        double value = 0;
        QColor color;
    };
    struct Segment {
        QString label;
        QColor color;
        double fraction = 0; // above 0, at most 1
    };

    explicit BoardOverviewStatusBar(const OverallBoardProgress& summary, QWidget* parent = nullptr);

    void setSummary(const OverallBoardProgress& summary);
    const OverallBoardProgress& summary() const { return m_summary; }

    // Done, In Progress and Todo with their counts and colours.
    static QList<SegmentDescriptor> segmentDescriptors(const OverallBoardProgress& summary);
    // The statuses that have items, each with its share of the board.
    static QList<Segment> segments(const OverallBoardProgress& summary);

    QSize sizeHint() const override { return {200, barHeight}; }
    static constexpr int barHeight = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OverallBoardProgress m_summary;
};

} // namespace pellor

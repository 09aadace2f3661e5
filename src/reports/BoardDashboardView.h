#pragma once

#include <QWidget>

namespace pellor {

class BoardDashboardViewModel;
class DashboardSection;

// The four dashboard cards in a two-column grid that scrolls: progress trend
// and status breakdown above, cycle time and activity below. The charts are
// built again whenever the metrics change.
class BoardDashboardView : public QWidget {
    Q_OBJECT

public:
    explicit BoardDashboardView(BoardDashboardViewModel& model, QWidget* parent = nullptr);

    DashboardSection* progressTrend() const { return m_sections[0]; }
    DashboardSection* statusBreakdown() const { return m_sections[1]; }
    DashboardSection* cycleTimeTrend() const { return m_sections[2]; }
    DashboardSection* activityTrend() const { return m_sections[3]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showMetrics();

    BoardDashboardViewModel& m_model;
    DashboardSection* m_sections[4];
};

} // namespace pellor

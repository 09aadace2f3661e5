#pragma once

#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace pellor {

// One card of the dashboard: a title with its question, a line on what the
// chart shows, and the chart, or a quiet empty state when there is nothing
// to draw.
class DashboardSection : public QWidget {
    Q_OBJECT

public:
    DashboardSection(const QString& title, const QString& insight, const QString& detail, int chartHeight,
                     QWidget* parent = nullptr);

    // Replaces what the card shows under its header: `chart` when there is
    // data, else the empty state. The card takes ownership of the chart.
    void setContent(bool isEmpty, QWidget* chart);
    bool isEmpty() const { return m_isEmpty; }
    QWidget* content() const { return m_content; }

    static constexpr int defaultChartHeight = 220;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    int m_chartHeight;
    bool m_isEmpty = true;
};

} // namespace pellor

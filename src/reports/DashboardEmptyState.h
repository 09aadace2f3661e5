#pragma once

#include <QWidget>

namespace pellor {

// What a dashboard card shows in place of a chart with nothing to draw.
class DashboardEmptyState : public QWidget {
    Q_OBJECT

public:
    explicit DashboardEmptyState(int minimumHeight, QWidget* parent = nullptr);

    static QString text() { return QStringLiteral("Not enough data yet"); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pellor

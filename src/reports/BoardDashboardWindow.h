#pragma once

#include <QWidget>

namespace pellor {

class BoardDashboardView;
class BoardDashboardViewModel;
class BoardViewModel;
class DashboardCalendar;

// The dashboard's own window: the charts of the board selected in the main
// window, titled "<board name> Insights" and following every change of
// that board.
class BoardDashboardWindow : public QWidget {
    Q_OBJECT

public:
    BoardDashboardWindow(BoardViewModel& boards, const DashboardCalendar& calendar, QWidget* parent = nullptr);

    BoardDashboardViewModel& model() const { return *m_model; }
    BoardDashboardView* view() const { return m_view; }

    static constexpr int minimumContentWidth = 1100;
    static constexpr int minimumContentHeight = 720;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BoardDashboardViewModel* m_model;
    BoardDashboardView* m_view;
};

} // namespace pellor

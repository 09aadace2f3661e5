/*
 * Builds the dashboard's model and view, lets the view fill the window and keeps the window's
 * title equal to the model's.
 */
#include "reports/BoardDashboardWindow.h"

#include "reports/BoardDashboardView.h"
#include "reports/BoardDashboardViewModel.h"
#include "ui/Palette.h"
#include "ui/WindowID.h"
#include "ui/WindowManager.h"

#include <QPainter>
#include <QVBoxLayout>

namespace pellor {

BoardDashboardWindow::BoardDashboardWindow(BoardViewModel& boards, const DashboardCalendar& calendar, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_model(new BoardDashboardViewModel(boards, calendar, this))
    , m_view(new BoardDashboardView(*m_model))
{
    setMinimumSize(minimumContentWidth, minimumContentHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view is made without a parent; adding it to the layout hands it to this window, which
    // then owns it.
    layout->addWidget(m_view);

    WindowManager::setWindowIdentifier(this, windowIdText(WindowID::BoardDashboard));
    // The model works out its first title while it is built, before the connection below exists,
    // so that title is read here.
    setWindowTitle(m_model->title());
    connect(m_model, &BoardDashboardViewModel::titleChanged, this, [this] { setWindowTitle(m_model->title()); });
}

void BoardDashboardWindow::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Palette::windowBackground());
}

} // namespace pellor

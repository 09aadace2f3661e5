#include "app/ContentView.h"

#include "app/ContentViewModel.h"
#include "app/SidebarSplitView.h"
#include "account/AuthState.h"
#include "reports/BoardsOverviewView.h"
#include "sidebar/RailView.h"
#include "sidebar/RailViewModel.h"
#include "sidebar/SidebarBoardsViewModel.h"
#include "sidebar/SidebarView.h"
#include "sidebar/SidebarViewModel.h"
#include "ui/Animations.h"
#include "ui/Palette.h"
#include "ui/TabStops.h"
#include "ui/ToastActionButton.h"
#include "ui/ToastOverlay.h"
#include "ui/WindowChromeManager.h"
#include "workspace/ItemListView.h"
#include "workspace/MainContentView.h"
#include "workspace/WorkspaceViewModel.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>

namespace pellor {

namespace {

// The platform's plain vertical rule between the rail and the rest.
class VerticalRule : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::hairline());
    }
};

} // namespace

ContentView::ContentView(ContentViewModel& model, BoardViewModel& boards, ModelContext& context, ToastManager& toasts,
                         MainContentView* workspace, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_railModel(new RailViewModel(this))
    , m_rail(new RailView(*m_railModel, this))
    , m_sidebarModel(new SidebarViewModel({&boards, [&model] { return model.auth().isLoggedIn(); },
                                           [&model] { model.auth().startGoogleSignIn(); }, &context, &toasts,
                                           nullptr, false},
                                          this))
    , m_boardList(new SidebarBoardsViewModel({&boards, &model.localStore(), &context, &toasts}, this))
    , m_sidebar(new SidebarView(*m_sidebarModel, *m_boardList, boards))
    , m_workspace(workspace)
    , m_split(new SidebarSplitView(m_sidebar, m_workspace))
{
    setAutoFillBackground(false);
    m_model.setReportsPaints(true);
    auto* rule = new VerticalRule(this);
    rule->setFixedWidth(1);

    auto* contentArea = new QWidget(this);
    auto* areaLayout = new QHBoxLayout(contentArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(m_split);
    // The overview lies over the split view, never beside it in this row:
    // hidden under it, the split view keeps its place, so the area asks the
    // window for the same room whether the overview shows or not.
    QSizePolicy splitPolicy = m_split->sizePolicy();
    splitPolicy.setRetainSizeWhenHidden(true);
    m_split->setSizePolicy(splitPolicy);
    contentArea->installEventFilter(this);
    m_toasts = new ToastOverlay(toasts, contentArea);
    m_contentArea = contentArea;
    m_boards = &boards;
    m_context = &context;

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_rail);
    layout->addWidget(rule);
    layout->addWidget(contentArea, 1);

    // The workspace shows the window's tab and answers for it both ways.
    WorkspaceViewModel& workspaceModel = m_workspace->workspace();
    workspaceModel.setCurrentView(m_model.currentView());
    connect(&m_model, &ContentViewModel::currentViewChanged, &workspaceModel,
            [this] { m_workspace->workspace().setCurrentView(m_model.currentView()); });
    connect(&workspaceModel, &WorkspaceViewModel::currentViewChanged, this,
            [this] { m_model.setCurrentView(m_workspace->workspace().currentView()); });
    m_workspace->setSidebarHidden(m_model.isSidebarHidden());
    connect(&m_model, &ContentViewModel::sidebarHiddenChanged, m_workspace,
            [this] { m_workspace->setSidebarHidden(m_model.isSidebarHidden()); });
    // The window owns the sidebar's mode and the overview flag; the rail changes them.
    m_sidebarModel->setSidebarMode(m_model.sidebarMode());
    connect(m_railModel, &RailViewModel::sidebarModeRequested, &m_model, &ContentViewModel::setSidebarMode);
    connect(m_railModel, &RailViewModel::boardsOverviewPresentedRequested, &m_model,
            &ContentViewModel::setBoardsOverviewPresented);
    connect(&m_model, &ContentViewModel::sidebarModeChanged, m_sidebarModel,
            [this] { m_sidebarModel->setSidebarMode(m_model.sidebarMode()); });
    AuthState& auth = m_model.auth();
    m_railModel->setLoggedIn(auth.isLoggedIn());
    connect(&auth, &AuthState::isLoggedInChanged, this, [this, &auth] {
        m_railModel->setLoggedIn(auth.isLoggedIn());
        m_sidebarModel->signedInStateChanged();
    });
    connect(m_sidebar, &SidebarView::hideRequested, &m_model, [this] { m_model.toggleSidebar(); });
    connect(&m_model, &ContentViewModel::sidebarHiddenChanged, this, &ContentView::showSidebarVisibility);
    connect(&m_model, &ContentViewModel::boardsOverviewPresentedChanged, this,
            &ContentView::showOverviewPresentation);
    // Keys never go nowhere while the window is in use: whatever lets the
    // focus go without handing it on (an editor giving it up as it saves or
    // cancels, the focused control deleted), it goes home to the items.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now && isVisible() && QApplication::activeWindow() == window() && !QApplication::activePopupWidget())
            focusItems();
    });
}

int ContentView::sidebarWidth() const
{
    return m_sidebar->isHidden() ? 0 : m_split->sizes().value(0);
}

void ContentView::setSidebarWidth(int width)
{
    m_split->setSidebarWidth(width);
}

void ContentView::showSidebarVisibility()
{
    // The whole column slides, and comes back at the width the window gives it now.
    m_split->setSliding(true);
    if (m_model.isSidebarHidden()) {
        Animations::animate(this, "sidebarWidth", 0, sidebarAnimationMs, QEasingCurve::InOutQuad, [this] {
            if (!m_model.isSidebarHidden())
                return;
            m_sidebar->hide();
            m_split->setSliding(false);
        });
    } else {
        // A slide turned back on its way out goes on from where it is.
        if (m_sidebar->isHidden()) {
            m_sidebar->show();
            setSidebarWidth(0);
        }
        const int width = m_split->sidebarWidthFor(m_split->width());
        Animations::animate(this, "sidebarWidth", width, sidebarAnimationMs, QEasingCurve::InOutQuad, [this] {
            if (m_model.isSidebarHidden())
                return;
            m_split->setSliding(false);
        });
    }
}

void ContentView::showOverviewPresentation()
{
    // The split view gives way at once; the overview fades in over it and out
    // again, and the toast stays away while it is shown.
    const bool presented = m_model.isBoardsOverviewPresented();
    m_toasts->setSuppressed(presented);
    if (presented)
        presentOverview();
    else
        dismissOverview();
    QTimer::singleShot(0, this, [this] { WindowChromeManager::configure(window()); });
}

void ContentView::presentOverview()
{
    // Each showing builds a new overview, so it starts afresh and fetches again.
    if (m_overview)
        delete m_overview;
    m_overview = new BoardsOverviewView(*m_boards, m_model.localStore(), *m_context, m_contentArea);
    m_overview->setGeometry(m_contentArea->rect());
    m_overview->raise();
    auto* fade = new QGraphicsOpacityEffect(m_overview);
    fade->setOpacity(0);
    m_overview->setGraphicsEffect(fade);
    m_overview->show();
    // The focus goes with the user: from the hidden boards to the overview,
    // not on round the window to the rail.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || m_split->isAncestorOf(focus))
        m_overview->takeFocus();
    m_split->hide();
    QPointer<BoardsOverviewView> shown = m_overview;
    Animations::animate(fade, "opacity", 1.0, overviewFadeMs, QEasingCurve::InOutQuad, [shown] {
        if (shown)
            shown->setGraphicsEffect(nullptr); // drawn directly once it is in
    });
}

void ContentView::dismissOverview()
{
    m_split->show();
    if (!m_overview)
        return;
    // It fades out over the returning split view, and the focus it had goes
    // back to the items.
    BoardsOverviewView* leaving = m_overview;
    m_overview = nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || leaving->isAncestorOf(focus) || leaving == focus)
        focusItems();
    leaving->raise();
    auto* fade = new QGraphicsOpacityEffect(leaving);
    leaving->setGraphicsEffect(fade);
    Animations::animate(fade, "opacity", 0.0, overviewFadeMs, QEasingCurve::InOutQuad,
                        [leaving] { leaving->deleteLater(); });
}

bool ContentView::eventFilter(QObject* watched, QEvent* event)
{
    // The overview covers the whole area, also one still fading out.
    if (watched == m_contentArea && event->type() == QEvent::Resize) {
        const auto overviews = m_contentArea->findChildren<BoardsOverviewView*>(Qt::FindDirectChildrenOnly);
        for (BoardsOverviewView* overview : overviews)
            overview->setGeometry(m_contentArea->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Each time the window comes on screen: chrome on the next turn, then the model's start-up.
    QTimer::singleShot(0, this, [this] {
        if (window()->isWindow() && window() != this)
            WindowChromeManager::configure(window());
    });
    // Work starts in the items: keys go to the cards from the first press.
    if (!window()->focusWidget())
        focusItems();
    m_model.appear();
}

bool ContentView::moveFocus(bool forward)
{
    QList<QWidget*> areas{m_rail, m_overview, m_sidebar};
    areas += m_workspace->tabAreas();
    // A toast's action (the standing warning's Dismiss) last: it lies over
    // the foot of the window, and a toast without one is no stop.
    areas += m_toasts->actionButton();
    return TabStops::step(TabStops::inAreas(areas), forward);
}

bool ContentView::focusNextPrevChild(bool next)
{
    // Qt asks for the next stop also when the focused control is hidden (the
    // search closing, the composer folding away): focus then goes home to the
    // items, not on round the window.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus) && !focus->isVisible()) {
        if (m_overview) {
            m_overview->takeFocus();
            return true;
        }
        if (focusItems())
            return true;
    }
    return moveFocus(next) || QWidget::focusNextPrevChild(next);
}

bool ContentView::focusItems()
{
    QWidget* items = m_workspace->itemList();
    if (!TabStops::isStop(items))
        return false;
    // Not a move of the user's: the ring shows if they were on the keyboard.
    items->setFocus(Qt::OtherFocusReason);
    return true;
}

void ContentView::paintEvent(QPaintEvent*)
{
    m_model.windowPainted();
    QPainter painter(this);
    painter.fillRect(rect(), Palette::windowBackground());
    // A soft shade along the top that fades out within the top 15 % of the window.
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(0, 0, 0, qRound(255 * 0.15)));
    shade.setColorAt(0.15, QColor(0, 0, 0, 0));
    painter.fillRect(rect(), shade);
}

} // namespace pellor

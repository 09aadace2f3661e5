/*
 * Stacks the header, the status tabs and the item list in one column, and floats the new item
 * composer and the button that brings the sidebar back above them. User actions go to the
 * workspace view model, and its change signals lead back to showItems, showComposer or the list,
 * so the widgets follow the model. The two floating widgets are outside the layout and are placed
 * by hand in placeOverlays. The button depends on two flags, sidebar hidden and pointer over the
 * left strip, which an event filter on the children keeps up to date.
 */
#include "workspace/MainContentView.h"

#include "boards/BoardViewModel.h"
#include "persistence/AppNotifications.h"
#include "text/EditorView.h"
#include "ui/Animations.h"
#include "ui/IconButton.h"
#include "ui/Palette.h"
#include "workspace/BoardInfoViewModel.h"
#include "workspace/FloatingNewItemComposer.h"
#include "workspace/ItemListView.h"
#include "workspace/StatusCounts.h"
#include "workspace/StatusTabsView.h"
#include "workspace/WorkspaceHeaderView.h"
#include "workspace/WorkspaceViewModel.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace pellor {

namespace {

// A one-point rule across the workspace.
class HorizontalRule : public QWidget {
public:
    explicit HorizontalRule(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::hairline());
    }
};

// Margin around the composer's area; it counts twice in the minimum width.
constexpr int composerInset = 24;

} // namespace

// The header takes m_info and reads openSettings from m_actions, so both members have to be
// initialized before it; the `actions` parameter is already moved from by then.
MainContentView::MainContentView(WorkspaceViewModel& workspace, AppNotifications* notifications, Actions actions,
                                 QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_actions(std::move(actions))
    , m_info(new BoardInfoViewModel(workspace.boards(), workspace.context(), this))
    , m_header(new WorkspaceHeaderView(workspace, *m_info, notifications, m_actions.openSettings, this))
    , m_tabs(new StatusTabsView(this))
    , m_list(new ItemListView(workspace, this))
    , m_composer(new FloatingNewItemComposer(notifications, this))
    , m_showSidebar(new IconButton(QStringLiteral("chevron-right"), tr("Show sidebar"), this, 14))
    , m_revealOpacity(new QGraphicsOpacityEffect(m_showSidebar))
{
    m_info->setCurrentUser(workspace.currentUser());
    m_list->setNotifications(notifications);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(new HorizontalRule(this));
    layout->addWidget(m_tabs);
    layout->addWidget(new HorizontalRule(this));
    layout->addWidget(m_list, 1);

    m_showSidebar->setFixedSize(24, 32);
    m_showSidebar->hide();
    m_revealOpacity->setOpacity(0);
    m_showSidebar->setGraphicsEffect(m_revealOpacity);
    // Without tracking, Qt reports moves only while a button is held. The list is watched through
    // its viewport, because that is the widget the pointer events go to.
    for (QWidget* watched : {static_cast<QWidget*>(m_header), static_cast<QWidget*>(m_tabs), m_list->viewport()}) {
        watched->setMouseTracking(true);
        watched->installEventFilter(this);
    }
    // Once shown, the button covers part of the strip and receives the pointer itself.
    m_showSidebar->installEventFilter(this);
    connect(m_showSidebar, &QAbstractButton::clicked, this, [this] {
        if (m_actions.toggleSidebar)
            m_actions.toggleSidebar();
    });

    m_tabs->setDropHandler([this](const std::optional<ItemTransfer>& transfer, ViewMode tab) {
        return m_workspace.dropOnTab(transfer, tab);
    });
    // The tab's selection is set from the workspace's signal below, so a view changed from
    // elsewhere moves it too.
    connect(m_tabs, &StatusTabsView::tabClicked, &m_workspace, &WorkspaceViewModel::setCurrentView);
    connect(&m_workspace, &WorkspaceViewModel::currentViewChanged, this, [this] {
        m_tabs->setSelected(m_workspace.currentView());
        showComposer();
    });
    connect(&m_workspace, &WorkspaceViewModel::itemsChanged, this, &MainContentView::showItems);
    connect(&m_workspace, &WorkspaceViewModel::boardChanged, this, [this] {
        // False keeps the list from starting over for a change to the board.
        m_list->showRows(false);
        showComposer();
    });
    connect(&m_workspace, &WorkspaceViewModel::composerChanged, this, &MainContentView::showComposer);
    connect(&m_workspace, &WorkspaceViewModel::inviteChanged, this,
            [this] { m_info->setCurrentUser(m_workspace.currentUser()); });

    connect(m_composer, &FloatingNewItemComposer::beginRequested, &m_workspace, &WorkspaceViewModel::beginNewItem);
    connect(m_composer, &FloatingNewItemComposer::submitted, &m_workspace, [this](const QString& text) {
        // The link titles are not part of the signal; they are read from the editor while it is
        // handled, so the editor must still hold them at that moment.
        m_workspace.submitNewItem(text, m_composer->editor()->model().submittedLinkTitles());
    });
    connect(m_composer, &FloatingNewItemComposer::cancelled, &m_workspace, &WorkspaceViewModel::cancelNewItem);
    connect(m_composer, &FloatingNewItemComposer::draftEdited, &m_workspace, &WorkspaceViewModel::setNewItemDraft);

    // The menu commands meant for the workspace.
    if (notifications) {
        // A hidden view ignores the command, and visibility is checked when it arrives, not when
        // connecting.
        connect(notifications, &AppNotifications::requestNewItemEditor, this, [this] {
            if (isVisible())
                m_workspace.beginNewItem();
        });
        connect(notifications, &AppNotifications::requestBoardRefresh, this, [this] {
            if (isVisible())
                m_workspace.refreshBoard();
        });
    }

    // The signals above report only later changes, so the present state is put in by hand once.
    m_tabs->setSelected(m_workspace.currentView());
    showItems();
    showComposer();
}

MainContentView::~MainContentView() = default;

QList<QWidget*> MainContentView::tabAreas() const
{
    return {m_showSidebar, m_header, m_tabs, m_list, m_composer};
}

// The layout knows nothing of the floating composer, so its width is added here: a composer
// needing 400 asks for 448 with both insets, unless the layout already needs more.
QSize MainContentView::minimumSizeHint() const
{
    QSize least = QWidget::minimumSizeHint();
    least.setWidth(std::max(least.width(), m_composer->minimumSizeHint().width() + 2 * composerInset));
    return least;
}

// Counts the filtered items, so the tabs' numbers follow the filter.
void MainContentView::showItems()
{
    m_tabs->setCounts(StatusCounts::of(m_workspace.filteredItems()));
}

// Pushes the whole composer state each time, whichever part changed, so it can be called for any
// of the signals. The draft, users and tint go in before the visibility, so an opening composer
// already has them.
void MainContentView::showComposer()
{
    const bool open = m_workspace.isShowingNewItemComposer();
    const Board& board = m_workspace.selectedBoard();
    m_composer->setStatusTint(viewModeTintColor(m_workspace.currentView()));
    m_composer->setBoardUsers(board.users);
    m_composer->setBoardEnabled(board.isActive);
    m_composer->setDraft(m_workspace.newItemDraft());
    m_composer->setComposerVisible(open);
    // The editor made on the first opening needs more room than the button.
    updateGeometry();
    // An open composer covers more of the list, so the last row needs more room to scroll clear of
    // it.
    m_list->setBottomPadding(open ? 220 : 96);
    placeOverlays();
}

// In a view of 800 by 600 the composer may use 752 by 552 from (24, 24). The button sits flush
// left, 10 below the header's top. Raising keeps both above the list, with the button on top where
// they meet.
void MainContentView::placeOverlays()
{
    m_composer->setArea(rect().adjusted(composerInset, composerInset, -composerInset, -composerInset));
    m_composer->raise();
    m_showSidebar->move(-2 + 2, m_header->y() + 6 + 4);
    m_showSidebar->raise();
}

void MainContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void MainContentView::setSidebarHidden(bool hidden)
{
    if (m_sidebarHidden == hidden)
        return;
    m_sidebarHidden = hidden;
    // The event filter stops following the pointer while the sidebar is there. A hover flag left
    // set would show the button at the next hiding without a pointer near it.
    if (!hidden)
        setHoveringRevealArea(false);
    showRevealButton();
    placeOverlays();
}

void MainContentView::setHoveringRevealArea(bool hovering)
{
    if (m_hoveringRevealArea == hovering)
        return;
    m_hoveringRevealArea = hovering;
    showRevealButton();
}

void MainContentView::showRevealButton()
{
    // The button shows only while the pointer is over the strip; it fades
    // in and out, and takes clicks only while it is wanted.
    const bool shown = m_sidebarHidden && m_hoveringRevealArea;
    // During the fade-out the button is still on screen; clicks then pass through to what lies
    // below.
    m_showSidebar->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    if (shown)
        m_showSidebar->show();
    Animations::animate(m_revealOpacity, "opacity", shown ? 1.0 : 0.0, Motion::easeInOut(0.12), [this] {
        // Reads the flags again instead of `shown`, because the pointer may have come back since
        // the fade began, and hiding would then remove a wanted button.
        if (!(m_sidebarHidden && m_hoveringRevealArea))
            m_showSidebar->hide();
    });
}

// Only watches: events go on to their widgets through the base class.
bool MainContentView::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_sidebarHidden)
        return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseMove && widget) {
        // Positions arrive in the coordinates of the watched child, so they go through global ones
        // to be compared with this view's left edge.
        const QPoint local = mapFromGlobal(widget->mapToGlobal(static_cast<QMouseEvent*>(event)->position().toPoint()));
        setHoveringRevealArea(local.x() >= 0 && local.x() < revealStripWidth);
    } else if (event->type() == QEvent::Leave && widget != m_showSidebar) {
        // A Leave event carries no position, so the cursor is asked. Going from the header onto
        // the button also sends one, and the pointer is then still in the strip, so the button
        // stays.
        const QPoint local = mapFromGlobal(QCursor::pos());
        setHoveringRevealArea(rect().contains(local) && local.x() < revealStripWidth);
    }
    return QWidget::eventFilter(watched, event);
}

void MainContentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::mainContentBackground());
}

} // namespace pellor

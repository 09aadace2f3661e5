/*
 * Builds the sidebar column and keeps its widgets in step with the view models. Mode and sign-in
 * changes arrive as signals and are copied into the widgets by showMode and showSignedInState;
 * clicks travel the other way, to the view model or out through this widget's own signals. Mouse
 * events of the child widgets pass through eventFilter, which decides from the pointer's position
 * whether the hide button shows. The first show event starts the view model's loading.
 */
#include "sidebar/SidebarView.h"

#include "boards/BoardViewModel.h"
#include "sidebar/SidebarBoardsViewModel.h"
#include "sidebar/SidebarHeaderSection.h"
#include "sidebar/SidebarListView.h"
#include "sidebar/SidebarMainHeader.h"
#include "sidebar/SidebarModel.h"
#include "sidebar/SidebarViewModel.h"
#include "ui/ActionButton.h"
#include "ui/Animations.h"
#include "ui/IconButton.h"
#include "ui/PaddedDivider.h"
#include "ui/Palette.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace pellor {

// The models are held by reference, so they must outlive the view. Members are built in the order
// the class declares them: m_rows has to exist before m_listView, and m_hide before m_hideOpacity.
SidebarView::SidebarView(SidebarViewModel& model, SidebarBoardsViewModel& list, BoardViewModel& boards,
                         QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_list(list)
    , m_rows(new SidebarModel(boards, list, this))
    , m_header(new SidebarHeaderSection([&model] { return model.isLoggedIn(); }, this))
    , m_listView(new SidebarListView(*m_rows, list, this))
    , m_signInRule(new PaddedDivider(Palette::hairline(), 0, this))
    , m_signInArea(new QWidget(this))
    , m_hide(new IconButton(QStringLiteral("chevron-left"), tr("Hide sidebar"), this, 14))
    , m_hideOpacity(new QGraphicsOpacityEffect(m_hide))
{
    setMouseTracking(true);
    auto* signInLayout = new QVBoxLayout(m_signInArea);
    signInLayout->setContentsMargins(12, 12, 12, 12);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    // The stretch of 1 gives the list all spare height, which keeps the sign-in area at the foot.
    layout->addWidget(m_listView, 1);
    layout->addWidget(m_signInRule);
    layout->addWidget(m_signInArea);
    setSignInButton(new ActionButton(tr("Sign In"), ActionButtonStyle::Variant::Primary));

    // The hide button stays invisible, and takes no clicks, until the pointer nears the trailing edge.
    m_hideOpacity->setOpacity(0);
    m_hide->setGraphicsEffect(m_hideOpacity);
    m_hide->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hide->setFocusPolicy(Qt::NoFocus); // invisible, so no Tab stop; Ctrl+` hides the sidebar
    m_hide->raise();
    connect(m_hide, &QAbstractButton::clicked, this, &SidebarView::hideRequested);
    // These children cover the column and receive the mouse events in its place. The hide button
    // is watched too, since once shown it takes the events of the part of the strip it covers.
    for (QWidget* watched : {static_cast<QWidget*>(m_header->mainHeader()), m_listView->viewport(),
                             static_cast<QWidget*>(m_hide), m_signInArea}) {
        watched->setMouseTracking(true);
        watched->installEventFilter(this);
    }

    connect(m_header, &SidebarHeaderSection::newBoardRequested, this, &SidebarView::newBoardRequested);
    connect(m_header, &SidebarHeaderSection::joinBoardRequested, this, &SidebarView::joinBoardRequested);
    connect(m_listView, &SidebarListView::boardClicked, &m_model, &SidebarViewModel::selectBoard);
    connect(&boards, &BoardViewModel::boardsChanged, &m_list, &SidebarBoardsViewModel::refreshEntries);
    connect(&m_model, &SidebarViewModel::sidebarModeChanged, this, &SidebarView::showMode);
    connect(&m_model, &SidebarViewModel::isLoggedInChanged, this, &SidebarView::showSignedInState);
    // The connections above report only later changes, so the starting state is loaded and shown
    // by hand.
    m_list.refreshEntries();
    showMode();
    showSignedInState();
}

void SidebarView::setSignInButton(QAbstractButton* button)
{
    // deleteLater keeps the old button alive until control returns to the event loop, so it can be
    // replaced from its own click handler.
    if (m_signIn)
        m_signIn->deleteLater();
    m_signIn = button;
    if (!button)
        return;
    button->setParent(m_signInArea);
    m_signInArea->layout()->addWidget(button);
    connect(button, &QAbstractButton::clicked, &m_model, &SidebarViewModel::signIn);
}

void SidebarView::setFooterWidget(QWidget* footer)
{
    if (m_footer)
        m_footer->deleteLater();
    m_footer = footer;
    m_signInRule->hide();
    m_signInArea->hide();
    if (!footer)
        return;
    footer->setParent(this);
    layout()->addWidget(footer);
    footer->installEventFilter(this);
}

void SidebarView::showMode()
{
    m_header->setTitle(m_model.title());
    m_header->setSidebarMode(m_model.sidebarMode());
    m_rows->setMode(m_model.sidebarMode());
}

void SidebarView::showSignedInState()
{
    // A custom footer replaces the built-in area for good, so a sign-in change must not bring that
    // area back.
    if (m_footer)
        return;
    const bool signedOut = !m_model.isLoggedIn();
    m_signInRule->setVisible(signedOut);
    m_signInArea->setVisible(signedOut);
}

void SidebarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events repeat each time the widget is hidden and shown again; only the first one
    // counts.
    if (m_appeared)
        return;
    m_appeared = true;
    m_model.appear();
}

void SidebarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeHideButton();
}

void SidebarView::placeHideButton()
{
    // The button is in no layout, so it is placed by hand on every resize: 2 pixels past the
    // trailing edge and centred in a 40-pixel band starting at y = 6. A 28-pixel square button in
    // a 260-pixel column lands at x = 234, y = 12.
    m_hide->move(width() - m_hide->width() + 2, 6 + (40 - m_hide->height()) / 2);
    m_hide->raise();
}

void SidebarView::setHideShown(bool shown)
{
    // Every mouse move ends up here; without this check each one would restart the fade.
    if (m_hideShown == shown)
        return;
    m_hideShown = shown;
    // Clicks switch at once, not when the fade ends: a button that is fading out already ignores
    // them.
    m_hide->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    Animations::animate(m_hideOpacity, "opacity", shown ? 1.0 : 0.0, 120, QEasingCurve::InOutQuad);
}

bool SidebarView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::Enter: {
        // The event's own coordinates belong to the watched child, so the cursor is mapped into
        // this widget instead. At a width of 260 the strip covers x from 232 to 259.
        const QPoint here = mapFromGlobal(QCursor::pos());
        setHideShown(here.x() >= width() - hideStripWidth && rect().contains(here));
        break;
    }
    case QEvent::Leave:
        // Moving from one child to another also sends Leave; the button goes only when the pointer
        // is outside the whole column.
        if (!rect().contains(mapFromGlobal(QCursor::pos())))
            setHideShown(false);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void SidebarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::windowBackground());
}

} // namespace pellor

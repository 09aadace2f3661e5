/*
 * Builds the board settings window and keeps it in step with its BoardSettingsModel. Tab presses
 * and shortcuts go to the model, its `changed` signal comes back to refresh(), and refresh() alone
 * sets the bar, the notice and the visible page from the model's answers. The constructor makes
 * the model first, since the three pages take a reference to it, and calls refresh() once
 * everything it touches exists. The first real show then tells the model that the window has
 * appeared.
 */
#include "settings/BoardSettingsWindow.h"

#include "account/AccountFonts.h"
#include "account/AccountLabel.h"
#include "account/AuthState.h"
#include "settings/AdvancedTabView.h"
#include "settings/BoardSettingsModel.h"
#include "settings/GeneralTabView.h"
#include "settings/SettingsTabBar.h"
#include "settings/UsersTabView.h"
#include "ui/Animations.h"
#include "ui/KeyboardFocusRing.h"
#include "ui/Palette.h"
#include "ui/WindowChromeManager.h"
#include "ui/WindowID.h"
#include "ui/WindowManager.h"

#include <QPainter>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pellor {

BoardSettingsWindow::BoardSettingsWindow(BoardViewModel& boards, AuthState& auth, ModelContext& context,
                                         BoardSettingsTab initialTab, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_tabBar(new SettingsTabBar)
    , m_notice(new AccountLabel(tr("Advanced settings are only available to board owners."), AccountFonts::caption(),
                                Palette::secondaryLabel()))
    , m_stack(new QStackedWidget)
{
    setWindowTitle(pellor::windowTitle(WindowID::BoardSettings));
    WindowManager::setWindowIdentifier(this, windowIdText(WindowID::BoardSettings));
    setMinimumSize(460, 540);
    resize(defaultSize);

    BoardSettingsModel::Dependencies deps;
    deps.boards = &boards;
    deps.context = &context;
    // The lambda lives on inside the model, so it holds a QPointer: if the AuthState is destroyed
    // first, the pointer turns null and the answer is "no user" instead of a read through a
    // dangling reference.
    QPointer<AuthState> signIn(&auth);
    deps.currentUserId = [signIn]() -> std::optional<QUuid> {
        if (!signIn || !signIn->currentUser())
            return std::nullopt;
        return signIn->currentUser()->id;
    };
    m_model = new BoardSettingsModel(std::move(deps), initialTab, this);
    connect(&auth, &AuthState::currentUserChanged, m_model, &BoardSettingsModel::currentUserChanged);

    m_general = new GeneralTabView(*m_model);
    m_users = new UsersTabView(*m_model);
    m_advanced = new AdvancedTabView(*m_model);
    // The first page added becomes the stack's current one, so currentWidget() is already non-null
    // when refresh() first dereferences it.
    m_stack->addWidget(m_general);
    m_stack->addWidget(m_users);
    m_stack->addWidget(m_advanced);

    auto* column = new QVBoxLayout(this);
    // The caption buttons sit in the band along the top edge.
    column->setContentsMargins(16, 16 + WindowChromeManager::defaultTitlebarHeight(), 16, 16);
    column->setSpacing(0);
    column->addWidget(m_tabBar);
    column->addSpacing(12);
    m_notice->setContentsMargins(0, 0, 0, 8);
    m_notice->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_notice);
    column->addSpacing(16);
    // The only stretch in the column: extra window height goes to the page, and the bar and notice
    // keep theirs.
    column->addWidget(m_stack, 1);

    connect(m_tabBar, &SettingsTabBar::tabPressed, m_model, &BoardSettingsModel::selectTab);
    // Wherever focus is in the window, these switch tabs as in a browser.
    // Shift+Tab arrives as Backtab, so both spellings are bound.
    const auto bind = [this](const QList<QKeySequence>& keys, bool forward) {
        for (const QKeySequence& key : keys) {
            auto* shortcut = new QShortcut(key, this);
            // With window context the shortcut fires whichever child of this window has the focus,
            // and not while another window is active.
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, m_model, [this, forward] {
                // The focus leaves the page for the bar (see refresh), or is
                // on the bar already; either way keys moved it: the ring shows.
                if (m_stack->isAncestorOf(focusWidget()))
                    m_tabBar->setFocus(Qt::ShortcutFocusReason);
                KeyboardFocusRing::keysActed();
                // Only the model is told to move. The bar and the page follow through `changed`
                // and refresh(), as they do after a click on the bar.
                m_model->selectAdjacentTab(forward);
            });
        }
    };
    bind({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, true);
    bind({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
          QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
         false);
    connect(m_model, &BoardSettingsModel::changed, this, &BoardSettingsWindow::refresh);
    connect(m_advanced, &AdvancedTabView::dismissRequested, this, &QWidget::close);
    // The model took initialTab before `changed` was connected, so the first state has to be
    // fetched by hand.
    refresh();
}

QWidget* BoardSettingsWindow::shownTab() const
{
    return m_stack->currentWidget();
}

void BoardSettingsWindow::refresh()
{
    // The bar marks selectedTab(), but the page below is chosen by shownTab(). The model answers
    // the two separately, so don't replace one with the other.
    m_tabBar->setSelected(m_model->selectedTab());
    m_tabBar->setLocked(BoardSettingsTab::advanced, m_model->isTabLocked(BoardSettingsTab::advanced));
    Animations::fadeVisible(m_notice, m_model->showsOwnerNotice(), Motion::easeInOut(0.15));
    // General is the starting choice, so its case in the switch has nothing to do.
    QWidget* page = m_general;
    switch (m_model->shownTab()) {
    case BoardSettingsTab::general:
        break;
    case BoardSettingsTab::users:
        page = m_users;
        break;
    case BoardSettingsTab::advanced:
        page = m_advanced;
        break;
    }
    // A page that goes would hand its focus to the first control of the page
    // that comes, which can be Archive or Delete: the tab bar, where the
    // pages are switched, takes it instead.
    if (page != m_stack->currentWidget() && m_stack->currentWidget()->isAncestorOf(focusWidget()))
        m_tabBar->setFocus(Qt::OtherFocusReason);
    m_stack->setCurrentWidget(page);
}

void BoardSettingsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for instance when a minimised window is
    // restored. They are skipped, and the flag limits appear() to one call in the window's life,
    // even if it is closed and shown again.
    if (m_appeared || event->spontaneous())
        return;
    m_appeared = true;
    m_model->appear();
}

void BoardSettingsWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::windowBackground());
}

} // namespace pellor

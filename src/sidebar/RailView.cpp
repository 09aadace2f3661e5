/*
 * Builds the left rail's column of buttons and keeps it in step with its RailViewModel. Clicks
 * call the view model, which changes its state and emits; the slots here then read that state back
 * and restyle the buttons, so no click handler touches a button's look itself. Popovers follow the
 * same loop: a presented flag opens or closes one, and a popover closing by itself writes false to
 * the flag. Both popovers go through one helper, which also passes a press outside the popover on
 * to the rail button under it.
 */
#include "sidebar/RailView.h"

#include "sidebar/RailButton.h"
#include "sidebar/RailViewModel.h"
#include "ui/PaddedDivider.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace pellor {

RailView::RailView(RailViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_boards(new RailButton(QStringLiteral("board"), tr("Boards"), this))
    , m_archived(new RailButton(QStringLiteral("archive"), tr("Archived"), this))
    , m_reports(new RailButton(QStringLiteral("chart"), tr("Reports"), this))
    , m_divider(new PaddedDivider(Palette::withAlpha(Palette::secondaryLabel(), 0.5), 12, this))
    , m_notifications(new RailButton(QStringLiteral("bell"), tr("Notifications"), this))
    , m_changelog(new RailButton(QStringLiteral("doc"), tr("Changelog"), this))
    , m_feedback(new RailButton(QStringLiteral("bubble"), tr("Send Feedback"), this))
    , m_layout(new QVBoxLayout(this))
{
    setFixedWidth(railWidth);
    m_layout->setContentsMargins(0, topPadding, 0, bottomPadding);
    m_layout->setSpacing(spacing);
    m_layout->addWidget(m_boards, 0, Qt::AlignHCenter);
    m_layout->addWidget(m_archived, 0, Qt::AlignHCenter);
    m_layout->addWidget(m_reports, 0, Qt::AlignHCenter);
    // Added without an alignment, so the divider may fill the rail's width while the buttons stay
    // centred at their own size.
    m_layout->addWidget(m_divider);
    m_layout->addWidget(m_notifications, 0, Qt::AlignHCenter);
    // The stretch takes the spare height and pushes what follows to the bottom; an account widget
    // appended later lands below Send Feedback.
    m_layout->addStretch(1);
    m_layout->addWidget(m_changelog, 0, Qt::AlignHCenter);
    m_layout->addWidget(m_feedback, 0, Qt::AlignHCenter);

    connect(m_boards, &QAbstractButton::clicked, &m_model,
            [this] { m_model.selectStandard(RailSelection::activeBoards, SidebarMode::active); });
    connect(m_archived, &QAbstractButton::clicked, &m_model,
            [this] { m_model.selectStandard(RailSelection::archivedBoards, SidebarMode::archived); });
    connect(m_reports, &QAbstractButton::clicked, &m_model, &RailViewModel::showBoardsOverview);
    connect(m_notifications, &QAbstractButton::clicked, &m_model, &RailViewModel::toggleNotifications);
    connect(m_changelog, &QAbstractButton::clicked, &m_model, &RailViewModel::toggleChangelog);
    connect(m_feedback, &QAbstractButton::clicked, &m_model, &RailViewModel::openFeedback);

    connect(&m_model, &RailViewModel::selectionChanged, this, &RailView::showSelection);
    connect(&m_model, &RailViewModel::unreadCountChanged, this,
            [this] { m_notifications->setBadgeText(m_model.badgeText()); });
    connect(&m_model, &RailViewModel::isLoggedInChanged, this, &RailView::showSignedInState);
    connect(&m_model, &RailViewModel::notificationPopoverPresentedChanged, this, &RailView::showNotificationPopover);
    connect(&m_model, &RailViewModel::changelogPopoverPresentedChanged, this, &RailView::showChangelogPopover);
    // The signals fire only on a change, so the state the model already has must be pulled once
    // here.
    showSelection();
    showSignedInState();
    m_notifications->setBadgeText(m_model.badgeText());
}

void RailView::setAccountWidget(QWidget* account)
{
    // Deletion is deferred to the event loop, so an account widget may be replaced from within its
    // own signal handler. Passing null just removes the current one.
    if (m_account)
        m_account->deleteLater();
    m_account = account;
    if (!account)
        return;
    account->setParent(this);
    m_layout->addWidget(account, 0, Qt::AlignHCenter);
    // QWidget::setParent hides the widget, so its visibility has to be set again from the
    // signed-in state.
    showSignedInState();
}

void RailView::showSelection()
{
    const RailSelection selection = m_model.selection();
    const bool animated = m_model.isSelectionChangeAnimated();
    m_boards->setSelected(selection == RailSelection::activeBoards, animated);
    m_archived->setSelected(selection == RailSelection::archivedBoards, animated);
    // The Reports button stands for boardsOverview. Each RailSelection value matches one button
    // here, so exactly one is filled.
    m_reports->setSelected(selection == RailSelection::boardsOverview, animated);
    m_notifications->setSelected(selection == RailSelection::notifications, animated);
}

void RailView::showSignedInState()
{
    const bool signedIn = m_model.isLoggedIn();
    m_changelog->setVisible(signedIn);
    m_feedback->setVisible(signedIn);
    if (m_account)
        m_account->setVisible(signedIn);
}

namespace {

// Opens a popover to the right of `anchor` with `content`, or closes it.
Popover* presentPopover(QPointer<Popover>& popover, bool presented, QWidget* anchor, QWidget* owner,
                        const RailView::PopoverContent& content, std::function<void()> dismissed)
{
    // The view model has stored false before it signals, so when the closing popover's callback
    // writes false again, the setter sees no change and returns.
    if (!presented) {
        if (popover)
            popover->close();
        return popover;
    }
    if (popover && popover->isVisible())
        return popover;
    // Until the app supplies what the popover shows, the button only highlights.
    if (!content)
        return popover;
    popover = new Popover(owner);
    // Qt deletes the popover once it closes and the QPointer turns null by itself, so each opening
    // builds a new popover with new content.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    if (content)
        popover->setContentWidget(content());
    QObject::connect(popover, &Popover::closed, owner, std::move(dismissed));
    // The press that closes the popover on another rail button opens that entry.
    QObject::connect(popover, &Popover::pressedOutside, owner, [owner, anchor](const QPoint& globalPos) {
        for (RailButton* button : owner->findChildren<RailButton*>()) {
            if (button == anchor || !button->isVisible()
                || !button->rect().contains(button->mapFromGlobal(globalPos)))
                continue;
            // The anchor is skipped above, so a press on it is not turned into a second click;
            // hidden buttons, such as Changelog while signed out, are skipped too. The zero timer
            // lets the popover finish handling the press before the click runs, and the timer is
            // dropped if the button is destroyed first.
            QTimer::singleShot(0, button, &QAbstractButton::click);
            return;
        }
    });
    popover->showAnchored(anchor, Popover::Edge::Right);
    return popover;
}

} // namespace

void RailView::showNotificationPopover()
{
    // A click outside closes the popover; that writes false back.
    presentPopover(m_notificationPopover, m_model.isNotificationPopoverPresented(), m_notifications, this,
                   m_notificationContent, [this] { m_model.setNotificationPopoverPresented(false); });
}

void RailView::showChangelogPopover()
{
    // Works like the notification popover, but no highlight goes with it: showSelection never
    // touches the Changelog button.
    presentPopover(m_changelogPopover, m_model.isChangelogPopoverPresented(), m_changelog, this, m_changelogContent,
                   [this] { m_model.setChangelogPopoverPresented(false); });
}

void RailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::windowBackground());
}

} // namespace pellor

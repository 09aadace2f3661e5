/*
 * Turns rail clicks into state changes and requests. Setters ignore an unchanged value and
 * otherwise store before they emit, so slots read the new state and a write coming back from a
 * popover ends there. m_lastStandardSelection remembers the entry to highlight again when the
 * notification popover closes, which makes the order of steps in the button methods matter.
 */
#include "sidebar/RailViewModel.h"

namespace pellor {

RailViewModel::RailViewModel(QObject* parent)
    : QObject(parent)
{
}

void RailViewModel::setSelection(RailSelection selection, bool animated)
{
    if (m_selection == selection)
        return;
    m_selection = selection;
    // Stored before the signal, because the view reads it while handling selectionChanged.
    m_selectionChangeAnimated = animated;
    emit selectionChanged();
}

void RailViewModel::setNotificationPopoverPresented(bool presented)
{
    if (m_notificationsPresented == presented)
        return;
    m_notificationsPresented = presented;
    emit notificationPopoverPresentedChanged();
    // Whoever closed it, the highlight returns to where it was.
    if (!presented)
        setSelection(m_lastStandardSelection);
}

void RailViewModel::setChangelogPopoverPresented(bool presented)
{
    if (m_changelogPresented == presented)
        return;
    m_changelogPresented = presented;
    emit changelogPopoverPresentedChanged();
}

void RailViewModel::setUnreadCount(int count)
{
    if (m_unreadCount == count)
        return;
    m_unreadCount = count;
    emit unreadCountChanged();
}

QString RailViewModel::badgeText(int unreadCount)
{
    if (unreadCount < 1)
        return {};
    if (unreadCount > 99)
        return QStringLiteral("99+");
    return QString::number(unreadCount);
}

void RailViewModel::setLoggedIn(bool loggedIn)
{
    if (m_isLoggedIn == loggedIn)
        return;
    m_isLoggedIn = loggedIn;
    // Closed before the signal below hides the Changelog button that the popover is anchored to.
    if (!loggedIn)
        setChangelogPopoverPresented(false);
    emit isLoggedInChanged();
}

void RailViewModel::selectStandard(RailSelection selection, SidebarMode mode)
{
    setSelection(selection, true);
    emit sidebarModeRequested(mode);
    // Must precede the closing below, which restores this value. With notifications open over
    // Boards, a click on Archived would otherwise jump back to Boards.
    m_lastStandardSelection = selection;
    emit boardsOverviewPresentedRequested(false);
    setNotificationPopoverPresented(false);
}

void RailViewModel::showBoardsOverview()
{
    // Closing first puts the highlight back on a standard entry, so notifications is not what gets
    // remembered next.
    setNotificationPopoverPresented(false);
    if (m_selection != RailSelection::boardsOverview)
        m_lastStandardSelection = m_selection;
    emit boardsOverviewPresentedRequested(true);
    setSelection(RailSelection::boardsOverview, true);
}

void RailViewModel::toggleNotifications()
{
    if (m_notificationsPresented) {
        setNotificationPopoverPresented(false);
        return;
    }
    // Never remember notifications itself, or closing the popover would leave the bell
    // highlighted.
    if (m_selection != RailSelection::notifications)
        m_lastStandardSelection = m_selection;
    setSelection(RailSelection::notifications);
    setNotificationPopoverPresented(true);
    if (!m_feedLoading)
        emit feedLoadRequested();
}

void RailViewModel::toggleChangelog()
{
    const bool wasPresented = m_changelogPresented;
    setNotificationPopoverPresented(false);
    setChangelogPopoverPresented(!wasPresented);
}

void RailViewModel::openFeedback()
{
    emit feedbackRequested();
}

void RailViewModel::openAccountWindow()
{
    emit accountWindowRequested();
}

} // namespace pellor

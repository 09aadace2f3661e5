#pragma once

#include "sidebar/RailSelection.h"
#include "sidebar/SidebarMode.h"

#include <QObject>
#include <QString>

namespace pellor {

// The left rail's state: which entry is highlighted, which popovers are
// open, the unread badge and whether the signed-in entries show. It changes
// the main window's sidebar mode and overview flag through its signals and
// asks for the feed, the feedback dialog and the account window the same
// way; the highlight is its own and follows only its buttons and the
// closing of the notification popover.
class RailViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(pellor::RailSelection selection READ selection NOTIFY selectionChanged)
    Q_PROPERTY(bool isNotificationPopoverPresented READ isNotificationPopoverPresented WRITE
                   setNotificationPopoverPresented NOTIFY notificationPopoverPresentedChanged)
    Q_PROPERTY(bool isChangelogPopoverPresented READ isChangelogPopoverPresented WRITE setChangelogPopoverPresented
                   NOTIFY changelogPopoverPresentedChanged)
    Q_PROPERTY(int unreadCount READ unreadCount WRITE setUnreadCount NOTIFY unreadCountChanged)
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn WRITE setLoggedIn NOTIFY isLoggedInChanged)

public:
    explicit RailViewModel(QObject* parent = nullptr);

    RailSelection selection() const { return m_selection; }
    RailSelection lastStandardSelection() const { return m_lastStandardSelection; }
    // Whether the latest change of the selection moves: choosing Boards,
    // Archived or Reports does, opening and closing the notifications does not.
    bool isSelectionChangeAnimated() const { return m_selectionChangeAnimated; }

    // Bound to the notification popover both ways: the popover closing by
    // itself writes false here, and closing returns the highlight.
    bool isNotificationPopoverPresented() const { return m_notificationsPresented; }
    void setNotificationPopoverPresented(bool presented);
    bool isChangelogPopoverPresented() const { return m_changelogPresented; }
    void setChangelogPopoverPresented(bool presented);

    int unreadCount() const { return m_unreadCount; }
    void setUnreadCount(int count);
    // "" below 1, the count up to 99, then "99+".
    static QString badgeText(int unreadCount);
    QString badgeText() const { return badgeText(m_unreadCount); }

    // Changelog, feedback and the account button show only while signed in.
    bool isLoggedIn() const { return m_isLoggedIn; }
    void setLoggedIn(bool loggedIn);
    // While the feed loads, opening the popover starts no second load.
    void setFeedLoading(bool loading) { m_feedLoading = loading; }

    // The buttons.
    void selectStandard(RailSelection selection, SidebarMode mode);
    void showBoardsOverview();
    void toggleNotifications();
    void toggleChangelog();
    void openFeedback();
    void openAccountWindow();

signals:
    void selectionChanged();
    void notificationPopoverPresentedChanged();
    void changelogPopoverPresentedChanged();
    void unreadCountChanged();
    void isLoggedInChanged();
    // What the main window and the app carry out.
    void sidebarModeRequested(pellor::SidebarMode mode);
    void boardsOverviewPresentedRequested(bool presented);
    void feedLoadRequested();
    void feedbackRequested();
    void accountWindowRequested();

private:
    void setSelection(RailSelection selection, bool animated = false);

    RailSelection m_selection = RailSelection::activeBoards;
    RailSelection m_lastStandardSelection = RailSelection::activeBoards;
    bool m_notificationsPresented = false;
    bool m_changelogPresented = false;
    int m_unreadCount = 0;
    bool m_isLoggedIn = false;
    bool m_feedLoading = false;
    bool m_selectionChangeAnimated = false;
};

} // namespace pellor

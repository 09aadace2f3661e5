#pragma once

#include "ui/Popover.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace pellor {

class PaddedDivider;
class RailButton;
class RailViewModel;

// The narrow column of icon buttons at the window's leading edge: Boards,
// Archived and Reports, then Notifications with its unread badge, and at the
// bottom, while signed in, Changelog, Send Feedback and the account button.
// The notification and changelog popovers open to its right with the
// contents the app supplies.
class RailView : public QWidget {
    Q_OBJECT

public:
    using PopoverContent = std::function<QWidget*()>;

    explicit RailView(RailViewModel& model, QWidget* parent = nullptr);

    RailViewModel& viewModel() const { return m_model; }
    RailButton* boardsButton() const { return m_boards; }
    RailButton* archivedButton() const { return m_archived; }
    RailButton* reportsButton() const { return m_reports; }
    RailButton* notificationsButton() const { return m_notifications; }
    RailButton* changelogButton() const { return m_changelog; }
    RailButton* feedbackButton() const { return m_feedback; }
    QWidget* accountWidget() const { return m_account; }
    Popover* notificationPopover() const { return m_notificationPopover; }
    Popover* changelogPopover() const { return m_changelogPopover; }

    // The account folder's button; its taps should call the view model's
    // openAccountWindow. Takes ownership.
    void setAccountWidget(QWidget* account);
    // Made each time the popover opens; the popover owns what it gets.
    void setNotificationPopoverContent(PopoverContent content) { m_notificationContent = std::move(content); }
    void setChangelogPopoverContent(PopoverContent content) { m_changelogContent = std::move(content); }

    static constexpr int railWidth = 66;
    static constexpr int topPadding = 50;
    static constexpr int bottomPadding = 16;
    static constexpr int spacing = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showSelection();
    void showSignedInState();
    void showNotificationPopover();
    void showChangelogPopover();

    RailViewModel& m_model;
    RailButton* m_boards;
    RailButton* m_archived;
    RailButton* m_reports;
    PaddedDivider* m_divider;
    RailButton* m_notifications;
    RailButton* m_changelog;
    RailButton* m_feedback;
    QPointer<QWidget> m_account;
    QVBoxLayout* m_layout;
    PopoverContent m_notificationContent;
    PopoverContent m_changelogContent;
    QPointer<Popover> m_notificationPopover;
    QPointer<Popover> m_changelogPopover;
};

} // namespace pellor

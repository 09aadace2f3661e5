#pragma once

#include "ui/Popover.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QShortcut;

namespace pellor {

class AppNotifications;
class AssigneeFilterButton;
class BoardInfoView;
class BoardInfoViewModel;
class IconButton;
class SearchField;
class Spinner;
class WorkspaceViewModel;

// A header button drawn as text or as the board's name with a chevron,
// with the header's hover fill.
class HeaderTextButton : public QAbstractButton {
    Q_OBJECT

public:
    HeaderTextButton(const QString& text, bool isBoardName, QWidget* parent = nullptr);
    void setChevronTurned(bool turned);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    bool m_isBoardName;
    bool m_chevronTurned = false;
    bool m_hovering = false;
};

// The refresh button: an arrow that glows while the board changed on the
// service, a spinner while a refresh runs.
class RefreshButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit RefreshButton(QWidget* parent = nullptr);
    void setState(bool refreshing, bool highlighted);
    bool isRefreshing() const { return m_refreshing; }
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Spinner* m_spinner;
    bool m_refreshing = false;
    bool m_highlighted = false;
    bool m_hovering = false;
};

// The workspace's header row: the board's name (which opens its description),
// the invite shortcut, search, refresh and board settings, with their
// keyboard shortcuts and the hint that the invite button moved.
class WorkspaceHeaderView : public QWidget {
    Q_OBJECT

public:
    // Opens the board settings window, on its Users tab for "users".
    using OpenSettings = std::function<void(const std::optional<QString>& value)>;

    WorkspaceHeaderView(WorkspaceViewModel& workspace, BoardInfoViewModel& info, AppNotifications* notifications,
                        OpenSettings openSettings, QWidget* parent = nullptr);

    HeaderTextButton* boardInfoButton() const { return m_boardInfo; }
    HeaderTextButton* inviteButton() const { return m_invite; }
    AssigneeFilterButton* assigneeFilter() const { return m_assigneeFilter; }
    IconButton* searchButton() const { return m_searchButton; }
    QWidget* searchPill() const { return m_searchPill; }
    // The search field, made when search first opens.
    SearchField* searchField();
    IconButton* clearSearchButton() const { return m_clearSearch; }
    IconButton* closeSearchButton() const { return m_closeSearch; }
    QWidget* refreshSeparator() const { return m_separator; }
    RefreshButton* refreshButton() const { return m_refresh; }
    IconButton* settingsButton() const { return m_settings; }
    Popover* boardInfoPopover() const { return m_infoPopover; }
    Popover* inviteHint() const { return m_inviteHint; }

    static constexpr int rowHeight = 48;

private:
    void showBoard();
    void showSearch();
    void showRefresh();
    void showBoardInfo();
    void showInviteHint();

    WorkspaceViewModel& m_workspace;
    BoardInfoViewModel& m_info;
    OpenSettings m_openSettings;
    HeaderTextButton* m_boardInfo;
    HeaderTextButton* m_invite;
    AssigneeFilterButton* m_assigneeFilter;
    IconButton* m_searchButton;
    QWidget* m_searchPill;
    SearchField* m_searchField = nullptr;
    IconButton* m_clearSearch;
    IconButton* m_closeSearch;
    QWidget* m_separator;
    RefreshButton* m_refresh;
    IconButton* m_settings;
    QPointer<Popover> m_infoPopover;
    BoardInfoView* m_infoView = nullptr;
    QPointer<Popover> m_inviteHint;
    AppNotifications* m_notifications;
};

} // namespace pellor

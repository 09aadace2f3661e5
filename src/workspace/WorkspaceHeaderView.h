#pragma once

#include "ui/AnimatedLevel.h"
#include "ui/Popover.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QShortcut;

namespace pellor {

class AppNotifications;
class AssigneeFilterButton;
class HeaderRowLayout;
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
    bool isChevronTurned() const { return m_chevron->isOn(); }
    // How far the chevron has turned: 0 upright, 1 upside down.
    qreal chevronTurn() const { return m_chevron->level(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    bool m_isBoardName;
    AnimatedLevel* m_chevron;
    AnimatedLevel* m_hover;
};

// The refresh button: an arrow that glows while the board changed on the
// service, a spinner while a refresh runs.
class RefreshButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit RefreshButton(QWidget* parent = nullptr);
    void setState(bool refreshing, bool highlighted);
    bool isRefreshing() const { return m_refreshing; }
    // How far the arrow glows: 0 plain, 1 glowing.
    qreal glow() const { return m_glow->level(); }
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Spinner* m_spinner;
    bool m_refreshing = false;
    AnimatedLevel* m_glow;
    AnimatedLevel* m_hover;
};

// The workspace's header row: the board's name (which opens its description),
// the invite shortcut, search, refresh and board settings, with their
// keyboard shortcuts and the hint that the invite button moved.
class WorkspaceHeaderView : public QWidget {
    Q_OBJECT
    // 0 shows the search button, 1 the open pill; in between the pill
    // grows out of the button (or back) on a spring.
    Q_PROPERTY(qreal searchOpenness READ searchOpenness WRITE setSearchOpenness)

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
    qreal searchOpenness() const { return m_searchOpenness; }

    static constexpr int rowHeight = 48;

private:
    void showBoard();
    void showInviteButton();
    void showSearch();
    void setSearchOpenness(qreal openness);
    // The search control's width in the header's row, given the most room the row leaves it.
    int searchSlotWidth(int room);
    void layOutSearch();
    void placeSearchControls();
    void showRefresh();
    void showBoardInfo();
    void showInviteHint();

    WorkspaceViewModel& m_workspace;
    BoardInfoViewModel& m_info;
    OpenSettings m_openSettings;
    HeaderTextButton* m_boardInfo;
    HeaderTextButton* m_invite;
    AssigneeFilterButton* m_assigneeFilter;
    HeaderRowLayout* m_row = nullptr;
    QWidget* m_searchSlot;
    IconButton* m_searchButton;
    QWidget* m_searchPill;
    QWidget* m_searchRow;
    QWidget* m_searchRowControls;
    QGraphicsOpacityEffect* m_searchRowFade;
    qreal m_searchOpenness = 0;
    // How wide the open pill rests in the row as it is now, and the least it rests at.
    int m_searchRestingWidth = 0;
    int m_leastPillWidth = 0;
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

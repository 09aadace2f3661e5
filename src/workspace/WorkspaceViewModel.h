#pragma once

#include "cards/ItemCardViewModel.h"
#include "model/Board.h"
#include "model/EntitlementsStatus.h"
#include "model/Item.h"
#include "model/User.h"
#include "workspace/ItemColumnViewModel.h"
#include "workspace/ItemFilter.h"
#include "workspace/SavedItemLinkTitles.h"
#include "workspace/ViewMode.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace pellor {

class BoardViewModel;
class LocalStore;
class ModelContext;

// The state and rules of the board workspace: the filtered items the tabs
// count and the column lists, the composer, the search bar, the highlight of
// a changed item, the refresh of a cloud board, the invite button and its
// hint. The workspace's views lay this out and call its operations; the
// board engine does every change.
class WorkspaceViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(pellor::ViewMode currentView READ currentView WRITE setCurrentView NOTIFY currentViewChanged)
    Q_PROPERTY(bool isShowingNewItemComposer READ isShowingNewItemComposer NOTIFY composerChanged)
    Q_PROPERTY(QString newItemDraft READ newItemDraft WRITE setNewItemDraft NOTIFY composerChanged)
    Q_PROPERTY(bool isShowingSearch READ isShowingSearch NOTIFY searchChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY refreshingChanged)
    Q_PROPERTY(bool isShowingBoardInfo READ isShowingBoardInfo WRITE setShowingBoardInfo NOTIFY boardInfoChanged)
    Q_PROPERTY(int inviteButtonTapCount READ inviteButtonTapCount NOTIFY inviteChanged)
    Q_PROPERTY(bool isShowingInviteRelocationTip READ isShowingInviteRelocationTip WRITE setShowingInviteRelocationTip
                   NOTIFY inviteChanged)

public:
    struct Timing {
        // Runs `due` once, `milliseconds` from now, for the highlight's end;
        // a single-shot timer of this object when empty.
        std::function<void(int milliseconds, std::function<void()> due)> schedule;
        int highlightMs = 2000;
        int inviteTipMs = 5000;
        int pageDelayMs = ItemColumnViewModel::defaultPageDelayMs;
    };

    WorkspaceViewModel(BoardViewModel& boards, ModelContext& context, LocalStore& settings,
                       QObject* parent = nullptr);
    WorkspaceViewModel(BoardViewModel& boards, ModelContext& context, LocalStore& settings, Timing timing,
                       QObject* parent = nullptr);

    static constexpr int inviteButtonTapLimit = 3;

    BoardViewModel& boards() const { return m_boards; }
    ModelContext& context() const { return m_context; }
    ItemColumnViewModel& column() { return m_column; }
    // The state and actions of the column's cards.
    ItemCardViewModel& cards() { return *m_cards; }
    const Board& selectedBoard() const;

    // ---- Tab, user and filters ---------------------------------------------

    ViewMode currentView() const { return m_currentView; }
    void setCurrentView(ViewMode view);

    const std::optional<User>& currentUser() const { return m_user; }
    void setCurrentUser(const std::optional<User>& user);
    std::optional<QUuid> currentUserId() const;
    // The signed-in user's monthly AI allowance, as the account last reported it.
    void setAiAllowance(const std::optional<EntitlementsStatus>& allowance);

    // The selected board's items after the search and the assignee filter.
    const QList<Item>& filteredItems() const { return m_filtered; }
    ItemFilter filter() const;
    const std::optional<QUuid>& assigneeFilterUserId() const { return m_assigneeFilterUserId; }
    bool isFilteringUnassigned() const { return m_isFilteringUnassigned; }
    void selectAssigneeFilter(const QUuid& userId);
    void selectUnassignedFilter();
    void clearAssigneeFilter();

    // ---- Composer ------------------------------------------------------------

    bool isShowingNewItemComposer() const { return m_isShowingNewItemComposer; }
    const QString& newItemDraft() const { return m_newItemDraft; }
    void setNewItemDraft(const QString& draft);
    bool canBeginNewItem() const;
    void beginNewItem();
    void cancelNewItem();
    // Adds the item built from the text to the board selected now; blank
    // text (or an archived board) leaves everything as it is. Titles of
    // links whose pages are still on their way go into the item as they come.
    void submitNewItem(const QString& text, const PendingLinkTitlesPtr& titles = nullptr);

    // ---- Highlight -------------------------------------------------------------

    const std::optional<QUuid>& highlightedItemId() const { return m_highlightedItemId; }
    void highlightItem(const QUuid& itemId);

    // ---- Search ----------------------------------------------------------------

    bool isShowingSearch() const { return m_isShowingSearch; }
    const QUuid& searchFocusToken() const { return m_searchFocusToken; }
    void openSearch();
    void closeSearch();
    void clearSearch();
    // The clear button shows for any query, spaces included.
    bool showsClearSearch() const;

    // ---- Refresh ---------------------------------------------------------------

    bool isRefreshing() const { return m_isRefreshing; }
    bool isRefreshShown() const { return selectedBoard().syncWithServer; }
    bool isRefreshHighlighted() const;
    bool isRefreshGlowing() const { return isRefreshHighlighted() && !m_isRefreshing; }
    void refreshBoard();

    // ---- Header ------------------------------------------------------------------

    bool isShowingBoardInfo() const { return m_isShowingBoardInfo; }
    void setShowingBoardInfo(bool showing);
    void toggleBoardInfo() { setShowingBoardInfo(!m_isShowingBoardInfo); }
    bool isAssigneeFilterShown() const { return selectedBoard().users.size() >= 2; }

    int inviteButtonTapCount() const { return m_inviteButtonTapCount; }
    bool isInviteButtonShown() const;
    // After the invite button opened the settings: counts the use, stores
    // the count and on the last allowed use shows the hint.
    void recordInviteTap();
    bool isShowingInviteRelocationTip() const { return m_isShowingInviteRelocationTip; }
    void setShowingInviteRelocationTip(bool showing);

    // ---- Card actions --------------------------------------------------------------
    // Each acts on the board selected when the user acted, through the engine,
    // and does nothing on an archived board or one that has gone meanwhile.

    void deleteItem(const Item& item);
    void updateItem(const Item& item);
    void mergeItem(const Item& target, const ItemTransfer& transfer);
    void archiveItem(const Item& item);
    void unarchiveItem(const Item& item);
    // A drop on the archived header; false when it is refused.
    bool dropOnArchivedSection(const std::optional<ItemTransfer>& transfer);
    // A card dropped on a status tab moves to that status; the outcome shows
    // as a toast of 2.5 s, errors included. False when the drop carries no item.
    bool dropOnTab(const std::optional<ItemTransfer>& transfer, ViewMode tab);
    // Ctrl+C over a card: copies its content and says so; false when nothing was copied.
    bool copyHoveredItem();

signals:
    void currentViewChanged();
    void boardChanged();
    void itemsChanged();
    void filterChanged();
    void composerChanged();
    void highlightedItemIdChanged();
    // The column should bring this item's row to the top.
    void scrollToItemRequested(const QUuid& itemId);
    void searchChanged();
    void searchFocusRequested();
    void refreshingChanged();
    void boardInfoChanged();
    void inviteChanged();

private:
    enum class CardAction { remove, update, archive, unarchive };

    void observeSelection();
    void boardSelected();
    void refilter();
    void collapseComposer();
    void clearFilterState();
    void flashed();
    void makeCards();
    void editingChanged();
    std::optional<Board> actionableBoard() const;
    void runCardAction(CardAction action, const Item& item);
    // `typed`: the composer's text, given back to it when the item is not kept.
    QCoro::Task<> addItemTask(Item item, Board board, QString typed);
    void restoreDraft(const QString& typed, const Item& refused);
    QCoro::Task<> refreshTask(Board board);
    QCoro::Task<> cardActionTask(CardAction action, Item item, Board board);
    QCoro::Task<> statusDropTask(ItemTransfer transfer, ViewMode tab);
    QCoro::Task<> mergeTask(ItemTransfer transfer, Item target, Board board);

    BoardViewModel& m_boards;
    ModelContext& m_context;
    LocalStore& m_settings;
    Timing m_timing;
    ItemColumnViewModel m_column;
    std::unique_ptr<ItemCardViewModel> m_cards;
    SavedItemLinkTitles m_linkTitles;

    ViewMode m_currentView = ViewMode::inProgress;
    std::optional<User> m_user;
    QList<Item> m_filtered;

    QUuid m_boardId;
    bool m_boardActive = true;
    QList<BoardUser> m_boardUsers;

    std::optional<QUuid> m_assigneeFilterUserId;
    bool m_isFilteringUnassigned = false;

    bool m_isShowingNewItemComposer = false;
    QString m_newItemDraft;
    // The item a refused add was, while its text is back in the composer:
    // saving the draft again saves that item again.
    std::optional<Item> m_refusedAdd;

    std::optional<QUuid> m_highlightedItemId;
    // Counts the highlights: an end scheduled for an earlier one does nothing.
    quint64 m_highlightSerial = 0;

    bool m_isShowingSearch = false;
    QUuid m_searchFocusToken = QUuid::createUuid();

    bool m_isRefreshing = false;
    bool m_isShowingBoardInfo = false;

    int m_inviteButtonTapCount = 0;
    bool m_isShowingInviteRelocationTip = false;
    QTimer m_inviteTipDismiss;
};

} // namespace pellor

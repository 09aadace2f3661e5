/*
 * Keeps the state behind one workspace window: the chosen tab, the assignee filter, the item
 * composer, the highlight, search, refresh and the invite tip. The board and the search query live
 * in m_boards; its change signals lead back here, where the items are filtered into m_filtered and
 * handed to the column. User actions run the other way, through coroutines that await m_boards and
 * then touch this object after checking that it still exists. The constructor copies the selected
 * board's id, active flag and users, and observeSelection() compares later signals with those
 * copies to tell a switch of board from a change within it.
 */
#include "workspace/WorkspaceViewModel.h"

#include "boards/BoardViewModel.h"
#include "persistence/LocalStore.h"
#include "persistence/LocalStoreKey.h"
#include "workspace/NewItemBuilder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <limits>

namespace pellor {

// Timing{} carries no schedule function, so the other constructor falls back to QTimer for delayed
// work.
WorkspaceViewModel::WorkspaceViewModel(BoardViewModel& boards, ModelContext& context, LocalStore& settings,
                                       QObject* parent)
    : WorkspaceViewModel(boards, context, settings, Timing{}, parent)
{
}

WorkspaceViewModel::WorkspaceViewModel(BoardViewModel& boards, ModelContext& context, LocalStore& settings,
                                       Timing timing, QObject* parent)
    : QObject(parent)
    , m_boards(boards)
    , m_context(context)
    , m_settings(settings)
    , m_timing(timing)
    , m_column(timing.pageDelayMs)
    , m_linkTitles(boards, context)
{
    // The stored count is 64 bits wide and is clamped before it is narrowed: -3 becomes 0, and a
    // value above the int maximum becomes that maximum instead of wrapping to a negative count
    // that would bring the button back.
    m_inviteButtonTapCount = int(std::clamp<qint64>(m_settings.value(LocalStoreKeys::inviteButtonTapCount()), 0,
                                                    std::numeric_limits<int>::max()));

    // A schedule passed in by the caller is kept. The fallback uses this object as the timer's
    // context, which is what ties the callback to its lifetime.
    if (!m_timing.schedule) {
        m_timing.schedule = [this](int milliseconds, std::function<void()> due) {
            QTimer::singleShot(milliseconds, this, std::move(due)); // dropped if this goes first
        };
    }
    m_inviteTipDismiss.setSingleShot(true);
    m_inviteTipDismiss.setInterval(m_timing.inviteTipMs);
    connect(&m_inviteTipDismiss, &QTimer::timeout, this, [this] { setShowingInviteRelocationTip(false); });

    // The copies, the first filtering and the cards come before the connections below, because the
    // connected handlers compare with the copies and refilter() uses m_cards.
    const Board& board = m_boards.selectedBoard();
    m_boardId = board.id;
    m_boardActive = board.isActive;
    m_boardUsers = board.users;
    m_filtered = filter().apply(board.items);
    m_column.resetForNewBoard(m_currentView, m_filtered);
    makeCards();

    connect(&m_boards, &BoardViewModel::selectedBoardChanged, this, &WorkspaceViewModel::observeSelection);
    // The query is changed through m_boards and comes back by this signal, so openSearch(),
    // closeSearch() and clearSearch() never filter by themselves. The items are up to date by the
    // time searchChanged is heard.
    connect(&m_boards, &BoardViewModel::searchQueryChanged, this, [this] {
        refilter();
        emit searchChanged();
    });
    connect(&m_boards, &BoardViewModel::recentlyUpdatedItemIdChanged, this, &WorkspaceViewModel::flashed);
    connect(&m_boards, &BoardViewModel::shouldHighlightRefreshChanged, this, &WorkspaceViewModel::refreshingChanged);
}

// Cards reach the workspace through these functions and hold no board of their own from here: the
// selected board and the lists are read at the moment of each call, so a switch of board needs no
// new environment. The callbacks lead into the same action methods that the workspace exposes.
void WorkspaceViewModel::makeCards()
{
    ItemCardViewModel::Environment environment;
    environment.selectedBoard = [this] { return m_boards.selectedBoard(); };
    environment.boards = [this] { return m_boards.boards(); };
    environment.archivedBoards = [this] { return m_boards.archivedBoards(); };
    environment.editingItemId = [this] { return m_column.editingItemId(); };
    environment.setEditingItemId = [this](const std::optional<QUuid>& id) { m_column.setEditingItemId(id); };
    environment.hoveredItemId = [this] { return m_column.hoveredItemId(); };
    environment.setHoveredItemId = [this](const std::optional<QUuid>& id) { m_column.setHoveredItemId(id); };
    environment.improveText = [this](Item item) { return m_boards.improveItemText(item, m_context); };
    environment.showInfoToast = [this](const QString& message, double seconds) {
        m_boards.showInfoToast(message, seconds);
    };
    ItemCardViewModel::Callbacks callbacks;
    callbacks.deleted = [this](const Item& item) { deleteItem(item); };
    callbacks.updated = [this](const Item& item) { updateItem(item); };
    callbacks.merged = [this](const Item& target, const ItemTransfer& transfer) { mergeItem(target, transfer); };
    callbacks.archived = [this](const Item& item) { archiveItem(item); };
    callbacks.unarchived = [this](const Item& item) { unarchiveItem(item); };
    callbacks.linkTitlesPending = [this](const QUuid& itemId, const PendingLinkTitlesPtr& titles) {
        m_linkTitles.follow(itemId, titles);
    };
    m_cards = std::make_unique<ItemCardViewModel>(std::move(environment), std::move(callbacks));
    connect(&m_column, &ItemColumnViewModel::editingItemIdChanged, this, &WorkspaceViewModel::editingChanged);
}

// Looks the item up among all the board's items and not in m_filtered, so a card being edited is
// still found when the search or filter hides it. When nothing is edited, or the id isn't on the
// board, the cards are told nullopt.
void WorkspaceViewModel::editingChanged()
{
    std::optional<Item> edited;
    if (const std::optional<QUuid> id = m_column.editingItemId()) {
        for (const Item& item : selectedBoard().items) {
            if (item.id == *id) {
                edited = item;
                break;
            }
        }
    }
    m_cards->editingItemIdChanged(edited);
}

void WorkspaceViewModel::setAiAllowance(const std::optional<EntitlementsStatus>& allowance)
{
    m_cards->setAiAllowance(allowance);
}

const Board& WorkspaceViewModel::selectedBoard() const
{
    return m_boards.selectedBoard();
}

// ---- Tab, user and filters --------------------------------------------------------

void WorkspaceViewModel::setCurrentView(ViewMode view)
{
    if (m_currentView == view)
        return;
    m_currentView = view;
    m_column.setInput(m_currentView, m_filtered);
    emit currentViewChanged();
}

void WorkspaceViewModel::setCurrentUser(const std::optional<User>& user)
{
    m_user = user;
    emit inviteChanged();
}

std::optional<QUuid> WorkspaceViewModel::currentUserId() const
{
    return m_user ? std::optional<QUuid>(m_user->id) : std::nullopt;
}

ItemFilter WorkspaceViewModel::filter() const
{
    return ItemFilter{m_boards.searchQuery(), m_assigneeFilterUserId, m_isFilteringUnassigned};
}

// The one path that recomputes the visible items while the board stays the same. The column gets
// its new input first, then the cards are updated and told which ids are still listed, and
// itemsChanged goes out last, when all of them agree.
void WorkspaceViewModel::refilter()
{
    m_filtered = filter().apply(selectedBoard().items);
    m_column.setInput(m_currentView, m_filtered);
    QSet<QUuid> listed;
    listed.reserve(m_filtered.size());
    for (const Item& item : m_filtered) {
        listed.insert(item.id);
        m_cards->itemChanged(item);
    }
    m_cards->retain(listed);
    // An edited item that left the board (deleted, merged away) ends its editing.
    if (const std::optional<QUuid> editing = m_column.editingItemId()) {
        // The board's own items are searched here, not the filtered ones: an item that is merely
        // filtered out keeps its editor open, while one with deletedAt set counts as gone.
        const QList<Item>& items = selectedBoard().items;
        const bool present = std::any_of(items.cbegin(), items.cend(), [&](const Item& item) {
            return item.id == *editing && !item.deletedAt;
        });
        if (!present)
            m_column.setEditingItemId(std::nullopt);
    }
    emit itemsChanged();
}

void WorkspaceViewModel::selectAssigneeFilter(const QUuid& userId)
{
    // A chosen user and the unassigned choice exclude each other, so selecting one resets the
    // other. filterChanged goes out before refilter(), so its listeners see the new filter while
    // the item list is still the old one.
    m_assigneeFilterUserId = userId;
    m_isFilteringUnassigned = false;
    emit filterChanged();
    refilter();
}

void WorkspaceViewModel::selectUnassignedFilter()
{
    m_assigneeFilterUserId.reset();
    m_isFilteringUnassigned = true;
    emit filterChanged();
    refilter();
}

void WorkspaceViewModel::clearAssigneeFilter()
{
    clearFilterState();
    refilter();
}

// Changes the filter without recomputing the items, so callers must filter afterwards. That lets
// observeSelection() and boardSelected() reset several things and filter once at the end.
void WorkspaceViewModel::clearFilterState()
{
    if (!m_assigneeFilterUserId && !m_isFilteringUnassigned)
        return;
    m_assigneeFilterUserId.reset();
    m_isFilteringUnassigned = false;
    emit filterChanged();
}

// ---- Selection changes -----------------------------------------------------------

void WorkspaceViewModel::observeSelection()
{
    // The id decides the path: another id means a full reset in boardSelected(), the same id means
    // an update that keeps the tab and the search. The copies are overwritten after the
    // comparisons, which need the old values.
    const Board& board = selectedBoard();
    if (board.id != m_boardId) {
        boardSelected();
        return;
    }
    if (m_boardActive && !board.isActive) {
        // The board was archived: nothing more can be added to it.
        collapseComposer();
        clearFilterState();
    }
    // With fewer than two users left the filter is dropped, the unassigned choice included. With
    // more, it is dropped when the chosen user has left: filtering by B while the users go from A,
    // B, C to A, C clears it, while filtering by A stays.
    if (board.users != m_boardUsers) {
        const bool chosenLeft = m_assigneeFilterUserId
            && std::none_of(board.users.cbegin(), board.users.cend(),
                            [&](const BoardUser& user) { return user.userId == *m_assigneeFilterUserId; });
        if (board.users.size() < 2 || chosenLeft)
            clearFilterState();
    }
    m_boardActive = board.isActive;
    m_boardUsers = board.users;
    refilter();
    emit boardChanged();
}

void WorkspaceViewModel::boardSelected()
{
    const Board& board = selectedBoard();
    m_boardId = board.id;
    m_boardActive = board.isActive;
    m_boardUsers = board.users;

    collapseComposer();
    clearFilterState();
    // Raising the serial makes the pending end of the old board's highlight do nothing, so it
    // can't cut short a highlight set on the new board.
    ++m_highlightSerial;
    if (m_highlightedItemId) {
        m_highlightedItemId.reset();
        emit highlightedItemIdChanged();
    }
    setShowingBoardInfo(false);

    // The search stays as it was; the column starts over for the new board.
    m_filtered = filter().apply(board.items);
    // Unlike refilter(), which updates the cards in place, a new board drops them all before the
    // column starts over.
    m_cards->clear();
    m_column.resetForNewBoard(m_currentView, m_filtered);
    emit itemsChanged();
    emit boardChanged();
    emit inviteChanged();
}

// ---- Composer ------------------------------------------------------------------------

void WorkspaceViewModel::setNewItemDraft(const QString& draft)
{
    if (m_newItemDraft == draft)
        return;
    m_newItemDraft = draft;
    emit composerChanged();
}

bool WorkspaceViewModel::canBeginNewItem() const
{
    return selectedBoard().isActive && !m_column.editingItemId() && !m_isShowingNewItemComposer;
}

void WorkspaceViewModel::beginNewItem()
{
    // The typed text stays when the composer is already open.
    if (!canBeginNewItem())
        return;
    m_newItemDraft.clear();
    // A fresh composer starts a new item, so the identity kept from an earlier refused add must
    // not pass to it.
    m_refusedAdd.reset();
    m_isShowingNewItemComposer = true;
    emit composerChanged();
}

void WorkspaceViewModel::cancelNewItem()
{
    collapseComposer();
}

void WorkspaceViewModel::collapseComposer()
{
    // Typed text is discarded along with the open state. Nothing is emitted when the composer is
    // already closed and empty, so callers can use this freely.
    if (!m_isShowingNewItemComposer && m_newItemDraft.isEmpty())
        return;
    m_isShowingNewItemComposer = false;
    m_newItemDraft.clear();
    m_refusedAdd.reset();
    emit composerChanged();
}

void WorkspaceViewModel::submitNewItem(const QString& text, const PendingLinkTitlesPtr& titles)
{
    // A copy, because the add goes on after this method returns and the selection may have moved
    // by then.
    const Board board = selectedBoard();
    std::optional<Item> item = NewItemBuilder::build(text, m_currentView, board, m_user);
    if (!item)
        return;
    // Trying again on the same board reuses the refused item's identity. This must come before
    // collapseComposer(), which forgets m_refusedAdd. On another board the item keeps the new
    // identity it was built with.
    if (m_refusedAdd && m_refusedAdd->boardId == board.id)
        item = item->withIdentityOf(*m_refusedAdd);
    collapseComposer();
    m_linkTitles.follow(item->id, titles);
    addItemTask(*item, board, text);
}

// The parameters are taken by value so that they live in the coroutine while it waits; references
// to the caller's locals would dangle. After the wait, self must be checked before any member is
// used.
QCoro::Task<> WorkspaceViewModel::addItemTask(Item item, Board board, QString typed)
{
    QPointer<WorkspaceViewModel> self(this);
    m_linkTitles.saveStarted(item.id);
    // The board the user wrote on, even when another is selected meanwhile.
    const bool kept = co_await m_boards.addItem(item, board, m_context);
    if (!self)
        co_return;
    m_linkTitles.saveFinished(item.id);
    if (!kept) {
        restoreDraft(typed, item);
        co_return;
    }
    highlightItem(item.id);
}

void WorkspaceViewModel::restoreDraft(const QString& typed, const Item& refused)
{
    // What was typed goes back into the composer, so the user can try again
    // once the store has room: after anything typed there since.
    if (!m_isShowingNewItemComposer && !selectedBoard().isActive)
        return; // no composer on an archived board; the engine has said why
    // If "B" was typed while the add of "A" was running, the composer then holds "B", a blank line
    // and "A". A draft of blanks alone is replaced by the refused text.
    m_newItemDraft = m_newItemDraft.trimmed().isEmpty() ? typed : m_newItemDraft + QStringLiteral("\n\n") + typed;
    // The service may have taken it with its answer lost. Of two refused
    // adds given back together, the draft goes on as the first.
    if (!m_refusedAdd)
        m_refusedAdd = refused;
    m_isShowingNewItemComposer = true;
    emit composerChanged();
}

// ---- Highlight ------------------------------------------------------------------------

void WorkspaceViewModel::highlightItem(const QUuid& itemId)
{
    // Highlighting X and then Y gives serials 1 and 2. When X's timer ends it finds 2 instead of 1
    // and leaves Y lit until Y's own timer ends. The same item highlighted twice is extended in
    // the same way.
    m_highlightedItemId = itemId;
    // A newer highlight keeps its full time: the end of an earlier one does nothing.
    const quint64 highlight = ++m_highlightSerial;
    QPointer<WorkspaceViewModel> self(this);
    m_timing.schedule(m_timing.highlightMs, [self, highlight] {
        if (!self || self->m_highlightSerial != highlight)
            return;
        self->m_highlightedItemId.reset();
        emit self->highlightedItemIdChanged();
    });
    emit highlightedItemIdChanged();
    // An item hidden by the search, filter or tab is still marked as highlighted, but no scroll is
    // requested unless it is in m_filtered.
    const bool listed = std::any_of(m_filtered.cbegin(), m_filtered.cend(),
                                    [&](const Item& item) { return item.id == itemId; });
    if (listed)
        emit scrollToItemRequested(itemId);
}

void WorkspaceViewModel::flashed()
{
    if (const std::optional<QUuid> id = m_boards.recentlyUpdatedItemId())
        highlightItem(*id);
}

// ---- Search ------------------------------------------------------------------------------

void WorkspaceViewModel::openSearch()
{
    // Opening again only hands the focus back to the field.
    if (!m_isShowingSearch) {
        m_isShowingSearch = true;
        emit searchChanged();
    }
    // A new token is made on each call, so a repeated request differs from the last one even when
    // the search is already open.
    m_searchFocusToken = QUuid::createUuid();
    emit searchFocusRequested();
}

void WorkspaceViewModel::closeSearch()
{
    if (m_isShowingSearch) {
        m_isShowingSearch = false;
        emit searchChanged();
    }
    m_boards.setSearchQuery(QString());
}

void WorkspaceViewModel::clearSearch()
{
    m_boards.setSearchQuery(QString());
    m_searchFocusToken = QUuid::createUuid();
    emit searchFocusRequested();
}

bool WorkspaceViewModel::showsClearSearch() const
{
    return !m_boards.searchQuery().isEmpty();
}

// ---- Refresh ------------------------------------------------------------------------------

bool WorkspaceViewModel::isRefreshHighlighted() const
{
    return m_boards.shouldHighlightRefresh() && selectedBoard().syncWithServer;
}

void WorkspaceViewModel::refreshBoard()
{
    const Board board = selectedBoard();
    if (!board.syncWithServer) {
        m_boards.showInfoToast(QStringLiteral("Refresh is only available for cloud boards"), 2.5);
        return;
    }
    // One refresh at a time, whichever board it is for.
    if (m_isRefreshing)
        return;
    // Set before the task starts, because the coroutine runs at once up to its first real wait and
    // may even finish there. Set afterwards, the flag could stay true and block later refreshes.
    m_isRefreshing = true;
    emit refreshingChanged();
    refreshTask(board);
}

QCoro::Task<> WorkspaceViewModel::refreshTask(Board board)
{
    QPointer<WorkspaceViewModel> self(this);
    QPointer<BoardViewModel> engine(&m_boards);
    co_await m_boards.syncBoard(board, m_context, true);
    if (!self || !engine)
        co_return;
    m_isRefreshing = false;
    emit refreshingChanged();
    // Clears the mark of the board that was refreshed, by its id, since another board may have
    // been selected during the wait.
    m_boards.clearHighlight(board.id);
}

// ---- Header --------------------------------------------------------------------------------

void WorkspaceViewModel::setShowingBoardInfo(bool showing)
{
    if (m_isShowingBoardInfo == showing)
        return;
    m_isShowingBoardInfo = showing;
    emit boardInfoChanged();
}

bool WorkspaceViewModel::isInviteButtonShown() const
{
    const Board& board = selectedBoard();
    return board.syncWithServer && m_inviteButtonTapCount < inviteButtonTapLimit && board.isActive
        && m_user.has_value() && board.isOwner(m_user->id);
}

void WorkspaceViewModel::recordInviteTap()
{
    // Taps past the limit aren't counted or stored. The tap that reaches it saves the count, makes
    // isInviteButtonShown() false and shows the tip, whose timer hides it again.
    if (m_inviteButtonTapCount >= inviteButtonTapLimit)
        return;
    m_inviteButtonTapCount += 1;
    m_settings.set(qint64(m_inviteButtonTapCount), LocalStoreKeys::inviteButtonTapCount());
    emit inviteChanged();
    if (m_inviteButtonTapCount >= inviteButtonTapLimit) {
        setShowingInviteRelocationTip(true);
        m_inviteTipDismiss.start();
    }
}

void WorkspaceViewModel::setShowingInviteRelocationTip(bool showing)
{
    // The timer is stopped even when the tip is already hidden, so that a leftover timeout can't
    // close a tip shown later.
    if (!showing)
        m_inviteTipDismiss.stop();
    if (m_isShowingInviteRelocationTip == showing)
        return;
    m_isShowingInviteRelocationTip = showing;
    emit inviteChanged();
}

// ---- Card actions ----------------------------------------------------------------------------

std::optional<Board> WorkspaceViewModel::actionableBoard() const
{
    // Returns a copy for the action to carry through its wait, or nullopt on an archived board, in
    // which case card actions and merges quietly do nothing.
    const Board& board = selectedBoard();
    if (!board.isActive)
        return std::nullopt;
    return board;
}

void WorkspaceViewModel::deleteItem(const Item& item)
{
    runCardAction(CardAction::remove, item);
}

void WorkspaceViewModel::updateItem(const Item& item)
{
    runCardAction(CardAction::update, item);
}

void WorkspaceViewModel::archiveItem(const Item& item)
{
    runCardAction(CardAction::archive, item);
}

void WorkspaceViewModel::unarchiveItem(const Item& item)
{
    runCardAction(CardAction::unarchive, item);
}

void WorkspaceViewModel::runCardAction(CardAction action, const Item& item)
{
    if (const std::optional<Board> board = actionableBoard())
        cardActionTask(action, item, *board);
}

void WorkspaceViewModel::mergeItem(const Item& target, const ItemTransfer& transfer)
{
    if (const std::optional<Board> board = actionableBoard())
        mergeTask(transfer, target, *board);
}

QCoro::Task<> WorkspaceViewModel::cardActionTask(CardAction action, Item item, Board board)
{
    QPointer<WorkspaceViewModel> self(this);
    // A link title arriving meanwhile waits for the change to be listed.
    m_linkTitles.saveStarted(item.id);
    // The engine reports the outcome itself; the column only starts the work.
    switch (action) {
    case CardAction::remove:
        co_await m_boards.deleteItem(item, board, m_context);
        break;
    case CardAction::update:
        // A refused edit opens the card's editor again with the text typed,
        // once the editor that saved it has closed.
        if (!co_await m_boards.updateItem(item, board, m_context) && self) {
            // The cards object is the timer's context, so the call is dropped if the cards are
            // destroyed first. The zero delay puts it off to a later turn of the event loop.
            QTimer::singleShot(0, m_cards.get(), [cards = m_cards.get(), item] { cards->reopenRefusedEdit(item); });
        }
        break;
    case CardAction::archive:
        co_await m_boards.archiveItem(item, board, m_context);
        break;
    case CardAction::unarchive:
        co_await m_boards.unarchiveItem(item, board, m_context);
        break;
    }
    // Reached for every action and whatever its outcome, a refused update included, so the titles
    // held since saveStarted() are let go.
    if (self)
        m_linkTitles.saveFinished(item.id);
}

QCoro::Task<> WorkspaceViewModel::mergeTask(ItemTransfer transfer, Item target, Board board)
{
    QPointer<WorkspaceViewModel> self(this);
    // Titles are held back for the target, the item that remains after the merge, and not for the
    // one dragged onto it.
    m_linkTitles.saveStarted(target.id);
    co_await m_boards.mergeItem(transfer, target, board, m_context);
    if (self)
        m_linkTitles.saveFinished(target.id);
}

bool WorkspaceViewModel::dropOnArchivedSection(const std::optional<ItemTransfer>& transfer)
{
    const std::optional<Item> item = ItemColumnViewModel::archiveDropTarget(transfer, selectedBoard());
    // The drop mark is cleared before the result is checked, so a refused drop doesn't leave the
    // section marked.
    m_column.setArchivedDropTargeted(false);
    if (!item)
        return false;
    cardActionTask(CardAction::archive, *item, selectedBoard());
    return true;
}

bool WorkspaceViewModel::dropOnTab(const std::optional<ItemTransfer>& transfer, ViewMode tab)
{
    if (!transfer)
        return false;
    // Accepted at once; the engine's answer arrives as a toast.
    statusDropTask(*transfer, tab);
    return true;
}

QCoro::Task<> WorkspaceViewModel::statusDropTask(ItemTransfer transfer, ViewMode tab)
{
    // Only the engine is watched here, since nothing of this object is used after the wait: the
    // toast still appears if the workspace has gone but the engine remains.
    QPointer<BoardViewModel> engine(&m_boards);
    // The engine finds the item by id on the selected board.
    Item dropped;
    dropped.id = transfer.itemId;
    dropped.boardId = transfer.fromBoardId;
    const BoardViewModel::MoveResult result = co_await m_boards.changeItemStatus(dropped, itemStatus(tab), m_context);
    if (!engine)
        co_return;
    engine->showToast(result.message, result.isError ? ToastType::Error : ToastType::Success, 2.5);
}

bool WorkspaceViewModel::copyHoveredItem()
{
    // Returns false with the clipboard untouched when the shortcut is unavailable or there is no
    // hovered content to copy; the toast appears only after a real copy.
    if (!m_column.isCopyShortcutAvailable())
        return false;
    const std::optional<QString> content = m_column.hoveredContentToCopy();
    if (!content)
        return false;
    QGuiApplication::clipboard()->setText(*content);
    m_boards.showInfoToast(QStringLiteral("Copied item content"), 2.5);
    return true;
}

} // namespace pellor

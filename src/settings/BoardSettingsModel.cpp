/*
 * Keeps one state for the selected board's settings and carries out the user's actions on it
 * through the board engine. A copy of the board is held here and replaced when the engine signals
 * a new selection: another id resets the state, while the same id merges in just the fields that
 * differ. Calls to the service are coroutines that set a busy flag, wait, then check that this
 * object and the board they began on still apply before they write anything back. Resetting must
 * come before a new refresh, because it releases the busy flag and takes a new refresh token. Most
 * changes end by emitting `changed`, on which the views redraw.
 */
#include "settings/BoardSettingsModel.h"

#include "boards/BoardViewModel.h"
#include "boards/ErrorText.h"
#include "model/BoardName.h"
#include "persistence/LocalDataService.h"
#include "settings/MemberDisplay.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

namespace pellor {

namespace {

// The timer has no owner object, so `due` still runs after the model is gone. Callers must guard
// their captures, as selectTab does with a QPointer.
BoardSettingsModel::Scheduler timerScheduler()
{
    return [](int milliseconds, std::function<void()> due) { QTimer::singleShot(milliseconds, std::move(due)); };
}

// Judges just the text part, joined without an emoji, so a name that is nothing but the chosen
// emoji counts as blank and can't be saved.
bool isBlank(const QString& text)
{
    return BoardName::joinEmoji(std::nullopt, text).isEmpty();
}

} // namespace

BoardSettingsModel::BoardSettingsModel(Dependencies dependencies, BoardSettingsTab initialTab, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_board(m_deps.boards->selectedBoard())
    , m_selectedTab(initialTab)
{
    Q_ASSERT(m_deps.boards && m_deps.context);
    if (!m_deps.schedule)
        m_deps.schedule = timerScheduler();
    // Starting point for followOwnership, which reacts only when the answer differs from this one.
    m_wasOwner = currentUserIsOwner();
    BoardViewModel* boards = m_deps.boards;
    connect(boards, &BoardViewModel::selectedBoardChanged, this, &BoardSettingsModel::onSelectedBoardChanged);
    // The board count and the quick capture state are read from the engine on demand, not copied
    // here, so passing the signal on is enough.
    connect(boards, &BoardViewModel::boardsChanged, this, &BoardSettingsModel::changed);
    connect(boards, &BoardViewModel::quickCaptureBoardIdChanged, this, &BoardSettingsModel::changed);
}

// ---- The board and the tabs ---------------------------------------------------------

int BoardSettingsModel::boardCount() const
{
    return int(m_deps.boards->boards().size());
}

// With no `currentUserId` callback set, this asks as though nobody were signed in.
bool BoardSettingsModel::currentUserIsOwner() const
{
    return m_board.isOwner(m_deps.currentUserId ? m_deps.currentUserId() : std::nullopt);
}

bool BoardSettingsModel::isCurrentUser(const BoardUser& user) const
{
    const std::optional<QUuid> current = m_deps.currentUserId ? m_deps.currentUserId() : std::nullopt;
    return current && *current == user.userId;
}

// The constructor takes its initial tab unchecked, so `m_selectedTab` can be Advanced for a member
// who isn't the owner. The choice is masked here rather than overwritten: if that member becomes
// the owner, Advanced appears without another press.
BoardSettingsTab BoardSettingsModel::shownTab() const
{
    if (m_selectedTab == BoardSettingsTab::advanced && !currentUserIsOwner())
        return BoardSettingsTab::general;
    return m_selectedTab;
}

bool BoardSettingsModel::isTabLocked(BoardSettingsTab tab) const
{
    return tab == BoardSettingsTab::advanced && !currentUserIsOwner();
}

void BoardSettingsModel::selectTab(BoardSettingsTab tab)
{
    if (isTabLocked(tab)) {
        // The selected tab stays as it was; the press just raises the notice. With presses at 0
        // and 1500 ms, the first reset ends the notice at 2000 ms and the second finds it already
        // down and does nothing.
        m_attemptedOwnerAccess = true;
        // Every press schedules its own reset; none is cancelled.
        QPointer<BoardSettingsModel> self(this);
        m_deps.schedule(ownerNoticeMs, [self] {
            if (!self || !self->m_attemptedOwnerAccess)
                return;
            self->m_attemptedOwnerAccess = false;
            emit self->changed();
        });
        emit changed();
        return;
    }
    // Opening a tab takes the notice down early, even when it is the tab already selected.
    m_attemptedOwnerAccess = false;
    if (m_selectedTab != tab) {
        m_selectedTab = tab;
        // The Users tab's own state starts afresh each time it is shown.
        if (m_removalInProgressUserId == std::nullopt)
            m_memberPendingRemoval.reset();
        m_showRemoveMemberDialog = false;
    }
    emit changed();
}

// Steps from the tab on show, not the stored one, which may be masked. Going back adds `count - 1`
// to keep the index from turning negative: with three tabs, 0 becomes (0 + 2) % 3 = 2, and if that
// one is locked, (2 + 2) % 3 = 1. The loop stops before it returns to its start, so with no other
// tab open nothing changes.
void BoardSettingsModel::selectAdjacentTab(bool forward)
{
    const QList<BoardSettingsTab>& tabs = BoardSettingsTabs::all();
    const qsizetype count = tabs.size();
    qsizetype at = tabs.indexOf(shownTab());
    for (qsizetype step = 1; step < count; ++step) {
        at = (at + (forward ? 1 : count - 1)) % count;
        if (!isTabLocked(tabs.at(at))) {
            selectTab(tabs.at(at));
            return;
        }
    }
}

void BoardSettingsModel::appear()
{
    // Must come before the refresh: it clears `m_isRefreshingBoardDetails`, which would otherwise
    // make refreshBoardDetails return at once.
    resetStateFromBoard();
    // The task isn't awaited. A QCoro task starts running when called and carries on by itself
    // after this method returns.
    if (m_board.syncWithServer)
        refreshBoardDetails(true, true);
    else
        clearRemoteDetails();
    emit changed();
}

void BoardSettingsModel::currentUserChanged()
{
    followOwnership();
    emit changed();
}

void BoardSettingsModel::onSelectedBoardChanged()
{
    // Copied before `m_board` is replaced, since followBoard needs both versions to tell which
    // fields changed.
    const Board previous = m_board;
    m_board = m_deps.boards->selectedBoard();
    if (m_board.id != previous.id) {
        // Confirmations opened on the previous board close rather than
        // act on this one.
        m_memberPendingRemoval.reset();
        m_showRemoveMemberDialog = false;
        // Emitted once `m_board` is the new board and the pending removal is cleared, so a
        // listener that reads the model here no longer finds the old confirmation.
        emit boardSwitched();
        resetStateFromBoard();
        if (m_board.syncWithServer)
            refreshBoardDetails(true, true);
        else
            clearRemoteDetails();
    } else {
        followBoard(previous);
    }
    // Needed after either branch: another board may have another owner, and the same board may
    // have changed hands. The selected tab is not part of the reset, so going from one owned board
    // to another keeps Advanced open.
    followOwnership();
    emit changed();
}

// Takes over just the fields that differ from the previous copy. Members and usage figures fetched
// by runRefresh may be newer than the board's own, and copying everything would undo them on an
// unrelated update such as a rename.
void BoardSettingsModel::followBoard(const Board& previous)
{
    if (m_board.userEntitlement != previous.userEntitlement)
        m_boardEntitlement = m_board.userEntitlement;
    // Comes after the single user entitlement because the fuller record wins when both changed.
    if (m_board.entitlements != previous.entitlements) {
        m_boardEntitlementsStatus = m_board.entitlements;
        if (m_board.entitlements)
            m_boardEntitlement = m_board.entitlements->users;
    }
    if (m_board.users != previous.users)
        m_boardUsers = m_board.users;
    // While the editor is open the typed text is kept, whatever name arrives. saveBoardName
    // depends on this when it puts a refused name back.
    if (m_board.name != previous.name && !m_isEditingName) {
        const BoardName::Parts parts = BoardName::splitLeadingEmoji(m_board.name);
        m_editedEmoji = parts.emoji;
        m_editedName = parts.rest;
        enforceEditedNameLimit();
    }
    // Archiving closes the editor for good; unarchiving doesn't bring it back.
    if (previous.isActive && !m_board.isActive)
        m_isEditingName = false;
}

// Acts on the change alone. Losing ownership really moves the selection to General, so regaining
// it later doesn't jump back to Advanced.
void BoardSettingsModel::followOwnership()
{
    const bool owner = currentUserIsOwner();
    if (owner == m_wasOwner)
        return;
    m_wasOwner = owner;
    if (owner)
        m_attemptedOwnerAccess = false;
    else
        m_selectedTab = BoardSettingsTab::general;
}

// Leaves `m_namesBeingSaved` and `m_removalInProgressUserId` alone: their coroutines run on after
// a switch of board and clear them when they end.
void BoardSettingsModel::resetStateFromBoard()
{
    m_boardUsers = m_board.users;
    m_boardEntitlement = m_board.entitlements ? std::optional(m_board.entitlements->users) : m_board.userEntitlement;
    m_boardEntitlementsStatus = m_board.entitlements;
    m_invitationCode.reset();
    m_isGenerating = false;
    m_isLoadingUsers = false;
    m_isLoadingEntitlements = false;
    m_showRemoteInfo = false;
    m_isEditingName = false;
    m_awaitingEmojiSelection = false;
    const BoardName::Parts parts = BoardName::splitLeadingEmoji(m_board.name);
    m_editedEmoji = parts.emoji;
    m_editedName = parts.rest;
    enforceEditedNameLimit();
    m_attemptedOwnerAccess = false;
    // A refresh still running for the previous board may end after this
    // one's has started; the new token keeps it off this board's flags.
    m_isRefreshingBoardDetails = false;
    ++m_refreshToken;
}

// For a board that isn't synced. The member list stays, since resetStateFromBoard has filled it
// from the board itself.
void BoardSettingsModel::clearRemoteDetails()
{
    m_boardEntitlementsStatus.reset();
    m_boardEntitlement.reset();
    m_isLoadingUsers = false;
    m_isLoadingEntitlements = false;
}

// ---- General tab ------------------------------------------------------------------------

void BoardSettingsModel::enforceEditedNameLimit()
{
    // The emoji goes into the limit along with the text, so this has to run after a change to
    // either one, once both fields are set.
    BoardName::limitName(m_editedName, m_editedEmoji, boardNameCharacterLimit);
}

void BoardSettingsModel::beginRename()
{
    openNameEditor(m_board.name);
}

// Takes the name as an argument because reopenRename opens the editor on a refused name, which is
// not the board's.
void BoardSettingsModel::openNameEditor(const QString& name)
{
    const BoardName::Parts parts = BoardName::splitLeadingEmoji(name);
    m_editedEmoji = parts.emoji;
    m_editedName = parts.rest;
    enforceEditedNameLimit();
    m_awaitingEmojiSelection = false;
    m_isEditingName = true;
    emit changed();
}

void BoardSettingsModel::handleEmojiButtonTap()
{
    // Read by the next handleNameChange, which passes it to applyFieldEdit and stores the value
    // that comes back.
    m_awaitingEmojiSelection = true;
}

void BoardSettingsModel::setEditedEmoji(const std::optional<QString>& emoji)
{
    m_editedEmoji = emoji;
    enforceEditedNameLimit();
    emit changed();
}

QString BoardSettingsModel::handleNameChange(const QString& oldText, const QString& newText)
{
    const BoardName::FieldEdit edit = BoardName::applyFieldEdit(oldText, newText, m_editedEmoji,
                                                                m_awaitingEmojiSelection, boardNameCharacterLimit);
    m_awaitingEmojiSelection = edit.awaitingPaletteEmoji;
    m_editedEmoji = edit.emoji;
    m_editedName = edit.text;
    enforceEditedNameLimit();
    emit changed();
    // The limit may have altered the text, so the field has to take this value and not `newText`.
    return m_editedName;
}

QString BoardSettingsModel::composedName() const
{
    return BoardName::joinEmoji(m_editedEmoji, m_editedName);
}

bool BoardSettingsModel::isSaveDisabled() const
{
    return isBlank(m_editedName) || composedName() == m_board.name;
}

// Shows the new name in the engine first, then stores and sends it in saveBoardName, which takes
// it back if refused. An unchanged name just closes the editor, and a blank one leaves it open.
void BoardSettingsModel::saveName()
{
    m_awaitingEmojiSelection = false;
    if (isBlank(m_editedName))
        return;
    const QString composed = composedName();
    if (composed != m_board.name) {
        // Must be copied first: writeBoardName can replace `m_board` through selectedBoardChanged,
        // and the old name would be lost for the way back.
        const QString previousName = m_board.name;
        writeBoardName(composed);
        const BoardName::Parts parts = BoardName::splitLeadingEmoji(composed);
        m_editedEmoji = parts.emoji;
        m_editedName = parts.rest;
        enforceEditedNameLimit();
        m_isEditingName = false;
        // `m_board` carries the new name here only because onSelectedBoardChanged has run inside
        // writeBoardName. If that signal were delayed or queued, the old name would be stored and
        // sent.
        saveBoardName(m_board, previousName);
    } else {
        m_isEditingName = false;
    }
    emit changed();
}

void BoardSettingsModel::cancelRename()
{
    m_awaitingEmojiSelection = false;
    m_isEditingName = false;
    const BoardName::Parts parts = BoardName::splitLeadingEmoji(m_board.name);
    m_editedEmoji = parts.emoji;
    m_editedName = parts.rest;
    enforceEditedNameLimit();
    emit changed();
}

void BoardSettingsModel::writeBoardName(const QString& name)
{
    // Through the engine's selected board, so the board list has it at once.
    Board board = m_deps.boards->selectedBoard();
    // The engine's selection may have moved on from the board shown here, and the name must not
    // land on another board.
    if (board.id != m_board.id)
        return;
    board.name = name;
    m_deps.boards->setSelectedBoard(board);
    m_deps.boards->syncSelectedBoardIntoBoards();
}

// Takes its arguments by value, because they must outlast the caller across the waits. The local
// store comes first, then the service for a synced board; on failure the stored name, the editor
// and the engine's board are put back in that order.
QCoro::Task<> BoardSettingsModel::saveBoardName(Board board, QString previousName)
{
    QPointer<BoardSettingsModel> self(this);
    BoardViewModel* boards = m_deps.boards;
    ModelContext* context = m_deps.context;
    // The window may close while the service's answer is on its way, taking
    // the engine and the store with it: the rename then ends touching neither.
    const QPointer<BoardViewModel> engine(boards);
    const std::weak_ptr<const void> store = context->lifetime();
    // A count and not a flag, since saves can overlap: with two running it is 2, and the first to
    // end leaves 1, so isSavingName stays true. The scope guard lowers it on every way out,
    // including the early returns.
    ++m_namesBeingSaved;
    const auto ended = qScopeGuard([self] {
        if (self)
            --self->m_namesBeingSaved;
    });
    // C++ doesn't allow `co_await` inside a catch block, so the exception is kept here and handled
    // after it. The other coroutines do the same.
    std::exception_ptr failure;
    boards->noteBoardRenamedHere(board.id);
    try {
        LocalDataService::updateLocalBoard(board, *context);
    } catch (...) {
        failure = std::current_exception();
    }
    // Tells the two failures apart: if the local store refused the name there is nothing to take
    // back from it, while a refusal by the service leaves the new name stored.
    const bool stored = !failure;
    // A cloud board's name is the service's: one this computer could not
    // store is not sent, or the two would disagree until the next sync.
    if (!failure && board.syncWithServer) {
        try {
            co_await boards->boardRepository().renameBoard(board.id, board.name);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!engine || store.expired())
            co_return;
        if (failure && co_await boards->handleBoardAccessError(failure, board.id, *context))
            co_return; // the board is gone from this computer, with its own notice
    }
    if (!failure)
        co_return;

    QString message = QStringLiteral("Couldn't rename the board. ") + errorDescription(failure);
    if (stored) {
        // The service keeps the name it has, and so does this computer: the
        // rename alone is taken back, and only where nothing renamed the
        // board since (a refresh that brought another member's name).
        try {
            LocalDataService::takeBackBoardName(board.id, board.name, previousName, *context);
        } catch (...) {
            message += QStringLiteral(" The old name could not be stored again: ")
                + errorDescription(std::current_exception());
        }
    }
    boards->showErrorToast(message, 4.0);
    // The typed name goes back into the editor, so the user can try again;
    // the board shows the name it still has.
    if (self)
        self->reopenRename(board.id, board.name);
    // Must follow reopenRename. Setting the engine's board can lead back into followBoard, which
    // spares the typed text only while the editor is open. If "Roadmap" is refused for a board
    // called "Plans", the editor holds "Roadmap" and the board shows "Plans"; in the other order
    // the save button would have nothing to retry.
    restoreBoardName(*boards, board.id, board.name, previousName);
}

void BoardSettingsModel::reopenRename(const QUuid& boardId, const QString& refusedName)
{
    // An editor the user has opened again meanwhile keeps its text, and a refused name isn't
    // offered on another board.
    if (m_board.id != boardId || m_isEditingName)
        return;
    openNameEditor(refusedName);
}

// Static, with the engine passed in, because the name must be put back even when the settings
// model is already gone.
void BoardSettingsModel::restoreBoardName(BoardViewModel& boards, const QUuid& boardId, const QString& refusedName,
                                          const QString& previousName)
{
    std::optional<Board> held = boards.board(boardId);
    // A name changed again meanwhile (by a sync, say) is left as it is.
    if (!held || held->name != refusedName)
        return;
    held->name = previousName;
    // The selected board is held both as the selection and in the list, so both are updated; any
    // other board is just in the list.
    if (boards.selectedBoard().id == boardId) {
        boards.setSelectedBoard(*held);
        boards.syncSelectedBoardIntoBoards();
    } else {
        boards.upsertBoard(*held);
    }
}

void BoardSettingsModel::setShowRemoteInfo(bool shown)
{
    if (m_showRemoteInfo == shown)
        return;
    m_showRemoteInfo = shown;
    emit changed();
}

bool BoardSettingsModel::isQuickCaptureBoard() const
{
    return m_deps.boards->isQuickCaptureBoard(m_board.id);
}

// Switching off acts only if this board holds the role, so it can't take the role from another
// board.
void BoardSettingsModel::setQuickCaptureBoard(bool on)
{
    if (on)
        m_deps.boards->setQuickCaptureBoard(m_board);
    else if (isQuickCaptureBoard())
        m_deps.boards->setQuickCaptureBoard(std::nullopt);
}

// ---- Details refresh and invitation -------------------------------------------------------

QCoro::Task<> BoardSettingsModel::refreshBoardDetails(bool includeUsers, bool includeEntitlements)
{
    // There is nothing to fetch for a local board: its members come from the board and its usage
    // figures are emptied.
    if (!m_board.syncWithServer) {
        if (includeUsers) {
            m_boardUsers = m_board.users;
            m_isLoadingUsers = false;
        }
        if (includeEntitlements) {
            m_boardEntitlementsStatus.reset();
            m_boardEntitlement.reset();
            m_isLoadingEntitlements = false;
        }
        emit changed();
        co_return;
    }
    // A second request is dropped, not queued. A switch of board isn't held up by this, as the
    // reset has lowered the flag.
    if (m_isRefreshingBoardDetails)
        co_return;
    m_isRefreshingBoardDetails = true;
    // Say a refresh of one board holds token 5. Switching boards raises it to 6 in the reset and
    // the new refresh takes 7, so the first answer finds 5 against 7 and leaves the state alone.
    const quint64 token = ++m_refreshToken;
    if (includeUsers)
        m_isLoadingUsers = true;
    if (includeEntitlements)
        m_isLoadingEntitlements = true;
    emit changed();
    co_await runRefresh(token, m_board.id, includeUsers, includeEntitlements);
}

QCoro::Task<> BoardSettingsModel::runRefresh(quint64 token, QUuid boardId, bool includeUsers,
                                             bool includeEntitlements)
{
    QPointer<BoardSettingsModel> self(this);
    BoardViewModel* boards = m_deps.boards;
    ModelContext* context = m_deps.context;
    std::optional<BoardDetails> details;
    std::exception_ptr failure;
    try {
        details = co_await boards->loadBoardDetails(boardId);
    } catch (...) {
        failure = std::current_exception();
    }
    bool removed = false;
    // Errors are handled before the token is checked, so a failure is reported even if another
    // board is shown by then.
    if (failure)
        removed = co_await boards->handleBoardAccessError(failure, boardId, *context);
    if (failure && !removed)
        boards->showErrorToast(errorDescription(failure), 4.0);
    if (!self || self->m_refreshToken != token)
        co_return; // another board, or a newer refresh, owns the state now
    // An answer fills members and figures together, whichever were asked for; the two arguments
    // steer the loading flags and what a failure clears.
    if (details) {
        self->m_boardUsers = details->users;
        self->m_boardEntitlement = BoardEntitlement::fromStatus(details->usersEntitlementsStatus);
        self->m_boardEntitlementsStatus = BoardEntitlements{BoardEntitlement::fromStatus(details->itemsEntitlementsStatus),
                                                            BoardEntitlement::fromStatus(details->usersEntitlementsStatus)};
    } else if (includeEntitlements) {
        // After a failure the figures are emptied, while the member list keeps its last known
        // content.
        self->m_boardEntitlementsStatus.reset();
        self->m_boardEntitlement.reset();
    }
    self->m_isRefreshingBoardDetails = false;
    if (includeUsers)
        self->m_isLoadingUsers = false;
    if (includeEntitlements)
        self->m_isLoadingEntitlements = false;
    emit self->changed();
}

QCoro::Task<> BoardSettingsModel::generateInvitationCode()
{
    if (m_isGenerating || !m_board.isActive)
        co_return;
    QPointer<BoardSettingsModel> self(this);
    BoardViewModel* boards = m_deps.boards;
    ModelContext* context = m_deps.context;
    // Set before the first wait, so a second press returns at once. A switch of board lowers it in
    // the reset, which is why a dropped answer can leave it untouched.
    m_isGenerating = true;
    const QUuid boardId = m_board.id;
    emit changed();
    std::optional<QString> code;
    std::exception_ptr failure;
    try {
        code = (co_await boards->boardRepository().createInvitation(boardId)).code;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !co_await boards->handleBoardAccessError(failure, boardId, *context))
        boards->showErrorToast(errorDescription(failure), 4.0);
    // A code for a board no longer shown is dropped.
    if (!self || self->m_board.id != boardId)
        co_return;
    // After a failure `code` is empty, so an earlier code disappears as well.
    self->m_invitationCode = code;
    self->m_isGenerating = false;
    emit self->changed();
}

// ---- Members ------------------------------------------------------------------------------

QList<BoardUser> BoardSettingsModel::sortedUsers() const
{
    return MemberDisplay::sorted(m_boardUsers, m_deps.currentUserId ? m_deps.currentUserId() : std::nullopt);
}

QString BoardSettingsModel::membersSubtitle() const
{
    return MemberDisplay::membersSubtitle(m_boardUsers.size(), m_boardEntitlement);
}

std::optional<QString> BoardSettingsModel::metadataDescription(const BoardUser& user) const
{
    return MemberDisplay::metadataDescription(user.grantedAt);
}

void BoardSettingsModel::presentMemberRemovalDialog(const BoardUser& user)
{
    if (m_removalInProgressUserId)
        return;
    // A copy, so the dialog still names this member if a refresh replaces the list while it is
    // open.
    m_memberPendingRemoval = user;
    m_showRemoveMemberDialog = true;
    emit changed();
}

void BoardSettingsModel::closeMemberRemovalDialog()
{
    m_memberPendingRemoval.reset();
    m_showRemoveMemberDialog = false;
    emit changed();
}

QCoro::Task<> BoardSettingsModel::confirmMemberRemoval()
{
    if (!m_memberPendingRemoval || !m_showRemoveMemberDialog)
        co_return; // closed meanwhile (another board, or cancelled)
    // Copied before closing, because closeMemberRemovalDialog empties the optional it comes from.
    const BoardUser member = *m_memberPendingRemoval;
    closeMemberRemovalDialog();
    co_await startMemberRemoval(member);
}

QCoro::Task<> BoardSettingsModel::startMemberRemoval(BoardUser user)
{
    // One removal at a time, even across boards, since a switch doesn't clear the marker.
    if (m_removalInProgressUserId)
        co_return;
    QPointer<BoardSettingsModel> self(this);
    BoardViewModel* boards = m_deps.boards;
    ModelContext* context = m_deps.context;
    // `m_board` may be another board by the time the service answers, so the removal and its error
    // handling keep to this copy.
    const Board board = m_board;
    m_removalInProgressUserId = user.userId;
    emit changed();
    std::exception_ptr failure;
    try {
        co_await boards->removeMember(user.userId, board, *context);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // The row is taken out by hand only while the same board is shown; the toast below appears
        // either way.
        if (self && self->m_board.id == board.id) {
            self->m_boardUsers.removeIf([&](const BoardUser& member) { return member.userId == user.userId; });
        }
        boards->showSuccessToast(QStringLiteral("Removed ") + user.email, 2.5);
    } else if (!co_await boards->handleBoardAccessError(failure, board.id, *context)) {
        boards->showErrorToast(errorDescription(failure), 4.0);
    }
    if (!self)
        co_return;
    self->m_removalInProgressUserId.reset();
    emit self->changed();
}

QCoro::Task<> BoardSettingsModel::changeOwnership(BoardUser user, QUuid boardId)
{
    // Confirmed on a board that is no longer shown: nothing to hand over.
    if (boardId != m_board.id)
        co_return;
    BoardViewModel* boards = m_deps.boards;
    ModelContext* context = m_deps.context;
    // Nothing is written to this model afterwards. It learns of a new owner through
    // onSelectedBoardChanged, where followOwnership moves the former owner off Advanced.
    const Board board = m_board;
    std::exception_ptr failure;
    try {
        co_await boards->transferOwnership(board, user.userId, *context);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !co_await boards->handleBoardAccessError(failure, board.id, *context))
        boards->showErrorToast(errorDescription(failure), 4.0);
}

// ---- Archive and delete -------------------------------------------------------------------

void BoardSettingsModel::archiveBoard(const QUuid& confirmedBoardId)
{
    if (confirmedBoardId != m_board.id)
        return;
    m_deps.boards->archiveBoard(m_board, *m_deps.context);
}

void BoardSettingsModel::unarchiveBoard(const QUuid& boardId)
{
    // An active board has nothing to undo. The id check drops a request made for a board that is
    // no longer shown.
    if (boardId != m_board.id || m_board.isActive)
        return;
    m_deps.boards->unarchiveBoard(m_board, *m_deps.context);
}

// The count includes this board: with two the deletion goes ahead and leaves one, with one nothing
// happens.
void BoardSettingsModel::deleteBoard(const QUuid& confirmedBoardId)
{
    if (confirmedBoardId != m_board.id)
        return;
    // The last board is never deleted from here.
    if (m_deps.boards->boards().size() < 2)
        return;
    m_deps.boards->deleteBoard(m_board, *m_deps.context);
}

} // namespace pellor

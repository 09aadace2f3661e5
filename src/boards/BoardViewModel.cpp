/*
 * Holds the in-memory board list, the selection and the sidebar indicators, and decides when item
 * requests and board syncs may run. List changes made here go through setBoards, which splits the
 * list into active and archived boards and then repairs the selection; setSelectedBoard writes the
 * selection back into the list, so the two copies agree. Operations and syncs are ordered by
 * places, numbers drawn from one growing serial. A waiting coroutine sleeps on the shared TurnEnds
 * object and tests its own condition again after each wake. Highlights and the quick capture
 * choice are written to the local store before their change signals go out.
 */
#include "boards/BoardViewModel.h"

#include <qcoro/qcorosignal.h>

#include "boards/ItemUpdateRequests.h"
#include "boards/TurnEnds.h"

#include "persistence/BackgroundStore.h"

#include "api/NetworkService.h"
#include "boards/ToastManager.h"
#include "persistence/Analytics.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalStore.h"
#include "persistence/LocalStoreKey.h"
#include "persistence/RevisionHighlightController.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pellor {

BoardViewModel::Dependencies BoardViewModel::Dependencies::shared()
{
    // The schedule and now members stay empty here, which makes the constructor fill in a QTimer
    // and the system's UTC clock.
    Dependencies dependencies;
    dependencies.network = &NetworkService::shared();
    dependencies.localStore = &LocalStore::shared();
    dependencies.revisionHighlightController = &RevisionHighlightController::shared();
    dependencies.toastManager = &ToastManager::shared();
    dependencies.track = [](AnalyticsEvent event, const QVariantMap& properties) {
        Analytics::shared().track(event, properties);
    };
    return dependencies;
}

BoardViewModel::BoardViewModel(const Dependencies& dependencies, QObject* parent)
    : QObject(parent)
    , m_selectedBoard(makePlaceholderBoard())
    , m_api(dependencies.network)
    , m_localStore(dependencies.localStore)
    , m_revisionHighlightController(dependencies.revisionHighlightController)
    , m_toastManager(dependencies.toastManager)
    , m_track(dependencies.track)
    , m_boardRepo(*dependencies.network)
    , m_schedule(dependencies.schedule)
    , m_now(dependencies.now)
    , m_turnEnds(std::make_shared<TurnEnds>())
{
    Q_ASSERT(m_api && m_localStore && m_revisionHighlightController && m_toastManager);
    if (!m_schedule) {
        m_schedule = [this](int milliseconds, std::function<void()> due) {
            // Dropped if the engine goes first.
            QTimer::singleShot(milliseconds, this, std::move(due));
        };
    }
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTimeUtc(); };
    m_isArchivedSectionCollapsed = m_localStore->value(LocalStoreKeys::archivedCollapsed());
    m_quickCaptureBoardId = m_localStore->value(LocalStoreKeys::quickCaptureBoardId());
}

BoardViewModel::~BoardViewModel()
{
    // Requests waiting for a sync learn that there is nobody left to send them.
    m_turnEnds->notify();
}

Board BoardViewModel::makePlaceholderBoard()
{
    // The fresh random id matches no listed board, so repairSelection swaps the placeholder out as
    // soon as a list with any board arrives. Being marked as not synced, it takes the local branch
    // of checkRevisionHighlight.
    Board board;
    board.id = QUuid::createUuid();
    board.name = QStringLiteral("Placeholder");
    board.createdAt = QDateTime::currentDateTimeUtc();
    board.updatedAt = board.createdAt;
    board.syncWithServer = false;
    board.createdBy = QStringLiteral("n/a");
    board.isActive = true;
    board.revision = 0;
    return board;
}

QString BoardViewModel::storageName(bool syncWithServer)
{
    return syncWithServer ? QStringLiteral("cloud") : QStringLiteral("local");
}

// ---- Published state --------------------------------------------------------

void BoardViewModel::setBoards(QList<Board> boards)
{
    // This can call itself: rebuildBoardLists repairs the selection, setSelectedBoard copies the
    // new selection back into the list, and that ends here again. The second pass finds the
    // selection listed and stops, so the nesting ends, but observers may get the list signals
    // twice for one change.
    m_boards = std::move(boards);
    emit boardsChanged();
    rebuildBoardLists();
}

void BoardViewModel::setSelectedBoard(const Board& board)
{
    // The selection is stored first, because the copy back into the list reads m_selectedBoard. A
    // board that is not listed is only selected; it is not added to the list.
    m_selectedBoard = board;
    emit selectedBoardChanged();
    syncSelectedBoardIntoBoards();
}

void BoardViewModel::setSearchQuery(const QString& query)
{
    if (m_searchQuery == query)
        return;
    m_searchQuery = query;
    emit searchQueryChanged();
}

void BoardViewModel::setQuickCaptureBoardId(const std::optional<QUuid>& boardId)
{
    m_quickCaptureBoardId = boardId;
    m_localStore->set(m_quickCaptureBoardId, LocalStoreKeys::quickCaptureBoardId());
    emit quickCaptureBoardIdChanged();
}

void BoardViewModel::setHighlightedBoards(QSet<QUuid> boards)
{
    m_highlightedBoards = std::move(boards);
    m_localStore->set(m_highlightedBoards, LocalStoreKeys::highlightedBoards());
    emit highlightedBoardsChanged();
}

void BoardViewModel::insertHighlight(const QUuid& boardId)
{
    // A board already highlighted causes neither a store write nor a signal.
    if (m_highlightedBoards.contains(boardId))
        return;
    m_highlightedBoards.insert(boardId);
    m_localStore->set(m_highlightedBoards, LocalStoreKeys::highlightedBoards());
    emit highlightedBoardsChanged();
}

void BoardViewModel::setSyncing(const QUuid& boardId, bool syncing)
{
    // Leaves when the board is already in the wanted state, so a repeated call sends no signal and
    // wakes nobody.
    if (syncing == m_syncingBoards.contains(boardId))
        return;
    if (syncing)
        m_syncingBoards.insert(boardId);
    else
        m_syncingBoards.remove(boardId);
    emit syncingBoardsChanged();
    // Only the end of a sync can let a waiting request go on, so a start wakes nobody.
    if (!syncing)
        m_turnEnds->notify();
}

void BoardViewModel::noteBoardRenamedHere(const QUuid& boardId)
{
    ++m_boardRenames[boardId];
}

quint64 BoardViewModel::takePlace(const QList<QUuid>& boardIds)
{
    // The serial grows before use, so the first place is 1 and a lower number always means an
    // earlier arrival.
    const quint64 place = ++m_turnSerial;
    // Places are counted per board because a list may name a board twice: for boards A and A with
    // place 7, the count for A becomes 2, and leavePlace brings it back to 0 by walking the same
    // list.
    for (const QUuid& boardId : boardIds)
        ++m_placesHeld[boardId][place];
    return place;
}

// Must get the same list that takePlace got, or counts stay behind and later syncs keep seeing a
// held place. Unknown boards and places are skipped.
void BoardViewModel::leavePlace(quint64 place, const QList<QUuid>& boardIds)
{
    for (const QUuid& boardId : boardIds) {
        const auto board = m_placesHeld.find(boardId);
        if (board == m_placesHeld.end())
            continue;
        const auto held = board->find(place);
        if (held != board->end() && --*held <= 0)
            board->erase(held);
        // Boards without held places are dropped, so the map does not grow with every board ever
        // waited for.
        if (board->isEmpty())
            m_placesHeld.erase(board);
    }
    // A sync that waits behind the place may start now.
    m_turnEnds->notify();
}

bool BoardViewModel::syncRunsBefore(const QUuid& boardId, quint64 place) const
{
    // Strictly earlier: a sync at place 4 holds back an operation at place 5, but one at place 6
    // does not. A running sync without a recorded place reads as 0 and so comes before every
    // operation.
    return m_syncingBoards.contains(boardId) && m_syncPlaces.value(boardId) < place;
}

bool BoardViewModel::placeHeldBefore(const QUuid& boardId, quint64 place, std::optional<quint64> own) const
{
    const auto board = m_placesHeld.constFind(boardId);
    if (board == m_placesHeld.cend())
        return false;
    // The map is sorted by place, so the loop can stop at the first one that is not earlier. With
    // 3 and 5 held, place 8 and own place 3, the 3 is skipped and the 5 gives true. An empty `own`
    // equals no key, so then every earlier place counts.
    for (auto held = board->cbegin(); held != board->cend() && held.key() < place; ++held) {
        if (held.key() != own)
            return true;
    }
    return false;
}

// The place is taken for m_boardIds, not for the parameter, which has been moved from by then.
// This relies on m_boardIds being declared before m_place in the class.
BoardViewModel::TurnPlace::TurnPlace(BoardViewModel* engine, QList<QUuid> boardIds)
    : m_engine(engine)
    , m_boardIds(std::move(boardIds))
    , m_place(engine->takePlace(m_boardIds))
{
}

BoardViewModel::TurnPlace::~TurnPlace()
{
    leave();
}

void BoardViewModel::TurnPlace::leave()
{
    // An explicit leave followed by the destructor gives the place back once. The guarded pointer
    // covers a coroutine that ends after the engine has gone.
    if (m_engine && !m_left)
        m_engine->leavePlace(m_place, m_boardIds);
    m_left = true;
}

QCoro::Task<bool> BoardViewModel::waitForSyncsOf(QList<QUuid> boardIds, std::optional<quint64> heldPlace)
{
    // A sign-out waits for the operation as for one whose request is out;
    // one that holds its place (a move) counts itself from the drop.
    std::optional<OperationInFlight> waiting;
    // Both the in-flight count and the place taken below are optional objects, so they last
    // exactly as long as this wait and end with it, also when the engine has gone. A caller that
    // passes its place keeps both duties itself.
    if (!heldPlace)
        waiting.emplace(this);
    const QPointer<BoardViewModel> self(this);
    const std::shared_ptr<TurnEnds> ends = m_turnEnds;
    // First come, first served: the operation waits for the syncs of its
    // boards that were running, or waiting for their turn, when it came;
    // a sync that starts later waits for it.
    std::optional<TurnPlace> ownPlace;
    if (!heldPlace)
        ownPlace.emplace(this, boardIds);
    const quint64 place = heldPlace ? *heldPlace : ownPlace->place();
    const auto syncRuns = [&] {
        return std::any_of(boardIds.cbegin(), boardIds.cend(),
                           [&](const QUuid& boardId) { return syncRunsBefore(boardId, place); });
    };
    // The pointer is tested before syncRuns, which reads members of the engine. A wake may concern
    // another board, a left place or an ended item request, so the condition is tested each time.
    // The local shared pointer keeps the object waited on alive without the engine.
    while (self && syncRuns())
        co_await ends->next();
    co_return bool(self);
}

// A result with a value means the request is counted in m_itemRequestsOut, and the caller owes one
// endItemRequest. An empty result means nothing was counted and nothing is owed.
QCoro::Task<std::optional<bool>> BoardViewModel::waitForTurnToSend(QUuid boardId, QUuid itemId, ItemFields changed)
{
    // A move of the item on its way counts as its request: the change goes
    // once it has ended, to where it took the item.
    const auto waits = [&](quint64 place) {
        return syncRunsBefore(boardId, place) || m_itemRequestsOut.contains(itemId) || m_movesUnderway.contains(itemId);
    };
    // Asks with the number the next place would get, without taking one. With the serial at 4 and
    // a sync of the board at place 3, 3 is below 5 and the change waits. Nothing suspends before
    // the place is taken below, so it gets that same number. When there is no need to wait, no
    // place is taken at all.
    const bool waited = waits(m_turnSerial + 1);
    if (waited) {
        const QPointer<BoardViewModel> self(this);
        // Remembered so that a sign-out during the wait can be told from a normal wake.
        const quint64 session = m_signOutCount;
        const std::shared_ptr<TurnEnds> ends = m_turnEnds;
        // Holds its place until its request is out: a sync of the board
        // that starts meanwhile waits for it.
        TurnPlace place(this, {boardId});
        noteAwaitingTurn(itemId, changed, false);
        while (self && waits(place.place()))
            co_await ends->next();
        if (!self)
            co_return std::nullopt;
        // Undoes noteAwaitingTurn before the sign-out test, so the count is balanced on both ways
        // out. It comes after the engine test because it touches members.
        stopAwaitingTurn(itemId, false);
        if (session != m_signOutCount)
            co_return std::nullopt; // the item left with the account's boards: nothing is sent
    }
    // Taken before anything else runs: a change woken with this one waits on.
    ++m_itemRequestsOut[itemId];
    co_return waited;
}

void BoardViewModel::noteAwaitingTurn(const QUuid& itemId, ItemFields fields, bool moveOffTheCloud)
{
    AwaitingTurn& awaiting = m_changesAwaitingTurn[itemId];
    ++awaiting.operations;
    if (moveOffTheCloud)
        ++awaiting.movesOffTheCloud;
    // The fields only grow while any operation of the item waits. When one of two waiting changes
    // goes, its fields stay in the union until the second goes too and the entry is erased.
    awaiting.fields = awaiting.fields.united(fields);
}

// `moveOffTheCloud` must be the value given to noteAwaitingTurn, or the two counts drift apart. A
// missing entry is accepted and nothing is counted.
void BoardViewModel::stopAwaitingTurn(const QUuid& itemId, bool moveOffTheCloud)
{
    const auto awaiting = m_changesAwaitingTurn.find(itemId);
    if (awaiting == m_changesAwaitingTurn.end())
        return;
    if (moveOffTheCloud)
        --awaiting->movesOffTheCloud;
    if (--awaiting->operations == 0)
        m_changesAwaitingTurn.erase(awaiting);
}

std::optional<QUuid> BoardViewModel::cloudBoardMovedTo(const LocalItem& row, const QUuid& boardId) const
{
    if (row.boardId == boardId || row.deletedAt)
        return std::nullopt;
    const std::optional<Board> movedTo = board(row.boardId);
    // The target must be held in memory to be known as a cloud board; a row moved to a local or
    // unknown board gives none.
    if (!movedTo || !movedTo->syncWithServer)
        return std::nullopt;
    return movedTo->id;
}

void BoardViewModel::endItemRequest(const QUuid& itemId)
{
    const auto out = m_itemRequestsOut.find(itemId);
    // The entry goes at zero because waitForTurnToSend tests only whether the item is present.
    // With two requests out, the first end leaves 1 and later changes go on waiting.
    if (out != m_itemRequestsOut.end() && --*out == 0)
        m_itemRequestsOut.erase(out);
    m_turnEnds->notify();
}

std::optional<BoardViewModel::BoardRefreshState> BoardViewModel::refreshState(const QUuid& boardId) const
{
    const auto found = m_boardRefreshStates.constFind(boardId);
    if (found == m_boardRefreshStates.constEnd())
        return std::nullopt;
    return *found;
}

// ---- Upsert, lookup and selection -------------------------------------------

void BoardViewModel::upsertBoard(const Board& board, std::optional<qint64> revision)
{
    Board copy = board;
    if (revision)
        copy.revision = *revision;
    // Operations hand over the revision the service gave their own change:
    // noted for every board, so a later check of it knows the revision is
    // this computer's, shown or not.
    if (revision && copy.syncWithServer)
        m_revisionHighlightController->noteOwnRevision(copy.id, *revision);

    // The change is made on a copy and handed over whole, so the list and the split lists derived
    // from it are replaced by setBoards in one step.
    QList<Board> boards = m_boards;
    const auto found = std::find_if(boards.begin(), boards.end(), [&](const Board& b) { return b.id == copy.id; });
    if (found != boards.end())
        *found = copy;
    else
        boards.append(copy);
    setBoards(std::move(boards));

    // Tested after setBoards, which may just have selected this very board through
    // repairSelection. Without this step the selection would keep its old copy, and the next
    // syncSelectedBoardIntoBoards would write that over the new entry.
    if (m_selectedBoard.id == copy.id) {
        setSelectedBoard(copy);
        checkRevisionHighlight(revision);
    }
}

void BoardViewModel::syncSelectedBoardIntoBoards()
{
    // When the selection is not listed, the search ends at cend and the index equals the size,
    // which the next test catches.
    const auto index = std::find_if(m_boards.cbegin(), m_boards.cend(),
                                    [&](const Board& b) { return b.id == m_selectedBoard.id; })
                       - m_boards.cbegin();
    if (index >= m_boards.size())
        return;
    QList<Board> boards = m_boards;
    boards[index] = m_selectedBoard;
    setBoards(std::move(boards));
}

std::optional<Board> BoardViewModel::board(const QUuid& boardId) const
{
    for (const Board& board : m_boards) {
        if (board.id == boardId)
            return board;
    }
    if (m_selectedBoard.id == boardId)
        return m_selectedBoard;
    return std::nullopt;
}

void BoardViewModel::removeBoardsWithId(const QUuid& boardId)
{
    QList<Board> boards = m_boards;
    boards.removeIf([&](const Board& b) { return b.id == boardId; });
    // The size differs only if something was removed. setBoards then also picks another selection
    // if the removed board was the selected one and others remain.
    if (boards.size() != m_boards.size())
        setBoards(std::move(boards));
}

void BoardViewModel::rebuildBoardLists()
{
    QList<Board> displayed;
    QList<Board> archived;
    for (const Board& board : std::as_const(m_boards))
        (board.isActive ? displayed : archived).append(board);
    m_displayedBoards = std::move(displayed);
    m_archivedBoards = std::move(archived);
    emit displayedBoardsChanged();
    emit archivedBoardsChanged();

    // Runs last because it chooses from the two lists just filled.
    repairSelection();
}

void BoardViewModel::repairSelection()
{
    // Only a selection that is no longer listed is replaced, and with nothing
    // listed at all the selection stays (the placeholder, or a removed board).
    const bool selectionListed = std::any_of(m_boards.cbegin(), m_boards.cend(),
                                             [&](const Board& b) { return b.id == m_selectedBoard.id; });
    if (selectionListed)
        return;
    const Board* candidate = !m_displayedBoards.isEmpty() ? &m_displayedBoards.first()
                             : !m_archivedBoards.isEmpty() ? &m_archivedBoards.first()
                                                           : nullptr;
    // Passes a copy: the call rebuilds the displayed and archived lists, and the candidate points
    // into one of them.
    if (candidate && candidate->id != m_selectedBoard.id)
        setSelectedBoard(Board(*candidate));
}

void BoardViewModel::ensureValidSelection()
{
    // repairSelection may change the selection without touching the refresh flag, so the flag is
    // worked out again afterwards.
    repairSelection();
    updateShouldHighlightRefresh();
}

// ---- Highlights ---------------------------------------------------------------

void BoardViewModel::updateShouldHighlightRefresh()
{
    const bool highlight = m_highlightedBoards.contains(m_selectedBoard.id);
    if (highlight == m_shouldHighlightRefresh)
        return;
    m_shouldHighlightRefresh = highlight;
    emit shouldHighlightRefreshChanged();
}

void BoardViewModel::clearHighlight(const QUuid& boardId)
{
    if (m_highlightedBoards.remove(boardId)) {
        m_localStore->set(m_highlightedBoards, LocalStoreKeys::highlightedBoards());
        emit highlightedBoardsChanged();
    }
    // The flag describes the selected board only, so clearing another board's highlight leaves it
    // alone.
    if (boardId == m_selectedBoard.id)
        updateShouldHighlightRefresh();
}

void BoardViewModel::checkRevisionHighlight(std::optional<qint64> revision)
{
    const QUuid boardId = m_selectedBoard.id;
    // A local board has no revisions to compare, so a highlight left on it is dropped.
    if (!m_selectedBoard.syncWithServer) {
        clearHighlight(boardId);
        return;
    }
    switch (m_revisionHighlightController->checkRevision(boardId, revision)) {
    case RevisionCheckResult::inStep:
        // clearHighlight updates the refresh flag itself, as this is the selected board.
        // insertHighlight does not, which is why the gap case goes on to the call at the end.
        clearHighlight(boardId);
        return;
    case RevisionCheckResult::gap:
        insertHighlight(boardId);
        break;
    // Without a revision nothing was learned, so an existing highlight stays as it is.
    case RevisionCheckResult::noRevision:
        break;
    }
    updateShouldHighlightRefresh();
}

void BoardViewModel::flashItem(const QUuid& itemId)
{
    // Two writes, so observers see a change even when the same item flashes twice.
    m_recentlyUpdatedItemId.reset();
    emit recentlyUpdatedItemIdChanged();
    m_recentlyUpdatedItemId = itemId;
    emit recentlyUpdatedItemIdChanged();
}

// ---- Quick capture --------------------------------------------------------------

std::optional<Board> BoardViewModel::quickCaptureBoard() const
{
    if (!m_quickCaptureBoardId)
        return std::nullopt;
    // The selected copy comes first, and it also serves a board that is selected but not listed.
    if (m_selectedBoard.id == *m_quickCaptureBoardId)
        return m_selectedBoard;
    for (const Board& board : m_boards) {
        if (board.id == *m_quickCaptureBoardId)
            return board;
    }
    return std::nullopt;
}

void BoardViewModel::setQuickCaptureBoard(const std::optional<Board>& board)
{
    const std::optional<QUuid> boardId = board ? std::optional<QUuid>(board->id) : std::nullopt;
    // Choosing the same board again, or clearing an empty choice, writes nothing to the store.
    if (boardId == m_quickCaptureBoardId)
        return;
    setQuickCaptureBoardId(boardId);
}

bool BoardViewModel::isQuickCaptureBoard(const QUuid& boardId) const
{
    return m_quickCaptureBoardId && *m_quickCaptureBoardId == boardId;
}

void BoardViewModel::validateQuickCaptureBoard(const QList<Board>& boardsOnThisComputer)
{
    if (!m_quickCaptureBoardId)
        return;
    const QUuid boardId = *m_quickCaptureBoardId;
    const bool known = m_selectedBoard.id == boardId
                       || std::any_of(boardsOnThisComputer.cbegin(), boardsOnThisComputer.cend(),
                                      [&](const Board& b) { return b.id == boardId; });
    if (!known)
        setQuickCaptureBoardId(std::nullopt);
}

// ---- Refresh indicator ------------------------------------------------------------

void BoardViewModel::setRefreshState(std::optional<BoardRefreshState> state, const QUuid& boardId,
                                     std::optional<double> resetAfterSeconds)
{
    if (state)
        m_boardRefreshStates.insert(boardId, *state);
    else
        m_boardRefreshStates.remove(boardId);
    emit boardRefreshStatesChanged();

    // Whatever reset was pending belongs to the state just replaced.
    m_refreshStateResets.remove(boardId);
    if (!state || !resetAfterSeconds)
        return;

    // Seconds become whole milliseconds, so 1.5 gives 1500. Negative delays become 0, and very
    // long ones stop at the largest int, since converting a larger double to int is undefined.
    const double milliseconds = std::clamp(std::round(*resetAfterSeconds * 1000.0), 0.0,
                                           double(std::numeric_limits<int>::max()));
    // Numbers start at 1, so a cancelled reset, whose missing entry reads as 0, can never match.
    // If a state with a reset is replaced before the delay is over, its entry is gone and the old
    // timer does nothing.
    const quint64 reset = ++m_refreshStateResetSerial;
    m_refreshStateResets.insert(boardId, reset);
    const BoardRefreshState startedWith = *state;
    QPointer<BoardViewModel> self(this);
    // The callback holds a guarded pointer because a schedule passed in from outside may run it
    // after the engine has gone.
    m_schedule(int(milliseconds), [self, boardId, reset, startedWith] {
        if (!self || self->m_refreshStateResets.value(boardId) != reset)
            return;
        self->m_refreshStateResets.remove(boardId);
        // A state set after this reset was started stays.
        const auto current = self->m_boardRefreshStates.constFind(boardId);
        // Comparing the state as well matters when a handler of the signal above sets another
        // state: this call then still registers its reset, which must not clear the handler's
        // state.
        if (current != self->m_boardRefreshStates.constEnd() && *current == startedWith) {
            self->m_boardRefreshStates.erase(current);
            emit self->boardRefreshStatesChanged();
        }
    });
}

// ---- Item writes and unacknowledged changes ------------------------------------------

BoardViewModel::OperationInFlight::OperationInFlight(BoardViewModel* engine)
    : m_engine(engine)
{
    ++engine->m_itemOperationsInFlight;
    emit engine->itemOperationsInFlightChanged();
}

BoardViewModel::OperationInFlight::~OperationInFlight()
{
    if (!m_engine)
        return;
    --m_engine->m_itemOperationsInFlight;
    emit m_engine->itemOperationsInFlightChanged();
    // The pointer is tested again because a handler of the previous signal may have destroyed the
    // engine. Going from 2 to 1 announces only the changed count; going from 1 to 0 also announces
    // that all have settled.
    if (m_engine && m_engine->m_itemOperationsInFlight == 0)
        emit m_engine->itemOperationsSettled();
}

QCoro::Task<> BoardViewModel::waitForItemOperations()
{
    const QPointer<BoardViewModel> self(this);
    // A loop, because another operation may have begun by the time this coroutine resumes after
    // the signal.
    while (self && m_itemOperationsInFlight > 0)
        co_await qCoro(this, &BoardViewModel::itemOperationsSettled);
}

void BoardViewModel::noteItemWritten(const QUuid& itemId)
{
    m_itemWrites->note(itemId);
}

void BoardViewModel::noteUnacknowledgedWrite(const UpdateItemRequest& request, const Item& sent, const Item& held,
                                             ModelContext& context)
{
    // A store that cannot take the note only costs the later change its
    // protection; the operation itself goes on.
    try {
        // Both the sent and the held item are kept, with the fields the request carried. A failure
        // here is swallowed, and the revision is still noted below for the board the item was sent
        // to.
        LocalDataService::noteUnansweredWrite(UnansweredWrite{ItemUpdateRequests::carriedFields(request),
                                                              LocalItem::fromItem(sent), LocalItem::fromItem(held)},
                                              context);
    } catch (const std::exception&) {
    }
    // The change took a revision of the board if it was applied: one of
    // this computer's, not a sign that someone else changed the board.
    m_revisionHighlightController->noteOwnUnnumberedRevision(sent.boardId);
}

// Best effort like the noting: a store failure is swallowed, the note may then remain, and the
// caller goes on.
void BoardViewModel::forgetUnacknowledgedWrite(const QUuid& itemId, ModelContext& context)
{
    try {
        LocalDataService::forgetUnansweredWrites(itemId, context);
    } catch (const std::exception&) {
    }
}

// ---- Toasts -------------------------------------------------------------------------

void BoardViewModel::showSuccessToast(const QString& message, double durationSeconds)
{
    showToast(message, ToastType::Success, durationSeconds);
}

void BoardViewModel::showInfoToast(const QString& message, double durationSeconds)
{
    showToast(message, ToastType::Info, durationSeconds);
}

void BoardViewModel::showErrorToast(const QString& message, double durationSeconds)
{
    showToast(message, ToastType::Error, durationSeconds);
}

void BoardViewModel::showToast(const QString& message, ToastType type, double durationSeconds)
{
    m_toastManager->show(message, type, durationSeconds);
}

void BoardViewModel::track(AnalyticsEvent event, const QVariantMap& properties)
{
    // Calling an empty std::function would throw, so without a tracker the event is dropped.
    if (m_track)
        m_track(event, properties);
}

} // namespace pellor

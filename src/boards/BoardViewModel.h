#pragma once

#include "api/BoardRepository.h"
#include "boards/ItemFieldMerge.h"
#include "boards/ItemWriteLog.h"
#include "boards/ToastType.h"
#include "model/Board.h"
#include "model/BoardDetails.h"
#include "model/Item.h"
#include "model/ItemStatus.h"
#include "model/ItemTransfer.h"
#include "persistence/AnalyticsEvent.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalItem.h"
#include "persistence/PendingMove.h"
#include "persistence/UnansweredWrite.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace pellor {

class BackgroundStore;
class LocalStore;
class ModelContext;
class NetworkService;
class RevisionHighlightController;
class TurnEnds;
class SyncUpload;
class ToastManager;

// The application's central state: every board known on this computer, the
// selected board, the indicators the sidebar and workspace show, and every
// board and item operation. Local boards change only the store; cloud boards
// go to the service first. Everything runs on the main thread; operations that
// call the service are coroutines that look their board up again after each
// await, because the board may have changed or gone meanwhile.
//
// The operations live in several files, one per concern:
//   BoardViewModel.cpp            state, upsert, lookup, highlights, quick capture, toasts
//   BoardViewModel+Access.cpp     revoked boards
//   BoardViewModel+Boards.cpp     select, description, details, delete, archive
//   BoardViewModel+Loading.cpp    loading boards and items, selection repair, local boards
//   BoardViewModel+Sync.cpp       incremental sync of one cloud board
//   BoardViewModel+Refresh.cpp    board list refresh, sync of all boards, sign-out clean-up
//   BoardViewModel+WriteAhead.cpp the steps every item change of a cloud board shares
//   BoardViewModel+CloudMove.cpp  moves between cloud boards, and those a sync finishes
// Item operations and cloud board creation/membership add their own files.
class BoardViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<pellor::Board> boards READ boards NOTIFY boardsChanged)
    Q_PROPERTY(pellor::Board selectedBoard READ selectedBoard WRITE setSelectedBoard NOTIFY selectedBoardChanged)
    Q_PROPERTY(QSet<QUuid> highlightedBoards READ highlightedBoards NOTIFY highlightedBoardsChanged)
    Q_PROPERTY(std::optional<QUuid> recentlyUpdatedItemId READ recentlyUpdatedItemId NOTIFY recentlyUpdatedItemIdChanged)
    Q_PROPERTY(bool shouldHighlightRefresh READ shouldHighlightRefresh NOTIFY shouldHighlightRefreshChanged)
    Q_PROPERTY(QSet<QUuid> syncingBoards READ syncingBoards NOTIFY syncingBoardsChanged)
    Q_PROPERTY(QList<pellor::Board> displayedBoards READ displayedBoards NOTIFY displayedBoardsChanged)
    Q_PROPERTY(QList<pellor::Board> archivedBoards READ archivedBoards NOTIFY archivedBoardsChanged)
    Q_PROPERTY(bool isArchivedSectionCollapsed READ isArchivedSectionCollapsed CONSTANT)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(std::optional<QUuid> quickCaptureBoardId READ quickCaptureBoardId NOTIFY quickCaptureBoardIdChanged)

public:
    // The refresh indicator of one board row.
    enum class BoardRefreshState { refreshing, success, failure };
    Q_ENUM(BoardRefreshState)

    // What the engine works with. The application passes the shared
    // instances; tests pass their own (a client aimed at the fake service,
    // settings over a temporary file, their own toast manager).
    struct Dependencies {
        NetworkService* network = nullptr;
        LocalStore* localStore = nullptr;
        RevisionHighlightController* revisionHighlightController = nullptr;
        ToastManager* toastManager = nullptr;
        // Receives each analytics event with its properties; empty: nothing is tracked.
        std::function<void(AnalyticsEvent event, const QVariantMap& properties)> track;
        // Runs `due` once, `milliseconds` from now, on the main thread: the
        // engine's timers (the resets of the refresh indicators). Empty: a
        // timer of the engine's own; tests pass a clock they advance.
        std::function<void(int milliseconds, std::function<void()> due)> schedule;
        // The time the engine stamps archive dates with. Empty: the system's clock.
        std::function<QDateTime()> now;

        // The application's shared instances, analytics included.
        static Dependencies shared();
    };

    explicit BoardViewModel(const Dependencies& dependencies, QObject* parent = nullptr);
    ~BoardViewModel() override;

    // ---- Published state ---------------------------------------------------

    const QList<Board>& boards() const { return m_boards; }
    const Board& selectedBoard() const { return m_selectedBoard; }
    // Views that edit the selected board (description panel, board settings)
    // write it here; the change is copied back into `boards`.
    void setSelectedBoard(const Board& board);
    const QSet<QUuid>& highlightedBoards() const { return m_highlightedBoards; }
    const std::optional<QUuid>& recentlyUpdatedItemId() const { return m_recentlyUpdatedItemId; }
    bool shouldHighlightRefresh() const { return m_shouldHighlightRefresh; }
    const QSet<QUuid>& syncingBoards() const { return m_syncingBoards; }
    const QHash<QUuid, BoardRefreshState>& boardRefreshStates() const { return m_boardRefreshStates; }
    std::optional<BoardRefreshState> refreshState(const QUuid& boardId) const;
    const QList<Board>& displayedBoards() const { return m_displayedBoards; }
    const QList<Board>& archivedBoards() const { return m_archivedBoards; }
    bool isArchivedSectionCollapsed() const { return m_isArchivedSectionCollapsed; }
    const QString& searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString& query);
    const std::optional<QUuid>& quickCaptureBoardId() const { return m_quickCaptureBoardId; }

    // The repository the board settings window uses for renaming and invitations.
    const BoardRepository& boardRepository() const { return m_boardRepo; }
    // The user renamed the board here: a sync whose answer was on its way
    // meanwhile knows only the name it had before, and keeps the new one.
    void noteBoardRenamedHere(const QUuid& boardId);

    // ---- Upsert, lookup and selection ----------------------------------------

    // The one way operations put a changed or new board into memory: replaced
    // in place when known, appended otherwise. When it is the selected board
    // the selection follows and the revision check runs.
    void upsertBoard(const Board& board, std::optional<qint64> revision = std::nullopt);
    void syncSelectedBoardIntoBoards();
    // The current copy of a board: from `boards`, else the selection, else none.
    std::optional<Board> board(const QUuid& boardId) const;
    void rebuildBoardLists();
    // A selection still listed stays; otherwise the first active board, else
    // the first archived one; with no board at all the selection stays.
    void ensureValidSelection();

    // ---- Highlights of boards changed on the service ------------------------

    void clearHighlight(const QUuid& boardId);
    void updateShouldHighlightRefresh();
    void checkRevisionHighlight(std::optional<qint64> revision);
    void flashItem(const QUuid& itemId);

    // ---- Quick capture -------------------------------------------------------

    std::optional<Board> quickCaptureBoard() const;
    void setQuickCaptureBoard(const std::optional<Board>& board);
    bool isQuickCaptureBoard(const QUuid& boardId) const;
    // Forgets the choice when its board is not among `boardsOnThisComputer`
    // (nor selected). Given only lists that hold every board this computer
    // keeps: a list still waiting for the cloud boards must not lose it.
    void validateQuickCaptureBoard(const QList<Board>& boardsOnThisComputer);

    // ---- Refresh indicator ---------------------------------------------------

    // Sets (or with no state removes) a board's indicator; a delay clears the
    // state after that many seconds unless another state was set meanwhile.
    void setRefreshState(std::optional<BoardRefreshState> state, const QUuid& boardId,
                         std::optional<double> resetAfterSeconds = std::nullopt);

    // ---- Toasts --------------------------------------------------------------

    void showSuccessToast(const QString& message, double durationSeconds);
    void showInfoToast(const QString& message, double durationSeconds);
    void showErrorToast(const QString& message, double durationSeconds);
    void showToast(const QString& message, ToastType type, double durationSeconds);

    // ---- Revoked boards --------------------------------------------------------

    // True when the failure was a revoked access ("BOARD_ACCESS_DENIED"); the
    // board has then been removed from this computer with its own notice.
    QCoro::Task<bool> handleBoardAccessError(std::exception_ptr error, QUuid boardId, ModelContext& context);
    QCoro::Task<> handleRevokedBoard(QUuid boardId, ModelContext& context);
    // The notice that names the boards taken away from this user.
    static QString revokedBoardsNotice(const QStringList& boardNames);

    // ---- Board-level operations ------------------------------------------------

    QCoro::Task<> selectBoard(Board board, ModelContext& context);
    QCoro::Task<> updateBoardInfo(Board board, ModelContext& context);
    // Throws the service's error; the callers decide what to show.
    QCoro::Task<BoardDetails> loadBoardDetails(QUuid boardId);
    QCoro::Task<> deleteBoard(Board board, ModelContext& context);
    QCoro::Task<> archiveBoard(Board board, ModelContext& context);
    // Brings an archived board back to the board list.
    QCoro::Task<> unarchiveBoard(Board board, ModelContext& context);

    // ---- Loading from the store --------------------------------------------------
    // No service calls here, so these run in one piece.

    // Fills the list from the store; cloud boards are left out while nobody is
    // signed in. False when the store could not be read: the list is then
    // left as it was, and callers must not take it for an empty store.
    bool loadBoards(ModelContext& context, bool isLoggedIn);
    QList<Board> makeBoards(const QList<Board>& storedBoards, ModelContext& context);
    // The start-up's first look, before `loadBoards`: every board listed, but
    // only the one that will be shown read with its items (the preferred
    // board when listed, else the one the selection repair picks) and
    // selected. The full load that follows replaces it all. False when the
    // store could not be read.
    bool loadBoardsShowing(const std::optional<QUuid>& preferredId, ModelContext& context, bool isLoggedIn);
    // The held board (listed or selected) with its items read again; none when
    // no such board is held.
    std::optional<Board> loadItems(const QUuid& boardId, ModelContext& context);
    Board loadItemsInto(Board board, ModelContext& context);
    // A new local board, listed and announced once the store has it; when the
    // store refuses it nothing is listed, the error is shown, and `failure`
    // says why for the form the name was typed in.
    struct LocalBoardCreation {
        std::optional<Board> board;
        QString failure;
    };
    LocalBoardCreation createLocalBoard(const QString& name, ModelContext& context);

    // ---- Sync ------------------------------------------------------------------

    // Uploads the board's unsynced items and applies what changed on the
    // service since its checkpoint. False when refused (already running) or failed.
    // A change of an item the service no longer holds on the board follows
    // it: the user's other cloud boards are synced to find where it went.
    QCoro::Task<bool> syncBoard(Board board, ModelContext& context, bool showToast);

    // ---- Whole board list --------------------------------------------------------

    // Brings the stored cloud boards in line with the service's list. False
    // when it failed (then nothing was created or removed).
    QCoro::Task<bool> refreshAllBoards(ModelContext& context, bool showToast);
    QCoro::Task<> syncAllCloudBoards(ModelContext& context, bool isActive);
    QCoro::Task<> clearCloudDataAfterSignOut(ModelContext& context);
    // Changes to cloud boards that have not reached the server: their
    // unsynced items and the moves between them the service has not
    // confirmed (a store that cannot be read counts as holding some).
    int unsyncedCloudChangeCount(ModelContext& context) const;
    // Of those, the moves between a local and a cloud board whose item stays
    // on this computer's local board whatever becomes of the cloud board's
    // rows: a move off the cloud whose removal there has not gone up, and a
    // move onto it the service has not confirmed. None when the store
    // cannot be read.
    int unsyncedMovesKeptHereCount(ModelContext& context) const;
    // Syncs, without toasts, every cloud board that holds unsynced changes;
    // gives how many changes are still unsynced afterwards.
    QCoro::Task<int> uploadUnsyncedCloudChanges(ModelContext& context);
    // The clean-up without its toast: every cloud board with its items,
    // checkpoints, highlights and the record of whose data it was. False
    // when the store kept the boards: their record and checkpoints then stay
    // too, so the next clear tries again.
    QCoro::Task<bool> clearCloudData(ModelContext& context);

    // ---- Cloud board creation, joining and membership ------------------------------
    // Each goes to the service first and changes this computer only after it
    // succeeded; a failure is thrown back to the caller (creating also shows
    // an error toast; member changes first remove a revoked board).

    QCoro::Task<> createCloudBoard(QString name, ModelContext& context);
    // A board that is already stored takes the service's values and is selected.
    QCoro::Task<> joinBoard(QString code, ModelContext& context);
    QCoro::Task<> removeMember(QUuid userId, Board board, ModelContext& context);
    QCoro::Task<> transferOwnership(Board board, QUuid newOwnerId, ModelContext& context);

    // ---- Item operations -------------------------------------------------------------
    // A local board changes the store and memory only. A change of a cloud
    // board is written down, waiting for upload, before its request leaves,
    // so the next sync carries whatever the app ending or the store refusing
    // cut off; nothing is sent that the store refused. Add, edit, delete and
    // archive keep a change the service could not take on this computer for
    // the next sync; each reports itself through a toast and lets no error
    // escape.

    // What a status change or a move tells its caller to show.
    struct MoveResult {
        QString message;
        bool isError = false;
    };

    // True when the item is kept: this computer stored it, or the service
    // has it and the board's next sync brings it. False leaves what the user
    // typed with the caller.
    QCoro::Task<bool> addItem(Item item, Board board, ModelContext& context);
    // Works on the selected board; no toast of its own.
    QCoro::Task<MoveResult> changeItemStatus(Item item, ItemStatus status, ModelContext& context);
    // True when the edit is kept (stored here, or taken by the service).
    QCoro::Task<bool> updateItem(Item item, Board board, ModelContext& context);
    QCoro::Task<> deleteItem(Item item, Board board, ModelContext& context);
    QCoro::Task<> archiveItem(Item item, Board board, ModelContext& context);
    QCoro::Task<> unarchiveItem(Item item, Board board, ModelContext& context);
    QCoro::Task<> setItemArchived(Item item, Board board, ModelContext& context, std::optional<QDateTime> archivedAt,
                                  QString successMessage);
    // Folds the dragged item into `target` (same board) and deletes it.
    QCoro::Task<> mergeItem(ItemTransfer transfer, Item target, Board board, ModelContext& context);
    // The target's text followed by the source's, a blank line between; none
    // when the result would exceed the item limit and text would be lost.
    static std::optional<QString> mergedContent(const QString& base, const QString& addition);
    static constexpr qsizetype maxItemCharacters = 300;
    // Moves the stored item with `itemId` between any two boards; no toast of its own.
    QCoro::Task<MoveResult> moveItem(QUuid itemId, Board source, Board target, ModelContext& context);
    // The service's rewrite of the item's text, or none when the request failed.
    QCoro::Task<std::optional<QString>> improveItemText(Item item, ModelContext& context);

    // Whether an item operation waits for the service. Its change is stored
    // already, waiting for upload, and its own request carries it.
    bool itemOperationsInFlight() const { return m_itemOperationsInFlight > 0; }
    int itemOperationsInFlightCount() const { return m_itemOperationsInFlight; }
    // Returns once no item operation waits for the service: what a sync then
    // uploads includes what they left waiting.
    QCoro::Task<> waitForItemOperations();

signals:
    void boardsChanged();
    void selectedBoardChanged();
    void highlightedBoardsChanged();
    void recentlyUpdatedItemIdChanged();
    void shouldHighlightRefreshChanged();
    void syncingBoardsChanged();
    void boardRefreshStatesChanged();
    void displayedBoardsChanged();
    void archivedBoardsChanged();
    void searchQueryChanged();
    void quickCaptureBoardIdChanged();
    void itemOperationsSettled();
    // An item operation began or stopped waiting for the service.
    void itemOperationsInFlightChanged();
    // A change made here did not end as the user made it: a move the
    // service did not make, or changes a sync could not keep. Shown as a
    // toast too; a sign-out says it again before the boards leave, as its
    // toast may be gone before anyone read it.
    void changeNotKept(const QString& words);

private:
    // Counts an item operation as waiting for the service while it lives.
    class OperationInFlight {
    public:
        explicit OperationInFlight(BoardViewModel* engine);
        ~OperationInFlight();
        OperationInFlight(const OperationInFlight&) = delete;
        OperationInFlight& operator=(const OperationInFlight&) = delete;

    private:
        QPointer<BoardViewModel> m_engine;
    };
    // Holds a place in the turns of the given boards while it lives, or
    // until it leaves.
    class TurnPlace {
    public:
        TurnPlace(BoardViewModel* engine, QList<QUuid> boardIds);
        ~TurnPlace();
        TurnPlace(const TurnPlace&) = delete;
        TurnPlace& operator=(const TurnPlace&) = delete;
        quint64 place() const { return m_place; }
        void leave();

    private:
        QPointer<BoardViewModel> m_engine;
        QList<QUuid> m_boardIds;
        quint64 m_place = 0;
        bool m_left = false;
    };
    // How an add ended: the service has the item, this computer keeps it
    // waiting for upload, or nobody keeps it (refused by the store, the
    // board taken away, signed out).
    enum class AddOutcome { added, keptHere, notKept };
    // What the service did with an add's request, as far as this computer knows.
    enum class AddAnswer { notSent, took, refused, unknown };
    // Why a board left this computer.
    enum class BoardRemoval { revoked, deleted };

    // Writers that run the change handlers.
    void setBoards(QList<Board> boards);
    void setQuickCaptureBoardId(const std::optional<QUuid>& boardId);
    void setHighlightedBoards(QSet<QUuid> boards);
    void insertHighlight(const QUuid& boardId);
    void setSyncing(const QUuid& boardId, bool syncing);
    void removeBoardsWithId(const QUuid& boardId);
    void repairSelection();
    void noteBoardRemoved(const QUuid& boardId, BoardRemoval why);
    bool removedSince(const QUuid& boardId, quint64 serial) const;
    // Why the board left this computer after `serial`; none when it did not.
    std::optional<BoardRemoval> removalSince(const QUuid& boardId, quint64 serial) const;
    QList<Item> loadStoredItems(const QUuid& boardId, ModelContext& context);
    std::optional<QList<Board>> fetchListedBoards(ModelContext& context, bool isLoggedIn);
    QList<Board> makeBoards(const QList<Board>& storedBoards, ModelContext& context, bool readsItems);
    void track(AnalyticsEvent event, const QVariantMap& properties);
    // Archiving and unarchiving: the service first for a cloud board, then the store.
    QCoro::Task<> setBoardActive(Board board, bool active, ModelContext& context);

    // A change made on this computer that a sync could not keep, named by
    // the item's first words: the service's copy replaced it, the item was
    // deleted on another computer, or an item deleted here came back.
    // Besides: an item merged into another that is back because the other
    // lost the merged text, and a move between cloud boards that a sync
    // settled after the move itself could not: refused, or overtaken by
    // another member's change, told in words of its own; or made after all,
    // which is no loss, but told with them.
    struct LostChange {
        enum class Kind { replaced, deletedThere, cameBack, mergeUndone, moveSettled, moveMade };
        LostChange(Kind kind, QString words, QString told = {}, QString brief = {})
            : kind(kind)
            , words(std::move(words))
            , told(std::move(told))
            , brief(std::move(brief))
        {
        }
        // A settled move told by `pattern`, whose %1 takes the item's words
        // and whose further places take the boards' names, in that order.
        template <typename... Names>
        static LostChange settledMove(Kind kind, const QString& words, const QString& pattern, QString brief,
                                      const Names&... boards)
        {
            LostChange change(kind, words, pattern.arg(words, boards...), std::move(brief));
            change.outcome = pattern.arg(QString(), boards...);
            return change;
        }

        Kind kind;
        QString words;
        // A settled move: what became of it, whole, and in a few words for
        // a toast that names it after another change.
        QString told;
        QString brief;
        // That outcome whatever the item's words: the sentence with them
        // left out, the same however the item was edited meanwhile.
        QString outcome;

        // What the toast says when the change comes first, and after another.
        QString sentence() const;
        QString phrase() const;
    };
    // What storing a sync's answer did: the items it received or removed,
    // the local changes it could not keep, other boards whose stored items
    // it changed, the deletions made here that the service settled without
    // taking them (the item was gone from the board already), and whether it
    // kept a change made here over the service's copy, which then waits for
    // upload, and whether it needs the whole board from the service to tell
    // whether an item this computer moved there is there.
    // It also names the items of the board whose change waits to be found
    // on another board, and of the items sought for another board's sync
    // those the answer held and those it says left this board since.
    // `checkpointLimit`: the highest checkpoint the board may take, when the
    // answer held a copy that was not stored (its row was written meanwhile):
    // the next answer then brings that copy again.
    struct SyncApplied {
        QSet<QUuid> touched;
        QList<LostChange> lost;
        QSet<QUuid> otherBoards;
        bool needsUpload = false;
        bool needsWholeBoard = false;
        QSet<QUuid> leftItems;
        QSet<QUuid> found;
        QSet<QUuid> departed;
        std::optional<qint64> checkpointLimit;
        // A deletion the answer listed was left undone: a row of the board
        // was being changed by an operation, which may leave it as it was;
        // or the answer told of an item whose move off the board could not
        // be settled yet. The checkpoint stays, so the next answer tells
        // again.
        bool removalsHeld = false;
        // A merge waiting on the board turned out made on the service: its
        // deletion goes up, in one exchange more.
        bool mergesReleased = false;
        // The items whose deletion those merges released.
        QSet<QUuid> mergedAway;
        // The service's copies of the board's items that were not stored
        // because an operation wrote the row meanwhile, and the revisions of
        // every copy left aside so (also of items moved onto the board).
        QHash<QUuid, LocalItem> setAside;
        QHash<QUuid, qint64> leftAside;
    };
    // A board's sync that asks the user's other boards for items gone from
    // it: the items, those an answer held, those an answer says left its
    // board since, and the changes the other syncs could not keep, which the
    // asking sync reports with its own.
    struct ItemSearch {
        QSet<QUuid> sought;
        QSet<QUuid> found;
        QSet<QUuid> departed;
        QList<LostChange> lost;
    };
    // The boards that answered without an item since it left its board, in
    // this sign-in: a later search asks only the others.
    struct SearchProgress {
        QUuid leftBoard;
        quint64 session = 0;
        QSet<QUuid> answered;
    };
    // A sync made for `search` starts no search of its own.
    // `ownPlace`: the place of the operation that starts the sync, which
    // the sync does not wait for.
    QCoro::Task<bool> syncBoard(Board board, ModelContext& context, bool showToast, ItemSearch* search,
                                std::optional<quint64> ownPlace = std::nullopt);
    // Syncs the other cloud boards stored here that have not answered yet to
    // find the items, whose changes the syncs that find them merge there.
    // Those found on none, once every board answered, are removed here;
    // gives the changes lost.
    QCoro::Task<QList<LostChange>> findItemsThatLeft(QUuid boardId, QSet<QUuid> itemIds, ModelContext& context);
    // After a sync of the board: the progress of searches for its items that
    // no longer wait on it goes.
    void forgetSearchesSettled(const QUuid& boardId, const QSet<QUuid>& leftItems);
    // The store half of a sync, in one transaction; throws when it fails.
    // None when the board is no longer stored (nothing was written). Runs on
    // the background store's thread: it reads nothing of this object but the
    // write log, and takes the settled deletions as they were.
    // `wholeBoard`: the answer holds every item of the board (checkpoint 0).
    std::optional<SyncApplied> applySyncResponse(const QUuid& boardId, const SyncResponse& response, bool wholeBoard,
                                                 const QList<LocalItem>& sent, quint64 writesBefore,
                                                 const QHash<QUuid, QString>& settledDeletions,
                                                 const QSet<QUuid>& mergedAway,
                                                 const QSet<QUuid>& sought, const QSet<QUuid>& movesWaiting,
                                                 ModelContext& context) const;
    // After a sync stored its answer: the merges waiting on the board, and
    // the moves off it onto a local board, settled by what is stored now.
    static void settleTwoStepChanges(const QUuid& boardId, const std::function<bool(const QUuid&)>& leaveAlone,
                                     SyncApplied& applied, ModelContext& context);
    // The highest checkpoint a board may take after a sync left the given
    // copies aside (item, revision): below the lowest the store lacks.
    static std::optional<qint64> checkpointLimit(const QUuid& boardId, const QHash<QUuid, qint64>& leftAside,
                                                 ModelContext& context);
    // Stores a sync's answer away from this thread when the store is a file.
    QCoro::Task<std::optional<SyncApplied>> storeSyncAnswer(const QUuid& boardId, const SyncResponse& response,
                                                            bool wholeBoard, const QList<LocalItem>& sent,
                                                            quint64 writesBefore, const QSet<QUuid>& sought,
                                                            const QSet<QUuid>& movesWaiting, ModelContext& context);
    // The store writer's connection to the context's store file; none for a
    // store held only in memory, whose work then runs in place.
    BackgroundStore* storeWriter(ModelContext& context);
    // What an exchange of a sync uploads, noted on the store writer.
    QCoro::Task<SyncUpload> prepareUpload(QUuid boardId, ModelContext& context);
    QCoro::Task<> forgetUploadNotes(const SyncUpload& upload, ModelContext& context);
    // Puts what a sync stored into memory: the board under the service's
    // name with its items read again, and every other board held here whose
    // items it moved.
    void showSyncedItems(Board board, const QString& name, const SyncApplied& applied, ModelContext& context);
    // Shown as one toast, or handed to the search the sync was made for.
    void reportLostChanges(QList<LostChange> lost, ItemSearch* search = nullptr);
    // A move a sync found made, or made when it asked again.
    static LostChange moveMade(const QString& words, const QString& targetName);
    static LostChange movedElsewhere(const QString& words, const QString& boardName);
    // The first change told whole, a few more named, the rest counted.
    static QString lostChangesMessage(const QList<LostChange>& lost);
    // What was told of changes not kept since the given number, each
    // opening with a space; empty when nothing was.
    QString lostChangesToldSince(quint64 serial) const;
    // A change that reached nobody lost a field to a newer value a sync
    // brought while it was on its way.
    void reportOvertakenChange(const Item& item);
    QCoro::Task<bool> failSync(std::exception_ptr error, QUuid boardId, ModelContext& context, bool showToast,
                               bool syncWithServer);

    // Changes of a cloud board's items, written down before they are sent.
    struct SentChange {
        std::optional<LocalDataService::ItemChangeAnswer> answer;
        std::exception_ptr failure;
        // Nothing was sent: the change gave way, while it waited, to another
        // member's change of the same fields, which the item holds now.
        // Told by the first of the operations that waited on the item.
        std::optional<LostChange> gaveWay;
        bool toldAlready = false;
    };
    // What a change written down was made on, and what it made of it.
    struct ChangeBasis {
        Item base;
        Item changed;
        ModelContext* context = nullptr; // where the row is read again
    };
    // `basis`, when given, is the change's: should a sync's answer go under
    // the change while its request waited, the request is made anew of the
    // stored row, and `basis` says what it is made on now.
    QCoro::Task<SentChange> sendChange(QUuid boardId, QUuid itemId, UpdateItemRequest request,
                                       ChangeBasis* basis = nullptr);
    // What a change of the item that waited for a sync gave way to, for
    // the operation that finds nothing of it left to send; told by the
    // first of those that waited. None when nothing gave way.
    struct ChangeThatGaveWay {
        LostChange lost;
        bool toldAlready = false;
    };
    std::optional<ChangeThatGaveWay> takeChangeThatGaveWay(const QUuid& itemId);
    // A change that gave way while it waited: its card shows the item as
    // stored now, and the user hears what it gave way to, once.
    void showChangeThatGaveWay(const QUuid& boardId, const QUuid& itemId, const LostChange& lost, bool toldAlready,
                               ModelContext& context);
    std::optional<Item> writeDownChange(const Item& base, Item changed, const ItemFields& carried, ModelContext& context,
                                        std::optional<UnansweredWrite>& note, ItemFields* overtaken = nullptr);
    std::optional<qint64> storeAnswer(const Item& base, Item answered, const LocalDataService::ItemChangeAnswer& answer,
                                      const QUuid& boardId, Item& stored, ModelContext& context);
    void settleFailedRequest(const std::exception_ptr& failure, const QUuid& boardId,
                             const std::optional<UnansweredWrite>& note, ModelContext& context);
    void forgetNote(const std::optional<UnansweredWrite>& note, ModelContext& context);
    // What a merge sent to the service left to tell: empty when made there.
    using MergeOutcome = QString;
    QCoro::Task<std::optional<MergeOutcome>> sendMerge(Item source, Item target, Item& mergedTarget,
                                                       bool changesTarget, Board board, ModelContext& context,
                                                       std::optional<qint64>& revision);
    static MoveResult refusedStatusChange(std::exception_ptr failure);
    QCoro::Task<std::optional<MoveResult>> sendStatusChange(Item current, Item& changed, Board board,
                                                            ModelContext& context, std::optional<qint64>& revision,
                                                            QString& toldInstead);
    // Item operations: the add reports how it ended, which a move needs.
    // `storedAlready`: the item's row is written, waiting for upload (a move
    // wrote it together with the source's removal).
    // `answered`, when given, learns what the service did with the request;
    // `failure`, why the service did not take it, or why its answer could
    // not be stored here.
    QCoro::Task<AddOutcome> placeNewItem(Item item, Board board, ModelContext& context, bool storedAlready = false,
                                         AddAnswer* answered = nullptr, std::exception_ptr* failure = nullptr);
    bool replaceListedItem(const QUuid& boardId, const Item& item, std::optional<qint64> revision);
    Item listedOrStoredItem(const QUuid& boardId, const Item& item, ModelContext& context) const;
    // How a move ended, for its analytics event.
    struct MoveTally {
        bool succeeded = false;
        bool synced = false;
    };
    MoveResult moveBetweenLocalBoards(const LocalItem& stored, const Board& source, const Board& target,
                                      ModelContext& context, MoveTally& tally);
    QCoro::Task<MoveResult> moveBetweenCloudBoards(LocalItem stored, Board source, Board target, ModelContext& context,
                                                   ItemWriteLog::Underway& underway, MoveTally& tally);
    // What a move off the cloud wrote at the drop.
    struct OffTheCloud {
        QUuid itemId;
        Item copy;
        std::optional<LocalDataService::PendingChange> before;
        std::optional<Item> markLeft;
        std::optional<UnansweredWrite> note;
    };
    // Throws what the store threw: nothing is moved then.
    OffTheCloud writeDownMoveOffTheCloud(const LocalItem& stored, const Board& source, const Board& target,
                                         ModelContext& context);
    void refreshMovedCopy(OffTheCloud& written, const QUuid& itemId, ModelContext& context);
    QCoro::Task<MoveResult> moveOffTheCloud(OffTheCloud written, Board source, Board target, ModelContext& context,
                                            ItemWriteLog::Underway& underway, MoveTally& tally);
    // A move between cloud boards, written down before it is sent and asked
    // for again by the source board's syncs until its outcome is stored.
    // `asSent` is the item as the request moves it: the row here for a
    // move the user makes, the service's copy for one asked again.
    // `move` is the record written down with it.
    std::optional<UnansweredWrite> writeDownCloudMove(const LocalItem& asSent, const LocalItem& stored,
                                                      const PendingMove& move, ModelContext& context);
    void forgetCloudMove(const QUuid& itemId, const QUuid& targetId, const std::optional<UnansweredWrite>& note,
                         ModelContext& context);
    // A board's changes on the service since its checkpoint, asked without
    // uploading or storing anything: what it says of an item that arrived
    // there, changed or left since.
    struct BoardLook {
        std::optional<SyncResponse> changes; // none: the service could not be asked
        std::exception_ptr failure;
        enum class Seen { unasked, unchanged, held, gone };
        // `copy` takes the service's copy of an item the board holds.
        Seen seen(const QUuid& itemId, RemoteItem* copy = nullptr) const;
        bool boardMissing() const;
    };
    QCoro::Task<BoardLook> lookAtBoard(QUuid boardId);
    // Since another checkpoint than the board's own: 0 gives every item the
    // board holds.
    QCoro::Task<BoardLook> lookAtBoardSince(QUuid boardId, qint64 checkpoint);
    struct SentCloudMove {
        enum class Fate { made, notMade, unknown };
        Fate fate = Fate::unknown;
        std::optional<ItemResponse> answer; // made, answered: the service's answer
        std::optional<RemoteItem> found;     // made, its answer lost: the target board's copy
        std::exception_ptr failure;
    };
    QCoro::Task<SentCloudMove> sendCloudMove(LocalItem asSent, QUuid targetId);
    // A refusal of a move for a revoked access names no board: the source is
    // asked first, then the target, and the one that refuses is removed
    // here. Gives it; none when the refusal was not about access, or
    // neither board refuses now.
    QCoro::Task<std::optional<QUuid>> removeBoardRefusingMove(std::exception_ptr failure, QUuid sourceId,
                                                             QUuid targetId, ModelContext& context);
    struct StoredCloudMove {
        std::optional<Item> moved; // none: the row was gone, or its target board
        std::exception_ptr failure;
        std::optional<LostChange> replaced; // a change made here that gave way to the service's copy
    };
    StoredCloudMove storeCloudMove(const Item& original, const QUuid& sourceId, const QUuid& targetId,
                                   const ItemResponse& answer, ModelContext& context);
    // The service's copy of an item that left `sourceId`, found on another
    // board: stored there in place of the row, with what was changed here
    // and not sent merged as a sync merges it, and the move's record gone,
    // in one write; then shown.
    StoredCloudMove storeFoundMove(const QUuid& itemId, const QUuid& sourceId, const RemoteItem& copy,
                                   ModelContext& context);
    // What settling one move off the board came to: what to tell, and
    // whether it waits for a later sync, its card staying where it is.
    struct MoveSettling {
        QList<LostChange> told;
        bool waits = false;
    };
    // What settling the moves off a board came to: what to tell, the items
    // whose moves wait, and those left to the operation carrying the item.
    struct MovesSettled {
        QList<LostChange> told;
        QSet<QUuid> waiting;
        QSet<QUuid> carried;
    };
    // All of them, or only those of `only`.
    QCoro::Task<MovesSettled> finishPendingMoves(QUuid boardId, ModelContext& context,
                                                 std::optional<QSet<QUuid>> only = std::nullopt);
    // The moves a sync of the board left to the operations carrying their
    // items, once its answers are stored (`gone`: those the answers listed
    // as gone from the board). Gives what to tell.
    QCoro::Task<QList<LostChange>> settleMovesCarriedThrough(QUuid boardId, QSet<QUuid> carried, QSet<QUuid> gone,
                                                             ModelContext& context);
    // One of them, by where the board's changes put the item now.
    QCoro::Task<MoveSettling> finishPendingMove(PendingMove move, const BoardLook& here,
                                                QHash<QUuid, BoardLook>& looks, ModelContext& context);
    QCoro::Task<MoveSettling> settleMoveFoundElsewhere(PendingMove move, LocalItem row, BoardLook here,
                                                       QHash<QUuid, BoardLook>& looks, ModelContext& context);
    MoveSettling settleMovedBack(const PendingMove& move, const LocalItem& stored, const RemoteItem& copy,
                                 ModelContext& context);
    QCoro::Task<MoveSettling> askMoveAgain(PendingMove move, LocalDataService::PendingChange change,
                                           LocalItem serviceCopy, ModelContext& context);
    QCoro::Task<MoveSettling> settleMoveOvertaken(PendingMove move, LocalItem stored, QHash<QUuid, BoardLook>& looks,
                                                  ModelContext& context);
    // The board's name as held, else as stored; empty when neither has it.
    QString boardNameOf(const QUuid& boardId, ModelContext& context) const;
    void finishMoveOffTheCloud(const QUuid& itemId, const QUuid& copyId, const QUuid& sourceId, const QUuid& targetId,
                               const ItemResponse& answer, ModelContext& context);
    QCoro::Task<MoveResult> moveOntoTheCloud(LocalItem stored, Board source, Board target, ModelContext& context,
                                             std::function<void(const QUuid&)> carry, MoveTally& tally);
    // What a move onto the cloud board says while the service's copy is not
    // known here: where the card is, and where it goes should the board leave.
    // They open with "Item moved." only while the card shows on the cloud
    // board (`shownThere`).
    static QString unconfirmedMoveOntoTheCloud(AddAnswer answered, const std::exception_ptr& failure,
                                               const Board& source, const Board& target, bool shownThere);
    void dropMovedRow(const QUuid& itemId, const QUuid& targetId, ModelContext& context);
    // Shows `item` on its board as it is now: in place of the copy listed
    // with its id, else at the end. A board no longer held is skipped.
    void placeListedItem(const QUuid& boardId, const Item& item, std::optional<qint64> revision);
    void removeListedItem(const QUuid& boardId, const QUuid& itemId, std::optional<qint64> revision);
    void removeRowLeftBehind(const QUuid& itemId, const QUuid& boardId, ModelContext& context);
    std::optional<QString> boardGone(const Board& source, const Board& target, const QString& words,
                                     quint64 removalsBefore) const;
    QCoro::Task<bool> boardMissing(std::exception_ptr failure, QUuid boardId);

    // An item operation's request and a sync of a board it touches take
    // turns: the request waits while such a sync runs, so that it is based
    // on what that sync left, never on what the sync's own upload changed
    // on the service. Syncs never wait for requests: one that meets a
    // request on its way leaves the request's row to it. The operation
    // counts as waiting for the service meanwhile. False when the engine
    // went meanwhile.
    // `heldPlace`: the operation holds its place in the boards' turns
    // already (a move, until its request is out).
    QCoro::Task<bool> waitForSyncsOf(QList<QUuid> boardIds, std::optional<quint64> heldPlace = std::nullopt);
    // The boards' turns: each operation that waits for a sync of its
    // boards takes a place, numbered as it came, and so does each sync as it
    // starts. An operation waits only for syncs whose place comes before
    // its own; a sync waits for the places before its own that are still
    // held (`own`: the place of the operation that starts it, which it
    // never waits for, and whose place it takes: an operation that came
    // later waits for it). So no wait outlasts the syncs already running.
    quint64 takePlace(const QList<QUuid>& boardIds);
    void leavePlace(quint64 place, const QList<QUuid>& boardIds);
    bool syncRunsBefore(const QUuid& boardId, quint64 place) const;
    bool placeHeldBefore(const QUuid& boardId, quint64 place, std::optional<quint64> own) const;
    // A change written down already, its request about to leave: it waits
    // while a sync of its board runs, or another request of the same item
    // is out. Meanwhile a sync that ends stores its answer under the change
    // (`changed` names the change's fields), and a request that ends stores
    // its own. Gives whether it waited (the stored row may have moved on
    // under the change); its request then counts as out until
    // `endItemRequest`. None when the engine went or the user signed out
    // meanwhile: nothing is sent then.
    QCoro::Task<std::optional<bool>> waitForTurnToSend(QUuid boardId, QUuid itemId, ItemFields changed);
    void endItemRequest(const QUuid& itemId);
    // Counts an operation of the item as waiting for a sync of its board,
    // with the fields it changes, and stops counting it.
    void noteAwaitingTurn(const QUuid& itemId, ItemFields fields, bool moveOffTheCloud);
    void stopAwaitingTurn(const QUuid& itemId, bool moveOffTheCloud);
    // The cloud board held here that a move took the row to, away from
    // `boardId`; none when it is still there, deleted, or moved elsewhere.
    std::optional<QUuid> cloudBoardMovedTo(const LocalItem& row, const QUuid& boardId) const;
    // A change made here, merged with the service's copy of the item in a
    // sync's answer, as a sync merges it. `uploaded`: the row the sync sent
    // for the item, if it sent one; `mergedAway`: the item's deletion was
    // made by a merge the service has.
    static ItemFieldMerge::Outcome mergeWithAnswer(const LocalDataService::PendingChange& change,
                                                   const LocalItem& serviceCopy, const LocalItem* uploaded,
                                                   bool mergedAway);
    // After a sync stored its answer: the copies it left aside for changes
    // whose request waits for it go under those changes now.
    void rebaseChangesAwaitingTurn(const QUuid& boardId, SyncApplied& applied, const QList<LocalItem>& sent,
                                   ModelContext& context);

    // Called before an item operation writes the item's row.
    void noteItemWritten(const QUuid& itemId);
    // A change sent to the service whose answer never came: it may have
    // been applied, and took a revision of the board if it was. A sync that
    // finds a field on the service holding what it sent knows the value is
    // this computer's own, not someone else's. Kept with the stored item, so
    // a restart does not forget it; best effort. `request` names the fields
    // sent; `held` is the item as this computer kept it once the operation
    // was over.
    void noteUnacknowledgedWrite(const UpdateItemRequest& request, const Item& sent, const Item& held,
                                 ModelContext& context);
    void forgetUnacknowledgedWrite(const QUuid& itemId, ModelContext& context);
    // Sends a change of an item made on `base` (the item as this computer
    // held it). The service refuses a request on an older revision of the
    // item than it holds; when every later change there is this computer's
    // own, from requests or syncs whose answers never came, the request goes
    // again, once, on the service's revision, and `madeOn` learns the copy
    // it went over. Throws the refusal otherwise, as every other failure.
    QCoro::Task<ItemResponse> sendItemUpdate(QUuid boardId, QUuid itemId, UpdateItemRequest request, LocalItem base,
                                             ModelContext& context, std::optional<LocalItem>* madeOn);

    static Board makePlaceholderBoard();
    static QString storageName(bool syncWithServer);

    // Published state.
    QList<Board> m_boards;
    Board m_selectedBoard;
    QSet<QUuid> m_highlightedBoards;
    std::optional<QUuid> m_recentlyUpdatedItemId;
    bool m_shouldHighlightRefresh = false;
    QSet<QUuid> m_syncingBoards;
    QHash<QUuid, BoardRefreshState> m_boardRefreshStates;
    QList<Board> m_displayedBoards;
    QList<Board> m_archivedBoards;
    bool m_isArchivedSectionCollapsed = true;
    QString m_searchQuery;
    std::optional<QUuid> m_quickCaptureBoardId;

    // Collaborators.
    NetworkService* m_api;
    LocalStore* m_localStore;
    RevisionHighlightController* m_revisionHighlightController;
    ToastManager* m_toastManager;
    std::function<void(AnalyticsEvent, const QVariantMap&)> m_track;
    BoardRepository m_boardRepo;
    std::function<void(int milliseconds, std::function<void()> due)> m_schedule;
    std::function<QDateTime()> m_now;
    // The one reset of a refresh indicator that still counts, per board; a
    // reset whose number is no longer here was cancelled and does nothing.
    QHash<QUuid, quint64> m_refreshStateResets;
    quint64 m_refreshStateResetSerial = 0;
    // Lets answers that were on their way see what changed meanwhile: each
    // board removed on this computer with the serial of its removal, and the
    // number of sign-outs.
    struct RemovedBoard {
        quint64 serial = 0;
        BoardRemoval why = BoardRemoval::revoked;
    };
    QHash<QUuid, RemovedBoard> m_removedBoards;
    // Names of boards removed as revoked since the board list was last
    // refreshed, for the summary of the sync of all boards.
    QStringList m_revokedSinceSummary;
    // Why the last sync of a board could not store its answer, when the disk
    // had no room: the summary of the sync of all boards and a move that
    // waits for the board's sync say so.
    QHash<QUuid, QString> m_syncsRefusedForRoom;
    quint64 m_removalSerial = 0;
    // The last few messages of changes not kept, as syncs told them, each
    // with its number: an operation whose own words replace the toast says
    // them again.
    QList<std::pair<quint64, QString>> m_lostChangesTold;
    quint64 m_lostChangesToldSerial = 0;
    quint64 m_signOutCount = 0;
    // Locks itself: a sync storing its answer on another thread reads it and
    // tells the operations of the removals it held back for them.
    // Shared with the operations that mark rows in it, which may outlive
    // the engine while their answer is on its way.
    std::shared_ptr<ItemWriteLog> m_itemWrites = std::make_shared<ItemWriteLog>();
    // Items deleted here whose deletion a sync found already made on the
    // service (by a move or deletion on another computer), with their first
    // words: should the item turn up on another board, the user hears of it.
    QHash<QUuid, QString> m_settledDeletions;
    // Items deleted here by a merge that is made on the service: their
    // text lives on in the item merged into, so their deletion follows them
    // wherever another member moves them (a plain deletion gives way).
    QSet<QUuid> m_mergedAway;
    // Per item gone from its board, the boards asked for it that answered.
    QHash<QUuid, SearchProgress> m_searchProgress;
    // Items a move carries while its request is out, its copy included: a
    // second move of either waits until the first has ended.
    QSet<QUuid> m_movesUnderway;
    // The board each move the user made goes to, while it is on its way.
    QHash<QUuid, QUuid> m_moveTargets;
    // Items a merge into another carries until it ends: a second drop of
    // the same card is the same merge.
    QSet<QUuid> m_mergesUnderway;
    // Moves between cloud boards the service surely refused whose record the
    // store kept: over, though written down still.
    QSet<QUuid> m_movesGivenUp;
    // Per item, what its move between cloud boards was last told to have
    // come to in this launch (its outcome, not the item's words, which may
    // have changed since): a pass whose write the store refused is followed
    // by another that finds the same, which says nothing.
    QHash<QUuid, QString> m_moveOutcomesTold;
    int m_itemOperationsInFlight = 0;
    // Wakes the requests that wait for their turn; shared with them.
    std::shared_ptr<TurnEnds> m_turnEnds;
    // Changes written down whose request waits for a sync of their board,
    // per item: how many, and the fields they carry.
    struct AwaitingTurn {
        int operations = 0;
        ItemFields fields;
        // Moves off the cloud among them: their deletion of the cloud row
        // stands whatever the sync brings, which goes into their copy.
        int movesOffTheCloud = 0;
    };
    QHash<QUuid, AwaitingTurn> m_changesAwaitingTurn;
    // Per item, what the changes that waited for a sync gave way to: their
    // operations, which have nothing left to send, tell it once.
    struct GivenWay {
        LostChange lost;
        int operations = 0; // that waited, and have yet to hear of it
        bool told = false;
    };
    QHash<QUuid, GivenWay> m_changesGivenWay;
    // The boards' turns: the places held per board (place, how many), the
    // last place given, and the place of each board's running sync.
    QHash<QUuid, QMap<quint64, int>> m_placesHeld;
    quint64 m_turnSerial = 0;
    QHash<QUuid, quint64> m_syncPlaces;
    // Per item, its change requests out now: a later one waits for them.
    QHash<QUuid, int> m_itemRequestsOut;
    // How often each board was renamed here in this launch.
    QHash<QUuid, quint64> m_boardRenames;
    // Last: its destruction waits for the work it was handed, which may
    // still read the write log.
    std::unique_ptr<BackgroundStore> m_backgroundStore;
};

} // namespace pellor

#pragma once

#include "persistence/ItemFields.h"
#include "persistence/LocalItem.h"
#include "persistence/ModelContext.h"
#include "persistence/PendingMove.h"
#include "persistence/UnansweredWrite.h"

#include "model/Board.h"
#include "model/Item.h"
#include "model/RemoteItem.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace pellor {

// The queries and changes the app makes on its store of boards and items.
// Holds no state; every operation takes the context it works on last.
//
// Each changing operation is one transaction: it is stored whole or not at
// all, and a failure (a query, a write or the commit) throws StoreError, so
// no caller can report a change that was not stored.
class LocalDataService {
public:
    LocalDataService() = delete;

    using ErrorReporter = std::function<void(const QString& message)>;

    // Boards without a deletion mark, local and cloud alike, as boards without
    // items; in store order. Throws on a failed fetch.
    static QList<Board> fetchBoards(ModelContext& context);
    static QList<Board> fetchCloudBoards(ModelContext& context);
    static bool localBoardExists(const QUuid& id, ModelContext& context);

    // Takes the board's own fields onto the stored board with its id (which
    // keeps its id and deletion mark); a board that is not stored stays so.
    static void updateLocalBoard(const Board& board, ModelContext& context);
    // The name alone: what a sync learns of the board. Its other fields stay
    // as this computer's own operations left them.
    static void renameLocalBoard(const QUuid& id, const QString& name, ModelContext& context);
    // Takes a refused rename back: `previousName` again, only while the
    // stored board still has `refusedName` (a name learnt since stays).
    static void takeBackBoardName(const QUuid& id, const QString& refusedName, const QString& previousName,
                                  ModelContext& context);
    // The board alone; its items stay in the store.
    static void deleteBoardRecord(const QUuid& id, ModelContext& context);
    // The board and every item that names it, together. An item moved there
    // from a local board that the service never took goes back to that
    // board, as it is now (see PendingChange::movedFrom). Gives the boards
    // that took items back.
    static QSet<QUuid> deleteLocalBoard(const QUuid& id, ModelContext& context);
    // Every cloud board with its items, after sign-out; local boards stay,
    // and take back the items moved from them that the service never took
    // (named in `givenBack`). All or nothing: on failure nothing is deleted,
    // the error's text goes to `reportError` and the result is false.
    static bool deleteCloudBoards(ModelContext& context, const ErrorReporter& reportError,
                                  QSet<QUuid>* givenBack = nullptr);

    // The board's items from a revision on, most recently updated first. A
    // failed fetch gives an empty list.
    static QList<LocalItem> fetchLocalItems(const QUuid& boardId, qint64 minRevision, ModelContext& context);
    // The board's items as it shows them: soft-deleted ones left out, most
    // recently updated first. A failed fetch gives an empty list.
    static QList<Item> fetchShownItems(const QUuid& boardId, ModelContext& context);
    // The board's items that the service has not received. A failed fetch gives an empty list.
    static QList<LocalItem> fetchUnsyncedItems(const QUuid& boardId, ModelContext& context);
    // Nothing when the item is not stored or the fetch failed.
    static std::optional<LocalItem> fetchLocalItem(const QUuid& id, ModelContext& context);

    // Takes every field but id and createdAt onto the stored item with the
    // item's id; an item that is not stored stays so. Gives whether one was.
    static bool updateLocalItem(const Item& item, ModelContext& context);
    static void deleteLocalItem(const QUuid& id, ModelContext& context);
    static void deleteLocalItems(const QList<QUuid>& ids, ModelContext& context);

    // Items from the service: a new one is stored unsynced; a stored one takes
    // the service's fields but keeps its createdAt, deletion mark and synced
    // mark, and its updatedAt when the service's does not parse.
    static void applyRemoteItems(const QList<RemoteItem>& items, ModelContext& context);
    // As applyRemoteItems, and marks those of the board as known to the
    // service in the same write, as markItemsSynced would afterwards: the
    // sync stores thousands of items and a second pass over them doubles its
    // store work.
    static void applySyncedRemoteItems(const QUuid& boardId, const QList<RemoteItem>& items, ModelContext& context);

    // ---- What a sync and the item operations need beyond the above ----------

    // Where a stored item lives, at which revision, and whether it waits for upload.
    struct StoredItemState {
        QUuid boardId;
        qint64 revision = 0;
        bool didSync = false;
    };
    // The states of those of the given items that are stored. Throws on a failed read.
    static QHash<QUuid, StoredItemState> fetchItemStates(const QList<QUuid>& ids, ModelContext& context);
    // Copies from the service that win over what is stored: each is stored
    // whole, a deletion mark cleared, and marked synced; the creation date of
    // a stored item stays.
    static void storeServiceCopies(const QList<RemoteItem>& items, ModelContext& context);

    // ---- Changes waiting for upload ----------------------------------------------
    // An item changed here keeps, until the service has the change, its base:
    // the last copy this computer and the service agreed on. A sync compares
    // both sides with it field by field. It also keeps the changes sent for it
    // whose answer never came (UnansweredWrite), the few latest, so that a
    // value on the service can be told for one this computer asked for, also
    // after a restart. Both go when the item is in step again.

    // An unsynced item as a sync merges it.
    struct PendingChange {
        LocalItem row;
        std::optional<LocalItem> base;
        QList<UnansweredWrite> writes; // oldest first
        // The fields operations here set since the base, also those set back
        // to the base's value later; none when not known (an older version
        // kept the base).
        std::optional<ItemFields> changedHere;

        // The fields changed here since the base; without a record, those
        // in which the row differs from it.
        ItemFields changedFields() const;

        // The board a sync of it found the item gone from, its upload
        // refused: another member moved it away or deleted it there.
        std::optional<QUuid> leftBoard;

        // Moved here after a move whose answer was lost, and not yet seen
        // here on the service: its base lies on the board it left.
        bool awaitsItsBoard() const { return base && base->boardId != row.boardId; }
        // Gone from its board on the service: the change waits, and is not
        // uploaded there, until a sync finds the item on another board (where
        // it is merged with the service's copy) or on none (then it is gone).
        bool leftItsBoard() const { return leftBoard && *leftBoard == row.boardId; }

        // Moved here from a local board, and not yet known to the service:
        // the row it came from, which goes back to its board should this
        // board leave this computer first (access revoked, signed out).
        std::optional<LocalItem> movedFrom;
        // A deletion that merged the item into another one: it waits until
        // the merge is known to be made on the service, or the item merged
        // into is deleted here or moved to a local board (see settleMerges).
        // Then it goes up, and the mark stays, marked settled, so that the
        // deletion stands wherever the item is moved meanwhile: its text
        // lives on in the item merged into, or went with it.
        struct MergeMark {
            QUuid target; // the item merged into
            // The text this computer last gave that item: the merged text,
            // or the user's later edit of it.
            QString text;
            // The items the merge waited for before, the latest last, each
            // with the text it was given: the item merged into was merged
            // in turn into another one, and the merge waits for that one
            // now. Should that later merge not be made, the mark goes back.
            struct Earlier {
                QUuid target;
                QString text;
            };
            QList<Earlier> earlier;
            bool settled = false;
        };
        std::optional<MergeMark> mergedInto;
        // A merge's deletion that waits for the merge to be made on the service.
        bool waitsForMerge() const { return mergedInto && !mergedInto->settled && row.deletedAt; }
    };
    // The board's unsynced items. Throws on a failed read.
    static QHash<QUuid, PendingChange> fetchPendingChanges(const QUuid& boardId, ModelContext& context);
    // What a sync of the board uploads: its unsynced items but those that
    // wait to be seen on it or on another board, and a merge's deletion
    // that waits for the merge to be made on the service. A failed fetch
    // gives an empty list.
    static QList<LocalItem> fetchItemsToUpload(const QUuid& boardId, ModelContext& context);
    // One stored item, synced or not; none when it is not stored. Throws on a failed read.
    static std::optional<PendingChange> fetchPendingChange(const QUuid& id, ModelContext& context);
    // Stores a merge of the item's pending change with the service's copy:
    // the merged fields on the copy's board and revision, still waiting for
    // upload, with the copy as the new base and the fields that differ from
    // it as the ones changed here. The writes noted before are settled by
    // the copy.
    static void rebaseLocalItem(const LocalItem& merged, const LocalItem& serviceCopy, ModelContext& context);
    // Keeps a stored item's pending change, but moves it from one board onto
    // another, where this computer moved it in a change whose answer was
    // lost. Of the changes it remembers sending without an answer, those
    // that named the board it leaves go, so it is never sent back there on
    // their account. Its base stays on the board it leaves: it waits for the
    // other board's sync to show it there (it is not uploaded before, which
    // would make it anew should the move not have been applied).
    static void relocateLocalItem(const QUuid& id, const QUuid& fromBoardId, const QUuid& toBoardId,
                                  ModelContext& context);
    // Marks the stored item's change as gone from the board on the service
    // (see PendingChange::leftItsBoard); nothing when it is stored on
    // another board or waits for no upload.
    static void markLeftItsBoard(const QUuid& id, const QUuid& boardId, ModelContext& context);
    // Removes the given items only where they are stored on that board.
    static void deleteLocalItemsOfBoard(const QUuid& boardId, const QList<QUuid>& ids, ModelContext& context);

    // The service's answer to an item change: the board it was made on, the
    // item's revision there, the update time, and the fields the request
    // carried (with the values of the changed item). `madeOn`: the
    // service's copy the request was made on, when it is not the copy both
    // sides last agreed on (the request went again on a later revision).
    struct ItemChangeAnswer {
        QUuid boardId;
        qint64 revision = 0;
        QDateTime updatedAt;
        ItemFields carried;
        std::optional<LocalItem> madeOn = std::nullopt;
    };
    // Stores an item operation's result over the stored item as it is now,
    // never as the caller's copy was: the fields the operation changed (from
    // `base` to `changed`) are taken; the rest, the board and the revision
    // stay the stored ones. With an answer the item takes the answer's
    // revision, unless the stored item is already newer on that board (then
    // nothing is written: what is stored supersedes the answer); it is in
    // step when the service now holds every field as stored, and otherwise
    // keeps waiting on what the service holds as its new base. Without an
    // answer the change waits for upload, on the base it had, or on the
    // stored copy when that was in step. A field that a sync meanwhile
    // brought a newer value of from the service (the stored item holds
    // neither `base`'s value nor `changed`'s, and no change made here set
    // it) was changed here on the older value: without an answer, the
    // service's newer value stands, and the field is named in `overtaken`.
    // Gives the stored result; none when the item is not stored.
    static std::optional<Item> applyItemChange(const Item& base, const Item& changed,
                                               const std::optional<ItemChangeAnswer>& answer, ModelContext& context,
                                               ItemFields* overtaken = nullptr);

    // ---- Changes written down before they are sent --------------------------------
    // An operation on a cloud board stores its change, waiting for upload,
    // before its request leaves: should the answer never be stored (the app
    // ends, the store refuses it), the board's next sync carries the change.

    // A new item, before its add is sent: waiting for upload, on the base
    // the add would give the service, with the add noted as unanswered, and
    // the row of a local board it was moved from, if any.
    static void storeNewItem(const LocalItem& row, const UnansweredWrite& add, const std::optional<LocalItem>& movedFrom,
                             ModelContext& context);
    // The answer to an add: the item as the service took it, in step. Only
    // a row still stored on the item's board takes it; gives whether one did.
    static bool markAdded(const LocalItem& added, ModelContext& context);
    // Puts a row back as it was before a change (its fields, base and
    // notes), provided it is still as the change left it (`left`): a
    // request that surely failed takes back a change the item keeps only
    // when the service has it. Gives whether it did.
    static bool takeBackChange(const PendingChange& before, const LocalItem& left, ModelContext& context);
    // Marks the stored deletion of `sourceId` as a merge into `targetId`:
    // it is not uploaded until settleMerges, or the merge itself, knows
    // the merge made on the service; the item comes back should the merged
    // text give way to someone else's.
    static void holdForMerge(const QUuid& sourceId, const QUuid& targetId, const QString& mergedText,
                             ModelContext& context);
    // The user edited an item that merges wait on: the text they wait to
    // see on the service is the edited one now.
    static void noteEditOfMergedText(const QUuid& targetId, const QString& text, ModelContext& context);
    // The merge into `targetId` is made on the service, or the user deleted
    // the item merged into: the deletions held for it are settled, and go
    // up with the next sync. Gives them.
    static QList<QUuid> releaseMergesInto(const QUuid& targetId, ModelContext& context);
    // `fromId`, which merges wait for, is merged in turn into `toId`, which
    // is given `text`: the merges wait for `toId` and that text now, so that
    // their deletions go up with `fromId`'s once the service has the text.
    // Gives them.
    static QList<QUuid> handOverMerges(const QUuid& fromId, const QUuid& toId, const QString& text,
                                       ModelContext& context);
    // The merge of `fromId` into `toId` is not made: the merges handed over
    // from `fromId` wait for it again, as they did before. Gives them.
    static QList<QUuid> handBackMerges(const QUuid& fromId, const QUuid& toId, ModelContext& context);

    // What became of the merges waiting on a board.
    struct SettledMerges {
        QList<QUuid> released;         // their deletions go up now
        QList<LocalItem> broughtBack;  // back on their own, waiting for upload
    };
    // Settles every merge whose deletion waits on the board, by the item
    // merged into as stored now, in one place for every way a merge can
    // meet a change: deleted here by the user, the deletion stands too; in
    // step with the service and holding the text this computer gave it, or
    // any text that still holds the merged item's text where the merge put
    // it (see holdsMergedText), the merge is made there and the deletion
    // goes up; moved here onto a local board (also while its copy there
    // waits to take its id), the text lives on there, and the deletion
    // goes up; in step with some other text (someone else's edit won over
    // the merge), or gone from this computer (deleted elsewhere, or left for
    // a board the user cannot see), the merge gave way and the merged item
    // is back, waiting for upload; the merges handed over from it (see
    // handOverMerges) wait for it again. One still waiting for upload waits.
    // Merges naming an item `leaveAlone` names wait for the next sync, and
    // so does one whose handed-over merges do.
    static SettledMerges settleMerges(const QUuid& boardId, const std::function<bool(const QUuid&)>& leaveAlone,
                                      ModelContext& context);
    // Whether `text` still holds `merged`, trimmed, where a merge puts it:
    // starting a paragraph (at the start of the text, or after a blank
    // line) and ending where a word ends. Words added after it keep it
    // there; the same words inside someone else's sentence do not.
    static bool holdsMergedText(const QString& text, const QString& merged);
    // The stored row `from` under the id `to`, with all it keeps; gives
    // whether there was one to rename.
    static bool renameItem(const QUuid& from, const QUuid& to, ModelContext& context);

    // Remembers a change sent without an answer with the stored item of its
    // id (the latest few); nothing when none is stored.
    static void noteUnansweredWrite(const UnansweredWrite& write, ModelContext& context);
    // Remembers each of the changes about to be sent, in one write, before
    // their request leaves: should the answer never be stored (the process
    // ends, the store fails), they are known as this computer's own. A
    // change an item remembers already is not noted twice. Gives the items
    // that took a note, whose note goes again (`forgetUnansweredWrites`)
    // should the request surely never reach the service.
    static QSet<QUuid> noteUnansweredWrites(const QList<UnansweredWrite>& writes, ModelContext& context);
    // Forgets, for each of the given changes, the latest noted one like it.
    static void forgetUnansweredWrites(const QList<UnansweredWrite>& writes, ModelContext& context);
    // Oldest first; empty when there are none or the item is not stored.
    static QList<UnansweredWrite> unansweredWrites(const QUuid& id, ModelContext& context);
    static void forgetUnansweredWrites(const QUuid& id, ModelContext& context);
    // Forgets the notes of the item's moves to `targetId`: the move is over,
    // and nothing of it waits any more.
    static void forgetMoveNotes(const QUuid& id, const QUuid& targetId, ModelContext& context);
    // Stores of schema 1.1 noted whole items: each becomes a write of every
    // field, against the row as it is when the store is upgraded.
    static void upgradeUnansweredWrites(ModelContext& context);

    // Before a cloud board's items are removed: see deleteLocalBoard.
    static QSet<QUuid> giveBackMovedItems(const QUuid& boardId, ModelContext& context);

    // ---- Moves the service has not confirmed (see PendingMove) --------------------

    // Writes the move down, in place of any other of the same item.
    static void notePendingMove(const PendingMove& move, ModelContext& context);
    static void forgetPendingMove(const QUuid& itemId, ModelContext& context);
    static std::optional<PendingMove> fetchPendingMove(const QUuid& itemId, ModelContext& context);
    // The moves off the board. Throws on a failed read.
    static QList<PendingMove> fetchPendingMoves(const QUuid& sourceBoardId, ModelContext& context);
    // The moves between cloud boards still to be asked of the service: a
    // change that has not reached it, as an unsynced item is. Throws on a
    // failed read.
    static int countMovesBetweenCloudBoards(ModelContext& context);
    // A copy that took its item's own id again, on its local board.
    struct RenamedCopy {
        QUuid copyId;
        QUuid itemId;
        QUuid boardId;
    };
    // Settles the moves off the cloud board onto a local board whose item
    // the board no longer holds here (its deletion reached the server): the
    // copy takes the item's own id. A move whose item is back on the board
    // (changed on another computer meanwhile) ends with the copy under its
    // own id. Items `leaveAlone` names are left for the next sync.
    static QList<RenamedCopy> settleMovesOffTheCloud(const QUuid& boardId,
                                                     const std::function<bool(const QUuid&)>& leaveAlone,
                                                     ModelContext& context);

    // Marks the given items of the board as known to the service, which
    // settles their bases and unanswered writes. The sync passes the items it
    // uploaded (unchanged since it collected them), so a change made while it
    // ran stays unsynced.
    static void markItemsSynced(const QUuid& boardId, const QSet<QUuid>& itemIds, ModelContext& context);
};

} // namespace pellor

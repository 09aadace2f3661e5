#include "TwoComputers.h"
#include "support/RefusingVfs.h"
#include "support/TaskOutcome.h"
#include "support/WaitUntil.h"

#include "model/ItemTransfer.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace pellor;
using namespace pellor::test;

// Random scenarios on two computers sharing two cloud boards: adds, edits,
// status changes, archiving, deletions, merges and moves between any two
// boards, syncs, restarts, a computer offline, service outages, single calls
// refused, dropped, applied without an answer or answered only after the
// client's time-out (status changes and moves get such faults of their own),
// and syncs overlapping an operation; both computers making the same change to
// one field, and edits made before and after a change whose answer is lost;
// the service unreachable (requests refused at connect); changes made while a
// sync's answer waits to be stored, or while its request is out (their own
// answer perhaps coming only after the sync's), a computer killed while its
// sync's request is out, and storing a sync's answer failing; one computer
// changing an item offline while the other moves it to the other board; and
// an operation cut off halfway: the computer killed once its request has
// arrived, the disk full before it, or filling once its request has arrived.
// An item a user is told was deleted on another computer must be gone.
// After each scenario both computers sync until quiet; then both stores must
// hold what the service holds, nothing may wait for upload, every item the
// user did not delete must still exist somewhere, and no change may be lost
// without a word: each field of a cloud item (status, archive, assignee, text
// version) must hold the last value a user set and kept, a value someone set
// after it, or one the other computer had set meanwhile without uploading it
// yet; else the user who set it must have been told it was replaced.
//
// Every item's text starts with tokens ("t12") that edits keep and merges
// carry along, so an item can be followed through moves under new ids; the
// first token names the item, and the last version word ("v7") its text.
//
// CI runs a bounded number of seeds. PELLOR_SYNC_SCENARIOS=N runs N seeds,
// PELLOR_SYNC_FIRST_SEED=S starts from seed S (a failing seed is printed, so
// PELLOR_SYNC_SCENARIOS=1 PELLOR_SYNC_FIRST_SEED=S replays it). A run of
// more than a few hundred also needs QTEST_FUNCTION_TIMEOUT (milliseconds)
// above the test library's five minutes.
class SyncScenarioTest : public QObject {
    Q_OBJECT

private:
    static constexpr int ciScenarios = 30;

    struct Scenario {
        explicit Scenario(quint32 seed)
            : random(seed)
        {
        }

        TwoComputers world;
        QRandomGenerator random;
        int nextToken = 0;
        int nextVersion = 0;
        QSet<QString> kept;
        QStringList log;

        // Every change a user made to a field of an item, by the item's first
        // token: when, by whom, the value, and whether the computer kept it
        // (else it may or may not have reached the server).
        struct Change {
            int step = 0;
            QString who;
            QString value;
            bool kept = false;
            // Values of the field that the other computer had changed and not
            // uploaded yet: made without knowing of this change, they may
            // still win over it when they go up (a change there back to the
            // value both last agreed on leaves them standing).
            QStringList pendingElsewhere;
        };
        QHash<QString, QHash<QString, QList<Change>>> changes;
        // Items whose text a merge rewrote, or that stayed on a local board
        // for a while, where a change made elsewhere may go by design.
        QSet<QString> untrackedText;
        QSet<QString> untracked;
        // When each computer was told a change of its own was not kept.
        QHash<QString, QList<int>> notices;
        // Cloud items a user deleted, and the deletion was kept: by whom and when.
        struct Deletion {
            QString who;
            int step = 0;
            QString content;
        };
        QHash<QUuid, Deletion> deletions;
        // The items a computer was told were deleted elsewhere, by first token.
        QSet<QString> toldDeleted;
        int stepIndex = 0;
        // The service refuses every connection, for some steps.
        bool serviceUnreachable = false;
        // An operation's request is to take the service down: it comes back
        // once the operation is over.
        bool goingDown = false;
        qsizetype toastsSeenA = 0;
        qsizetype toastsSeenB = 0;

        int pick(int bound) { return int(random.bounded(bound)); }
        Computer& someone() { return pick(2) == 0 ? world.a : world.b; }
        QString nameOf(const Computer& computer) const { return &computer == &world.a ? "A" : "B"; }

        QString boardName(const QUuid& boardId) const
        {
            return boardId == world.plans ? "Plans" : boardId == world.chores ? "Chores" : "local";
        }

        QList<QUuid> boardsOf(Computer& computer) const
        {
            return {world.plans, world.chores, computer.localBoardId};
        }

        std::optional<Item> someItem(Computer& computer, const QUuid& boardId)
        {
            const std::optional<Board> held = computer.vm().board(boardId);
            if (!held || held->items.isEmpty())
                return std::nullopt;
            return held->items.at(pick(int(held->items.size())));
        }

        static QStringList tokensIn(const QString& content)
        {
            QStringList tokens;
            static const QRegularExpression pattern(QStringLiteral("\\bt\\d+\\b"));
            auto matches = pattern.globalMatch(content);
            while (matches.hasNext())
                tokens.append(matches.next().captured());
            return tokens;
        }

        // The tokens of an item, with the version word replaced.
        QString newVersionOf(const QString& content)
        {
            return tokensIn(content).join(u' ') + QStringLiteral(" v%1").arg(++nextVersion);
        }

        void release(const QUuid& itemId, const Item& shown)
        {
            QStringList tokens = tokensIn(shown.content);
            for (Computer* computer : {&world.a, &world.b}) {
                if (const std::optional<LocalItem> stored = computer->stored(itemId))
                    tokens += tokensIn(stored->content);
            }
            for (const QUuid& boardId : {world.plans, world.chores}) {
                if (const std::optional<RemoteItem> held = world.service.item(boardId, itemId))
                    tokens += tokensIn(held->content);
            }
            for (const QString& token : std::as_const(tokens))
                kept.remove(token);
        }

        // Now and then the service applies the next call but its answer is
        // lost or comes too late.
        void maybeLoseTheAnswer(Computer& computer)
        {
            if (pick(4) != 0)
                return;
            const bool late = pick(6) == 0;
            log << nameOf(computer) + (late ? "'s next answer is late" : "'s next answer is lost");
            world.service.faultNextRequest(computer.token, late ? StatefulFakeService::Fault::answerLate
                                                                : StatefulFakeService::Fault::answerLost);
        }

        static QString firstToken(const QString& content)
        {
            const QStringList tokens = tokensIn(content);
            return tokens.isEmpty() ? QString() : tokens.first();
        }

        static QString versionOf(const QString& content)
        {
            static const QRegularExpression pattern(QStringLiteral("\\bv\\d+\\b"));
            QString version;
            auto matches = pattern.globalMatch(content);
            while (matches.hasNext())
                version = matches.next().captured();
            return version;
        }

        static QString fieldOf(const LocalItem& item, const QString& field)
        {
            if (field == QLatin1String("status"))
                return itemStatusText(item.status);
            if (field == QLatin1String("archived"))
                return item.archivedAt ? QStringLiteral("archived") : QStringLiteral("active");
            if (field == QLatin1String("assignee"))
                return item.assignee ? uuidText(*item.assignee) : QStringLiteral("nobody");
            return versionOf(item.content);
        }

        // After an operation meant to give the item's field `value` on `computer`.
        void noteChange(Computer& computer, const QUuid& itemId, const QString& token, const QString& field,
                        const QString& value)
        {
            const std::optional<LocalItem> row = computer.stored(itemId);
            const bool keptHere = row && !row->deletedAt && fieldOf(*row, field) == value;
            QStringList pendingElsewhere;
            Computer& other = &computer == &world.a ? world.b : world.a;
            for (const QUuid& boardId : {world.plans, world.chores}) {
                for (const LocalItem& item : other.harness->storedItems(boardId)) {
                    if (!item.didSync && firstToken(item.content) == token)
                        pendingElsewhere.append(fieldOf(item, field));
                }
            }
            changes[token][field].append({stepIndex, nameOf(computer), value, keptHere, pendingElsewhere});
        }

        // After a deletion on `computer`: kept there unless the row is back to normal.
        void noteDeletion(Computer& computer, const QUuid& boardId, const Item& deleted)
        {
            if (boardId == computer.localBoardId)
                return;
            const std::optional<LocalItem> row = computer.stored(deleted.id);
            if (!row || row->deletedAt)
                deletions.insert(deleted.id, {nameOf(computer), stepIndex, deleted.content});
        }

        void noteNewItem(Computer& computer, const QUuid& itemId, const QString& token)
        {
            for (const QLatin1String field : {QLatin1String("status"), QLatin1String("archived"), QLatin1String("assignee"), QLatin1String("text")}) {
                if (const std::optional<LocalItem> row = computer.stored(itemId))
                    noteChange(computer, itemId, token, field, fieldOf(*row, field));
            }
        }

        // Lost-change notices shown since the last look.
        void noteNotices()
        {
            for (Computer* computer : {&world.a, &world.b}) {
                qsizetype& seen = computer == &world.a ? toastsSeenA : toastsSeenB;
                for (; seen < computer->toastLog.size(); ++seen) {
                    const QString& message = computer->toastLog.at(seen).message;
                    if (message.contains(QStringLiteral("replaced")) || message.contains(QStringLiteral("another computer")))
                        notices[nameOf(*computer)].append(stepIndex);
                    // One change is told whole, the others named after "Also:", each by its own words.
                    QStringList clauses{message.section(QStringLiteral(" Also: "), 0, 0)};
                    clauses += message.section(QStringLiteral(" Also: "), 1).split(QStringLiteral("; "));
                    for (const QString& clause : std::as_const(clauses)) {
                        if (clause.contains(QStringLiteral("was deleted on another computer")))
                            toldDeleted.insert(nameOf(*computer) + u' ' + firstToken(clause));
                    }
                }
            }
        }

        // An item both computers hold on a cloud board, as each shows it.
        std::optional<std::pair<Item, Item>> sharedItem(const QUuid& cloudId)
        {
            const std::optional<Item> onA = someItem(world.a, cloudId);
            if (!onA)
                return std::nullopt;
            const std::optional<Item> onB = world.b.listed(cloudId, onA->id);
            if (!onB)
                return std::nullopt;
            return std::make_pair(*onA, *onB);
        }

        // Sets one field of the item as the user would, and notes the change.
        void setField(Computer& computer, const QUuid& boardId, const Item& shown, const QString& field,
                      const QString& value)
        {
            const QString token = firstToken(shown.content);
            // Asking for what this computer already holds changes nothing.
            const std::optional<LocalItem> before = computer.stored(shown.id);
            const bool changes = !before || field == QLatin1String("text") || fieldOf(*before, field) != value;
            if (field == QLatin1String("status")) {
                computer.vm().setSelectedBoard(computer.board(boardId));
                const ItemStatus status = *itemStatusFromText(value);
                QCoro::waitFor(computer.vm().changeItemStatus(shown, status, computer.context()));
            } else if (field == QLatin1String("archived")) {
                if (value == QLatin1String("archived"))
                    QCoro::waitFor(computer.vm().archiveItem(shown, computer.board(boardId), computer.context()));
                else
                    QCoro::waitFor(computer.vm().unarchiveItem(shown, computer.board(boardId), computer.context()));
            } else if (field == QLatin1String("assignee")) {
                Item assigned = shown;
                assigned.assignee = value == QLatin1String("nobody") ? std::nullopt : parseUuid(value);
                QCoro::waitFor(computer.vm().updateItem(assigned, computer.board(boardId), computer.context()));
            } else {
                Item edited = shown;
                edited.content = newVersionOf(shown.content);
                QCoro::waitFor(computer.vm().updateItem(edited, computer.board(boardId), computer.context()));
                noteChange(computer, shown.id, token, field, versionOf(edited.content));
                return;
            }
            if (changes)
                noteChange(computer, shown.id, token, field, value);
        }

        QString someValueOf(const QString& field)
        {
            if (field == QLatin1String("status"))
                return itemStatusText(allItemStatuses().at(pick(3)));
            if (field == QLatin1String("archived"))
                return pick(2) == 0 ? QStringLiteral("archived") : QStringLiteral("active");
            const QList<QUuid> people{world.alice, world.bob};
            return pick(3) == 0 ? QStringLiteral("nobody") : uuidText(people.at(pick(2)));
        }

        // A move off a cloud board syncs that board first: the fault goes to
        // the move's own request, or to the sync before it.
        void maybeLoseTheMovesAnswer(Computer& computer, const QUuid& sourceId, const QUuid& targetId,
                                     const QUuid& itemId)
        {
            const bool fromCloud = sourceId != computer.localBoardId;
            if (!fromCloud || pick(2) == 0) {
                maybeLoseTheAnswer(computer);
                return;
            }
            if (pick(4) != 0)
                return;
            const bool toCloud = targetId != computer.localBoardId;
            if (toCloud)
                loseTheAnswerTo(computer, "PATCH", world.itemPath(targetId, itemId), "move");
            else
                loseTheAnswerTo(computer, "DELETE", world.itemPath(sourceId, itemId), "move");
        }

        // The service applies the request, and its answer is lost: a gateway
        // answers in its place, or the service goes down (its connection
        // drops, and a resend is refused) until the operation is over.
        void loseTheAnswerTo(Computer& computer, const QByteArray& method, const QString& path, const QString& what)
        {
            if (!serviceUnreachable && pick(2) == 0) {
                log << nameOf(computer) + "'s " + what + " is applied as the service goes down";
                world.service.goDownAfterNext(method, path);
                goingDown = true;
            } else {
                log << nameOf(computer) + "'s " + what + "'s answer is lost";
                world.service.loseNextAnswer(method, path);
            }
        }

        // A move off a cloud board whose deletion there is answered only
        // once a sync of that board has stored it.
        void moveAnsweredAfterASync(Computer& computer, const QUuid& sourceId, const QUuid& targetId,
                                    const QUuid& itemId)
        {
            const QString path = world.itemPath(sourceId, itemId);
            const int sentBefore = world.service.http().count("DELETE", path);
            world.service.holdNextAnswer("DELETE", path);
            QCoro::Task<BoardViewModel::MoveResult> move
                = computer.vm().moveItem(itemId, computer.board(sourceId), computer.board(targetId), computer.context());
            if (!waitUntil([&] { return move.isReady() || world.service.http().count("DELETE", path) > sentBefore; }))
                log << "the move's deletion did not go out in time";
            computer.sync(sourceId);
            world.service.releaseHeldAnswers();
            QCoro::waitFor(std::move(move));
        }

        // After the operation whose request was to take the service down.
        void comeBackUp()
        {
            if (std::exchange(goingDown, false))
                world.service.setUnreachable(false);
        }

        void step()
        {
            ++stepIndex;
            Computer& computer = someone();
            const QString who = nameOf(computer);
            const QList<QUuid> boards = boardsOf(computer);
            const QUuid boardId = boards.at(pick(3));
            const int roll = pick(150);

            if (roll < 18) {
                const QString token = QStringLiteral("t%1").arg(++nextToken);
                kept.insert(token);
                log << who + " adds " + token + " to " + boardName(boardId);
                const Item added = computer.add(boardId, token + QStringLiteral(" v0"));
                noteNewItem(computer, added.id, token);
                if (boardId == computer.localBoardId)
                    untracked.insert(token);
            } else if (roll < 30) {
                if (std::optional<Item> item = someItem(computer, boardId)) {
                    log << who + " edits " + item->content;
                    setField(computer, boardId, *item, QStringLiteral("text"), QString());
                }
            } else if (roll < 37) {
                if (const std::optional<Item> item = someItem(computer, boardId)) {
                    maybeLoseTheAnswer(computer);
                    log << who + " changes the status of " + item->content;
                    setField(computer, boardId, *item, QStringLiteral("status"), someValueOf(QStringLiteral("status")));
                }
            } else if (roll < 44) {
                if (const std::optional<Item> item = someItem(computer, boardId)) {
                    log << who + (item->archivedAt ? " unarchives " : " archives ") + item->content;
                    setField(computer, boardId, *item, QStringLiteral("archived"),
                             item->archivedAt ? QStringLiteral("active") : QStringLiteral("archived"));
                }
            } else if (roll < 50) {
                if (const std::optional<Item> item = someItem(computer, boardId)) {
                    if (boardId != computer.localBoardId && pick(6) == 0)
                        loseTheAnswerTo(computer, "DELETE", world.itemPath(boardId, item->id), "deletion");
                    log << who + " deletes " + item->content;
                    release(item->id, *item);
                    QCoro::waitFor(computer.vm().deleteItem(*item, computer.board(boardId), computer.context()));
                    comeBackUp();
                    noteDeletion(computer, boardId, *item);
                }
            } else if (roll < 54) {
                const std::optional<Item> source = someItem(computer, boardId);
                const std::optional<Item> target = someItem(computer, boardId);
                if (source && target && source->id != target->id) {
                    log << who + " merges " + source->content + " into " + target->content;
                    untrackedText.insert(firstToken(target->content));
                    QCoro::waitFor(computer.vm().mergeItem(ItemTransfer::fromItem(*source), *target,
                                                           computer.board(boardId), computer.context()));
                }
            } else if (roll < 66) {
                const QUuid targetId = boards.at(pick(3));
                const std::optional<Item> item = someItem(computer, boardId);
                // A local-to-cloud move keeps the archive date on this
                // computer only (the add does not carry it), so an archived
                // item would differ from the service by design.
                const bool archiveStaysLocal = item && item->archivedAt && boardId == computer.localBoardId;
                if (item && targetId != boardId && !archiveStaysLocal) {
                    // Off the cloud, the move's deletion there may be answered
                    // late, or not at all.
                    const bool offTheCloud = boardId != computer.localBoardId && targetId == computer.localBoardId;
                    const int deletionFate = offTheCloud ? pick(4) : -1;
                    const bool answeredAfterASync = deletionFate == 0;
                    if (deletionFate == 1)
                        loseTheAnswerTo(computer, "DELETE", world.itemPath(boardId, item->id), "move");
                    else if (!answeredAfterASync)
                        maybeLoseTheMovesAnswer(computer, boardId, targetId, item->id);
                    log << who + " moves " + item->content + " from " + boardName(boardId) + " to " + boardName(targetId)
                               + (answeredAfterASync ? ", answered after a sync stores it" : "");
                    // An item that leaves the cloud is one computer's own
                    // for a while: changes made elsewhere meanwhile go.
                    if (targetId == computer.localBoardId)
                        untracked.insert(firstToken(item->content));
                    if (answeredAfterASync)
                        moveAnsweredAfterASync(computer, boardId, targetId, item->id);
                    else
                        QCoro::waitFor(computer.vm().moveItem(item->id, computer.board(boardId), computer.board(targetId),
                                                              computer.context()));
                    comeBackUp();
                }
            } else if (roll < 80) {
                const QUuid cloudId = pick(2) == 0 ? world.plans : world.chores;
                log << who + " syncs " + boardName(cloudId);
                computer.sync(cloudId);
            } else if (roll < 85) {
                // A sync overlapping an operation on the same computer.
                const QUuid cloudId = pick(2) == 0 ? world.plans : world.chores;
                if (std::optional<Item> item = someItem(computer, cloudId)) {
                    log << who + " syncs while changing " + item->content;
                    QCoro::Task<> change = QCoro::Task<>();
                    QString field;
                    QString value;
                    if (pick(2) == 0) {
                        item->content = newVersionOf(item->content);
                        field = QStringLiteral("text");
                        value = versionOf(item->content);
                        change = ignoringResult(computer.vm().updateItem(*item, computer.board(cloudId), computer.context()));
                    } else {
                        field = QStringLiteral("archived");
                        value = item->archivedAt ? QStringLiteral("active") : QStringLiteral("archived");
                        change = item->archivedAt
                                     ? computer.vm().unarchiveItem(*item, computer.board(cloudId), computer.context())
                                     : computer.vm().archiveItem(*item, computer.board(cloudId), computer.context());
                    }
                    computer.sync(cloudId);
                    QCoro::waitFor(std::move(change));
                    noteChange(computer, item->id, firstToken(item->content), field, value);
                }
            } else if (roll < 88) {
                log << who + " restarts";
                computer.restart();
            } else if (roll < 92) {
                const bool offline = pick(2) == 0;
                log << who + (offline ? " goes offline" : " comes online");
                world.service.setOffline(computer.token, offline);
            } else if (roll < 94) {
                const bool outage = pick(3) == 0;
                log << QString(outage ? "outage begins" : "outage ends");
                world.service.setOutage(outage);
            } else if (roll < 100) {
                static const QList<StatefulFakeService::Fault> faults{StatefulFakeService::Fault::refused,
                                                                       StatefulFakeService::Fault::dropped,
                                                                       StatefulFakeService::Fault::answerLost,
                                                                       StatefulFakeService::Fault::answerLate};
                const StatefulFakeService::Fault fault = faults.at(pick(4));
                log << who + QStringLiteral("'s next call faults (%1)").arg(int(fault));
                world.service.faultNextRequest(computer.token, fault);
            } else if (roll < 105) {
                // Both computers give one field the same value, one after the
                // other, each from the copy it shows; the second perhaps
                // offline or losing its answer.
                const QUuid cloudId = pick(2) == 0 ? world.plans : world.chores;
                if (const auto both = sharedItem(cloudId)) {
                    static const QStringList fields{"status", "archived", "assignee"};
                    const QString field = fields.at(pick(3));
                    const QString value = someValueOf(field);
                    Computer& second = &computer == &world.a ? world.b : world.a;
                    log << who + " and then " + nameOf(second) + " set " + field + " of " + both->first.content
                               + " to " + value;
                    setField(computer, cloudId, &computer == &world.a ? both->first : both->second, field, value);
                    const bool offline = pick(3) == 0;
                    const bool unreachable = offline && pick(2) == 0;
                    if (unreachable)
                        log << "the service is unreachable for " + nameOf(second);
                    if (unreachable)
                        world.service.setUnreachable(true);
                    else if (offline)
                        world.service.setOffline(second.token, true);
                    else
                        maybeLoseTheAnswer(second);
                    setField(second, cloudId, &second == &world.a ? both->first : both->second, field, value);
                    if (unreachable)
                        world.service.setUnreachable(false);
                    else if (offline)
                        world.service.setOffline(second.token, false);
                }
            } else if (roll < 110) {
                // A change of one field whose answer may be lost, with an
                // edit of the text before it, after it, or both, made offline.
                const QUuid cloudId = pick(2) == 0 ? world.plans : world.chores;
                if (const std::optional<Item> item = someItem(computer, cloudId)) {
                    const int edits = 1 + pick(3); // 1 before, 2 after, 3 both
                    const auto editOffline = [&](const QUuid& where) {
                        world.service.setOffline(computer.token, true);
                        if (const std::optional<Item> shown = computer.listed(where, item->id))
                            setField(computer, where, *shown, QStringLiteral("text"), QString());
                        world.service.setOffline(computer.token, false);
                    };
                    log << who + " edits around a change of " + item->content;
                    if (edits & 1)
                        editOffline(cloudId);
                    if (const std::optional<Item> shown = computer.listed(cloudId, item->id)) {
                        const bool moves = pick(3) == 0;
                        const QUuid otherId = cloudId == world.plans ? world.chores : world.plans;
                        if (pick(2) == 0) {
                            // A move syncs first: its own request loses the answer.
                            if (moves)
                                world.service.loseNextAnswer("PATCH", world.itemPath(otherId, shown->id));
                            else
                                world.service.faultNextRequest(computer.token, StatefulFakeService::Fault::answerLost);
                        }
                        if (moves) {
                            QCoro::waitFor(computer.vm().moveItem(shown->id, computer.board(cloudId),
                                                                  computer.board(otherId), computer.context()));
                        } else {
                            static const QStringList fields{"status", "archived"};
                            const QString field = fields.at(pick(2));
                            setField(computer, cloudId, *shown, field, someValueOf(field));
                        }
                    }
                    if (edits & 2)
                        editOffline(computer.listed(cloudId, item->id) ? cloudId
                                    : cloudId == world.plans            ? world.chores
                                                                        : world.plans);
                }
            } else if (roll < 130) {
                interruptedSync(computer, roll);
            } else if (roll >= 136) {
                cutOffOperation(computer, roll < 142 ? CutOff::killed
                                          : roll < 146 ? CutOff::diskFullBefore
                                                       : CutOff::diskFillsWhileOut);
            } else {
                // One computer changes an item offline while the other moves
                // it to the other cloud board; the first then perhaps syncs
                // one of the two boards.
                const QUuid cloudId = pick(2) == 0 ? world.plans : world.chores;
                const QUuid otherId = cloudId == world.plans ? world.chores : world.plans;
                if (const auto both = sharedItem(cloudId)) {
                    Computer& mover = &computer == &world.a ? world.b : world.a;
                    const Item shown = &computer == &world.a ? both->first : both->second;
                    const Item moving = &mover == &world.a ? both->first : both->second;
                    world.service.setOffline(computer.token, true);
                    if (pick(3) == 0) {
                        log << who + " deletes " + shown.content + " offline";
                        release(shown.id, shown);
                        QCoro::waitFor(computer.vm().deleteItem(shown, computer.board(cloudId), computer.context()));
                        noteDeletion(computer, cloudId, shown);
                    } else {
                        log << who + " edits " + shown.content + " offline";
                        setField(computer, cloudId, shown, QStringLiteral("text"), QString());
                    }
                    world.service.setOffline(computer.token, false);
                    log << nameOf(mover) + " moves " + moving.content + " from " + boardName(cloudId) + " to "
                               + boardName(otherId);
                    QCoro::waitFor(
                        mover.vm().moveItem(moving.id, mover.board(cloudId), mover.board(otherId), mover.context()));
                    if (pick(2) == 0) {
                        const QUuid first = pick(2) == 0 ? cloudId : otherId;
                        log << who + " syncs " + boardName(first);
                        computer.sync(first);
                    }
                }
            }
        }

        // Edits the text of the item or toggles its archive, as the user
        // would, and notes the change once the operation is over.
        QCoro::Task<> changeItem(Computer& computer, const QUuid& boardId, Item item, QString* field, QString* value)
        {
            if (pick(2) == 0) {
                item.content = newVersionOf(item.content);
                *field = QStringLiteral("text");
                *value = versionOf(item.content);
                return ignoringResult(computer.vm().updateItem(item, computer.board(boardId), computer.context()));
            }
            *field = QStringLiteral("archived");
            *value = item.archivedAt ? QStringLiteral("active") : QStringLiteral("archived");
            return item.archivedAt ? computer.vm().unarchiveItem(item, computer.board(boardId), computer.context())
                                   : computer.vm().archiveItem(item, computer.board(boardId), computer.context());
        }

        // What cuts an operation on a cloud board off halfway.
        enum class CutOff {
            killed,            // the app, once the operation's request has arrived
            diskFullBefore,    // the store refuses every write of the operation
            diskFillsWhileOut, // the store refuses every write once the request has arrived
        };

        static bool sentBy(const RecordedRequest& request, const Computer& computer)
        {
            return request.header("Authorization").value_or(QByteArray())
                   == QByteArray("Bearer ") + computer.token.toUtf8();
        }

        // An add, edit, status change, archive, deletion or move on a cloud
        // board, cut off as `how` says. Whatever the operation kept here goes
        // up with a later sync; what it did not keep it said so.
        void cutOffOperation(Computer& computer, CutOff how)
        {
            const QString who = nameOf(computer);
            const QUuid cloudId = pick(2) == 0 ? world.plans : world.chores;
            const int kind = pick(6);
            const std::optional<Item> item = someItem(computer, cloudId);
            if (kind != 0 && !item)
                return;
            static const char* const cuts[] = {" is killed while its request is out",
                                               " on a full disk", " as the disk fills"};
            bool arrived = false;
            const QMetaObject::Connection watching = QObject::connect(
                &world.service.http(), &FakeService::requestReceived, &world.service,
                [&](const RecordedRequest& request) {
                    if (arrived || !request.path.contains(QStringLiteral("/items/")) || !sentBy(request, computer))
                        return;
                    arrived = true;
                    if (how == CutOff::killed)
                        computer.keepWhatAKillLeaves();
                    else if (how == CutOff::diskFillsWhileOut)
                        RefusingVfs::refuse();
                });
            if (how == CutOff::diskFullBefore)
                RefusingVfs::refuse();
            // Noted once the app is back, from what its store then holds.
            std::function<void()> note;
            if (kind == 0) {
                const QString token = QStringLiteral("t%1").arg(++nextToken);
                log << who + " adds " + token + " to " + boardName(cloudId) + cuts[int(how)];
                const Item added = Item::makeNew(token + QStringLiteral(" v0"), ItemStatus::todo, 0, cloudId,
                                                 std::nullopt, nullptr);
                QCoro::waitFor(computer.vm().addItem(added, computer.board(cloudId), computer.context()));
                note = [this, &computer, added, token] {
                    // Refused by the store, the text stays with the user, who was told.
                    if (computer.stored(added.id)) {
                        kept.insert(token);
                        noteNewItem(computer, added.id, token);
                    }
                };
            } else if (kind <= 3) {
                static const QStringList fields{"text", "status", "archived"};
                const QString field = fields.at(kind - 1);
                QString value = field == QLatin1String("archived")
                                    ? (item->archivedAt ? QStringLiteral("active") : QStringLiteral("archived"))
                                    : someValueOf(field);
                log << who + " changes the " + field + " of " + item->content + cuts[int(how)];
                const QString token = firstToken(item->content);
                const qsizetype notedBefore = changes.value(token).value(field).size();
                setField(computer, cloudId, *item, field, value);
                // setField noted what the store held at once; after a kill the
                // store is what the kill left, noted anew.
                QList<Change>& made = changes[token][field];
                if (made.size() > notedBefore) {
                    value = made.last().value;
                    made.removeLast();
                    note = [this, &computer, itemId = item->id, token, field, value] {
                        noteChange(computer, itemId, token, field, value);
                    };
                }
            } else if (kind == 4) {
                log << who + " deletes " + item->content + cuts[int(how)];
                release(item->id, *item);
                QCoro::waitFor(computer.vm().deleteItem(*item, computer.board(cloudId), computer.context()));
                note = [this, &computer, cloudId, deleted = *item] { noteDeletion(computer, cloudId, deleted); };
            } else {
                const QUuid targetId = pick(2) == 0 ? computer.localBoardId
                                                    : (cloudId == world.plans ? world.chores : world.plans);
                log << who + " moves " + item->content + " from " + boardName(cloudId) + " to " + boardName(targetId)
                           + cuts[int(how)];
                if (targetId == computer.localBoardId)
                    untracked.insert(firstToken(item->content));
                QCoro::waitFor(computer.vm().moveItem(item->id, computer.board(cloudId), computer.board(targetId),
                                                      computer.context()));
            }
            QObject::disconnect(watching);
            RefusingVfs::allow();
            if (how == CutOff::killed && arrived)
                computer.restartAfterKill();
            if (note)
                note();
        }

        // The shapes of a sync that an operation, a kill or the store cuts into.
        void interruptedSync(Computer& computer, int roll)
        {
            const QString who = nameOf(computer);
            const QUuid cloudId = pick(2) == 0 ? world.plans : world.chores;
            if (roll < 114) {
                // A change made while the sync's answer waits to be stored.
                const std::optional<Item> item = someItem(computer, cloudId);
                if (!item)
                    return;
                log << who + " syncs " + boardName(cloudId) + ", changing " + item->content + " while the answer waits";
                QSemaphore handedOver;
                QSemaphore carryOn;
                computer.context().holdNextBackgroundWork([&] {
                    handedOver.release();
                    wakeMainThread();
                    carryOn.acquire();
                });
                QCoro::Task<bool> sync = computer.vm().syncBoard(computer.board(cloudId), computer.context(), false);
                if (!waitUntil([&] { return handedOver.available() > 0 || sync.isReady(); }))
                    qFatal("A sync neither handed its answer over nor ended");
                // A sync that failed before its answer was stored never took the gate.
                computer.context().takeBackgroundGate();
                if (handedOver.available() > 0) {
                    if (const std::optional<Item> shown = computer.listed(cloudId, item->id)) {
                        // The change's request waits for the sync: it ends
                        // once the sync has stored its answer.
                        QString field;
                        QString value;
                        QCoro::Task<> change = changeItem(computer, cloudId, *shown, &field, &value);
                        if (!waitUntil([&] { return change.isReady() || computer.vm().itemOperationsInFlight(); }))
                            qFatal("A change neither ended nor waited for the sync");
                        carryOn.release();
                        QCoro::waitFor(std::move(sync));
                        QCoro::waitFor(std::move(change));
                        noteChange(computer, shown->id, firstToken(shown->content), field, value);
                    } else {
                        carryOn.release();
                    }
                }
                if (!sync.isReady())
                    QCoro::waitFor(std::move(sync));
            } else if (roll < 118) {
                // Killed while the sync's request is out: what the sync
                // stored afterwards is gone, the service's changes are not.
                log << who + " is killed while syncing " + boardName(cloudId);
                bool killed = false;
                world.service.setSyncHook([&](const QUuid&) {
                    if (!std::exchange(killed, true))
                        computer.keepWhatAKillLeaves();
                });
                computer.sync(cloudId);
                world.service.setSyncHook({});
                if (killed)
                    computer.restartAfterKill();
            } else if (roll < 122) {
                // Storing the answer fails partway.
                const int statements = pick(8);
                log << who + QStringLiteral("'s store fails while syncing %1 (after %2)").arg(boardName(cloudId)).arg(statements);
                bool failing = false;
                world.service.setSyncHook([&](const QUuid&) {
                    if (!std::exchange(failing, true))
                        computer.context().failAfterStatements(statements);
                });
                computer.sync(cloudId);
                world.service.setSyncHook({});
                // A sync that failed before storing left the failure unused.
                computer.context().takeInjectedFailure();
            } else if (roll < 126) {
                serviceUnreachable = pick(3) == 0;
                log << QString(serviceUnreachable ? "the service becomes unreachable" : "the service is reachable again");
                world.service.setUnreachable(serviceUnreachable);
            } else {
                // An operation starts while the sync's request is out; its
                // answer perhaps comes only after the sync stored its own.
                const std::optional<Item> item = someItem(computer, cloudId);
                if (!item)
                    return;
                const bool deletes = pick(3) == 0;
                const bool late = pick(2) == 0;
                log << who + " syncs " + boardName(cloudId) + (deletes ? ", deleting " : ", changing ") + item->content
                           + " meanwhile" + (late ? " (answered after the sync)" : "");
                std::optional<QCoro::Task<>> operation;
                QString field;
                QString value;
                world.service.setSyncHook([&](const QUuid&) {
                    if (operation)
                        return;
                    if (late) {
                        // The operation's call about the item, whichever it makes.
                        const QString path = world.itemPath(cloudId, item->id);
                        for (const QByteArray& method : deletes ? QList<QByteArray>{"DELETE"} : QList<QByteArray>{"PATCH", "POST"})
                            world.service.holdNextAnswer(method, path);
                    }
                    if (deletes) {
                        release(item->id, *item);
                        operation.emplace(computer.vm().deleteItem(*item, computer.board(cloudId), computer.context()));
                    } else {
                        operation.emplace(changeItem(computer, cloudId, *item, &field, &value));
                    }
                });
                computer.sync(cloudId);
                world.service.setSyncHook({});
                world.service.releaseHeldAnswers();
                if (!operation)
                    return; // the sync never reached the server
                QCoro::waitFor(std::move(*operation));
                if (deletes)
                    noteDeletion(computer, cloudId, *item);
                else
                    noteChange(computer, item->id, firstToken(item->content), field, value);
            }
        }

        void settle()
        {
            world.service.setOffline(world.a.token, false);
            world.service.setOffline(world.b.token, false);
            world.service.setUnreachable(false);
            world.service.setOutage(false);
            world.service.clearFaults();
            ++stepIndex;
            world.syncEverywhere(4);
            noteNotices();
        }

        // What is wrong after settling, or nothing.
        QString check()
        {
            QSet<QString> present;
            for (const QUuid& boardId : {world.plans, world.chores}) {
                QMap<QUuid, QString> onService;
                for (const RemoteItem& item : world.service.items(boardId)) {
                    onService.insert(item.id, describe(item));
                    for (const QString& token : tokensIn(item.content))
                        present.insert(token);
                }
                for (Computer* computer : {&world.a, &world.b}) {
                    QMap<QUuid, QString> stored;
                    for (const LocalItem& item : computer->harness->storedItems(boardId)) {
                        if (!item.didSync)
                            return nameOf(*computer) + " has an unsynced item: " + item.content;
                        if (item.deletedAt)
                            return nameOf(*computer) + " keeps a deleted item: " + item.content;
                        stored.insert(item.id, describe(item.toRemoteItem()));
                    }
                    if (stored != onService)
                        return nameOf(*computer) + " differs from the service on a board:\n  stored  "
                               + QStringList(stored.values()).join(" | ") + "\n  service "
                               + QStringList(onService.values()).join(" | ");
                    QStringList listed;
                    for (const Item& item : computer->board(boardId).items)
                        listed.append(describe(LocalItem::fromItem(item).toRemoteItem()));
                    listed.sort();
                    QStringList expected = stored.values();
                    expected.sort();
                    if (listed != expected)
                        return nameOf(*computer) + " lists other items than it stores: " + listed.join(" | ");
                }
            }
            for (Computer* computer : {&world.a, &world.b}) {
                for (const LocalItem& item : computer->harness->storedItems(computer->localBoardId)) {
                    if (!item.deletedAt) {
                        for (const QString& token : tokensIn(item.content))
                            present.insert(token);
                    }
                }
            }
            const QSet<QString> missing = kept - present;
            if (!missing.isEmpty())
                return "lost: " + QStringList(missing.cbegin(), missing.cend()).join(u' ');
            // A deleted item comes back only with a word to the user who deleted it.
            for (auto deletion = deletions.cbegin(); deletion != deletions.cend(); ++deletion) {
                const bool back = world.service.item(world.plans, deletion.key()).has_value()
                                  || world.service.item(world.chores, deletion.key()).has_value();
                const QList<int> told = notices.value(deletion->who);
                const bool wasTold = std::any_of(told.cbegin(), told.cend(), [&](int step) { return step >= deletion->step; });
                if (back && !wasTold)
                    return QStringLiteral("%1, which %2 deleted at step %3, is back and %2 was not told")
                        .arg(deletion->content, deletion->who)
                        .arg(deletion->step);
            }
            // An item the user was told was deleted elsewhere is gone from
            // the service (an item that was on a local board may live on
            // under a new id).
            for (const QString& told : std::as_const(toldDeleted)) {
                const QString token = told.section(u' ', 1);
                if (untracked.contains(token))
                    continue;
                for (const QUuid& boardId : {world.plans, world.chores}) {
                    for (const RemoteItem& item : world.service.items(boardId)) {
                        if (firstToken(item.content) == token)
                            return told.section(u' ', 0, 0) + " was told " + token
                                   + " was deleted elsewhere, but the service holds it: " + item.content;
                    }
                }
            }
            return checkChanges();
        }

        // Every field of every cloud item holds the last value a user set and
        // kept, one set after it, or one the other computer had set and not
        // uploaded yet at the time, unless that user was told otherwise; and a
        // value that replaced it was set by someone else, never the same
        // user's own earlier one (told or not), unless the item came back
        // from that user's later deletion.
        QString checkChanges() const
        {
            for (const QUuid& boardId : {world.plans, world.chores}) {
                for (const RemoteItem& item : world.service.items(boardId)) {
                    const QString token = firstToken(item.content);
                    if (token.isEmpty() || untracked.contains(token))
                        continue;
                    const LocalItem final = LocalItem::fromRemote(item);
                    static const QStringList trackedFields = {"status", "archived", "assignee", "text"};
                    for (const QString& field : trackedFields) {
                        if (field == QLatin1String("text") && untrackedText.contains(token))
                            continue;
                        const QList<Change> made = changes.value(token).value(field);
                        qsizetype last = made.size() - 1;
                        while (last >= 0 && !made.at(last).kept)
                            --last;
                        if (last < 0)
                            continue;
                        const QString value = fieldOf(final, field);
                        const Change& change = made.at(last);
                        if (value == change.value)
                            continue;
                        bool setLater = false;
                        for (qsizetype later = last + 1; later < made.size(); ++later)
                            setLater = setLater || made.at(later).value == value;
                        if (setLater)
                            continue;
                        const QList<int> told = notices.value(change.who);
                        const bool wasTold = std::any_of(told.cbegin(), told.cend(), [&](int step) { return step >= change.step; });
                        const bool pendingElsewhere = change.pendingElsewhere.contains(value);
                        if (!wasTold && !pendingElsewhere)
                            return QStringLiteral("%1 of %2 is %3, though %4 set it to %5 at step %6 and was not told")
                                .arg(field, item.content, value, change.who, change.value)
                                .arg(change.step);
                        // Deleted by the same user later, and back with a word
                        // (someone else changed it): back as the service holds it.
                        const auto deletion = deletions.constFind(item.id);
                        if (wasTold && deletion != deletions.constEnd() && deletion->who == change.who
                            && deletion->step >= change.step)
                            continue;
                        const bool setElsewhere = pendingElsewhere || std::any_of(made.cbegin(), made.cend(), [&](const Change& other) {
                                                      return other.who != change.who && other.value == value;
                                                  });
                        if (!setElsewhere)
                            return QStringLiteral("%1 of %2 is %3, %4's own earlier value, over the %5 %4 set at step %6")
                                .arg(field, item.content, value, change.who, change.value)
                                .arg(change.step);
                    }
                }
            }
            return {};
        }

        static QString describe(const RemoteItem& item)
        {
            return QStringLiteral("%1 [%2%3]").arg(item.content, item.status, item.archivedAt ? ", archived" : "");
        }
    };

    static int environmentNumber(const char* name, int fallback)
    {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue(name, &ok);
        return ok ? value : fallback;
    }

private slots:
    void randomScenariosConverge()
    {
        const int count = environmentNumber("PELLOR_SYNC_SCENARIOS", ciScenarios);
        const int firstSeed = environmentNumber("PELLOR_SYNC_FIRST_SEED", 1);
        int failures = 0;
        const RefusingVfs::Allowing allowing;
        for (int seed = firstSeed; seed < firstSeed + count; ++seed) {
            Scenario scenario{quint32(seed)};
            const int steps = 20 + scenario.pick(30);
            for (int index = 0; index < steps; ++index) {
                const qsizetype logged = scenario.log.size();
                scenario.step();
                // Numbered as the check's messages number them.
                for (qsizetype entry = logged; entry < scenario.log.size(); ++entry)
                    scenario.log[entry].prepend(QString::number(scenario.stepIndex) + QStringLiteral(": "));
                scenario.noteNotices();
            }
            scenario.settle();
            const QString problem = scenario.check();
            if (!problem.isEmpty()) {
                ++failures;
                qWarning().noquote() << QStringLiteral("scenario seed %1 failed: %2\n  steps: %3")
                                            .arg(seed)
                                            .arg(problem, scenario.log.join(QStringLiteral("; ")));
            }
        }
        qInfo().noquote() << QStringLiteral("%1 scenarios from seed %2, %3 failed").arg(count).arg(firstSeed).arg(failures);
        QCOMPARE(failures, 0);
    }
};

QTEST_GUILESS_MAIN(SyncScenarioTest)
#include "SyncScenarioTest.moc"

#include "TwoComputers.h"

#include "model/ItemTransfer.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <cstdlib>

using namespace pellor;
using namespace pellor::test;

// Random scenarios on two computers sharing two cloud boards: adds, edits,
// status changes, archiving, deletions, merges and moves between any two
// boards, syncs, restarts, a computer offline, service outages, single calls
// refused, dropped, applied without an answer or answered only after the
// client's time-out (status changes and moves get such faults of their own),
// and syncs overlapping an operation. After each scenario both computers sync until quiet; then both
// stores must hold what the service holds, nothing may wait for upload, and
// every item the user did not delete must still exist somewhere.
//
// Every item's text starts with tokens ("t12") that edits keep and merges
// carry along, so an item can be followed through moves under new ids.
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

        // Short, so answers that come after it cost little time, yet long
        // enough that a busy machine never runs into it: the fake answers
        // everything else at once.
        TwoComputers world{std::chrono::milliseconds(1000)};
        QRandomGenerator random;
        int nextToken = 0;
        int nextVersion = 0;
        QSet<QString> kept;
        QStringList log;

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

        void step()
        {
            Computer& computer = someone();
            const QString who = nameOf(computer);
            const QList<QUuid> boards = boardsOf(computer);
            const QUuid boardId = boards.at(pick(3));
            const int roll = pick(100);

            if (roll < 18) {
                const QString token = QStringLiteral("t%1").arg(++nextToken);
                kept.insert(token);
                log << who + " adds " + token + " to " + boardName(boardId);
                computer.add(boardId, token + QStringLiteral(" v0"));
            } else if (roll < 30) {
                if (std::optional<Item> item = someItem(computer, boardId)) {
                    log << who + " edits " + item->content;
                    item->content = newVersionOf(item->content);
                    QCoro::waitFor(computer.vm().updateItem(*item, computer.board(boardId), computer.context()));
                }
            } else if (roll < 37) {
                if (const std::optional<Item> item = someItem(computer, boardId)) {
                    maybeLoseTheAnswer(computer);
                    log << who + " changes the status of " + item->content;
                    computer.vm().setSelectedBoard(computer.board(boardId));
                    const ItemStatus status = allItemStatuses().at(pick(3));
                    QCoro::waitFor(computer.vm().changeItemStatus(*item, status, computer.context()));
                }
            } else if (roll < 44) {
                if (const std::optional<Item> item = someItem(computer, boardId)) {
                    log << who + (item->archivedAt ? " unarchives " : " archives ") + item->content;
                    if (item->archivedAt)
                        QCoro::waitFor(computer.vm().unarchiveItem(*item, computer.board(boardId), computer.context()));
                    else
                        QCoro::waitFor(computer.vm().archiveItem(*item, computer.board(boardId), computer.context()));
                }
            } else if (roll < 50) {
                if (const std::optional<Item> item = someItem(computer, boardId)) {
                    log << who + " deletes " + item->content;
                    release(item->id, *item);
                    QCoro::waitFor(computer.vm().deleteItem(*item, computer.board(boardId), computer.context()));
                }
            } else if (roll < 54) {
                const std::optional<Item> source = someItem(computer, boardId);
                const std::optional<Item> target = someItem(computer, boardId);
                if (source && target && source->id != target->id) {
                    log << who + " merges " + source->content + " into " + target->content;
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
                    maybeLoseTheAnswer(computer);
                    log << who + " moves " + item->content + " from " + boardName(boardId) + " to " + boardName(targetId);
                    QCoro::waitFor(computer.vm().moveItem(item->id, computer.board(boardId), computer.board(targetId),
                                                          computer.context()));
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
                    if (pick(2) == 0) {
                        item->content = newVersionOf(item->content);
                        change = computer.vm().updateItem(*item, computer.board(cloudId), computer.context());
                    } else {
                        change = item->archivedAt
                                     ? computer.vm().unarchiveItem(*item, computer.board(cloudId), computer.context())
                                     : computer.vm().archiveItem(*item, computer.board(cloudId), computer.context());
                    }
                    computer.sync(cloudId);
                    QCoro::waitFor(std::move(change));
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
            } else {
                static const QList<StatefulFakeService::Fault> faults{StatefulFakeService::Fault::refused,
                                                                       StatefulFakeService::Fault::dropped,
                                                                       StatefulFakeService::Fault::answerLost,
                                                                       StatefulFakeService::Fault::answerLate};
                const StatefulFakeService::Fault fault = faults.at(pick(4));
                log << who + QStringLiteral("'s next call faults (%1)").arg(int(fault));
                world.service.faultNextRequest(computer.token, fault);
            }
        }

        void settle()
        {
            world.service.setOffline(world.a.token, false);
            world.service.setOffline(world.b.token, false);
            world.service.setOutage(false);
            world.service.clearFaults();
            world.syncEverywhere(4);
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
        for (int seed = firstSeed; seed < firstSeed + count; ++seed) {
            Scenario scenario{quint32(seed)};
            const int steps = 20 + scenario.pick(30);
            for (int index = 0; index < steps; ++index)
                scenario.step();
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

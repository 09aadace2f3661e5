#pragma once

// Two signed-in computers, each with its own store and board engine, as two
// members of the same two cloud boards ("Plans" and "Chores") on one service
// that keeps state; each computer also has a local board of its own.
//
// A computer's requests time out only when the test says so: a request whose
// answer the service makes late times out as soon as the service has applied
// it, unless the test holds such time-outs to end them itself.

#include "EngineHarness.h"
#include "support/DrivenTimeouts.h"
#include "support/StatefulFakeService.h"

#include "model/UuidText.h"

#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <memory>

namespace pellor::test {

struct Computer {
    QString token;
    DrivenTimeouts timeouts;
    std::unique_ptr<EngineHarness> harness;
    QUuid localBoardId;
    QList<Toast> toastLog;

    BoardViewModel& vm() { return harness->vm(); }
    ModelContext& context() { return harness->context(); }

    void logToasts()
    {
        QObject::connect(&harness->toasts, &ToastManager::toastChanged, [this] {
            if (const std::optional<Toast>& toast = harness->toasts.toast())
                toastLog.append(*toast);
        });
    }

    Board board(const QUuid& boardId)
    {
        const std::optional<Board> held = vm().board(boardId);
        if (!held)
            qFatal("Board %s is not listed on the computer of %s", qPrintable(uuidText(boardId)), qPrintable(token));
        return *held;
    }

    bool sync(const QUuid& boardId)
    {
        const std::optional<Board> held = vm().board(boardId);
        return held && QCoro::waitFor(vm().syncBoard(*held, context(), false));
    }

    // The computer's whole view of its boards after a start: the board list
    // from the service, and every given cloud board synced.
    bool refreshEverything(const QList<QUuid>& cloudBoards)
    {
        if (!QCoro::waitFor(vm().refreshAllBoards(context(), false)))
            return false;
        return std::all_of(cloudBoards.cbegin(), cloudBoards.cend(), [&](const QUuid& boardId) { return sync(boardId); });
    }

    // A new engine over the same store and settings, loaded as at launch.
    void restart()
    {
        harness->restartEngine(); // the toast manager, and its log, stay
        harness->vm().loadBoards(context(), true);
    }

    // Killed at some moment and started again: what it did since is gone.
    void keepWhatAKillLeaves() { harness->keepWhatAKillLeaves(); }
    void restartAfterKill()
    {
        harness->restartAfterKill();
        harness->vm().loadBoards(context(), true);
    }

    std::optional<LocalItem> stored(const QUuid& itemId) { return harness->storedItem(itemId); }

    std::optional<Item> listed(const QUuid& boardId, const QUuid& itemId)
    {
        const std::optional<Board> held = vm().board(boardId);
        if (!held)
            return std::nullopt;
        for (const Item& item : held->items) {
            if (item.id == itemId)
                return item;
        }
        return std::nullopt;
    }

    // The listed copy, as a view hands it to an operation.
    Item item(const QUuid& boardId, const QUuid& itemId) { return *listed(boardId, itemId); }

    Item add(const QUuid& boardId, const QString& content)
    {
        const Item item = Item::makeNew(content, ItemStatus::todo, 0, boardId, std::nullopt, nullptr);
        QCoro::waitFor(vm().addItem(item, board(boardId), context()));
        return item;
    }

    QString lastToast() const { return toastLog.isEmpty() ? QString() : toastLog.last().message; }
    // Whether a toast shown so far said `words`.
    bool told(const QString& words) const
    {
        return std::any_of(toastLog.cbegin(), toastLog.cend(),
                           [&](const Toast& toast) { return toast.message.contains(words); });
    }

    // The items of the board whose text is `content`: stored (deleted rows
    // left out), and listed.
    int storedWith(const QUuid& boardId, const QString& content)
    {
        const QList<LocalItem> items = harness->storedItems(boardId);
        return int(std::count_if(items.cbegin(), items.cend(),
                                 [&](const LocalItem& item) { return item.content == content && !item.deletedAt; }));
    }
    int listedWith(const QUuid& boardId, const QString& content)
    {
        const std::optional<Board> held = vm().board(boardId);
        if (!held)
            return 0;
        return int(std::count_if(held->items.cbegin(), held->items.cend(),
                                 [&](const Item& item) { return item.content == content; }));
    }
};

// An answer that comes only when the test releases it: not applied, and
// what comes back at last is a gateway's page the client cannot read.
inline ScriptedResponse heldUnreadableAnswer()
{
    return ScriptedResponse::text(200, "<html><body>Gateway timeout</body></html>", "text/html").heldBack();
}

// A refusal that comes only when the test releases it.
inline ScriptedResponse heldFailure(int status, const QString& code)
{
    return ScriptedResponse::json(status, QJsonObject{{QStringLiteral("code"), code},
                                                      {QStringLiteral("message"), QStringLiteral("No luck")}})
        .heldBack();
}

struct TwoComputers {
    StatefulFakeService service;
    QUuid alice;
    QUuid bob;
    QUuid plans;
    QUuid chores;
    Computer a;
    Computer b;
    // Whether a late answer's request times out as soon as it is applied;
    // else it waits until the test times it out (`Computer::timeouts`).
    bool lateRequestsTimeOutAtOnce = true;

    TwoComputers()
    {
        service.setLateAnswerHandler([this](const QString& token, const RecordedRequest& request) {
            if (lateRequestsTimeOutAtOnce)
                (token == a.token ? a : b).timeouts.timeOut(request.method, request.path);
        });
        alice = service.addUser(QStringLiteral("alice@example.com"), QStringLiteral("token-a"));
        bob = service.addUser(QStringLiteral("bob@example.com"), QStringLiteral("token-b"));
        plans = service.addBoard(QStringLiteral("Plans"), alice);
        chores = service.addBoard(QStringLiteral("Chores"), alice);
        service.addMember(plans, bob);
        service.addMember(chores, bob);
        setUp(a, QStringLiteral("token-a"), QStringLiteral("Alice's notes"));
        setUp(b, QStringLiteral("token-b"), QStringLiteral("Bob's notes"));
    }

    void setUp(Computer& computer, const QString& token, const QString& localName)
    {
        computer.token = token;
        computer.harness = std::make_unique<EngineHarness>(service.baseUrl(), token, std::chrono::milliseconds(10000),
                                                           computer.timeouts.watcher());
        computer.localBoardId = computer.harness->storeBoard(localName, false).id;
        computer.logToasts();
        // The scenarios start from both computers holding both boards.
        if (!QCoro::waitFor(computer.vm().refreshAllBoards(computer.context(), false)))
            qFatal("The computer of %s never got its boards from the service", qPrintable(token));
    }

    // A third board both share, listed on both computers; `filler` items on
    // it first put its revisions ahead of the other boards'.
    QUuid addSharedBoard(const QString& name, int filler = 0)
    {
        const QUuid boardId = service.addBoard(name, alice);
        service.addMember(boardId, bob);
        for (int index = 0; index < filler; ++index) {
            RemoteItem item;
            item.id = QUuid::createUuid();
            item.content = QStringLiteral("filler %1").arg(index + 1);
            item.status = QStringLiteral("todo");
            item.createdBy = alice;
            item.createdAt = item.updatedAt = QStringLiteral("2026-01-01T00:00:00Z");
            service.putItem(boardId, item);
        }
        for (Computer* computer : {&a, &b}) {
            if (!QCoro::waitFor(computer->vm().refreshAllBoards(computer->context(), false)))
                qFatal("The computer of %s never got the board %s", qPrintable(computer->token), qPrintable(name));
        }
        return boardId;
    }

    QString itemPath(const QUuid& boardId, const QUuid& itemId) const
    {
        return QStringLiteral("/api/boards/%1/items/%2").arg(uuidText(boardId), uuidText(itemId));
    }

    // A move of the item onto `target` is applied but its answer is lost,
    // and the sync of `target` that would tell the mover where the item
    // went fails too: the move cannot know whether it was made.
    void loseMoveUnconfirmed(const QUuid& target, const QUuid& itemId)
    {
        service.loseNextAnswer("PATCH", itemPath(target, itemId));
        service.failNext("POST", QStringLiteral("/api/boards/%1/sync").arg(uuidText(target)),
                         ScriptedResponse::json(500, QJsonObject{{QStringLiteral("code"), QStringLiteral("SERVER_ERROR")},
                                                                 {QStringLiteral("message"), QStringLiteral("Busy")}}));
    }

    // Alice rewrites the item on Plans while offline: it waits for the next sync.
    void editOffline(const QUuid& itemId, const QString& content)
    {
        service.setOffline(a.token, true);
        Item offline = a.item(plans, itemId);
        offline.content = content;
        QCoro::waitFor(a.vm().updateItem(offline, a.board(plans), a.context()));
        service.setOffline(a.token, false);
    }

    // Both computers sync both boards, in the usual order, until nothing changes.
    void syncEverywhere(int rounds = 2)
    {
        for (int round = 0; round < rounds; ++round) {
            for (Computer* computer : {&a, &b}) {
                computer->sync(plans);
                computer->sync(chores);
            }
        }
    }

    int onServiceWith(const QUuid& boardId, const QString& content) const
    {
        const QList<RemoteItem> items = service.items(boardId);
        return int(std::count_if(items.cbegin(), items.cend(),
                                 [&](const RemoteItem& item) { return item.content == content; }));
    }

    // An item both computers hold, synced, on a cloud board.
    Item shared(const QUuid& boardId, const QString& content)
    {
        const Item added = a.add(boardId, content);
        b.sync(boardId);
        a.sync(boardId);
        return added;
    }

    // Items both computers hold, synced, on a cloud board: the state the
    // one-item form leaves, item by item, for a sync on each computer in all
    // rather than two for every item.
    QList<Item> shared(const QUuid& boardId, const QStringList& contents)
    {
        QList<Item> added;
        for (const QString& content : contents)
            added.append(a.add(boardId, content));
        b.sync(boardId);
        a.sync(boardId);
        return added;
    }
};

// Where a computer's view of a board differs from the service's, as text;
// empty when its store holds what the service holds, item by item with
// text and revision, waits for no upload, and its list shows what it stores.
inline QString differsFromService(TwoComputers& world, Computer& computer, const QUuid& boardId)
{
    const auto line = [](const QUuid& id, const QString& content, qint64 revision) {
        return QStringLiteral("%1 %2 @%3").arg(uuidText(id).left(8), content).arg(revision);
    };
    QStringList onService;
    for (const RemoteItem& item : world.service.items(boardId))
        onService.append(line(item.id, item.content, item.revision));
    QStringList stored;
    for (const LocalItem& item : computer.harness->storedItems(boardId)) {
        if (!item.didSync || item.deletedAt)
            return QStringLiteral("it waits to upload \"%1\"").arg(item.content);
        stored.append(line(item.id, item.content, item.revision));
    }
    QStringList listed;
    for (const Item& item : computer.board(boardId).items)
        listed.append(line(item.id, item.content, item.revision));
    onService.sort();
    stored.sort();
    listed.sort();
    if (stored != onService)
        return QStringLiteral("it stores [%1], the service holds [%2]")
            .arg(stored.join(QStringLiteral(" | ")), onService.join(QStringLiteral(" | ")));
    if (listed != stored)
        return QStringLiteral("it lists [%1], it stores [%2]")
            .arg(listed.join(QStringLiteral(" | ")), stored.join(QStringLiteral(" | ")));
    return {};
}

// The same, every field of each item compared (status, order, assignee and
// archive date too), and nothing of any change left waiting: no note of a
// request whose answer never came, no move still to be settled.
inline QString differsWhollyFromService(TwoComputers& world, Computer& computer, const QUuid& boardId)
{
    if (const QString wrong = differsFromService(world, computer, boardId); !wrong.isEmpty())
        return wrong;
    const auto fields = [](const LocalItem& item) {
        return QStringLiteral("%1 %2 order %3, for %4, archived %5")
            .arg(uuidText(item.id).left(8), itemStatusText(item.status))
            .arg(item.order)
            .arg(item.assignee ? uuidText(*item.assignee).left(8) : QStringLiteral("nobody"),
                 item.archivedAt ? item.archivedAt->toString(Qt::ISODate) : QStringLiteral("no"));
    };
    QStringList onService;
    for (const RemoteItem& item : world.service.items(boardId))
        onService.append(fields(LocalItem::fromRemote(item)));
    QStringList stored;
    QStringList waiting;
    for (const LocalItem& item : computer.harness->storedItems(boardId)) {
        stored.append(fields(item));
        if (!LocalDataService::unansweredWrites(item.id, computer.context()).isEmpty())
            waiting.append(QStringLiteral("a note of an unanswered request for \"%1\"").arg(item.content));
        if (LocalDataService::fetchPendingMove(item.id, computer.context()))
            waiting.append(QStringLiteral("a move of \"%1\" to settle").arg(item.content));
    }
    onService.sort();
    stored.sort();
    if (stored != onService)
        return QStringLiteral("it stores [%1], the service holds [%2]")
            .arg(stored.join(QStringLiteral(" | ")), onService.join(QStringLiteral(" | ")));
    if (!waiting.isEmpty())
        return QStringLiteral("it keeps ") + waiting.join(QStringLiteral(", "));
    return {};
}

} // namespace pellor::test

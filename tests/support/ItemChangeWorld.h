#pragma once

// The item changes that tests interrupt (by killing the process, by refusing
// a write, by a service answer that goes astray), the world they are made in,
// and what must hold once the boards have recovered, whatever order the
// engine writes in.
//
// The world: a signed-in user (alice) with two cloud boards on a service
// that keeps state ("Team", shared with bob, and "Other") and two local
// boards ("Notes", "Later"). Team holds "Pack the tent", "and the stove",
// "Fill the water jugs" and the archived "Old receipts"; Notes holds "Call
// the plumber" and "about the sink". Everything is synced on both sides
// before a change starts, but for what a change needs to have come before
// it (ItemChangeWorld::setUpBefore).

#include "support/ScratchFolder.h"
#include "support/StatefulFakeService.h"

#include "api/NetworkService.h"
#include "boards/BoardViewModel.h"
#include "boards/ToastManager.h"
#include "model/ItemTransfer.h"
#include "model/UuidText.h"
#include "persistence/InMemoryTokenStore.h"
#include "persistence/LocalBoard.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalItem.h"
#include "persistence/LocalStore.h"
#include "persistence/ModelContainer.h"
#include "persistence/ModelContext.h"
#include "persistence/RevisionHighlightController.h"
#include "persistence/StorePredicate.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>
#include <QSet>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace pellor::test {

// ---- One launch of the app ----------------------------------------------------------

// An engine over the store and the settings in `folder` (the files a launch
// uses: "default.store", "settings.ini"), signed in with `token` to the
// service at `baseUrl`. Every toast shown is logged. Gone, it leaves the
// files as a quit does.
struct LaunchedEngine {
    LaunchedEngine(const QString& folder, const QString& baseUrl, const QString& token)
        : container(std::make_unique<ModelContainer>(folder + QStringLiteral("/default.store")))
        , settings(folder + QStringLiteral("/settings.ini"))
        , revisions(settings)
        , toasts([](int, std::function<void()>) {}) // toasts never hide by themselves
    {
        tokens.save(token, TokenStore::accessTokenAccount());
        tokens.save(QStringLiteral("refresh-") + token, TokenStore::refreshTokenAccount());
        NetworkService::Options options;
        options.baseUrl = baseUrl;
        options.log = [](const QString&) {};
        network = std::make_unique<NetworkService>(options, tokens);
        BoardViewModel::Dependencies deps;
        deps.network = network.get();
        deps.localStore = &settings;
        deps.revisionHighlightController = &revisions;
        deps.toastManager = &toasts;
        deps.schedule = [](int, std::function<void()>) {}; // indicator resets never come
        engine = std::make_unique<BoardViewModel>(deps);
        QObject::connect(&toasts, &ToastManager::toastChanged, &toasts, [this] {
            if (const std::optional<Toast>& toast = toasts.toast())
                toastLog.append(*toast);
        });
    }

    ~LaunchedEngine()
    {
        engine.reset(); // first: it waits for its store writer
        settings.defaults().sync();
    }

    BoardViewModel& vm() { return *engine; }
    ModelContext& context() { return container->mainContext(); }

    bool showedErrorSince(qsizetype toastsBefore) const
    {
        return std::any_of(toastLog.cbegin() + toastsBefore, toastLog.cend(),
                           [](const Toast& toast) { return toast.type == ToastType::Error; });
    }
    QString toastsSince(qsizetype toastsBefore) const
    {
        QStringList told;
        for (qsizetype index = toastsBefore; index < toastLog.size(); ++index) {
            const Toast& toast = toastLog.at(index);
            const char* kind = toast.type == ToastType::Error ? "error" : toast.type == ToastType::Info ? "info" : "success";
            told.append(QStringLiteral("%1 \"%2\"").arg(QLatin1String(kind), toast.message));
        }
        return told.isEmpty() ? QStringLiteral("no toast") : told.join(QStringLiteral("; "));
    }

    std::unique_ptr<ModelContainer> container;
    LocalStore settings;
    RevisionHighlightController revisions;
    QList<Toast> toastLog; // every toast shown, in order
    ToastManager toasts;
    InMemoryTokenStore tokens;
    std::unique_ptr<NetworkService> network;
    std::unique_ptr<BoardViewModel> engine; // last: it goes first
};

// ---- The world ----------------------------------------------------------------------

namespace texts {
inline const QString tent = QStringLiteral("Pack the tent");
inline const QString stove = QStringLiteral("and the stove");
inline const QString receipts = QStringLiteral("Old receipts");
inline const QString jugs = QStringLiteral("Fill the water jugs");
inline const QString plumber = QStringLiteral("Call the plumber");
inline const QString sink = QStringLiteral("about the sink");
inline const QString added = QStringLiteral("Buy rope for the tarp");
inline const QString edited = QStringLiteral("Pack the tent, the pegs and the poles");
} // namespace texts

struct ItemChangeIds {
    QUuid alice, bob;
    QUuid team, other, notes, later;
    QUuid tent, stove, receipts, jugs, plumber, sink;
    QUuid added; // the id the composer gives the item it adds

    QString boardName(const QUuid& id) const
    {
        if (id == team)
            return QStringLiteral("Team");
        if (id == other)
            return QStringLiteral("Other");
        if (id == notes)
            return QStringLiteral("Notes");
        if (id == later)
            return QStringLiteral("Later");
        return uuidText(id).left(8);
    }
    QList<QUuid> boards() const { return {team, other, notes, later}; }
    QList<QUuid> cloudBoards() const { return {team, other}; }

    QJsonObject toJson() const
    {
        QJsonObject json;
        for (const auto& [name, field] : fields())
            json.insert(QLatin1String(name), uuidText(this->*field));
        return json;
    }
    static ItemChangeIds fromJson(const QJsonObject& json)
    {
        ItemChangeIds ids;
        for (const auto& [name, field] : fields())
            ids.*field = QUuid::fromString(json.value(QLatin1String(name)).toString());
        return ids;
    }
    void save(const QString& path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(toJson()).toJson()) < 0)
            qFatal("Could not write %s", qPrintable(path));
    }
    static ItemChangeIds load(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("Could not read %s", qPrintable(path));
        return fromJson(QJsonDocument::fromJson(file.readAll()).object());
    }

private:
    static QList<std::pair<const char*, QUuid ItemChangeIds::*>> fields()
    {
        return {{"alice", &ItemChangeIds::alice},       {"bob", &ItemChangeIds::bob},
                {"team", &ItemChangeIds::team},         {"other", &ItemChangeIds::other},
                {"notes", &ItemChangeIds::notes},       {"later", &ItemChangeIds::later},
                {"tent", &ItemChangeIds::tent},         {"stove", &ItemChangeIds::stove},
                {"receipts", &ItemChangeIds::receipts}, {"jugs", &ItemChangeIds::jugs},
                {"plumber", &ItemChangeIds::plumber},
                {"sink", &ItemChangeIds::sink},         {"added", &ItemChangeIds::added}};
    }
};

// An item as the world holds it from the start: made long ago, synced.
inline Item seedItemValue(const QUuid& boardId, const QString& content, qint64 order, const QUuid& author)
{
    Item item;
    item.id = QUuid::createUuid();
    item.content = content;
    item.status = ItemStatus::todo;
    item.order = order;
    item.boardId = boardId;
    item.createdBy = author;
    item.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    item.updatedAt = item.createdAt;
    item.didSync = true;
    return item;
}

// Makes the world on `service` and in `engine`'s store, and brings the cloud
// boards to this computer. False when they could not be had.
inline bool seedItemChangeWorld(StatefulFakeService& service, LaunchedEngine& engine, ItemChangeIds& ids)
{
    ids.alice = service.addUser(QStringLiteral("alice@example.com"), QStringLiteral("token-a"));
    ids.bob = service.addUser(QStringLiteral("bob@example.com"), QStringLiteral("token-b"));
    ids.team = service.addBoard(QStringLiteral("Team"), ids.alice);
    service.addMember(ids.team, ids.bob);
    ids.other = service.addBoard(QStringLiteral("Other"), ids.alice);
    for (const auto& [name, id] : {std::pair{QStringLiteral("Notes"), &ids.notes}, std::pair{QStringLiteral("Later"), &ids.later}}) {
        Board board = Board::makeNew(name, false);
        engine.context().insert(LocalBoard::fromBoard(board));
        *id = board.id;
    }

    const auto onService = [&](const QString& content, qint64 order, bool archived) {
        Item item = seedItemValue(ids.team, content, order, ids.alice);
        if (archived)
            item.archivedAt = QDateTime::fromSecsSinceEpoch(1'706'000'000, Qt::UTC);
        service.putItem(ids.team, LocalItem::fromItem(item).toRemoteItem());
        return item.id;
    };
    ids.tent = onService(texts::tent, 1, false);
    ids.stove = onService(texts::stove, 2, false);
    ids.receipts = onService(texts::receipts, 3, true);
    ids.jugs = onService(texts::jugs, 4, false);
    const auto onNotes = [&](const QString& content, qint64 order) {
        const Item item = seedItemValue(ids.notes, content, order, ids.alice);
        engine.context().insert(LocalItem::fromItem(item));
        return item.id;
    };
    ids.plumber = onNotes(texts::plumber, 1);
    ids.sink = onNotes(texts::sink, 2);
    ids.added = QUuid::createUuid();

    BoardViewModel& vm = engine.vm();
    if (!vm.loadBoards(engine.context(), true) || !QCoro::waitFor(vm.refreshAllBoards(engine.context(), false)))
        return false;
    for (const QUuid& boardId : ids.cloudBoards()) {
        const std::optional<Board> board = vm.board(boardId);
        if (!board || !QCoro::waitFor(vm.syncBoard(*board, engine.context(), false)))
            return false;
    }
    return true;
}

// ---- The changes ------------------------------------------------------------------------

enum class ItemChange {
    add,
    edit,
    assignment,
    statusChange,
    archive,
    unarchive,
    deletion,
    mergeOnTeam,
    // "Pack the tent" into "Fill the water jugs" while the merge of "and
    // the stove" into "Pack the tent" waits: its change was applied, and
    // its answer lost.
    mergeMergedItemOnTeam,
    mergeOnNotes,
    moveTeamToNotes,
    moveNotesToTeam,
    moveTeamToOther,
    moveNotesToLater,
    // The sync of Team that settles a move of the tent to Other cut off
    // before this launch: its request not applied, or applied, its answer
    // lost either way, and Other not answering then.
    settleMoveNotMade,
    settleMoveMade,
    // The same, made, and then another member moved the tent back to Team:
    // that later move stands.
    settleMoveMovedBack,
    // The same, not made, and then the user assigned the tent to Bob and
    // archived it while offline: both go up, wherever the tent ends.
    settleMoveChangedOffline,
};

inline const QList<ItemChange>& allItemChanges()
{
    static const QList<ItemChange> all{ItemChange::add,          ItemChange::edit,            ItemChange::assignment,
                                       ItemChange::statusChange, ItemChange::archive,         ItemChange::unarchive,
                                       ItemChange::deletion,     ItemChange::mergeOnTeam,     ItemChange::mergeMergedItemOnTeam,
                                       ItemChange::mergeOnNotes,
                                       ItemChange::moveTeamToNotes, ItemChange::moveNotesToTeam,
                                       ItemChange::moveTeamToOther, ItemChange::moveNotesToLater,
                                       ItemChange::settleMoveNotMade, ItemChange::settleMoveMade,
                                       ItemChange::settleMoveMovedBack, ItemChange::settleMoveChangedOffline};
    return all;
}

// "move Team to Notes": in row names and, with dashes, on a command line.
inline QString changeName(ItemChange change)
{
    switch (change) {
    case ItemChange::add: return QStringLiteral("add");
    case ItemChange::edit: return QStringLiteral("edit");
    case ItemChange::assignment: return QStringLiteral("assignment");
    case ItemChange::statusChange: return QStringLiteral("status change");
    case ItemChange::archive: return QStringLiteral("archive");
    case ItemChange::unarchive: return QStringLiteral("unarchive");
    case ItemChange::deletion: return QStringLiteral("delete");
    case ItemChange::mergeOnTeam: return QStringLiteral("merge on Team");
    case ItemChange::mergeMergedItemOnTeam: return QStringLiteral("merge a merged item on Team");
    case ItemChange::mergeOnNotes: return QStringLiteral("merge on Notes");
    case ItemChange::moveTeamToNotes: return QStringLiteral("move Team to Notes");
    case ItemChange::moveNotesToTeam: return QStringLiteral("move Notes to Team");
    case ItemChange::moveTeamToOther: return QStringLiteral("move Team to Other");
    case ItemChange::moveNotesToLater: return QStringLiteral("move Notes to Later");
    case ItemChange::settleMoveNotMade: return QStringLiteral("settle a move not made");
    case ItemChange::settleMoveMade: return QStringLiteral("settle a move made");
    case ItemChange::settleMoveMovedBack: return QStringLiteral("settle a move made and moved back");
    case ItemChange::settleMoveChangedOffline: return QStringLiteral("settle a move after offline changes");
    }
    return {};
}

inline bool settlesAMove(ItemChange change)
{
    return change == ItemChange::settleMoveNotMade || change == ItemChange::settleMoveMade
           || change == ItemChange::settleMoveMovedBack || change == ItemChange::settleMoveChangedOffline;
}

// A move of the item to another board, or the settling of one cut off.
inline bool movesTheItem(ItemChange change)
{
    return settlesAMove(change) || change == ItemChange::moveTeamToNotes || change == ItemChange::moveNotesToTeam
           || change == ItemChange::moveTeamToOther || change == ItemChange::moveNotesToLater;
}

inline QString changeKey(ItemChange change)
{
    return changeName(change).replace(u' ', u'-');
}

inline std::optional<ItemChange> changeFromKey(const QString& key)
{
    for (const ItemChange change : allItemChanges()) {
        if (changeKey(change) == key)
            return change;
    }
    return std::nullopt;
}

struct MoveBoards {
    QUuid source;
    QUuid target;
};

inline MoveBoards moveBoards(ItemChange change, const ItemChangeIds& ids)
{
    switch (change) {
    case ItemChange::moveTeamToNotes: return {ids.team, ids.notes};
    case ItemChange::moveNotesToTeam: return {ids.notes, ids.team};
    case ItemChange::moveTeamToOther:
    case ItemChange::settleMoveNotMade:
    case ItemChange::settleMoveMade:
    case ItemChange::settleMoveMovedBack:
    case ItemChange::settleMoveChangedOffline: return {ids.team, ids.other};
    case ItemChange::moveNotesToLater: return {ids.notes, ids.later};
    default: return {};
    }
}

// A request that carries the change to the service: its method, and the
// board its path names ("/api/boards/<board>/items/<item>").
struct CarryingRequest {
    QByteArray method;
    QUuid boardId;

    bool matches(const RecordedRequest& request) const
    {
        return request.method == method
               && request.path.startsWith(QStringLiteral("/api/boards/%1/items/").arg(uuidText(boardId)));
    }
    QString describe(const ItemChangeIds& ids) const
    {
        return QStringLiteral("%1 to %2").arg(QString::fromLatin1(method), ids.boardName(boardId));
    }
};

inline QList<CarryingRequest> carryingRequests(ItemChange change, const ItemChangeIds& ids)
{
    switch (change) {
    case ItemChange::add: return {{"POST", ids.team}};
    case ItemChange::edit:
    case ItemChange::assignment:
    case ItemChange::statusChange:
    case ItemChange::archive:
    case ItemChange::unarchive: return {{"PATCH", ids.team}};
    case ItemChange::deletion: return {{"DELETE", ids.team}};
    case ItemChange::mergeOnTeam:
    case ItemChange::mergeMergedItemOnTeam: return {{"PATCH", ids.team}, {"DELETE", ids.team}};
    case ItemChange::moveTeamToNotes: return {{"DELETE", ids.team}};
    case ItemChange::moveNotesToTeam: return {{"POST", ids.team}};
    case ItemChange::moveTeamToOther:
    case ItemChange::settleMoveNotMade:
    case ItemChange::settleMoveChangedOffline: return {{"PATCH", ids.other}}; // asked again
    case ItemChange::settleMoveMade:
    case ItemChange::settleMoveMovedBack:
    case ItemChange::mergeOnNotes:
    case ItemChange::moveNotesToLater: return {};
    }
    return {};
}

// What the change said, when it says anything: whether an add kept the
// item, the answer of a status change or a move.
struct ChangeAnswer {
    std::optional<bool> kept;
    std::optional<BoardViewModel::MoveResult> moved;
};

// The copy of the item a view hands to an operation: the one listed, else the stored one.
inline Item shownItem(BoardViewModel& vm, ModelContext& context, const QUuid& boardId, const QUuid& itemId)
{
    if (const std::optional<Board> board = vm.board(boardId)) {
        for (const Item& item : board->items) {
            if (item.id == itemId)
                return item;
        }
    }
    if (const std::optional<LocalItem> stored = LocalDataService::fetchLocalItem(itemId, context))
        return stored->toItem();
    qFatal("The item %s is neither listed nor stored", qPrintable(uuidText(itemId)));
}

inline Board heldBoard(BoardViewModel& vm, const QUuid& boardId)
{
    const std::optional<Board> board = vm.board(boardId);
    if (!board)
        qFatal("The board %s is not held", qPrintable(uuidText(boardId)));
    return *board;
}

// What the user does before the change itself: a status change works on the selected board.
inline QCoro::Task<> prepareItemChange(ItemChange change, BoardViewModel& vm, ModelContext& context,
                                       ItemChangeIds ids)
{
    if (change == ItemChange::statusChange)
        co_await vm.selectBoard(heldBoard(vm, ids.team), context);
}

inline QCoro::Task<ChangeAnswer> makeItemChange(ItemChange change, BoardViewModel& vm, ModelContext& context,
                                                ItemChangeIds ids)
{
    ChangeAnswer answer;
    const auto tent = [&] { return shownItem(vm, context, ids.team, ids.tent); };
    switch (change) {
    case ItemChange::add: {
        // As the composer builds it.
        Item item = Item::makeNew(texts::added, ItemStatus::todo, 4, ids.team, std::nullopt, nullptr);
        item.id = ids.added;
        answer.kept = co_await vm.addItem(item, heldBoard(vm, ids.team), context);
        break;
    }
    case ItemChange::edit: {
        Item item = tent();
        item.content = texts::edited;
        co_await vm.updateItem(item, heldBoard(vm, ids.team), context);
        break;
    }
    case ItemChange::assignment: {
        Item item = tent();
        item.assignee = ids.bob;
        co_await vm.updateItem(item, heldBoard(vm, ids.team), context);
        break;
    }
    case ItemChange::statusChange:
        answer.moved = co_await vm.changeItemStatus(tent(), ItemStatus::done, context);
        break;
    case ItemChange::archive:
        co_await vm.archiveItem(tent(), heldBoard(vm, ids.team), context);
        break;
    case ItemChange::unarchive:
        co_await vm.unarchiveItem(shownItem(vm, context, ids.team, ids.receipts), heldBoard(vm, ids.team), context);
        break;
    case ItemChange::deletion:
        co_await vm.deleteItem(tent(), heldBoard(vm, ids.team), context);
        break;
    case ItemChange::mergeOnTeam:
        co_await vm.mergeItem(ItemTransfer::fromItem(shownItem(vm, context, ids.team, ids.stove)), tent(),
                              heldBoard(vm, ids.team), context);
        break;
    case ItemChange::mergeMergedItemOnTeam:
        co_await vm.mergeItem(ItemTransfer::fromItem(tent()), shownItem(vm, context, ids.team, ids.jugs),
                              heldBoard(vm, ids.team), context);
        break;
    case ItemChange::mergeOnNotes:
        co_await vm.mergeItem(ItemTransfer::fromItem(shownItem(vm, context, ids.notes, ids.sink)),
                              shownItem(vm, context, ids.notes, ids.plumber), heldBoard(vm, ids.notes), context);
        break;
    case ItemChange::moveTeamToNotes:
    case ItemChange::moveNotesToTeam:
    case ItemChange::moveTeamToOther:
    case ItemChange::moveNotesToLater: {
        const MoveBoards boards = moveBoards(change, ids);
        const QUuid itemId = boards.source == ids.team ? ids.tent : ids.plumber;
        answer.moved = co_await vm.moveItem(itemId, heldBoard(vm, boards.source), heldBoard(vm, boards.target), context);
        break;
    }
    case ItemChange::settleMoveNotMade:
    case ItemChange::settleMoveMade:
    case ItemChange::settleMoveMovedBack:
    case ItemChange::settleMoveChangedOffline:
        co_await vm.syncBoard(heldBoard(vm, ids.team), context, false);
        break;
    }
    co_return answer;
}

// As after a restart, or once the service answers again: the board list is
// refreshed and every cloud board synced, twice.
inline void recoverBoards(BoardViewModel& vm, ModelContext& context)
{
    for (int round = 0; round < 2; ++round) {
        QCoro::waitFor(vm.refreshAllBoards(context, false));
        for (const Board& board : QList<Board>(vm.boards())) {
            if (board.syncWithServer && vm.board(board.id))
                QCoro::waitFor(vm.syncBoard(*vm.board(board.id), context, false));
        }
    }
}

// The world in this process: the service, and one launch of the app over a
// store and settings in a folder of its own.
struct ItemChangeWorld {
    static inline const QString token = QStringLiteral("token-a");

    StatefulFakeService service;
    ScratchFolder folder;
    std::unique_ptr<LaunchedEngine> launched;
    ItemChangeIds ids;

    bool build()
    {
        launched = std::make_unique<LaunchedEngine>(folder.path(), service.baseUrl(), token);
        return seedItemChangeWorld(service, *launched, ids);
    }
    // The world as it is before `change` (see setUpBefore).
    bool build(ItemChange change) { return build() && setUpBefore(change); }

    // A move of the tent from Team to Other cut off in this launch, for the
    // sync that settles it.
    bool cutOffMove(ItemChange change)
    {
        const QString path = QStringLiteral("/api/boards/%1/items/%2").arg(uuidText(ids.other), uuidText(ids.tent));
        const bool applied = change == ItemChange::settleMoveMade || change == ItemChange::settleMoveMovedBack;
        if (applied)
            service.loseNextAnswer("PATCH", path);
        else
            service.stallNext("PATCH", path);
        service.failNext("POST", QStringLiteral("/api/boards/%1/sync").arg(uuidText(ids.other)),
                         ScriptedResponse::json(500, QJsonObject{{QStringLiteral("code"), QStringLiteral("SERVER_ERROR")},
                                                                 {QStringLiteral("message"), QStringLiteral("Busy")}}));
        const BoardViewModel::MoveResult moved = QCoro::waitFor(
            vm().moveItem(ids.tent, heldBoard(vm(), ids.team), heldBoard(vm(), ids.other), context()));
        if (!moved.message.startsWith(QStringLiteral("The server did not confirm the move.")))
            return false;
        if (change == ItemChange::settleMoveMovedBack) {
            // Bob moves it back, as the service makes a move.
            std::optional<RemoteItem> tent = service.item(ids.other, ids.tent);
            if (!tent)
                return false;
            service.deleteItem(ids.other, ids.tent);
            tent->boardId = ids.team;
            service.putItem(ids.team, *tent);
        }
        if (change == ItemChange::settleMoveChangedOffline) {
            service.setOffline(token, true);
            Item tent = shownItem(vm(), context(), ids.team, ids.tent);
            tent.assignee = ids.bob;
            QCoro::waitFor(vm().updateItem(tent, heldBoard(vm(), ids.team), context()));
            QCoro::waitFor(vm().archiveItem(shownItem(vm(), context(), ids.team, ids.tent), heldBoard(vm(), ids.team),
                                            context()));
            service.setOffline(token, false);
            const std::optional<LocalItem> stored = LocalDataService::fetchLocalItem(ids.tent, context());
            return stored && !stored->didSync && stored->assignee == ids.bob && stored->archivedAt;
        }
        return true;
    }
    BoardViewModel& vm() { return launched->vm(); }
    ModelContext& context() { return launched->context(); }

    // Quits and launches again over the same files.
    bool relaunch()
    {
        launched.reset();
        launched = std::make_unique<LaunchedEngine>(folder.path(), service.baseUrl(), token);
        return vm().loadBoards(context(), true);
    }

    // What came before the change, on this computer and the service alike,
    // before the launch that makes it: a merge waiting for the next sync,
    // or a move the sync is to settle.
    bool setUpBefore(ItemChange change)
    {
        if (settlesAMove(change))
            return cutOffMove(change);
        if (change != ItemChange::mergeMergedItemOnTeam)
            return true;
        service.loseNextAnswer("PATCH", QStringLiteral("/api/boards/%1/items/%2").arg(uuidText(ids.team), uuidText(ids.tent)));
        QCoro::waitFor(vm().mergeItem(ItemTransfer::fromItem(shownItem(vm(), context(), ids.team, ids.stove)),
                                      shownItem(vm(), context(), ids.team, ids.tent), heldBoard(vm(), ids.team),
                                      context()));
        // Made on the service, and waiting here.
        const std::optional<RemoteItem> tent = service.item(ids.team, ids.tent);
        const std::optional<LocalItem> stove = LocalDataService::fetchLocalItem(ids.stove, context());
        return tent && tent->content == *BoardViewModel::mergedContent(texts::tent, texts::stove)
               && service.item(ids.team, ids.stove) && stove && stove->deletedAt && !stove->didSync;
    }
    void prepare(ItemChange change) { QCoro::waitFor(prepareItemChange(change, vm(), context(), ids)); }
    ChangeAnswer make(ItemChange change) { return QCoro::waitFor(makeItemChange(change, vm(), context(), ids)); }
};

// ---- What holds afterwards --------------------------------------------------------------

// One copy of an item, somewhere the user can see it.
struct SeenItem {
    enum class Place { service, store, list };
    Place place;
    QUuid boardId;
    QUuid id;
    QString content;
    QString status;
    bool archived = false;
    std::optional<QUuid> assignee;
    std::optional<bool> didSync; // the service's copies have none

    // The fields every place holds alike.
    bool sameAs(const SeenItem& other) const
    {
        return boardId == other.boardId && id == other.id && content == other.content && status == other.status
               && archived == other.archived && assignee == other.assignee;
    }
};

// Every item the user can see: on the service's boards the user is still a
// member of, in the store (rows marked deleted left out) and in the lists.
struct ItemSurvey {
    QList<SeenItem> seen;
    ItemChangeIds ids;

    static ItemSurvey take(StatefulFakeService& service, BoardViewModel& vm, ModelContext& context,
                           const ItemChangeIds& ids, const QSet<QUuid>& lostBoards = {})
    {
        ItemSurvey survey;
        survey.ids = ids;
        const auto fromItem = [](SeenItem::Place place, const Item& item, std::optional<bool> didSync) {
            return SeenItem{place,  item.boardId, item.id, item.content, itemStatusText(item.status),
                            bool(item.archivedAt), item.assignee, didSync};
        };
        for (const QUuid& boardId : ids.cloudBoards()) {
            if (lostBoards.contains(boardId))
                continue;
            for (const RemoteItem& item : service.items(boardId)) {
                survey.seen.append(SeenItem{SeenItem::Place::service, boardId, item.id, item.content, item.status,
                                            item.archivedAt.has_value(), item.assignee, std::nullopt});
            }
        }
        for (const LocalItem& row : context.fetchItems(StorePredicate::all())) {
            if (!row.deletedAt)
                survey.seen.append(fromItem(SeenItem::Place::store, row.toItem(), row.didSync));
        }
        QList<Board> shown = vm.boards();
        if (std::none_of(shown.cbegin(), shown.cend(), [&](const Board& board) { return board.id == vm.selectedBoard().id; }))
            shown.append(vm.selectedBoard());
        for (const Board& board : std::as_const(shown)) {
            for (Item item : board.items) {
                if (item.deletedAt)
                    continue;
                item.boardId = board.id; // where it shows
                survey.seen.append(fromItem(SeenItem::Place::list, item, item.didSync));
            }
        }
        return survey;
    }

    QList<SeenItem> withId(const QUuid& id) const
    {
        QList<SeenItem> found;
        for (const SeenItem& item : seen) {
            if (item.id == id)
                found.append(item);
        }
        return found;
    }
    QList<SeenItem> withContent(const QString& content) const
    {
        QList<SeenItem> found;
        for (const SeenItem& item : seen) {
            if (item.content == content)
                found.append(item);
        }
        return found;
    }

    static const char* placeName(SeenItem::Place place)
    {
        switch (place) {
        case SeenItem::Place::service: return "service";
        case SeenItem::Place::store: return "store";
        case SeenItem::Place::list: return "list";
        }
        return "";
    }
    QString describe(const SeenItem& item) const
    {
        QString text = QStringLiteral("%1 %2: %3 \"%4\" %5").arg(QLatin1String(placeName(item.place)), ids.boardName(item.boardId),
                                                          uuidText(item.id).left(8), item.content, item.status);
        if (item.archived)
            text += QStringLiteral(" archived");
        if (item.assignee)
            text += item.assignee == ids.bob ? QStringLiteral(" assigned to bob") : QStringLiteral(" assigned");
        if (item.didSync)
            text += *item.didSync ? QStringLiteral(" synced") : QStringLiteral(" unsynced");
        return text;
    }
    QString describe(const QList<SeenItem>& items) const
    {
        QStringList lines;
        for (const SeenItem& item : items)
            lines.append(QStringLiteral("  ") + describe(item));
        return lines.isEmpty() ? QStringLiteral("  (nowhere)") : lines.join(u'\n');
    }
    // What was found of these items, for a failure's message.
    QString report(const QString& problem, const QList<QUuid>& itemIds, const QStringList& contents = {}) const
    {
        QList<SeenItem> shown;
        for (const SeenItem& item : seen) {
            if ((itemIds.contains(item.id) || contents.contains(item.content))
                && std::none_of(shown.cbegin(), shown.cend(), [&](const SeenItem& held) {
                       return held.place == item.place && held.id == item.id && held.boardId == item.boardId;
                   }))
                shown.append(item);
        }
        return problem + QStringLiteral("; found:\n") + describe(shown);
    }

    // Whether `copies` are one item held alike in every place its board has:
    // the service, the store and the list for a cloud board, the store and
    // the list for a local one. Empty when so; else what is wrong.
    QString heldOnceAlike(const QList<SeenItem>& copies) const
    {
        if (copies.isEmpty())
            return QStringLiteral("held nowhere");
        const SeenItem& stored = [&]() -> const SeenItem& {
            for (const SeenItem& copy : copies) {
                if (copy.place == SeenItem::Place::store)
                    return copy;
            }
            return copies.first();
        }();
        const bool cloud = ids.cloudBoards().contains(stored.boardId);
        QList<SeenItem::Place> places{SeenItem::Place::store, SeenItem::Place::list};
        if (cloud)
            places.prepend(SeenItem::Place::service);
        for (const SeenItem::Place place : places) {
            const auto count = std::count_if(copies.cbegin(), copies.cend(), [&](const SeenItem& copy) { return copy.place == place; });
            if (count != 1)
                return QStringLiteral("held %1 times in the %2").arg(count).arg(QLatin1String(placeName(place)));
        }
        if (copies.size() != places.size())
            return QStringLiteral("held on the service of a local board"); // the only place left over
        for (const SeenItem& copy : copies) {
            if (!copy.sameAs(stored))
                return QStringLiteral("the %1 and the store differ").arg(QLatin1String(placeName(copy.place)));
        }
        return {};
    }
};

// What the recovery said that it must not have: none of this computer's own
// merges, with nobody else changing anything, brings an item back. Empty
// when nothing untrue was said.
inline QString untrueWordsOfRecovery(ItemChange change, const LaunchedEngine& launched, qsizetype toastsBefore)
{
    if (change != ItemChange::mergeOnTeam && change != ItemChange::mergeMergedItemOnTeam)
        return {};
    for (qsizetype index = toastsBefore; index < launched.toastLog.size(); ++index) {
        if (launched.toastLog.at(index).message.contains(QStringLiteral("is back")))
            return QStringLiteral("the recovery said: ") + launched.toastsSince(toastsBefore);
    }
    return {};
}

// What a change came to once the boards recovered: whether it was made, and
// what is wrong with where things are, if anything.
struct ChangeVerdict {
    bool made = false;
    QString problem; // empty when every place holds what it should
};

// The invariants, design-independent: each says what must hold whatever
// order the engine wrote and sent in. `mayBeLost`: an add, edit or
// assignment may be missing altogether (nothing of it reached the disk or
// the service, or the operation said it failed).
inline ChangeVerdict judgeItemChange(ItemChange change, const ItemSurvey& survey, bool mayBeLost)
{
    const ItemChangeIds& ids = survey.ids;
    ChangeVerdict verdict;
    const auto fail = [&](const QString& problem, const QList<QUuid>& itemIds, const QStringList& contents = {}) {
        verdict.problem = survey.report(problem, itemIds, contents);
        return verdict;
    };

    switch (change) {
    case ItemChange::add:
    case ItemChange::edit:
    case ItemChange::assignment: {
        // The change is there once, the same everywhere, and synced; what was typed is never lost.
        const QUuid itemId = change == ItemChange::add ? ids.added : ids.tent;
        const QList<SeenItem> copies = survey.withId(itemId);
        const auto changed = [&](const SeenItem& copy) {
            if (change == ItemChange::add)
                return copy.content == texts::added;
            if (change == ItemChange::edit)
                return copy.content == texts::edited;
            return copy.assignee == ids.bob;
        };
        const QStringList typed{texts::added, texts::edited};
        if (copies.isEmpty() && change == ItemChange::add) {
            verdict.made = false;
            if (!survey.withContent(texts::added).isEmpty())
                return fail(QStringLiteral("the added text is held under another id"), {itemId}, typed);
            return mayBeLost ? verdict : fail(QStringLiteral("the added item is lost"), {itemId}, typed);
        }
        if (const QString wrong = survey.heldOnceAlike(copies); !wrong.isEmpty())
            return fail(QStringLiteral("the item is %1").arg(wrong), {itemId}, typed);
        if (copies.first().boardId != ids.team)
            return fail(QStringLiteral("the item left its board"), {itemId}, typed);
        verdict.made = changed(copies.first());
        if (!verdict.made && !mayBeLost)
            return fail(QStringLiteral("the change is lost"), {itemId}, typed);
        for (const SeenItem& copy : copies) {
            if (copy.place == SeenItem::Place::store && !copy.didSync.value_or(false))
                return fail(QStringLiteral("the stored item is still unsynced after the syncs"), {itemId}, typed);
        }
        if (survey.withContent(copies.first().content).size() != copies.size())
            return fail(QStringLiteral("its text is held twice"), {itemId}, {copies.first().content});
        return verdict;
    }
    case ItemChange::statusChange:
    case ItemChange::archive:
    case ItemChange::unarchive:
    case ItemChange::deletion: {
        // The store and the service agree, the list shows the store; the change is made or not, never half.
        const QUuid itemId = change == ItemChange::unarchive ? ids.receipts : ids.tent;
        const QList<SeenItem> copies = survey.withId(itemId);
        if (copies.isEmpty()) {
            verdict.made = change == ItemChange::deletion;
            return verdict.made ? verdict : fail(QStringLiteral("the item is lost"), {itemId});
        }
        if (const QString wrong = survey.heldOnceAlike(copies); !wrong.isEmpty())
            return fail(QStringLiteral("the item is %1").arg(wrong), {itemId});
        if (copies.first().boardId != ids.team)
            return fail(QStringLiteral("the item left its board"), {itemId});
        const SeenItem& held = copies.first();
        switch (change) {
        case ItemChange::statusChange: verdict.made = held.status == itemStatusText(ItemStatus::done); break;
        case ItemChange::archive: verdict.made = held.archived; break;
        case ItemChange::unarchive: verdict.made = !held.archived; break;
        default: verdict.made = false; break;
        }
        return verdict;
    }
    case ItemChange::mergeOnTeam:
    case ItemChange::mergeOnNotes: {
        // Merged with the source gone, or both as they were; never the merged text beside a live source.
        const bool cloud = change == ItemChange::mergeOnTeam;
        const QUuid targetId = cloud ? ids.tent : ids.plumber;
        const QUuid sourceId = cloud ? ids.stove : ids.sink;
        const QString targetText = cloud ? texts::tent : texts::plumber;
        const QString sourceText = cloud ? texts::stove : texts::sink;
        const QString merged = *BoardViewModel::mergedContent(targetText, sourceText);
        const QStringList contents{targetText, sourceText, merged};
        const QList<SeenItem> target = survey.withId(targetId);
        const QList<SeenItem> source = survey.withId(sourceId);
        if (const QString wrong = survey.heldOnceAlike(target); !wrong.isEmpty())
            return fail(QStringLiteral("the target is %1").arg(wrong), {targetId, sourceId}, contents);
        const bool targetMerged = target.first().content == merged;
        if (!targetMerged && target.first().content != targetText)
            return fail(QStringLiteral("the target holds neither its text nor the merged one"), {targetId, sourceId}, contents);
        if (!source.isEmpty()) {
            if (const QString wrong = survey.heldOnceAlike(source); !wrong.isEmpty())
                return fail(QStringLiteral("the source is %1").arg(wrong), {targetId, sourceId}, contents);
            if (source.first().content != sourceText)
                return fail(QStringLiteral("the source lost its text"), {targetId, sourceId}, contents);
        }
        if (targetMerged && !source.isEmpty())
            return fail(QStringLiteral("the merged text is held beside a live source"), {targetId, sourceId}, contents);
        if (!targetMerged && source.isEmpty())
            return fail(QStringLiteral("the source is gone and the target was not merged: its text is lost"),
                        {targetId, sourceId}, contents);
        for (const QString& text : contents) {
            const QList<SeenItem> holders = survey.withContent(text);
            if (std::any_of(holders.cbegin(), holders.cend(), [&](const SeenItem& copy) {
                    return copy.id != targetId && copy.id != sourceId;
                }))
                return fail(QStringLiteral("a text of the merge is held by another item"), {targetId, sourceId}, contents);
        }
        verdict.made = targetMerged;
        return verdict;
    }
    case ItemChange::mergeMergedItemOnTeam: {
        // The first merge whole, whatever became of the second: the stove
        // gone, its text in the tent, or with the tent's in the jugs, and
        // each text held once.
        const QString tentMerged = *BoardViewModel::mergedContent(texts::tent, texts::stove);
        const QString jugsMerged = *BoardViewModel::mergedContent(texts::jugs, tentMerged);
        const QStringList contents{texts::tent, texts::stove, texts::jugs, tentMerged, jugsMerged};
        const QList<QUuid> itemIds{ids.stove, ids.tent, ids.jugs};
        const QList<SeenItem> jugs = survey.withId(ids.jugs);
        const QList<SeenItem> tent = survey.withId(ids.tent);
        if (!survey.withId(ids.stove).isEmpty())
            return fail(QStringLiteral("the item merged first is back"), itemIds, contents);
        if (const QString wrong = survey.heldOnceAlike(jugs); !wrong.isEmpty())
            return fail(QStringLiteral("the last target is %1").arg(wrong), itemIds, contents);
        verdict.made = jugs.first().content == jugsMerged;
        if (!verdict.made && jugs.first().content != texts::jugs)
            return fail(QStringLiteral("the last target holds neither its text nor the merged one"), itemIds, contents);
        if (verdict.made && !tent.isEmpty())
            return fail(QStringLiteral("the merged text is held beside a live source"), itemIds, contents);
        if (!verdict.made) {
            if (const QString wrong = survey.heldOnceAlike(tent); !wrong.isEmpty())
                return fail(QStringLiteral("the first target is %1").arg(wrong), itemIds, contents);
            if (tent.first().content != tentMerged)
                return fail(QStringLiteral("the first target lost the text merged into it"), itemIds, contents);
        }
        for (const QString& text : contents) {
            const QList<SeenItem> holders = survey.withContent(text);
            if (std::any_of(holders.cbegin(), holders.cend(),
                            [&](const SeenItem& copy) { return !itemIds.contains(copy.id); }))
                return fail(QStringLiteral("a text of the merges is held by another item"), itemIds, contents);
        }
        return verdict;
    }
    case ItemChange::moveTeamToNotes:
    case ItemChange::moveNotesToTeam:
    case ItemChange::moveTeamToOther:
    case ItemChange::moveNotesToLater:
    case ItemChange::settleMoveNotMade:
    case ItemChange::settleMoveMade:
    case ItemChange::settleMoveMovedBack:
    case ItemChange::settleMoveChangedOffline: {
        // The text exactly once across every board the user can see, the
        // service and the store agreeing on which cloud board holds it.
        const MoveBoards boards = moveBoards(change, ids);
        const QString text = boards.source == ids.team ? texts::tent : texts::plumber;
        const QList<SeenItem> copies = survey.withContent(text);
        QList<QUuid> itemIds;
        for (const SeenItem& copy : copies) {
            if (!itemIds.contains(copy.id))
                itemIds.append(copy.id);
        }
        if (copies.isEmpty())
            return fail(QStringLiteral("the item is lost"), {}, {text});
        if (itemIds.size() > 1)
            return fail(QStringLiteral("the item is held under %1 ids").arg(itemIds.size()), itemIds, {text});
        if (const QString wrong = survey.heldOnceAlike(copies); !wrong.isEmpty())
            return fail(QStringLiteral("the item is %1").arg(wrong), itemIds, {text});
        const QUuid holder = copies.first().boardId;
        if (holder != boards.source && holder != boards.target)
            return fail(QStringLiteral("the item is on a board the move never named"), itemIds, {text});
        if (change == ItemChange::settleMoveChangedOffline && (copies.first().assignee != ids.bob || !copies.first().archived))
            return fail(QStringLiteral("a change made offline is lost"), itemIds, {text});
        if (change == ItemChange::settleMoveMovedBack) {
            // Made before: the later move back stands, and it is not made again.
            if (holder != boards.source)
                return fail(QStringLiteral("the move was made again over the later move back"), itemIds, {text});
            verdict.made = true;
            return verdict;
        }
        verdict.made = holder == boards.target;
        return verdict;
    }
    }
    return verdict;
}

} // namespace pellor::test

Q_DECLARE_METATYPE(pellor::test::ItemChange)

/*
 * Builds a store, settings, revision tracking, tokens and a network client, then an engine that
 * borrows them through raw pointers, so what the engine uses has to exist before it and outlive
 * it. Tests call the engine through vm(), then read the outcome back from the store, the toast
 * manager and the list of tracked events. The engine alone can be replaced over the same files, or
 * the whole state can be put back to an earlier copy on disk: keepWhatAKillLeaves takes that copy
 * and restartAfterKill consumes it.
 */
#pragma once

// One board engine with everything it needs, for the board engine's tests: a
// store file and a settings file in a scratch folder, a client aimed at the
// given service with its own token, its own toast manager (hides never fire),
// timers that move only when the test advances `timers`, and a recording
// analytics sink.

#include "api/NetworkService.h"
#include "boards/BoardViewModel.h"
#include "boards/ToastManager.h"
#include "persistence/InMemoryTokenStore.h"
#include "persistence/LocalBoard.h"
#include "persistence/LocalDataService.h"
#include "persistence/LocalItem.h"
#include "persistence/LocalStore.h"
#include "persistence/LocalStoreKey.h"
#include "persistence/ModelContainer.h"
#include "persistence/ModelContext.h"
#include "persistence/RevisionHighlightController.h"
#include "support/ManualClock.h"
#include "support/ScratchFolder.h"

#include <QFile>
#include <QPair>
#include <QSqlQuery>
#include <QVariantMap>

#include <chrono>
#include <memory>

namespace pellor::test {

struct TrackedEvent {
    AnalyticsEvent event;
    QVariantMap properties;
};

class EngineHarness {
public:
    // `timeOut`: what times the client's requests out, when not their own
    // transfer time-out of `requestTimeout` (see NetworkService::Options).
    explicit EngineHarness(const QString& baseUrl = QStringLiteral("http://127.0.0.1:9"),
                           const QString& accessToken = QStringLiteral("token-a"),
                           std::chrono::milliseconds requestTimeout = std::chrono::milliseconds(10000),
                           std::function<void(QNetworkReply*, std::chrono::milliseconds)> timeOut = {})
        : toasts([](int, std::function<void()>) {})
    {
        Q_ASSERT(folder.isValid());
        container = std::make_unique<ModelContainer>(folder.filePath(QStringLiteral("default.store")));
        settings = std::make_unique<LocalStore>(folder.filePath(QStringLiteral("settings.ini")));
        revisions = std::make_unique<RevisionHighlightController>(*settings);
        tokens.save(accessToken, TokenStore::accessTokenAccount());
        tokens.save(QStringLiteral("refresh-") + accessToken, TokenStore::refreshTokenAccount());
        NetworkService::Options options;
        options.baseUrl = baseUrl;
        options.requestTimeout = requestTimeout;
        options.timeOut = std::move(timeOut);
        options.log = [](const QString&) {};
        network = std::make_unique<NetworkService>(options, tokens);
        // Comes last because dependencies() copies the raw pointers out of the members filled
        // above; called any earlier it would hand the engine null pointers.
        engine = std::make_unique<BoardViewModel>(dependencies());
    }

    BoardViewModel::Dependencies dependencies()
    {
        BoardViewModel::Dependencies deps;
        deps.network = network.get();
        deps.localStore = settings.get();
        deps.revisionHighlightController = revisions.get();
        deps.toastManager = &toasts;
        // The lambdas capture the harness itself, so it must stay at one address for as long as an
        // engine built from these dependencies lives.
        deps.track = [this](AnalyticsEvent event, const QVariantMap& properties) {
            events.append({event, properties});
        };
        deps.schedule = timers.scheduler();
        // `now` is looked up at each call, not when the engine is built, so a test can set or
        // change the time while the engine is running.
        deps.now = [this] { return now ? now() : QDateTime::currentDateTimeUtc(); };
        return deps;
    }

    // A new engine over the same store and settings, as after a restart.
    void restartEngine()
    {
        // The old engine is destroyed before the new one is constructed. Assigning alone would
        // build the new engine first, and for a moment two engines would work on the same store
        // and settings.
        engine.reset();
        engine = std::make_unique<BoardViewModel>(dependencies());
    }

    // ---- A process killed -------------------------------------------------------

    // Keeps the store and the settings as they are on disk now, as a process
    // killed at this moment leaves them.
    void keepWhatAKillLeaves()
    {
        const QString store = folder.filePath(QStringLiteral("killed.store"));
        QFile::remove(store);
        // VACUUM INTO writes one complete database file, including what still sits in the
        // write-ahead log, which a plain copy of the store file would miss. It refuses a target
        // that already has content, hence the removal above.
        context().run(QStringLiteral("VACUUM INTO ?"), {store});
        // Settings still held in memory are written out first, since the copy below reads the
        // file. QFile::copy does not overwrite, so an earlier copy has to go as well.
        settings->defaults().sync();
        QFile::remove(folder.filePath(QStringLiteral("killed.ini")));
        QFile::copy(folder.filePath(QStringLiteral("settings.ini")), folder.filePath(QStringLiteral("killed.ini")));
    }

    // Starts again from what the kill left: whatever happened since is gone.
    void restartAfterKill()
    {
        // Users go before what they use: the engine first, then the revision controller that holds
        // a reference to the settings, then settings and store. Both files are closed by the time
        // they are deleted and replaced. The network client and the tokens stay as they are.
        engine.reset();
        revisions.reset();
        settings.reset();
        container.reset();
        // The log files go with the store they belong to; left behind, they would lie beside a
        // different database that takes over the same name.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(folder.filePath(QStringLiteral("default.store") + QLatin1String(suffix)));
        QFile::remove(folder.filePath(QStringLiteral("settings.ini")));
        // The copies are moved, not copied, so each restart needs its own keepWhatAKillLeaves
        // before it. The rename also needs the old names to be free, which the removals above see
        // to.
        QFile::rename(folder.filePath(QStringLiteral("killed.store")), folder.filePath(QStringLiteral("default.store")));
        QFile::rename(folder.filePath(QStringLiteral("killed.ini")), folder.filePath(QStringLiteral("settings.ini")));
        container = std::make_unique<ModelContainer>(folder.filePath(QStringLiteral("default.store")));
        settings = std::make_unique<LocalStore>(folder.filePath(QStringLiteral("settings.ini")));
        revisions = std::make_unique<RevisionHighlightController>(*settings);
        engine = std::make_unique<BoardViewModel>(dependencies());
    }

    ModelContext& context() { return container->mainContext(); }
    BoardViewModel& vm() { return *engine; }

    // ---- Store fixtures -------------------------------------------------------

    static Board makeBoard(const QString& name, bool cloud, std::optional<QUuid> id = std::nullopt)
    {
        Board board;
        board.id = id.value_or(QUuid::createUuid());
        board.name = name;
        board.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        board.updatedAt = board.createdAt;
        board.syncWithServer = cloud;
        board.createdBy = QStringLiteral("n/a");
        return board;
    }

    // Writes to the store only. The engine is not told, so a test that wants the board in the
    // engine's list has to make it load.
    Board storeBoard(const QString& name, bool cloud, bool active = true)
    {
        Board board = makeBoard(name, cloud);
        board.isActive = active;
        context().insert(LocalBoard::fromBoard(board));
        return board;
    }

    // `updatedSecs` shifts only the update time: 60 gives an updatedAt of 1'700'000'060 with
    // createdAt still at 1'700'000'000. The item is not stored; storeItem does that.
    static Item makeItem(const QUuid& boardId, const QString& content, bool didSync = true, qint64 updatedSecs = 0)
    {
        Item item;
        item.id = QUuid::createUuid();
        item.content = content;
        item.status = ItemStatus::todo;
        item.boardId = boardId;
        item.createdBy = QUuid::createUuid();
        item.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        item.updatedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + updatedSecs, Qt::UTC);
        item.didSync = didSync;
        return item;
    }

    Item storeItem(const QUuid& boardId, const QString& content, bool didSync = true, qint64 updatedSecs = 0)
    {
        Item item = makeItem(boardId, content, didSync, updatedSecs);
        context().insert(LocalItem::fromItem(item));
        return item;
    }

    std::optional<LocalItem> storedItem(const QUuid& id) { return LocalDataService::fetchLocalItem(id, context()); }
    QList<LocalItem> storedItems(const QUuid& boardId)
    {
        return LocalDataService::fetchLocalItems(boardId, 0, context());
    }
    bool boardStored(const QUuid& id) { return LocalDataService::localBoardExists(id, context()); }
    std::optional<qint64> checkpoint(const QUuid& boardId) { return revisions->checkpoint(boardId); }

    QString toastText() const { return toasts.toast() ? toasts.toast()->message : QString(); }
    std::optional<ToastType> toastType() const
    {
        return toasts.toast() ? std::optional<ToastType>(toasts.toast()->type) : std::nullopt;
    }

    QList<TrackedEvent> eventsNamed(AnalyticsEvent event) const
    {
        QList<TrackedEvent> matching;
        for (const TrackedEvent& tracked : events) {
            if (tracked.event == event)
                matching.append(tracked);
        }
        return matching;
    }

    // Members are destroyed in reverse order of declaration, so the engine at the end goes first
    // and the folder with the files goes last. Keep anything the engine points to above it.
    ScratchFolder folder;
    std::unique_ptr<ModelContainer> container;
    std::unique_ptr<LocalStore> settings;
    std::unique_ptr<RevisionHighlightController> revisions;
    ToastManager toasts;
    InMemoryTokenStore tokens;
    std::unique_ptr<NetworkService> network;
    QList<TrackedEvent> events;
    ManualClock timers;
    // The time the engine stamps archive dates with; empty: the system's clock.
    std::function<QDateTime()> now;
    std::unique_ptr<BoardViewModel> engine;
};

} // namespace pellor::test

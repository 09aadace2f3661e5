/*
 * Lets item tests compare three views of one item: what the fake service was asked, what the local
 * store holds and what the view model lists. The constructor fills the service, starts the engine
 * against it and waits for a first refresh. A test then seeds an item, prepares the service's
 * answer, runs an operation through the view model, and reads back the listed item, the stored
 * item, the requests and the toasts.
 */
#pragma once

// A signed-in engine over a real store file, talking to a service that keeps
// state: one cloud board ("Team", owned by the signed-in user) and one local
// board ("Notes"), both listed. Every toast shown is logged in order.

#include "EngineHarness.h"
#include "support/StatefulFakeService.h"

#include "model/UuidText.h"

#include <QJsonObject>
#include <QTest>

#include <memory>

namespace pellor::test {

// What the service does with the one call an operation makes.
enum class ServiceOutcome { local, accepted, failed, denied };

inline QString outcomeName(ServiceOutcome outcome)
{
    switch (outcome) {
    case ServiceOutcome::local: return QStringLiteral("local");
    case ServiceOutcome::accepted: return QStringLiteral("accepted");
    case ServiceOutcome::failed: return QStringLiteral("failed");
    case ServiceOutcome::denied: return QStringLiteral("denied");
    }
    return {};
}

struct ItemWorld {
    // Declared before the harness, so it is destroyed after it and outlives the engine that talks
    // to it.
    StatefulFakeService service;
    QUuid alice;
    QUuid cloudId;
    QUuid localId;
    std::unique_ptr<EngineHarness> harness;
    QList<Toast> toastLog;

    static inline const QString serviceMessage = QStringLiteral("Server exploded");
    static inline const QString revokedNotice
        = QStringLiteral("Access to \"Team\" was revoked. The board has been removed.");

    ItemWorld()
    {
        alice = service.addUser(QStringLiteral("alice@example.com"), QStringLiteral("token-a"));
        cloudId = service.addBoard(QStringLiteral("Team"), alice);
        harness = std::make_unique<EngineHarness>(service.baseUrl(), QStringLiteral("token-a"));
        localId = harness->storeBoard(QStringLiteral("Notes"), false).id;
        // Connected before the refresh below, so toasts of that first refresh are logged too. The
        // lambda holds this, so the world must stay where it was built.
        QObject::connect(&harness->toasts, &ToastManager::toastChanged, [this] {
            if (const std::optional<Toast>& toast = harness->toasts.toast())
                toastLog.append(*toast);
        });
        QCoro::waitFor(vm().refreshAllBoards(context(), false));
    }

    BoardViewModel& vm() { return harness->vm(); }
    ModelContext& context() { return harness->context(); }
    QUuid boardId(bool cloud) const { return cloud ? cloudId : localId; }
    // Requires the board to be listed, since the optional is dereferenced unchecked; listed()
    // copes with a board that is gone.
    Board board(bool cloud) { return *vm().board(boardId(cloud)); }

    // An item that this computer and (on the cloud board) the service both
    // hold, synced; listed on its board.
    Item seedItem(bool cloud, const QString& content, qint64 order = 0)
    {
        Item item = EngineHarness::makeItem(boardId(cloud), content, true);
        item.order = order;
        if (cloud) {
            // The order is set before this upload and the revision before the insert below, so
            // both copies agree on them.
            item.revision = service.putItem(cloudId, LocalItem::fromItem(item).toRemoteItem());
            item.updatedAt = QDateTime::currentDateTimeUtc();
        }
        context().insert(LocalItem::fromItem(item));
        vm().loadItems(item.boardId, context());
        return item;
    }

    // Makes the one service call at `method` `path` go as `outcome` says.
    void prepare(ServiceOutcome outcome, const QByteArray& method, const QString& path)
    {
        // The outcomes local and accepted script nothing, leaving the answer to the service's own
        // state.
        if (outcome == ServiceOutcome::failed)
            service.failNext(method, path, failure());
        else if (outcome == ServiceOutcome::denied)
            service.failNext(method, path, StatefulFakeService::accessDenied(path));
    }

    static ScriptedResponse failure()
    {
        return ScriptedResponse::json(500, QJsonObject{{QStringLiteral("status"), 500},
                                                       {QStringLiteral("code"), QStringLiteral("SERVER_ERROR")},
                                                       {QStringLiteral("message"), serviceMessage}});
    }

    QString itemPath(const QUuid& boardId, const QUuid& itemId) const
    {
        return QStringLiteral("/api/boards/%1/items/%2").arg(uuidText(boardId), uuidText(itemId));
    }

    QList<RecordedRequest> requestsTo(const QString& path) { return service.http().requestsTo(path); }

    // Empty both when the board is not held and when it lacks the item.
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

    std::optional<Item> stored(const QUuid& itemId)
    {
        const std::optional<LocalItem> local = harness->storedItem(itemId);
        // Naming the optional type gives both branches a common type, which a plain Item and
        // nullopt lack.
        return local ? std::optional<Item>(local->toItem()) : std::nullopt;
    }

    // A null string means no toast yet; lastToastType() tells that apart from a toast with an
    // empty message.
    QString lastToast() const { return toastLog.isEmpty() ? QString() : toastLog.last().message; }
    std::optional<ToastType> lastToastType() const
    {
        return toastLog.isEmpty() ? std::nullopt : std::optional<ToastType>(toastLog.last().type);
    }
};

} // namespace pellor::test

// Must stand outside the namespace; it lets the enum travel in a QVariant, as in a test data
// column.
Q_DECLARE_METATYPE(pellor::test::ServiceOutcome)
